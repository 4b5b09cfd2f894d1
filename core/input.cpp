#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int tgetc() { return 0; }
int get1key() { return 0; }
int getcmd() { return 0; }
int mlyesno(const char*) { return 0; }
int mlreply(const char*, char*, int) { return 0; }
int mlreplyt(const char*, char*, int, int) { return 0; }
int getstring(const char*, char*, int, int) { return 0; }
CommandFn getname() { return nullptr; }
int ectoc(int) { return 0; }
int ctoec(int) { return 0; }
void outstring(const char*) {}
void ostring(const char*) {}

// PLACEHOLDER: the commands below are not built yet.
int ctlxlp(int, int) { return notavail(); }
int ctlxrp(int, int) { return notavail(); }
int ctlxe(int, int) { return notavail(); }
