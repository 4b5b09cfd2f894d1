#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int getfile(const char*, int) { return 0; }
int readin(const char*, int) { return 0; }
void makename(char*, const char*) {}
void unqname(char*) {}
int writeout(const char*) { return 0; }
int ifile(const char*) { return 0; }
void emergency_save_all() {}

// PLACEHOLDER: the commands below are not built yet.
int filename(int, int) { return notavail(); }
int filefind(int, int) { return notavail(); }
int insfile(int, int) { return notavail(); }
int fileread(int, int) { return notavail(); }
int filesave(int, int) { return notavail(); }
int viewfile(int, int) { return notavail(); }
int filewrite(int, int) { return notavail(); }
