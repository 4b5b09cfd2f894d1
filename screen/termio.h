#pragma once

#include "state/edef.h"

// Raw mode on and off for the terminal on standard input.
void ttopen();
void ttclose();
// Byte input and buffered output. ttgetc waits for one byte (0-255) and
// returns KEY_RESIZE instead when the terminal changed size; ttgetwithin
// waits at most `ms` milliseconds and returns -1 when none came (a change of
// size is left for the next ttgetc).
int ttgetc();
int ttgetwithin(int ms);
// The terminal's size as it tells it now; false when it does not.
bool ttgetsize(int* rows, int* cols);
void ttputc(int c);
void ttflush();
// True when the terminal opened by ttopen has hung up or is gone.
int ttlost();
// Number of bytes waiting to be read from the keyboard; 0 when unknown.
int typahead();
// Puts back the settings found at open, and nothing else: safe in a signal
// handler (tcsetattr only).
void ttrestore();
// True once after the process was continued (SIGCONT): raw mode is applied
// again when the terminal is open, and the caller must redraw everything.
int ttresume();
