#pragma once

#include "state/edef.h"

// Finds a buffer by name; creates it with `bflag` when absent and cflag.
Buffer* bfind(const char* bname, int cflag, int bflag);
// Unique name: changes a buffer name until no buffer has it.
void unqname(char* name);
// Empties a buffer, asking first when it holds unsaved changes.
int bclear(Buffer* bp);
// Makes a buffer current in the current window (reads it when not active).
int swbuffer(Buffer* bp);
// Deletes a buffer that no window shows.
// readin fills bp from `reading_begin(r, bp)` to `reading_end(r)`, r being
// the caller's record; reads nest.
void reading_begin(Reading* r, Buffer* bp);
void reading_end(Reading* r);
// 1 while readin is filling bp (its read hook may run any command, but must
// not delete the buffer under it).
int being_read(Buffer* bp);
int zotbuf(Buffer* bp);
// A buffer of no name that is on no list and that no window shows: a place
// to collect text before it goes into a buffer (lmove_all). Null when out
// of memory. bscratch_free frees it and its text.
Buffer* bscratch();
void bscratch_free(Buffer* bp);
// 1 if some visible buffer has unsaved changes.
int anycb();
// Refills the list buffer.
int makelist(int iflag);
// Appends a line to the list buffer.
int addline(const char* text);
// Writes `num` right-aligned in `width` characters.
void ltoa(char* buf, int width, int num);

// Commands
int killbuffer(int has_arg, int count);   // "delete-buffer"
int listbuffers(int has_arg, int count);  // "list-buffers"
int namebuffer(int has_arg, int count);   // "name-buffer"
int nextbuffer(int has_arg, int count);   // "next-buffer"
int usebuffer(int has_arg, int count);    // "select-buffer"
int unmark(int has_arg, int count);       // "unmark-buffer"
