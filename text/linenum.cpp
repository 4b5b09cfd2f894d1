// Line numbers from anchors: lines whose numbers are known, kept true by the
// line primitives as they change the ring (see linenum.h).
//
// A change that adds or takes a line at L shifts the number of every line
// from L on. An anchor on L knows L's number, and the others are then moved
// by comparing numbers; failing that, L's number is looked for a short way
// from the anchors, and when it is not found the buffer's anchors are
// dropped (the next lookup steps from the top once).
#include "text/linenum.h"

#include <cstdlib>

namespace {

// Steps a change may look for its line's number before the anchors go.
constexpr long NEAR_CHANGE = 256;

bool ofbuffer(const LineAnchor& a, const Buffer* bp) { return a.bp == bp && a.line != nullptr; }

// An entry for a new anchor: a free one, else the one used longest ago.
LineAnchor* freeanchor() {
    LineAnchor* best = &lanchors[0];
    for (LineAnchor& a : lanchors) {
        if (a.bp == nullptr || a.line == nullptr) return &a;
        if (a.used < best->used) best = &a;
    }
    return best;
}

// The number of lp found within `limit` steps of an anchor of bp (or of the
// first line), -1 when not found. limit < 0: no limit.
long search(Buffer* bp, const Line* lp, long limit) {
    struct Walker {
        const Line* at;
        long num;
        int dir;
    };
    Walker w[2 * NLANCHORS + 1];
    int n = 0;
    const Line* hp = bp->header;
    w[n++] = {hp->next, 1, 1};
    for (LineAnchor& a : lanchors) {
        if (!ofbuffer(a, bp)) continue;
        w[n++] = {a.line, a.num, 1};
        w[n++] = {a.line, a.num, -1};
    }
    for (long s = 0; limit < 0 || s <= limit; s++) {
        bool alive = false;
        for (int i = 0; i < n; i++) {
            Walker& k = w[i];
            if (k.at == nullptr) continue;
            if (k.at == lp) return k.num;
            if (k.dir > 0) {
                k.at = k.at == hp ? nullptr : k.at->next;
                k.num++;
            } else {
                k.at = k.at->prev == hp ? nullptr : k.at->prev;
                k.num--;
            }
            alive = alive || k.at != nullptr;
        }
        if (!alive) break;
    }
    return -1;
}

// The number of L for a change at it: from an anchor on it, the first
// line, or a short search; -1 when unknown.
long changed(Buffer* bp, const Line* L) {
    for (LineAnchor& a : lanchors)
        if (ofbuffer(a, bp) && a.line == L) return a.num;
    if (L->prev == bp->header) return 1;
    bool any = false;
    for (LineAnchor& a : lanchors) any = any || ofbuffer(a, bp);
    if (!any) return -1;
    return search(bp, L, NEAR_CHANGE);
}

}  // namespace

long lnumber(Buffer* bp, LineRef lp) {
    ++lanchor_clock;
    for (LineAnchor& a : lanchors) {
        if (ofbuffer(a, bp) && a.line == lp) {
            a.used = lanchor_clock;
            return a.num;
        }
    }
    long num = search(bp, lp, -1);
    if (num < 0) return 0;  // not a line of bp
    // A new anchor rather than moving the one stepped from: the places looked up
    // on every key (the point, each window's top, the end for the margin's
    // width) each keep their own, and the one used longest ago makes room.
    *freeanchor() = {bp, lp, num, lanchor_clock};
    return num;
}

LineRef lline(Buffer* bp, long n) {
    Line* hp = bp->header;
    Line* lp = hp->next;
    long num = 1;
    for (LineAnchor& a : lanchors) {
        if (ofbuffer(a, bp) && std::labs(a.num - n) < std::labs(num - n)) {
            lp = a.line;
            num = a.num;
        }
    }
    for (; num < n && lp != hp; num++) lp = lp->next;
    for (; num > n && lp->prev != hp; num--) lp = lp->prev;
    return lp;
}

void lnum_forget(Buffer* bp) {
    for (LineAnchor& a : lanchors)
        if (a.bp == bp) a = {};
}

void lnum_inserted(Buffer* bp, const Line* np) {
    ++lrenumbered;
    const Line* L = np->next;
    long n = changed(bp, L);
    if (n < 0 && L == bp->header) {
        // Only the header's number moves when a line goes in at the end.
        for (LineAnchor& a : lanchors)
            if (ofbuffer(a, bp) && a.line == L) a.num++;
        return;
    }
    if (n < 0) {
        lnum_forget(bp);
        return;
    }
    for (LineAnchor& a : lanchors)
        if (ofbuffer(a, bp) && a.num >= n) a.num++;
}

void lnum_removed(Buffer* bp, const Line* lp) {
    long n = changed(bp, lp);
    if (n < 0 && lp->next == bp->header) n = -2;  // only the header follows
    if (n == -1) {
        lnum_forget(bp);
        return;
    }
    for (LineAnchor& a : lanchors) {
        if (!ofbuffer(a, bp)) continue;
        if (a.line == lp) {
            a.line = lp->next;
        } else if (n == -2 ? a.line == bp->header : a.num > n) {
            a.num--;
        }
    }
}

void lnum_joined(Buffer* bp, Line* lp, const Line* mp) {
    long n = changed(bp, lp);
    if (n < 0) {
        long m = changed(bp, mp);
        n = m < 0 ? -1 : m - 1;
    }
    if (n < 0) {
        lnum_forget(bp);
        return;
    }
    for (LineAnchor& a : lanchors) {
        if (!ofbuffer(a, bp)) continue;
        if (a.line == mp) {
            a.line = lp;
            a.num = n;
        } else if (a.num > n + 1) {
            a.num--;
        }
    }
}

void lnum_replaced(const Line* old, Line* np) {
    for (LineAnchor& a : lanchors)
        if (a.line == old) a.line = np;
}

void lnum_released(const Line* lp) {
    for (LineAnchor& a : lanchors)
        if (a.line == lp) a = {};
}
