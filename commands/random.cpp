/*
 * Holds two groups of routines that share no state: helpers that return a constant 0 without
 * touching dot or the buffer, and commands that pass back the result of notavail(). A caller of a
 * helper gets the same 0 for every argument.
 */
#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
int getccol(int) { return 0; }
int setccol(int) { return 0; }
// Line numbers are 1-based in the header, so this 0 matches no line.
int getcline() { return 0; }
int cinsert() { return 0; }
int insbrace(int, int) { return 0; }
int inspound() { return 0; }
int fmatch(int) { return 0; }
int adjustmode(int, int) { return 0; }

// PLACEHOLDER: the commands below are not built yet.
int setmode(int, int) { return notavail(); }
// Like the other mode commands, goes straight to notavail() without calling adjustmode, so a
// change to that helper alone does not reach them.
int setgmode(int, int) { return notavail(); }
int showcpos(int, int) { return notavail(); }
int clrmes(int, int) { return notavail(); }
int deblank(int, int) { return notavail(); }
int delmode(int, int) { return notavail(); }
int delgmode(int, int) { return notavail(); }
int forwdel(int, int) { return notavail(); }
int backdel(int, int) { return notavail(); }
int detab(int, int) { return notavail(); }
int entab(int, int) { return notavail(); }
int getfence(int, int) { return notavail(); }
int tab(int, int) { return notavail(); }
int istring(int, int) { return notavail(); }
int killtext(int, int) { return notavail(); }
int newline(int, int) { return notavail(); }
int indent(int, int) { return notavail(); }
int openline(int, int) { return notavail(); }
int ovstring(int, int) { return notavail(); }
int quote(int, int) { return notavail(); }
int setfillcol(int, int) { return notavail(); }
int twiddle(int, int) { return notavail(); }
int trim(int, int) { return notavail(); }
int writemsg(int, int) { return notavail(); }
