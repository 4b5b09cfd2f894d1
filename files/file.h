#pragma once

#include "core/edef.h"

// Reads a file into a new or existing buffer for it.
int getfile(const char* fname, int lockfl);
// Reads a file into the current buffer.
int readin(const char* fname, int lockfl);
// Derives a buffer name from a file name.
void makename(char* bname, const char* fname);
// Makes a buffer name unique.
void unqname(char* name);
// Writes the current buffer to a file.
int writeout(const char* fn);
// Inserts a file at dot.
int ifile(const char* fname);
// Writes every changed visible buffer to an emergency copy; reports where
// on standard error. Safe to call after the terminal is gone.
void emergency_save_all();

// Commands
int filename(int has_arg, int count);  // "change-file-name"
int filefind(int has_arg, int count);  // "find-file"
int insfile(int has_arg, int count);  // "insert-file"
int fileread(int has_arg, int count);  // "read-file"
int filesave(int has_arg, int count);  // "save-file"
int viewfile(int has_arg, int count);  // "view-file"
int filewrite(int has_arg, int count);  // "write-file"
