#pragma once

#include "core/edef.h"

// Allocates a line with room for `used` bytes; null (with a message) on failure.
Line* lalloc(int used);
// Fixes up windows and undisplayed buffers, unlinks and frees a line.
void lfree(Line* lp);
// Marks curbp changed and flags its windows.
void lchange(int flag);
// Inserts n copies of c at dot.
int linsert(int n, int c);
// Inserts a NUL-terminated string at dot; a newline splits the line.
int linstr(const char* s);
// Overwrites the byte at dot with c.
int lowrite(int c);
// Overwrites with a string; a newline splits the line.
int lover(const char* s);
// Splits the dot line at dot.
int lnewline();
// Deletes n bytes forward from dot; kflag also saves them in the kill buffer.
int ldelete(long n, int kflag);
// Joins the dot line with the next.
int ldelnewline();
// Copy of the dot line's text (at most 127 bytes).
char* getctext();
// Replaces the dot line with `s`.
int putctext(const char* s);
// Kill buffer.
void kdelete();
int kinsert(int c);

// Commands
int insspace(int has_arg, int count);  // "insert-space"
int yank(int has_arg, int count);  // "yank"
