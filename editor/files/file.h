#pragma once

#include "state/edef.h"

// The file commands and the routines under them.
//
// readin, ifile and writeout work on curbp (and curwp). File names are
// NUL-terminated and at most NFILEN - 1 bytes; buffer name areas hold NBUFN
// bytes. `lockfl` is accepted for the callers' sake and not used.

// Finds or creates the buffer for a file, shows it in the current window and
// reads the file into it ("[Old buffer]" when one already visits it).
int getfile(const char* fname, int lockfl);
// Replaces the current buffer's text with a file: STATUS_TRUE, STATUS_FALSE
// (no such file, unreadable, read error) or the status of a refused question.
// With `regular` (a command file) only a regular file is read.
int readin(const char* fname, int lockfl, bool regular = false);
// Reads the open file's lines (each one's text up to a NUL) into bp, each
// put after *after (a line of bp or its header), which advances to it.
// Counts the lines and the bytes dropped after NULs, and in *crlf (when
// given) the lines whose text ends in a CR; adds the text (each line with
// its newline) to *sum when one is given; returns the status that ended the
// reading. The edit history, windows and marks are the caller's.
int readlines(
    Buffer* bp, LineRef* after, int* nline, long* dropped, StreamHash* sum = nullptr, long* crlf = nullptr);
// Derives a buffer name from a file name: its last component up to the first
// ";", at most 15 characters.
void makename(char* bname, const char* fname);
// Writes the current buffer to a file; STATUS_TRUE once it is on disk, and
// then *sum (when given) is the hash of the bytes written.
int writeout(const char* fn, StreamHash* sum = nullptr);
// insert file: inserts a file's lines above the dot line.
int ifile(const char* fname);
// reset key: prepares the cipher for curbp (asks for a key when a CRYPT
// buffer has none).
int resetkey();
// The automatic save of the current buffer (ASAVE): save-file's save, but
// one that would ask a question first (a file cut short or not read, a
// read-only file, a cipher with no key) is skipped, saying why once.
int autosave();
// Writes every changed visible buffer to an emergency copy; reports where
// on standard error. Never touches the terminal.
void emergency_save_all();

// Records a file named on the command line: in restricted mode the files
// so named are the only ones a save may write.
void namefile(const char* fname);
// True when restricted mode keeps bp from its file: it has a file name
// that was not named on the command line (the help file, say). Such a
// buffer is never saved and never leaves VIEW mode.
bool foreignfile(const Buffer* bp);

// Commands
int filename(int has_arg, int count);   // "change-file-name"
int filefind(int has_arg, int count);   // "find-file"
int insfile(int has_arg, int count);    // "insert-file"
int fileread(int has_arg, int count);   // "read-file"
int filesave(int has_arg, int count);   // "save-file"
int viewfile(int has_arg, int count);   // "view-file"
int filewrite(int has_arg, int count);  // "write-file"
