/*
 * Holds the shared line pointer and its length, initially null and 0, beside I/O routines that
 * ignore their arguments and return 0.
 */
#include "core/editor.h"

#include <cstdlib>

char* fline = nullptr;
int flen = 0;

// PLACEHOLDER: routines not built yet.
int ffropen(const char*) { return 0; }
int ffwopen(const char*) { return 0; }
int ffclose() { return 0; }
int ffputline(const char*, int) { return 0; }
int ffgetline() { return 0; }
int fexist(const char*) { return 0; }

