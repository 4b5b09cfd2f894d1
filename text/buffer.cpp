#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
Buffer* bfind(const char*, int, int) { return nullptr; }
int bclear(Buffer*) { return 0; }
int swbuffer(Buffer*) { return 0; }
int zotbuf(Buffer*) { return 0; }
int anycb() { return 0; }
int makelist(int) { return 0; }
int addline(const char*) { return 0; }
void ltoa(char*, int, int) {}

// PLACEHOLDER: the commands below are not built yet.
int killbuffer(int, int) { return notavail(); }
int listbuffers(int, int) { return notavail(); }
int namebuffer(int, int) { return notavail(); }
int nextbuffer(int, int) { return notavail(); }
int usebuffer(int, int) { return notavail(); }
int unmark(int, int) { return notavail(); }
