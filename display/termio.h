#pragma once

#include "core/edef.h"

// Raw mode on and off for the terminal on standard input.
void ttopen();
void ttclose();
// Byte input and buffered output.
int ttgetc();
void ttputc(int c);
void ttflush();
// Number of bytes waiting to be read from the keyboard; 0 when unknown.
int typahead();
