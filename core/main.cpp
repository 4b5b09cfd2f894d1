/*
 * Each command returns what notavail gives, a plain 0 with no message, while the entry point and
 * both exit routines end the process through std::abort.
 */
#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
void brindlepad_main(int, char**) { std::abort(); }
bool edinit(const char*) { return 0; }
int execute(int, int, int) { return 0; }
void command_loop_turn() {}
int rdonly() { return 0; }
int resterr() { return 0; }
int notavail() { return 0; }
// std::abort raises SIGABRT, so atexit handlers and static destructors do not run and the argument
// never becomes the exit status.
void fatal_exit(int) { std::abort(); }
void emergency_exit() { std::abort(); }
void install_fatal_signal_handlers() {}

// PLACEHOLDER: the commands below are not built yet.
int ctrlg(int, int) { return notavail(); }
int cex(int, int) { return notavail(); }
int quit(int, int) { return notavail(); }
int meta(int, int) { return notavail(); }
int nullproc(int, int) { return notavail(); }
int quickexit(int, int) { return notavail(); }
int unarg(int, int) { return notavail(); }
