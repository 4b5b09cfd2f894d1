#pragma once

#include "state/estruct.h"

#include <cstddef>

// The store of a buffer's text: lines end to end in blocks (see TextStore).
// Positions are (line, offset) with lines numbered from 0; line `nlines` is
// the header, the end of the text, which holds no bytes. These functions
// change the bytes and the lines only: points, marks, the edit history and
// the redisplay are the line primitives' (text/line).
//
// Every change keeps these true, which store_check verifies: each block
// holds whole lines and ends with a newline; no block is empty but the one
// block of an empty text; the counts add up; a block grows past STORE_MAX
// bytes only when it holds one line.

constexpr size_t STORE_TARGET = 64 * 1024;   // bytes a block is filled to
constexpr size_t STORE_MAX = 256 * 1024;     // a block of more lines is split
constexpr size_t STORE_MIN = 8 * 1024;       // a smaller block joins a neighbour

// An empty text. False when out of memory (the store is then empty and
// unusable but may be freed).
bool store_init(TextStore* ts);
// Gives back every block.
void store_free(TextStore* ts);
// Empties the text (keeps one empty block).
void store_clear(TextStore* ts);

// Puts the n bytes at s, which may hold newlines, in at offset off of line
// `line` (line < nlines). A newline splits the line there. False (text
// unchanged) when out of memory.
bool store_insert(TextStore* ts, long line, int off, const char* s, size_t n);
// A new line of the n bytes at s (no newline among them) before line `at`
// (at == nlines: after the last line). False when out of memory. Lines put
// one after another before the same line, or at the end, cost no move of
// the text after them.
bool store_put_line(TextStore* ts, long at, const char* s, size_t n);
// Room for n bytes (no newline among them), which the caller writes, at
// offset off of line `line` (line < nlines). Null when out of memory.
char* store_gap(TextStore* ts, long line, int off, size_t n);
// A new line of n bytes, which the caller writes, before line `at` (as
// store_put_line). Null when out of memory.
char* store_gap_line(TextStore* ts, long at, size_t n);
// A new line before line `at` (as store_put_line) whose n bytes are at the
// start of buf, a block of `size` bytes (size > n) from malloc that the
// store takes over and frees. False when out of memory (buf is then the
// caller's still).
bool store_adopt_line(TextStore* ts, long at, char* buf, size_t n, size_t size);
// The bytes of line `line` (< nlines), to be rewritten in place.
char* store_line_bytes(TextStore* ts, long line);
// Takes out the text from (line, off) up to (line2, off2), which is not
// before it; line2 == nlines (with off2 0) only with off == 0: the lines
// from `line` to the end go. The line ends inside the range go, joining
// the lines they ended. False (text unchanged) when out of memory.
bool store_erase(TextStore* ts, long line, int off, long line2, int off2);
// Moves every line of `from` to the end of `to`; `from` becomes empty.
// False (both unchanged) when out of memory.
bool store_move_all(TextStore* to, TextStore* from);

// Copies the bytes from byte position `from` up to `to` (from <= to <=
// nbytes) into out.
void store_copy(const TextStore* ts, long long from, long long to, char* out);

// For tests and the fuzz target: "" when every invariant holds, else what
// is wrong.
const char* store_check(const TextStore* ts);
