#pragma once

#include "state/edef.h"

// The first binding of a key code, or null.
CommandFn getbind(int code);
// The first name of a command function, or null.
const char* getfname(CommandFn fn);
// The command whose name is exactly `name`, or null.
CommandFn fncmatch(const char* name);
// Reads a command name with completion; null when none or aborted.
CommandFn getname();
// Spells a key code into `out` (at least 9 bytes).
void cmdstr(int code, char* out);
// Reads a key spelling; upper-cases and converts `text` in place.
int stock(char* text);
// Name of the command bound to a spelled key, or "ERROR".
const char* transbind(char* text);
// Reads a key for the binding commands.
int getckey(int single);
// Removes the binding of a key: STATUS_TRUE if one was removed.
int unbindchar(int code);
// Fills and shows the binding list.
int buildlist(int all, const char* text);
// True when `text` occurs in `source`.
int strinc(const char* source, const char* text);
// Runs a startup file the user named ("" = the default one).
int startup(const char* name);
// Runs the startup file the search finds for `name` ("" = the default one)
// when the user did not name it: the home directory's file runs as it is; any
// other runs only when owned by the user or root and writable by no one else,
// and one in the working directory only outside restricted mode and once the
// user has trusted its text. A file skipped leaves the search going on as if
// it were absent. STATUS_TRUE when none is found.
int autostartup(const char* name);
// Finds a file by the startup search; null when not found.
const char* flook(const char* name, int use_home);

// Commands
int apro(int has_arg, int count);       // "apropos"
int bindtokey(int has_arg, int count);  // "bind-to-key"
int desbind(int has_arg, int count);    // "describe-bindings"
int deskey(int has_arg, int count);     // "describe-key"
int help(int has_arg, int count);       // "help"
int unbindkey(int has_arg, int count);  // "unbind-key"
