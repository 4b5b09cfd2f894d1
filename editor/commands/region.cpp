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
#include "text/line.h"

#include <cstdlib>
#include <cstring>

namespace {

// Walks the region's bytes in order: visit(lp, off) for a byte of a line,
// visit(lp, -1) for the line end after lp. Stops early, with that status,
// when a visit does not return STATUS_TRUE.
template <typename Visit>
int eachbyte(const Region& region, Visit visit) {
    Line* lp = region.line;
    int off = region.offset;
    for (long n = region.size; n > 0; --n) {
        int status;
        if (off == lp->used) {
            status = visit(lp, -1);
            lp = lp->next;
            off = 0;
        } else {
            status = visit(lp, off++);
        }
        if (status != STATUS_TRUE) return status;
    }
    return STATUS_TRUE;
}

// Changes the case of the region's characters in place (UTF-8 mode): each
// keeps its length, so the region keeps its size.
int foldchars(const Region& region, bool up) {
    Line* lp = region.line;
    int off = region.offset;
    for (long n = region.size; n > 0;) {
        if (off == lp->used) {
            lp = lp->next;
            off = 0;
            n--;
            continue;
        }
        int len = chlen(lp->text + off, lp->used - off);
        char c[4];
        std::memcpy(c, lp->text + off, static_cast<size_t>(len));
        if (chcase(c, len, up)) {
            int status = lpatch(lp, off, c, len);
            if (status != STATUS_TRUE) return status;
        }
        off += len;
        n -= len;
    }
    return STATUS_TRUE;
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
    return eachbyte(region, [&](Line* lp, int off) -> int {
        if (off < 0) return STATUS_TRUE;
        char c = static_cast<char>(fold(static_cast<unsigned char>(lp->text[off])));
        return c == lp->text[off] ? STATUS_TRUE : lpatch(lp, off, &c, 1);
    });
}

}  // namespace

// Searches outward from dot, one line each way per step, so the cost follows
// the distance between dot and mark, not the size of the buffer.
int getregion(Region* rp) {
    Line* mark = curwp->mark_line;
    if (!mark) {
        mlwrite("No mark set in this window");
        return STATUS_FALSE;
    }
    Line* dot = curwp->dot_line;
    int doto = curwp->dot_offset;
    int marko = curwp->mark_offset;
    if (dot == mark) {
        rp->line = dot;
        rp->offset = doto < marko ? doto : marko;
        rp->size = doto < marko ? marko - doto : doto - marko;
        return STATUS_TRUE;
    }

    Line* header = curbp->header;
    Line* flp = dot;
    long fsize = static_cast<long>(dot->used) - doto + 1;
    Line* blp = dot;
    long bsize = doto;
    while (flp != header || blp->prev != header) {
        if (flp != header) {
            flp = flp->next;
            if (flp == mark) {
                rp->line = dot;
                rp->offset = doto;
                rp->size = fsize + marko;
                return STATUS_TRUE;
            }
            fsize += flp->used + 1;
        }
        if (blp->prev != header) {
            blp = blp->prev;
            bsize += blp->used + 1;
            if (blp == mark) {
                rp->line = mark;
                rp->offset = marko;
                rp->size = bsize - marko;
                return STATUS_TRUE;
            }
        }
    }
    mlwrite("Bug: lost mark");
    return STATUS_FALSE;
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
    status = eachbyte(region, [](Line* lp, int off) {
        return kinsert(off < 0 ? '\n' : static_cast<unsigned char>(lp->text[off]));
    });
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
