#pragma once

#include "state/edef.h"

// Runs the editor; never returns (ends through quit or a fatal error).
[[noreturn]] void brindlepad_main(int argc, char** argv);
// Points the seams of the lower layers (state/edef.h) at the editor's own
// functions: replies from the command line, reading a shown buffer's file,
// the emergency exit and the window layout for a resized screen.
void install_seams();
// Runs one key as a command (or self-inserts it); returns its status.
int execute(int key, int has_arg, int count);
// One turn of the command loop: hook, redisplay, read a key, argument, execute.
void command_loop_turn();
// Ends the edit history's step before key `c` runs as a command, except
// while a keyboard macro plays and while typing goes on: self-inserted keys
// without an argument group into one step up to the start of a new word or
// 20 keys.
void undo_step(int c, int has_arg);
// Called when the terminal is lost (end of file, hang-up, I/O error) or a
// fatal signal was caught (pending_signal): saves what can be saved, restores
// the terminal and exits with status 1 (re-raising SIGTERM or SIGQUIT).
[[noreturn]] void emergency_exit();
// Installs the handlers of SIGHUP, SIGTERM and SIGQUIT (they only set
// pending_signal).
void install_fatal_signal_handlers();

// Commands
int cex(int has_arg, int count);        // "ctlx-prefix"
int quit(int has_arg, int count);       // "exit-tovik"
int meta(int has_arg, int count);       // "meta-prefix"
int nullproc(int has_arg, int count);   // "nop"
int quickexit(int has_arg, int count);  // "quick-exit"
int unarg(int has_arg, int count);      // "universal-argument"
