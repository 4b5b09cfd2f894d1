#pragma once

#include "state/edef.h"

// The first binding of a key code, or null.
CommandFn getbind(int code);
// The first name of a command function, or null.
const char* getfname(CommandFn fn);
// The command whose name is exactly `name`, or null.
CommandFn fncmatch(const char* name);
// Spells a key code into `out` (at least 9 bytes).
void cmdstr(int code, char* out);
// Reads a key spelling; upper-cases and converts `text` in place.
int stock(char* text);
// Name of the command bound to a spelled key, or "ERROR".
const char* transbind(char* text);
