#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
Line* lalloc(int) { return nullptr; }
void lfree(Line*) {}
void lchange(int) {}
int linsert(int, int) { return 0; }
int linstr(const char*) { return 0; }
int lowrite(int) { return 0; }
int lover(const char*) { return 0; }
int lnewline() { return 0; }
int ldelete(long, int) { return 0; }
int ldelnewline() { return 0; }
char* getctext() { return nullptr; }
int putctext(const char*) { return 0; }
void kdelete() {}
int kinsert(int) { return 0; }

// PLACEHOLDER: the commands below are not built yet.
int insspace(int, int) { return notavail(); }
int yank(int, int) { return notavail(); }
