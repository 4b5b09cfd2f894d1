#pragma once

#include "state/edef.h"

#include <string>

// Opens the terminal and builds the screen images.
void vtinit();
// Leaves the display: erase the message line, cursor to the bottom, close.
void vttidy();
// Ends the program after a fatal error: leaves the display (vttidy) once
// screen images exist, prints msg on a line of its own when given (every byte
// but its line breaks in caretform) and exits with `status`.
[[noreturn]] void fatal_exit(int status, const char* msg = nullptr);
// Byte b as \xHH, the form of a byte that is no character: writes it and a
// terminator into out (5 bytes at least) and returns 4.
int hexform(int b, char* out);
// The form in which byte c of outside text is shown without driving the
// terminal: a control byte or DEL in caret form (^X), a byte of the C1 range
// 0x80-0x9F as \xHH, any other byte as it is. Writes it and a terminator into
// out (5 bytes at least); returns its length.
int caretform(int c, char* out);
// The character at s (n >= 1 bytes readable) of outside text as it may be
// printed without driving the terminal: in UTF-8 mode a well-formed sequence
// of a code point from U+00A0 up as itself and any other byte from 0x80 up
// as \xHH; every other byte in its caretform. Writes it and a terminator into
// out (5 bytes at least) and returns how many bytes of s it took. Only
// formats, so the emergency copies may use it from a signal handler.
int shownchar(const char* s, int n, char* out);
// Outside text (a file name, a terminal name) as it may be printed on
// standard output or standard error: every character in its shownchar form,
// so that the shell's terminal shows it like the message line does and is
// never driven.
std::string shownform(const char* s);
// The display column that follows the one-byte character c when it starts
// at column col, by the column rule of state/chars (chcol).
int nextcol(int col, int c);
// Write into the virtual screen.
void vtmove(int row, int col);
void vtputc(int c);  // one byte taken as a character of its own
// Puts the character at s (n >= 1 bytes readable) in its display form and
// returns its bytes.
int vtputch(const char* s, int n);
void vteeol();
// Brings the terminal up to date; `force` draws even with keys waiting.
int update(int force);
// Steps of update.
void reframe(Window* wp);  // keeps the point visible: picks top_line
void updone(Window* wp);   // redraws the point's row into the virtual screen
void updall(Window* wp);   // redraws every text row of a window
void updpos();             // finds the cursor; scrolls its row sideways if needed
void upddex();             // un-scrolls rows no longer holding the cursor line
void updgar();             // full redraw after the screen became garbage
void updupd(int force);    // sends the changed rows
void updext();             // draws the cursor line scrolled sideways
// Sends one row with as little output as possible (virtual v, physical p).
void updateline(int row, VideoRow* v, VideoRow* p);
// The window whose text rows or mode line hold screen row `row`, with
// *onmode set when it is the mode line; null for the message line.
Window* windowat(int row, bool* onmode);
// The text position that the cell at screen row `row`, column `col` shows in
// wp's text rows (a row above or below them counts as the first or the last
// one), as the last redisplay drew it: the line shown on that row (the
// header on a row below the end of the buffer) and the offset of the
// character drawn in that column (a wide character's right half stands for
// the character; a column past the end of the line is its end).
void textat(const Window* wp, int row, int col, LineRef* lp, int* offset);
// Soft wrap (SWRAP): a window whose buffer has the mode shows each line on
// as many rows as it needs, none of its characters split between rows (see
// the soft wrap section of display.cpp). A line's rows are numbered from 0;
// a window not wrapped gives every line one row. These are the one place
// that maps a window's rows to its text: the redisplay, paging, the
// screen-row moves and a mouse click all go through them.
bool wrapped(const Window* wp);
// Rows lp takes in wp.
int wraprows(const Window* wp, LineRef lp);
// The row of lp that shows the position `offset` (the row a character at a
// row's start begins; the end of the line is on its last row), and in *col
// the screen column of that position counted from the row's first text
// column.
int wraprowof(const Window* wp, LineRef lp, int offset, int* col);
// The offset at which row r of lp begins (its last row when r is past it),
// and when col is given the line's display column there.
int wrapstart(const Window* wp, LineRef lp, int r, int* col);
// The offset on row r of lp under text column col of that row (the
// character covering the column, both halves of a wide one alike); past the
// row's text its end, or on a row whose line goes on its last character.
int wrapoffset(const Window* wp, LineRef lp, int r, int col);
// Rows of wp's top line above its first row shown (0 when not wrapped).
int wraptop(const Window* wp);
// Moves the row (*lp, *r) of wp's buffer n rows down (up when n < 0), no
// further than the end of the buffer going down or the first line's first
// row going up; returns the rows moved.
long wrapmove(const Window* wp, LineRef* lp, int* r, long n);
// The text position shown at screen row `row`, column `col` of wp (a text
// row of it, the margin counting as the first text column, a cursor line
// scrolled sideways counted as shown): its line in *lp and offset in
// *offset (the end of the buffer below it); false for a row outside wp's
// text rows.
bool windowpos(const Window* wp, int row, int col, LineRef* lp, int* offset);
// Renders a window's mode line into the virtual screen.
void modeline(Window* wp);
// Sets WIN_MODE on every window.
void upmode();
// Moves the terminal cursor when it is not there already.
void movecursor(int row, int col);
// Message line.
void mlerase();
// Refusal helpers: bell, message, STATUS_FALSE.
int rdonly();
int resterr();
void mlwrite(const char* fmt, ...);
void mlforce(const char* msg);
// A notice from work done while the editor waits for a key (the journal, a
// sync thread): shown at once when the message line is free, with the
// cursor put back where it was; otherwise kept (the latest one) and shown by
// mlnotice_show. The line is free when no prompt or question is being
// answered and no message has been shown since the last key.
void mlnotice(const char* text);
// Shows the kept notice when the message line is free now.
void mlnotice_show();
void mlputs(const char* s);
void mlputi(int i, int r);
void mlputli(long l, int r);
void mlputf(int s);
// Re-reads the terminal size after the terminal was re-opened and grows the
// screen images when needed; never lets the display write past them.
void vtresize();
// Called by the driver when the terminal, opened again, has another size:
// the next update fits the windows to it and redraws everything.
void vtsizechanged();

// Commands
int upscreen(int has_arg, int count);  // "update-screen"
