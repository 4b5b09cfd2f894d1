#pragma once

#include "core/edef.h"

// Line file I/O over one open stream.
int ffropen(const char* fn);
int ffwopen(const char* fn);
int ffclose();
int ffputline(const char* buf, int nbuf);
int ffgetline();
int fexist(const char* fname);
extern char* fline;  // the line just read, NUL-terminated
extern int flen;     // bytes of fline in use
