// Display columns of long lines, kept at marks (see colcache.h).
//
//   offset:  0         4096      8192      12288 ...   off
//   marks:   {0,0}     {4096,c1} {8193,c2} {12288,c3}  .. walk < COLSTEP ..
//
// Mark k is the first character start at or past k * COLSTEP bytes, with the
// column the walk from the line's start has there; so the column of any
// offset is the walk from mark off / COLSTEP (or the one before it). A
// change at byte `o` of a line leaves the marks before o - 3 as they were:
// the characters before such a mark, and the bytes that decide where they
// end (a character is read at most 4 bytes on), are all before o.
#include "screen/colcache.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Bytes walked between two looks at the keyboard and the signals.
constexpr int CHECK_BYTES = 256 * 1024;
// A change at offset o keeps the marks at offsets up to o - KEEP_BEFORE.
constexpr int KEEP_BEFORE = 4;

// True when the 8 bytes at s are all printable ASCII (0x20-0x7E).
bool plain8(const char* s) {
    std::uint64_t w;
    std::memcpy(&w, s, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    std::uint64_t below = (w - 0x20 * ones) & ~w & highs;  // some byte < 0x20
    std::uint64_t above = ((w + ones) | w) & highs;        // some byte > 0x7E
    return (below | above) == 0;
}

// The walk of the characters of t (n bytes) from offset i, a character
// start at column col, as chcol steps them, up to the first character start
// at or past `to` (<= n), which goes to *at; returns the column there. A
// run of printable ASCII, chcol's common case of one column a byte, is taken
// eight bytes at a time.
int walk(const char* t, int n, int i, int col, int to, int* at) {
    while (i < to) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c >= 0x20 && c < 0x7F) {
            while (i + 8 <= to && plain8(t + i)) {
                i += 8;
                col += 8;
            }
            if (i >= to) break;
        }
        int len;
        col = chcol(col, t + i, n - i, &len);
        i += len;
    }
    *at = i;
    return col;
}

// True when colcache_changed follows every buffer's changes.
bool following() {
    for (const UndoListener& l : undo_listeners)
        if (l.changed == colcache_changed && l.crypt) return true;
    return false;
}

void clear(ColLine& e) {
    e.bp = nullptr;
    e.line = NOLINE;
    std::vector<ColMark>().swap(e.marks);
}

// The entry of lp (n bytes), a line of bp: the one kept for it, else a new
// one with only mark 0 (in place of the one used longest ago). Null when the
// marks cannot be kept sound (the follower is missing).
ColLine* entry(Buffer* bp, LineRef lp, int n) {
    if (!following()) return nullptr;
    ++colcache.clock;
    ColLine* e = nullptr;
    for (ColLine& c : colcache.lines)
        if (c.bp == bp && c.line == lp && c.renumbered == lrenumbered) e = &c;
    if (!e) {
        // The line may be named otherwise now: it is found by its position.
        long long start = lbyte(bp, lp, 0);
        for (ColLine& c : colcache.lines)
            if (c.bp == bp && c.start == start) e = &c;
        if (!e) {
            e = &colcache.lines[0];
            for (ColLine& c : colcache.lines)
                if (!c.bp || (e->bp && c.last_use < e->last_use)) e = &c;
            clear(*e);
            e->bp = bp;
            e->start = start;
            e->length = n;
            e->utf8 = utf8mode;
        }
        e->line = lp;
        e->renumbered = lrenumbered;
    }
    if (e->length < 0) e->length = n;  // a change joined the next line to it
    if (e->marks.empty() || e->length != n || e->utf8 != utf8mode) {
        // Marks of another mode, or a change that was not followed: none stay.
        e->marks.assign(1, ColMark {0, 0});
        e->length = n;
        e->utf8 = utf8mode;
    }
    e->last_use = colcache.clock;
    return e;
}

// Takes the marks of e's line (text t, n bytes) after the last one taken,
// up to mark k or the first whose column passes `col`, whichever comes first
// (none past the line's last mark). False when the abort key cut it short.
bool extend(ColLine& e, const char* t, int n, size_t k, int col) {
    k = std::min(k, static_cast<size_t>(n / COLSTEP));
    int walked = 0;
    while (e.marks.size() <= k && e.marks.back().col <= col) {
        ColMark m = e.marks.back();
        int at;
        int c = walk(t, n, m.off, m.col, static_cast<int>(e.marks.size()) * COLSTEP, &at);
        e.marks.push_back({at, c});
        walked += at - m.off;
        if (walked >= CHECK_BYTES) {
            walked = 0;
            if (work_stopped()) {
                colcache.cut = true;
                return false;
            }
        }
    }
    return true;
}

// Drops the marks of e at or past offset `from` (less KEEP_BEFORE); mark 0
// always stays.
void dropfrom(ColLine& e, long long from) {
    auto gone = std::partition_point(
        e.marks.begin() + 1, e.marks.end(), [from](const ColMark& m) { return m.off + KEEP_BEFORE <= from; });
    e.marks.erase(gone, e.marks.end());
}

}  // namespace

int colcache_col(Buffer* bp, LineRef lp, int off) {
    colcache.cut = false;
    const char* t = ltext(bp, lp);
    int n = llength(bp, lp);
    off = std::clamp(off, 0, n);
    int at;
    ColLine* e = n >= COLLONG ? entry(bp, lp, n) : nullptr;
    if (!e) return walk(t, n, 0, 0, off, &at);
    size_t k = static_cast<size_t>(off / COLSTEP);
    if (!extend(*e, t, n, k, INT_MAX)) {
        const ColMark& m = e->marks.back();
        return static_cast<int>(std::min<long long>(INT_MAX, static_cast<long long>(m.col) + (off - m.off)));
    }
    const ColMark* m = &e->marks[k];
    if (m->off > off) m--;
    return walk(t, n, m->off, m->col, off, &at);
}

int colcache_before(Buffer* bp, LineRef lp, int col, int* startcol) {
    colcache.cut = false;
    int n = llength(bp, lp);
    ColLine* e = n >= COLLONG ? entry(bp, lp, n) : nullptr;
    *startcol = 0;
    if (!e) return 0;
    extend(*e, ltext(bp, lp), n, SIZE_MAX, col);
    // The last mark whose column is col or less (mark 0 at least).
    auto it = std::upper_bound(
        e->marks.begin(), e->marks.end(), col, [](int c, const ColMark& m) { return c < m.col; });
    const ColMark& m = it == e->marks.begin() ? e->marks.front() : *(it - 1);
    *startcol = m.col;
    return m.off;
}

bool colcache_cut() { return colcache.cut; }

void colcache_changed(Buffer* bp, long long pos, const char*, size_t ndel, const char* ins, size_t nins) {
    for (ColLine& e : colcache.lines) {
        if (e.bp != bp) continue;
        long long s = e.start;
        long long del = static_cast<long long>(ndel);
        if (pos < s) {
            // Before the line: it moves, unless the line end before it went.
            if (pos + del < s)
                e.start += static_cast<long long>(nins) - del;
            else
                clear(e);
            continue;
        }
        if (e.length >= 0 && pos > s + e.length) continue;  // past its line end
        long long off = pos - s;
        if (off > INT_MAX) continue;  // lines are shorter than that: not this one
        dropfrom(e, off);
        // Where the line ends now: at the first line end put in; unknown
        // when its own line end went and none came in (it joined the next
        // line) or the bytes put in are not at hand.
        const char* nl = ins ? static_cast<const char*>(std::memchr(ins, '\n', nins)) : nullptr;
        long long length;
        if (nl)
            length = off + (nl - ins);
        else if (nins > 0 && !ins)
            length = -1;
        else if (e.length < 0 || off + del > e.length)
            length = -1;
        else
            length = e.length - del + static_cast<long long>(nins);
        e.length = length > INT_MAX ? -1 : static_cast<int>(length);
    }
}

void colcache_forget(const Buffer* bp) {
    for (ColLine& e : colcache.lines)
        if (e.bp == bp) clear(e);
}

void colcache_release() {
    for (ColLine& e : colcache.lines) clear(e);
}
