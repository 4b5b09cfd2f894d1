/*
 * Wires term to the tt routines for close, read, write and flush, and to the tcap functions for
 * the rest.
 */
#include "core/editor.h"
#include "display/tcap.h"
#include "display/termio.h"

// PLACEHOLDER: the termcap driver is not built yet.
void tcapopen() {}
void tcapkopen() {}
void tcapkclose() {}
void tcapmove(int, int) {}
void tcapeeol() {}
void tcapeeop() {}
void tcapbeep() {}
void tcaprev(int) {}
int tcapcres(int) { return STATUS_TRUE; }
void tcapfcol(int) {}
void tcapbcol(int) {}
void putpad(const char*) {}
void spal(const char*) {}

// Entries are matched to members by position, so swapping two of the same type, such as tcapeeol
// and tcapeeop, still compiles.
TerminalDriver term = {
    0, 0, 0, 0, 8, 64, 10,
    tcapopen, ttclose, tcapkopen, tcapkclose, ttgetc, ttputc, ttflush,
    tcapmove, tcapeeol, tcapeeop, tcapbeep, tcaprev, tcapcres, tcapfcol, tcapbcol,
};
