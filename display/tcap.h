#pragma once

#include "core/edef.h"

// The termcap driver's operations (the initial contents of `term`).
// The termcap driver's operations, with the default margin, scroll step and
// fence pause; the editor copies it into `term` at start-up.
extern const TerminalDriver tcapdriver;

void tcapopen();
void tcapkopen();
void tcapkclose();
void tcapmove(int row, int col);
void tcapeeol();
void tcapeeop();
void tcapbeep();
void tcaprev(int on);
int tcapcres(int index);
void tcapfcol(int color);
void tcapbcol(int color);
// Sends a capability string through the termcap padding routine.
void putpad(const char* str);
// Sets the colour palette; this driver shows no colours.
void spal(const char* palette);
