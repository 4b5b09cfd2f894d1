#pragma once

#include "state/edef.h"

// The termcap driver's operations (the initial contents of `term`).
// The termcap driver's operations, with the default margin, scroll step and
// fence pause; the editor copies it into `term` at start-up.
extern const TerminalDriver tcapdriver;

// Opens the terminal: reads the description and its key strings, raw
// mode, bracketed paste on, the mouse reports on again when the editor
// wants them; the alternate screen is entered before the first drawing.
void tcapopen();
// Gives the terminal back: bracketed paste and the mouse reports off, the
// alternate screen left, the tty's own settings restored.
void tcapclose();
// Turns the mouse reports off with one write(2), when they are on: for a
// crash, which may not go through the terminal's output buffer.
void tcapmouseoff();
// Leaves the alternate screen now, if the editor is on it, so that what is
// written next stays on the user's screen (the emergency reports).
void tcapleavescreen();
// One key, decoded (see screen/keymap.h); after KEY_RESIZE the driver's
// geometry is the terminal's new size.
int tcapgetc();
// Reads the terminal's size into the driver's geometry, clamped to 3 rows
// and 1 column, and marks the display for a refit when it changed.
void tcapresize();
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
