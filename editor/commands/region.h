#pragma once

#include "state/edef.h"

// getregion: get region. Fills *rp with the text between dot and mark of
// curwp (start line and offset, size in bytes with each line end counting
// one). STATUS_FALSE with "No mark set in this window" when there is no mark,
// or "Bug: lost mark" when the mark is not on the buffer's lines.
int getregion(Region* rp);

// Commands
int lowerregion(int has_arg, int count);  // "case-region-lower"
int upperregion(int has_arg, int count);  // "case-region-upper"
int copyregion(int has_arg, int count);   // "copy-region"
int killregion(int has_arg, int count);   // "kill-region"
