#pragma once

// Runs a startup file the user named ("" = the default one).
int startup(const char* name);
// Runs the startup file the search finds for `name` ("" = the default one)
// when the user did not name it: the home directory's file runs as it is; any
// other runs only when owned by the user or root and writable by no one else,
// and one in the working directory only outside restricted mode and once the
// user has trusted its text. A file skipped leaves the search going on as if
// it were absent. STATUS_TRUE when none is found.
int autostartup(const char* name);

// Commands
int help(int has_arg, int count);  // "help"
