// Reading a buffer's text: lines named by LineRef values, stepped through
// and read by these functions. Only the text layer changes the text, and
// only it (and this file) knows how lines are stored.
//
// A buffer's lines form a ring closed by its header: the header, an empty
// line that is never part of the text, follows the last line and precedes
// the first. A position on the header (offset 0) is the end of the text.
//
// A LineRef is valid for its buffer until the next change that adds or
// removes lines in it (lrenumbered changes then): it is the line's number.
// The point, mark and top line of windows and buffers and the edit history's
// snapshot are kept true by the line primitives; any other holder keeps a
// byte position, or looks the line up again, when text may change between.
#pragma once

#include "state/estruct.h"

// The header: the end of bp's text.
inline LineRef lheader(const Buffer* bp) { return LineRef{bp->text.nlines}; }
// True when r is bp's header.
inline bool lisheader(const Buffer* bp, LineRef r) { return r.n >= bp->text.nlines; }
// The line after r (after the last line, the header; after the header, the
// first line).
inline LineRef lnext(const Buffer* bp, LineRef r) { return LineRef{r.n >= bp->text.nlines ? 0 : r.n + 1}; }
// The line before r (before the first, the header; before the header, the
// last line).
inline LineRef lprev(const Buffer* bp, LineRef r) { return LineRef{r.n <= 0 ? bp->text.nlines : r.n - 1}; }
// The first line of bp: the header when bp is empty.
inline LineRef lfirst(const Buffer*) { return LineRef{0}; }
// The last line of bp: the header when bp is empty.
inline LineRef llast(const Buffer* bp) { return LineRef{bp->text.nlines > 0 ? bp->text.nlines - 1 : 0}; }
// True when bp holds no line.
inline bool lempty(const Buffer* bp) { return bp->text.nlines == 0; }
// Changes made to bp's text so far: a holder of anything read from it knows
// nothing changed while this stays the same.
inline unsigned long ledits(const Buffer* bp) { return bp->text.edits; }
// The number of bytes of r's text (0 for the header).
int llength(const Buffer* bp, LineRef r);
// r's bytes, llength of them, without a line end; valid until the next
// change to bp.
const char* ltext(const Buffer* bp, LineRef r);
// ltext and llength in one lookup: r's bytes, with their count in *len.
const char* lview(const Buffer* bp, LineRef r, int* len);
// Byte i of r (0 <= i < llength).
inline unsigned char lgetc(const Buffer* bp, LineRef r, int i) { return static_cast<unsigned char>(ltext(bp, r)[i]); }

// --- the store's lookups (state/lines.cpp), for the functions above and
// below, and the text layer ---
// The block holding line `line` (0 <= line < ts->nlines) of a text store;
// its first_line and first_byte are counted.
int store_block_of(const TextStore* ts, long line);
// The byte position of offset off of line `line` (line nlines: the end).
long long store_byte(const TextStore* ts, long line, int off);
// The bytes of the text from byte position pos to the end of the block that
// holds it, lines with their newlines, *n of them (0 at or past the end).
const char* store_run(const TextStore* ts, long long pos, size_t* n);
// The line and offset of byte position pos, clamped to the text: a newline
// byte is the end of its line; pos at or past the end is the header.
void store_at_byte(const TextStore* ts, long long pos, long* line, int* off);

// Line numbers: the first line is 1, the header one past the last line.
inline long lnumber(const Buffer*, LineRef lp) { return lp.n + 1; }
// The line numbered n of bp (below 1, the first line; past the last, the
// header).
inline LineRef lline(const Buffer* bp, long n) {
    return n < 1 ? lfirst(bp) : n > bp->text.nlines ? lheader(bp) : LineRef{n - 1};
}

// Byte positions: every line counts its bytes and a newline; the header at
// offset 0 is the end of the text. For a holder of a position across
// changes that may add or remove lines.
// The byte position of offset off of line lp of bp.
inline long long lbyte(const Buffer* bp, LineRef lp, int off) { return store_byte(&bp->text, lp.n, off); }
// The line and offset at byte position pos of bp (clamped to the text).
inline void lat_byte(const Buffer* bp, long long pos, LineRef* lp, int* off) {
    long line;
    store_at_byte(&bp->text, pos, &line, off);
    *lp = LineRef{line};
}
