/*
 * Maps one-based numbers to zero-based LineRefs and back: number 1 is LineRef 0.
 */
#include "text/linenum.h"
#include "state/lines.h"

long lnumber(Buffer*, LineRef lp) { return lp.n + 1; }

LineRef lline(Buffer* bp, long n) {
    if (n < 1) return lfirst(bp);
    if (n > bp->text.nlines) return lheader(bp);
    return LineRef{n - 1};
}
