/*
 * Answers the movement and mark commands with whatever notavail() returns; their arguments are
 * unnamed and unread, so a count or its absence makes no difference. getgoal gives offset 0 for
 * every line, null included, because it never dereferences its parameter.
 */
#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int getgoal(Line*) { return 0; }

// PLACEHOLDER: the commands below are not built yet.
int backchar(int, int) { return notavail(); }
int gotobob(int, int) { return notavail(); }
int gotobol(int, int) { return notavail(); }
int gotoeob(int, int) { return notavail(); }
int gotoeol(int, int) { return notavail(); }
int swapmark(int, int) { return notavail(); }
int forwchar(int, int) { return notavail(); }
int gotoline(int, int) { return notavail(); }
int forwline(int, int) { return notavail(); }
int forwpage(int, int) { return notavail(); }
int gotoeop(int, int) { return notavail(); }
int backline(int, int) { return notavail(); }
int backpage(int, int) { return notavail(); }
int gotobop(int, int) { return notavail(); }
int setmark(int, int) { return notavail(); }
