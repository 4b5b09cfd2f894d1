#pragma once

#include "core/edef.h"

// Marks every user variable free; run once at start-up.
void varinit();
// Macro-language atoi: the decimal value of a string, 0 when anything but
// leading blanks, one sign and digits is in it.
int matoi(const char* s);

// Commands
int setvar(int has_arg, int count);  // "set"
