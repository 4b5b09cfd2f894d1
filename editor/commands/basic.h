#pragma once

#include "state/edef.h"

// getgoal: get goal column. The byte offset in `lp` whose character covers
// display column curgoal, or the line's length when the line is shorter.
int getgoal(LineRef lp);

// Display column of dot (stop at the first non-blank when stop_at_text).
int getccol(int stop_at_text);
// Moves dot to a display column; STATUS_FALSE when the line is too short.
int setccol(int column);
// 1-based line number of dot.
int getcline();
// True when the character at dot is part of a word.
int inword();
// atoi of replies and of the macro language: the decimal value of a string,
// 0 when anything but leading blanks, one sign and digits is in it.
int matoi(const char* s);

// Commands. A negative count runs the opposite move; a move that stops at
// either end of the buffer returns STATUS_FALSE without a message.
int backchar(int has_arg, int count);  // "backward-character": back characters
int gotobob(int has_arg, int count);   // "beginning-of-file": go to beginning of buffer
int gotobol(int has_arg, int count);   // "beginning-of-line": go to beginning of line
int gotoeob(int has_arg, int count);   // "end-of-file": go to end of buffer (the header)
int gotoeol(int has_arg, int count);   // "end-of-line": go to end of line
int swapmark(int has_arg, int count);  // "exchange-point-and-mark": swap dot and mark
int forwchar(int has_arg, int count);  // "forward-character": forward characters
int gotoline(int has_arg, int count);  // "goto-line": go to a line number
int forwline(int has_arg, int count);  // "next-line": forward lines, to the goal column
int forwpage(int has_arg, int count);  // "next-page": forward pages
int gotoeop(int has_arg, int count);   // "next-paragraph": go to end of paragraph
int backline(int has_arg, int count);  // "previous-line": back lines, to the goal column
// "next-screen-line", "previous-screen-line": down or up screen rows, to the
// goal column within the row; in a window shown wrapped (SWRAP) a long
// line's rows are moved over one by one, elsewhere a row is a line.
int forwrow(int has_arg, int count);
int backrow(int has_arg, int count);
int backpage(int has_arg, int count);  // "previous-page": back pages
int gotobop(int has_arg, int count);   // "previous-paragraph": go to beginning of paragraph
int setmark(int has_arg, int count);   // "set-mark": mark = dot
