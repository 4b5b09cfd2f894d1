// Region commands: the text between the current window's dot and mark,
// whichever comes first, killed, copied or folded to one case.
//
//   line 1:  a b|c d        dot at offset 2 of line 1, mark at offset 1 of
//   line 2:  e f            line 3: the region starts at the dot and holds
//   line 3:  g|h            "cd" NL "ef" NL "g", size 7 (a line end is a byte)
#include "editor/commands/region.h"
#include "screen/display.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"

#include <cstdlib>
#include <cstring>

namespace {

// Walks the region line by line: piece(lp, off, n) for its n bytes of line
// lp from offset off (n > 0), end() for each line end within it. Stops
// early, with that status, when a call does not return STATUS_TRUE. The
// calls may rewrite bytes in place (lpatch) but not add or remove lines.
template <typename Piece, typename End>
int eachpiece(const Region& region, Piece piece, End end) {
    LineRef lp = region.line;
    int off = region.offset;
    long left = region.size;
    while (left > 0) {
        long n = llength(curbp, lp) - off;
        if (n > left) n = left;
        if (n > 0) {
            int status = piece(lp, off, static_cast<int>(n));
            if (status != STATUS_TRUE) return status;
            left -= n;
            if (left == 0) break;
        }
        int status = end();
        if (status != STATUS_TRUE) return status;
        --left;
        lp = lnext(curbp, lp);
        off = 0;
    }
    return STATUS_TRUE;
}

// No work at a line end: a case change leaves it as it is.
int noend() { return STATUS_TRUE; }

// Changes the case of the region's characters in place (UTF-8 mode): each
// keeps its length, so the region keeps its size. A character that begins
// in the region is changed whole.
int foldchars(const Region& region, bool up) {
    auto piece = [up](LineRef lp, int off, int n) -> int {
        const char* text = ltext(curbp, lp);
        int used = llength(curbp, lp);
        for (int end = off + n; off < end;) {
            int len = chlen(text + off, used - off);
            char c[4];
            std::memcpy(c, text + off, static_cast<size_t>(len));
            if (chcase(c, len, up)) {
                int status = lpatch(lp, off, c, len);
                if (status != STATUS_TRUE) return status;
                text = ltext(curbp, lp);  // the patch may have moved the text
            }
            off += len;
        }
        return STATUS_TRUE;
    };
    return eachpiece(region, piece, noend);
}

// Rewrites the region's bytes in place through `fold`.
template <typename Fold>
int foldregion(Fold fold) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    Region region;
    int status = getregion(&region);
    if (status != STATUS_TRUE) return status;
    lchange(WIN_HARD);
    if (utf8mode) return foldchars(region, fold(int('a')) == 'A');
    auto piece = [&fold](LineRef lp, int off, int n) -> int {
        const char* text = ltext(curbp, lp);
        for (int end = off + n; off < end; ++off) {
            char c = static_cast<char>(fold(static_cast<unsigned char>(text[off])));
            if (c == text[off]) continue;
            int patched = lpatch(lp, off, &c, 1);
            if (patched != STATUS_TRUE) return patched;
            text = ltext(curbp, lp);  // the patch may have moved the text
        }
        return STATUS_TRUE;
    };
    return eachpiece(region, piece, noend);
}

}  // namespace

// From the byte positions of dot and mark, so the cost is the same however
// far apart they are.
int getregion(Region* rp) {
    LineRef mark = curwp->mark_line;
    if (mark == NOLINE) {
        mlwrite("No mark set in this window");
        return STATUS_FALSE;
    }
    LineRef dot = curwp->dot_line;
    int doto = curwp->dot_offset;
    int marko = curwp->mark_offset;
    if (lnumber(curbp, mark) > lnumber(curbp, lheader(curbp)) || marko > llength(curbp, mark)) {
        mlwrite("Bug: lost mark");
        return STATUS_FALSE;
    }
    long long d = lbyte(curbp, dot, doto);
    long long m = lbyte(curbp, mark, marko);
    rp->line = d <= m ? dot : mark;
    rp->offset = d <= m ? doto : marko;
    rp->size = static_cast<long>(d <= m ? m - d : d - m);
    return STATUS_TRUE;
}

int killregion(int, int) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    Region region;
    int status = getregion(&region);
    if (status != STATUS_TRUE) return status;
    kstart();
    curwp->dot_line = region.line;
    curwp->dot_offset = region.offset;
    return ldelete(region.size, true);
}

int copyregion(int, int) {
    Region region;
    int status = getregion(&region);
    if (status != STATUS_TRUE) return status;
    kstart();
    status = eachpiece(
        region, [](LineRef lp, int off, int n) { return kinsertn(ltext(curbp, lp) + off, n); },
        [] { return kinsert('\n'); });
    if (status != STATUS_TRUE) return status;
    mlwrite("[region copied]");
    return STATUS_TRUE;
}

int lowerregion(int, int) {
    return foldregion([](int c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; });
}

int upperregion(int, int) {
    return foldregion([](int c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; });
}
