#pragma once

#include "state/edef.h"

// Line numbers: a line's number is what names it (LineRef), so both ways
// cost nothing. The first line is 1; the header is one past the last line.

// The number of lp, a line of bp (or its header).
long lnumber(Buffer* bp, LineRef lp);
// The line numbered n of bp (1 for the first; past the last, the header;
// below 1, the first line).
LineRef lline(Buffer* bp, long n);
