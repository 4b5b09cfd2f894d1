#pragma once

#include "core/edef.h"

// The shell interface: an interactive shell, suspending the editor, running
// one command and waiting for a key, capturing a command's output in a
// window, and filtering the current buffer through a command.
//
// Every command text goes to the system's command interpreter (`system`);
// the terminal is closed around each run and opened again afterwards, and
// the whole screen is redrawn.
//
// Temporary files are made in the working directory under the prefixes
// "command", "fltinp" and "fltout" followed by six unique characters; each
// is created new (never reused, never through a symbolic link) with mode
// 0600 and removed before the command returns.

// Bytes of a command line reply, terminator included (255 characters).
constexpr int NLINE = 256;

// temporary make: turns `tmpl` (a prefix followed by "XXXXXX") into the name
// of a new empty file in the working directory; false (tmpl unusable, errno
// set) when none can be created.
bool tmpmake(char* tmpl);
// read filter output: replaces the text of `bp` (the current buffer) with
// the lines of file `fname`, without the cipher. The old text is discarded
// only once the whole file is read, so on any failure (unreadable file, read
// error, no memory, "Discard changes" refused) the buffer is left exactly as
// it was. Returns STATUS_TRUE, STATUS_FALSE or the refused question's status.
int rdfilter(Buffer* bp, const char* fname);

// Commands
int execprg(int has_arg, int count);    // "execute-program"
int filter(int has_arg, int count);     // "filter-buffer"
int spawncli(int has_arg, int count);   // "i-shell"
int pipecmd(int has_arg, int count);    // "pipe-command"
int spawn(int has_arg, int count);      // "shell-command"
int bktoshell(int has_arg, int count);  // "suspend-tovik"
