#pragma once

#include "state/edef.h"

#include <string>

// The shell interface: an interactive shell, suspending the editor, running
// one command and waiting for a key, capturing a command's output in a
// window, and filtering the current buffer through a command.
//
// Every command text goes to the system's command interpreter (`system`);
// the terminal is closed around each run and opened again afterwards, and
// the whole screen is redrawn.
//
// Temporary files are made in $TMPDIR (or /tmp when it is not set) under
// the prefixes "command", "fltinp" and "fltout" followed by six unique
// characters; each is created new (never reused, never through a symbolic
// link) with mode 0600 and removed before the command returns, or by the
// emergency exit (tmpremove) when the editor has to stop while one exists.
// Their names are single-quoted in the command line given to the shell, and
// a blank stands before each redirection, so a command ending in a digit is
// not taken for a file descriptor.

// Bytes of a command line reply, terminator included (255 characters).
constexpr int NLINE = 256;

// temporary make: turns `tmpl` (a path ending in "XXXXXX") into the name of
// a new empty file; false (tmpl unusable, errno set) when none can be
// created.
bool tmpmake(char* tmpl);
// temporary path: writes into `out` ($TMPDIR or /tmp) + "/" + prefix +
// "XXXXXX" and makes the file with tmpmake; false when it cannot be made
// (errno set) or the name does not fit.
bool tmppath(const char* prefix, char* out, int size);
// Removes the temporary files of a pipe or filter still running (those
// named in shell_tmp) and forgets them.
void tmpremove();
// The text as one word for the shell: in single quotes, each quote inside
// written as '\''.
std::string shquote(const char* text);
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
