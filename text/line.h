#pragma once

#include "state/edef.h"

#include <cstddef>

// Line primitives. Each edit works at the dot of curwp in curbp, keeps every
// window's dot, mark and top line valid, flags the windows for redisplay,
// reports the change to the edit history (text/undo) and refuses (through
// rdonly) in VIEW mode. Statuses are STATUS_TRUE/FALSE.
// No line grows past INT_MAX bytes: such an edit is refused with
// "Line too long" and changes nothing.

// lappend: line append. A new last line of bp holding the n bytes at text;
// NOLINE (with a message) on failure. Windows and dots are left alone.
// For texts being rebuilt: the line is not recorded in the edit history,
// which starts afresh if it held anything.
LineRef lappend(Buffer* bp, const char* text, int n);
// lput_after: a new line holding the n bytes at text, linked into bp after
// `after` (a line of bp or its header); for texts being read in, so the
// edit history is the caller's; positions on later lines move with them.
// NOLINE (with a message) when out of memory.
LineRef lput_after(Buffer* bp, LineRef after, const char* text, int n);
// lput_after_owned: lput_after for a long line read in whole: its n bytes
// are at the start of buf, a block of `size` bytes from malloc that the text
// takes over (it is freed with the line). NOLINE when out of memory; buf is
// then the caller's still.
LineRef lput_after_owned(Buffer* bp, LineRef after, char* buf, int n, size_t size);
// lmove_all: moves every line of `from` to the end of `to`, in order,
// leaving `from` empty. Not recorded in the edit history; positions at the
// end of `to` stay at its end.
void lmove_all(Buffer* to, Buffer* from);
// lroom: line room. True when `count` pieces of `bytes` bytes each, and
// `lines` new lines for every piece, fit in the memory the machine has (its
// RAM and swap, and the address-space and data limits of the process). A
// counted command asks first, so that a count too large for memory says
// "[OUT OF MEMORY]" (returning false) and leaves the text as it was instead
// of growing until the kernel kills the editor.
bool lroom(long count, long bytes, long lines);
// LINE_COST: what one new short line costs in memory beyond its bytes: its
// newline, its start in the block and the block's spare room.
constexpr long LINE_COST = 8;
// lfree: line free. Takes line lp out of bp (not recorded in the edit
// history); every position on it goes to the start of the line after it.
void lfree(Buffer* bp, LineRef lp);
// lclear: every line of bp goes (not recorded in the edit history); every
// position in bp goes to the end.
void lclear(Buffer* bp);
// lchange: line change. Marks curbp changed and ORs `flag` (WIN_HARD when the
// buffer is not in exactly one window; WIN_MODE added on the first change)
// into the flags of its windows.
void lchange(int flag);
// linsert: line insert. n copies of byte c at dot; dot ends after them, other
// dots and marks at dot stay before them.
int linsert(int n, int c);
// linsertn: line insert n bytes. The n bytes at s (no newline among them) at
// dot, with the same result as n calls of linsert(1, byte).
int linsertn(const char* s, int n);
// linstr: line insert string. A NUL-terminated string at dot; a newline in it
// splits the line. Writes "%%Out of memory while inserting" on failure.
int linstr(const char* s);
// loverdel: line overwrite delete. Deletes the character at dot (all its
// bytes in UTF-8 mode) that a character typed over it replaces: none at the
// end of the line, and a tab survives unless dot is on its last column
// (offsets 7, 15, 23, ...).
void loverdel();
// linsert_bytes: line insert bytes. The n bytes at s at dot, newlines
// splitting lines, with the result of linstr; for text of any length.
int linsert_bytes(const char* s, size_t n);
// lpatch: line patch. Rewrites the n bytes of lp from offset off with those
// at s (same length: no position moves).
int lpatch(LineRef lp, int off, const char* s, int n);
// lcut: line cut. Shortens lp to `length` bytes; positions past the new end
// come back to it.
int lcut(LineRef lp, int length);
// lowrite: line overwrite. Overwrites the character at dot with byte c (a
// tab is kept unless dot's offset is 7 modulo 8); at the end of a line c is
// inserted.
int lowrite(int c);
// charbytes: the bytes of the next n characters from dot, a line end
// counting one; past the end of the buffer each missing character counts
// one byte. Outside UTF-8 mode simply n.
long charbytes(long n);
// lover: line overwrite string, character by character (a character of
// several bytes replaces one whole character); a newline splits the line.
int lover(const char* s);
// lnewline: line new line. Splits the dot line at dot; the text before dot
// becomes a new line above, dot ends at offset 0 of the second half.
int lnewline();
// ldelete: line delete. n bytes forward from dot, a line end counting as one;
// kflag also appends them to the kill buffer. STATUS_FALSE at the end of the
// buffer or on a failure; what was deleted before stays deleted.
int ldelete(long n, int kflag);
// ldelnewline: line delete newline. Joins the dot line with the next one; an
// empty last line is removed, a non-empty one left alone.
int ldelnewline();
// kdelete: kill delete. Empties the kill buffer.
void kdelete();
// kstart: kill start. The kill-append rule every killing command applies
// before it first adds to the kill buffer: the kill buffer is emptied unless
// the previous command killed too (lastflag has CMD_KILL), and CMD_KILL is set
// in thisflag so that the next kill appends.
void kstart();
// kinsert: kill insert. Appends one byte to the kill buffer; STATUS_FALSE
// (no message) when no chunk can be allocated.
int kinsert(int c);
// kinsertn: kill insert n bytes. The n bytes at s, as n calls of kinsert
// would append them (those that found room stay when one does not).
int kinsertn(const char* s, int n);

// Commands
int yank(int has_arg, int count);  // "yank"
