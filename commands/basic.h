#pragma once

#include "core/edef.h"

// Byte offset in `lp` that best matches curgoal.
int getgoal(Line* lp);

// Commands
int backchar(int has_arg, int count);  // "backward-character"
int gotobob(int has_arg, int count);  // "beginning-of-file"
int gotobol(int has_arg, int count);  // "beginning-of-line"
int gotoeob(int has_arg, int count);  // "end-of-file"
int gotoeol(int has_arg, int count);  // "end-of-line"
int swapmark(int has_arg, int count);  // "exchange-point-and-mark"
int forwchar(int has_arg, int count);  // "forward-character"
int gotoline(int has_arg, int count);  // "goto-line"
int forwline(int has_arg, int count);  // "next-line"
int forwpage(int has_arg, int count);  // "next-page"
int gotoeop(int has_arg, int count);  // "next-paragraph"
int backline(int has_arg, int count);  // "previous-line"
int backpage(int has_arg, int count);  // "previous-page"
int gotobop(int has_arg, int count);  // "previous-paragraph"
int setmark(int has_arg, int count);  // "set-mark"
