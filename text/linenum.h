#pragma once

#include "state/edef.h"

// Line numbers without counting from the top: a few lines whose numbers are
// known (the anchors in `lanchors`) are kept true by the line primitives as
// they change the ring, and a lookup steps from the nearest one. The ruler
// and the margin look up the lines they show, so an anchor is always near
// the point and the top of each window, and a key costs a few steps
// however long the buffer.

// The number of lp, a line of bp (1 for the first; the header is one past
// the last line). Steps from every anchor of bp both ways and from the first
// line at once, so it costs the distance to the nearest of them; lp becomes
// an anchor.
long lnumber(Buffer* bp, LineRef lp);
// The line numbered n of bp (1 for the first; past the last, the header),
// stepped to from the anchor or end whose number is nearest.
LineRef lline(Buffer* bp, long n);
// Forgets every anchor of bp: for a text rebuilt by linking lines directly.
void lnum_forget(Buffer* bp);

// For the line primitives, each called once the ring of bp is linked again.
// np went in just above np->next.
void lnum_inserted(Buffer* bp, const Line* np);
// lp is about to be unlinked; its positions go to lp->next.
void lnum_removed(Buffer* bp, const Line* lp);
// mp, the line after lp, is about to be joined onto lp.
void lnum_joined(Buffer* bp, Line* lp, const Line* mp);
// The block of a line was replaced: np stands where old stood.
void lnum_replaced(const Line* old, Line* np);
// lp goes back to the allocator: an anchor still on it is dropped.
void lnum_released(const Line* lp);
