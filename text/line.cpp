// Lines and the primitive edits, and the kill buffer.
//
// Every change to a buffer's text goes through the routines here. Each works
// at the dot of the current window and, besides changing the text, moves the
// dot, mark and top line of every window so that they stay on lines that
// exist and within those lines:
//
//             o (dot of curwp)
//   L:  h e a|d t a i l          linsert(2,'x') at o:
//   L': h e a x x|d t a i l      curwp's dot goes after the new bytes; any
//                                other dot or mark at o stays before them;
//                                positions after o move right by n.
//
//   lnewline at o:  N: h e a     the text before dot becomes a new line N
//                   L: d t a i l linked above L; positions before o move to
//                                N, the others stay on L, less o.
//
// A line is one heap block (record + `size` text bytes); `size` is a multiple
// of 16. A block is replaced only when a line must grow or two lines merge,
// so a Line pointer held outside the window and buffer records must be taken
// again after linsert, ldelnewline or lfree.
//
// The kill buffer is a chain of KBLOCK-byte chunks: every chunk but the last
// is full, the last holds `kused` bytes. A line end is kept as a newline byte.
#include "text/line.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "text/linenum.h"
#include "text/syntax.h"
#include "text/undo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <map>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

namespace {

// Said when an edit would make a line longer than an int can count.
const char too_long[] = "Line too long";

// Tells the history that the n bytes at s went in at byte p (p < 0: nothing
// is recorded); `newline` when they formed a new line, whose newline went in
// after them.
void record_insert(long long p, const char* s, int n, bool newline) {
    if (p < 0) return;
    if (!newline) {
        undo_record(p, nullptr, 0, s, static_cast<size_t>(n));
        return;
    }
    if (!undo_followed(curbp)) {
        undo_record(p, nullptr, 0, nullptr, static_cast<size_t>(n) + 1);
        return;
    }
    std::string line(s, static_cast<size_t>(n));
    line.push_back('\n');
    undo_record(p, nullptr, 0, line.data(), line.size());
}

// Opens a gap of n bytes at dot of the current window and returns the line
// that now holds it, with the gap's offset in *at, every window fixed up as
// for inserted text. Null on failure; the text is then unchanged. *pos is
// the byte position of the gap for the history (-1 when none is kept) and
// *newline tells that the gap is a new line at the end of the buffer.
Line* lopen(int n, int* at, long long* pos, bool* newline) {
    if (curbp->modes & MODE_VIEW) {
        rdonly();
        return nullptr;
    }
    Line* lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    *at = 0;
    *newline = false;
    if (n < 0) return nullptr;
    if (n > INT_MAX - lp->used) {
        mlwrite(too_long);
        return nullptr;
    }
    long long p = *pos = undo_pos(lp, doto);
    lchange(WIN_EDIT);

    if (lp == curbp->header) {
        // At the end of the buffer: the bytes become a new last line.
        if (doto != 0) {
            mlwrite("bug: linsert");
            return nullptr;
        }
        Line* np = lalloc(n);
        if (!np) return nullptr;
        np->prev = lp->prev;
        np->next = lp;
        lp->prev->next = np;
        lp->prev = np;
        curwp->dot_line = np;
        curwp->dot_offset = n;
        lnum_inserted(curbp, np);
        undo_anchor_at(np, p);
        *newline = true;
        return np;
    }

    Line* np = lp;
    if (lp->used + n > lp->size) {
        np = lalloc(lp->used + n);
        if (!np) return nullptr;
        std::memcpy(np->text, lp->text, doto);
        std::memcpy(np->text + doto + n, lp->text + doto, lp->used - doto);
        np->prev = lp->prev;
        np->next = lp->next;
        lp->prev->next = np;
        lp->next->prev = np;
    } else {
        std::memmove(lp->text + doto + n, lp->text + doto, lp->used - doto);
        lp->used += n;
    }

    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->top_line == lp) wp->top_line = np;
        if (wp->skip_line == lp) wp->skip_line = np;
        if (wp->dot_line == lp) {
            wp->dot_line = np;
            if (wp == curwp || wp->dot_offset > doto) wp->dot_offset += n;
        }
        if (wp->mark_line == lp) {
            wp->mark_line = np;
            if (wp->mark_offset > doto) wp->mark_offset += n;
        }
    }
    if (np != lp) {
        lnum_replaced(lp, np);
        lrelease(lp);
    }
    undo_anchor_at(np, p - doto);
    *at = doto;
    return np;
}

// Inserts the n bytes at s as a new line above the dot line. Used only while
// a text is being inserted and dot stands at offset 0 of a line (not the
// header) that holds the rest of the line the text went into: it gives the
// same result as inserting the bytes at dot and splitting after them, without
// moving the text behind dot. Dots of other windows and marks at offset 0 of
// the dot line go to the new line when `take_zero` is set and n > 0.
int lputline(const char* s, int n, bool take_zero) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    Line* lp = curwp->dot_line;
    long long p = undo_pos(lp, 0);
    if (n > 0) lchange(WIN_EDIT);
    lchange(WIN_HARD);
    Line* np = lalloc(n);
    if (!np) return STATUS_FALSE;
    std::memcpy(np->text, s, n);
    np->prev = lp->prev;
    np->next = lp;
    lp->prev->next = np;
    lp->prev = np;
    lnum_inserted(curbp, np);
    undo_anchor_at(np, p);
    record_insert(p, s, n, true);
    if (take_zero && n > 0) {
        for (Window* wp = wheadp; wp; wp = wp->next) {
            if (wp != curwp && wp->dot_line == lp && wp->dot_offset == 0) wp->dot_line = np;
            if (wp->mark_line == lp && wp->mark_offset == 0) wp->mark_line = np;
        }
    }
    return STATUS_TRUE;
}

// Inserts a stream of bytes at dot with the result of inserting them one at
// a time (linsert for a byte, lnewline for a newline), but each run of bytes
// between newlines goes in with one call, and the text behind dot is moved
// once, not once per line: lines of the stream are built above the line that
// holds that text.
class TextInserter {
public:
    // Adds one byte; returns the status of any insertion it caused.
    int put(char c) {
        if (c != '\n') {
            run_.push_back(c);
            return STATUS_TRUE;
        }
        int s = endline();
        run_.clear();
        return s;
    }

    // Adds n bytes.
    int putn(const char* s, size_t n) {
        const char* end = s + n;
        while (s < end) {
            const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
            if (!nl) {
                run_.append(s, static_cast<size_t>(end - s));
                break;
            }
            run_.append(s, static_cast<size_t>(nl - s));
            int st = put('\n');
            if (st != STATUS_TRUE) return st;
            s = nl + 1;
        }
        return STATUS_TRUE;
    }

    // Inserts what is left of the stream.
    int finish() {
        if (run_.empty()) return STATUS_TRUE;
        int s = runsize() ? linsertn(run_.data(), static_cast<int>(run_.size())) : STATUS_FALSE;
        run_.clear();
        return s;
    }

private:
    bool runsize() {
        if (run_.size() <= static_cast<size_t>(INT_MAX)) return true;
        mlwrite(too_long);
        return false;
    }

    // The current run ends with a newline.
    int endline() {
        if (!runsize()) return STATUS_FALSE;
        int n = static_cast<int>(run_.size());
        if (split_ && curwp->dot_line != curbp->header) {
            int s = lputline(run_.data(), n, take_zero_);
            if (s == STATUS_TRUE && n > 0) take_zero_ = false;
            return s;
        }
        // The first newline, or one typed at the end of the buffer: insert
        // and split as typing would.
        bool on_header = curwp->dot_line == curbp->header;
        if (n > 0) {
            int s = linsertn(run_.data(), n);
            if (s != STATUS_TRUE) return s;
        }
        int s = lnewline();
        if (s != STATUS_TRUE) return s;
        split_ = true;
        // A split right at the old dot leaves other windows' dots and the
        // marks that were there at offset 0 of the tail line; typing would
        // carry them to the first non-empty line that follows.
        take_zero_ = n == 0 && !on_header;
        return STATUS_TRUE;
    }

    std::string run_;         // bytes since the last newline, not yet inserted
    bool split_ = false;      // a newline has gone in: dot is at offset 0
    bool take_zero_ = false;  // positions at offset 0 of the dot line move with the next line
};

}  // namespace

Line* lalloc(int used) {
    // Round up to a multiple of 16 without passing INT_MAX.
    if (used < 0 || used > INT_MAX - 15) {
        mlwrite(too_long);
        return nullptr;
    }
    int size = (used + 15) & ~15;
    if (size == 0) size = 16;
    auto* lp = static_cast<Line*>(std::malloc(sizeof(Line) + static_cast<size_t>(size)));
    if (!lp) {
        mlwrite("[OUT OF MEMORY]");
        return nullptr;
    }
    lp->size = size;
    lp->used = used;
    return lp;
}

LineRef lappend(Buffer* bp, const char* text, int n) {
    Line* lp = lalloc(n);
    if (!lp) return nullptr;
    std::memcpy(lp->text, text, static_cast<size_t>(n));
    Line* hp = bp->header;
    lp->prev = hp->prev;
    lp->next = hp;
    hp->prev->next = lp;
    hp->prev = lp;
    lnum_inserted(bp, lp);
    // Not a recorded change: a history that holds steps no longer fits the
    // text, and a known position past the line would be stale.
    if (undo_steps(bp, false) || undo_steps(bp, true)) undo_reset(bp);
    syntax_reset(bp);
    if (undo_anchor.bp == bp) undo_anchor = {nullptr, nullptr, 0};
    return lp;
}

LineRef lput_after(Buffer* bp, LineRef after, const char* text, int n) {
    Line* lp = lalloc_packed(n);
    if (!lp) return LineRef{};
    std::memcpy(lp->text, text, static_cast<size_t>(n));
    Line* a = after.lp;
    lp->next = a->next;
    lp->prev = a;
    a->next->prev = lp;
    a->next = lp;
    lnum_inserted(bp, lp);
    return LineRef{lp};
}

void lmove_all(Buffer* to, Buffer* from) {
    Line* ring = from->header;
    if (ring->next == ring) return;
    Line* end = to->header->prev;
    ring->next->prev = end;
    ring->prev->next = to->header;
    end->next = ring->next;
    to->header->prev = ring->prev;
    ring->next = ring->prev = ring;
    ++lrenumbered;
    lnum_forget(to);
    lnum_forget(from);
}

bool lroom(long count, long bytes, long lines) {
    if (count <= 0) return true;
    // In unsigned 128 bits nothing here can overflow.
    using Wide = unsigned __int128;
    Wide need = static_cast<Wide>(count)
        * (static_cast<Wide>(bytes < 0 ? 0 : bytes) + static_cast<Wide>(lines < 0 ? 0 : lines) * LINE_COST);
    if (need <= 1024 * 1024) return true;  // a small count costs no system call
    Wide limit = ~static_cast<Wide>(0);
    struct sysinfo si;
    if (sysinfo(&si) == 0)
        limit = (static_cast<Wide>(si.totalram) + si.totalswap) * (si.mem_unit ? si.mem_unit : 1);
    for (int which : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit rl;
        if (getrlimit(which, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
            limit = rl.rlim_cur;
    }
    if (need <= limit) return true;
    mlwrite("[OUT OF MEMORY]");
    return false;
}

// Lines read from a file are carved out of large slabs instead of taking one
// heap block each: a big file has millions of lines, and a heap block per line
// costs a call and a block header apiece. A slab goes back to the heap when its
// last line is released.
namespace {

// A new slab. Big slabs are aligned for huge pages and ask for them: filling
// a slab then takes one page fault per 2 MB instead of one per 4 KB.
char* slab_alloc(size_t size) {
    constexpr size_t HUGE_PAGE = 2 * 1024 * 1024;
    if (size < HUGE_PAGE) return static_cast<char*>(std::malloc(size));
    void* p = std::aligned_alloc(HUGE_PAGE, size);
#ifdef MADV_HUGEPAGE
    if (p) madvise(p, size, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(p);
}

// The slab that holds `p`, or slabs.end().
std::map<char*, Slab>::iterator slab_of(const void* p) {
    if (slabs.empty()) return slabs.end();
    auto it = slabs.upper_bound(static_cast<char*>(const_cast<void*>(p)));
    if (it == slabs.begin()) return slabs.end();
    --it;
    if (static_cast<const char*>(p) >= it->first + it->second.capacity) return slabs.end();
    return it;
}

}  // namespace

Line* lalloc_packed(int used) {
    if (used < 0) return lalloc(used);
    // Text rounded up to pointer alignment, so the next record is aligned.
    size_t room = (static_cast<size_t>(used) + alignof(Line) - 1) & ~(alignof(Line) - 1);
    size_t need = sizeof(Line) + room;
    if (need > SLAB_MAX / 8 || room > static_cast<size_t>(INT_MAX)) return lalloc(used);
    if (need > slab_room) {
        while (slab_size < need) slab_size *= 2;
        auto* slab = slab_alloc(slab_size);
        if (!slab) return lalloc(used);
        slab_newest = &slabs.emplace(slab, Slab {slab_size, 0}).first->second;
        slab_start = slab_next = slab;
        slab_room = slab_size;
        if (slab_size < SLAB_MAX) slab_size *= 2;
    }
    auto* lp = reinterpret_cast<Line*>(slab_next);
    slab_next += need;
    slab_room -= need;
    slab_newest->live++;
    lp->size = static_cast<int>(room);
    lp->used = used;
    return lp;
}

void lrelease(Line* lp) {
    ++lrenumbered;
    if (undo_anchor.line == lp) undo_anchor.line = nullptr;
    lnum_released(lp);
    auto it = slab_of(lp);
    if (it == slabs.end()) {
        std::free(lp);
        return;
    }
    if (--it->second.live == 0) {
        if (it->first == slab_start) {
            // The newest slab is reused from its start rather than freed.
            slab_next = slab_start;
            slab_room = it->second.capacity;
            return;
        }
        std::free(it->first);
        slabs.erase(it);
    }
}

void lfree(Line* lp) {
    Line* np = lp->next;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->top_line == lp) wp->top_line = np;
        if (wp->dot_line == lp) {
            wp->dot_line = np;
            wp->dot_offset = 0;
        }
        if (wp->mark_line == lp) {
            wp->mark_line = np;
            wp->mark_offset = 0;
        }
    }
    for (Buffer* bp = bheadp; bp; bp = bp->next) {
        if (bp->windows != 0) continue;
        if (bp->dot_line == lp) {
            bp->dot_line = np;
            bp->dot_offset = 0;
        }
        if (bp->mark_line == lp) {
            bp->mark_line = np;
            bp->mark_offset = 0;
        }
    }
    lp->prev->next = lp->next;
    lp->next->prev = lp->prev;
    lrelease(lp);
}

void lchange(int flag) {
    if (curbp->windows != 1) flag = WIN_HARD;
    if (!(curbp->flags & BUF_CHANGED)) {
        flag |= WIN_MODE;
        curbp->flags |= BUF_CHANGED;
    }
    for (Window* wp = wheadp; wp; wp = wp->next)
        if (wp->buffer == curbp) wp->flags |= flag;
}

int linsert(int n, int c) {
    int at;
    long long p;
    bool newline;
    Line* lp = lopen(n, &at, &p, &newline);
    if (!lp) return STATUS_FALSE;
    std::memset(lp->text + at, c, n);
    record_insert(p, lp->text + at, n, newline);
    return STATUS_TRUE;
}

int linsertn(const char* s, int n) {
    int at;
    long long p;
    bool newline;
    Line* lp = lopen(n, &at, &p, &newline);
    if (!lp) return STATUS_FALSE;
    std::memcpy(lp->text + at, s, n);
    record_insert(p, lp->text + at, n, newline);
    return STATUS_TRUE;
}

int linsert_bytes(const char* s, size_t n) {
    TextInserter ins;
    int status = ins.putn(s, n);
    if (status == STATUS_TRUE) status = ins.finish();
    return status;
}

int lpatch(LineRef lp, int off, const char* s, int n) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (n <= 0) return STATUS_TRUE;
    long long p = undo_pos(lp, off);
    if (p >= 0) undo_record(p, lp->text + off, static_cast<size_t>(n), s, static_cast<size_t>(n));
    std::memmove(lp->text + off, s, static_cast<size_t>(n));
    lchange(WIN_EDIT);
    return STATUS_TRUE;
}

int lcut(LineRef lp, int length) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (lp == curbp->header || length >= lp->used) return STATUS_TRUE;
    long long p = undo_pos(lp, length);
    if (p >= 0) undo_record(p, lp->text + length, static_cast<size_t>(lp->used - length), nullptr, 0);
    lp->used = length;
    for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
        if (wp->dot_line == lp && wp->dot_offset > length) wp->dot_offset = length;
        if (wp->mark_line == lp && wp->mark_offset > length) wp->mark_offset = length;
    }
    return STATUS_TRUE;
}

int linstr(const char* s) {
    if (!s) return STATUS_TRUE;
    TextInserter ins;
    int status = STATUS_TRUE;
    for (; *s && status == STATUS_TRUE; ++s) status = ins.put(*s);
    if (status == STATUS_TRUE) status = ins.finish();
    if (status != STATUS_TRUE) mlwrite("%%Out of memory while inserting");
    return status;
}

long charbytes(long n) {
    if (!utf8mode) return n;
    const Line* lp = curwp->dot_line;
    int off = curwp->dot_offset;
    long bytes = 0;
    for (; n > 0 && lp != curbp->header; n--) {
        if (off < lp->used) {
            int len = chlen(lp->text + off, lp->used - off);
            off += len;
            bytes += len;
        } else {
            lp = lp->next;
            off = 0;
            bytes++;
        }
    }
    return bytes + n;  // what is left past the end of the buffer counts a byte each
}

void loverdel() {
    Line* lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    if (doto < lp->used && (lp->text[doto] != '\t' || (doto & 7) == 7))
        ldelete(chlen(lp->text + doto, lp->used - doto), false);
}

int lowrite(int c) {
    loverdel();
    return linsert(1, c);
}

// Overwrites the character at dot with the len bytes of one character at s.
static int lowritech(const char* s, int len) {
    loverdel();
    return linsertn(s, len);
}

int lover(const char* s) {
    if (!s) return STATUS_TRUE;
    int status = STATUS_TRUE;
    while (*s && status == STATUS_TRUE) {
        int len = chlen(s, static_cast<int>(strnlen(s, 4)));
        status = *s == '\n' ? lnewline() : len == 1 ? lowrite(*s) : lowritech(s, len);
        s += len;
    }
    if (status != STATUS_TRUE) mlwrite("%%Out of memory while overwriting");
    return status;
}

int lnewline() {
    if (curbp->modes & MODE_VIEW) return rdonly();
    lchange(WIN_HARD);
    Line* lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    long long p = undo_pos(lp, doto);
    Line* np = lalloc(doto);
    if (!np) return STATUS_FALSE;
    std::memcpy(np->text, lp->text, doto);
    std::memmove(lp->text, lp->text + doto, lp->used - doto);
    lp->used -= doto;
    np->prev = lp->prev;
    np->next = lp;
    lp->prev->next = np;
    lp->prev = np;
    lnum_inserted(curbp, np);
    undo_anchor_at(np, p - doto);
    record_insert(p, "\n", 1, false);

    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->top_line == lp) wp->top_line = np;
        if (wp->dot_line == lp) {
            if (wp->dot_offset < doto)
                wp->dot_line = np;
            else
                wp->dot_offset -= doto;
        }
        if (wp->mark_line == lp) {
            if (wp->mark_offset < doto)
                wp->mark_line = np;
            else
                wp->mark_offset -= doto;
        }
    }
    return STATUS_TRUE;
}

int ldelete(long n, int kflag) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (n > 4096 && !undo_applying && undo_max_steps > 0) {
        // A large deletion: its record is sized once for what will go.
        size_t avail = 0;
        int off = curwp->dot_offset;
        for (Line* lp = curwp->dot_line; lp != curbp->header && avail < static_cast<size_t>(n);
             lp = lp->next) {
            avail += static_cast<size_t>(lp->used - off) + 1;
            off = 0;
        }
        undo_reserve_hint = std::min(avail, static_cast<size_t>(n));
    }
    while (n > 0) {
        Line* lp = curwp->dot_line;
        int doto = curwp->dot_offset;
        if (lp == curbp->header) return STATUS_FALSE;
        long left = lp->used - doto;
        int chunk = static_cast<int>(left < n ? left : n);
        if (chunk == 0) {
            // At the end of the line: the line end goes.
            lchange(WIN_HARD);
            // The line end of a non-empty last line cannot go; it is taken
            // once, and the rest of the count would only take it again.
            bool lastend = lp->next == curbp->header && lp->used > 0;
            if (ldelnewline() != STATUS_TRUE) return STATUS_FALSE;
            if (kflag && kinsert('\n') != STATUS_TRUE) return STATUS_FALSE;
            if (lastend) return STATUS_TRUE;
            --n;
            continue;
        }
        lchange(WIN_EDIT);
        if (kflag && kinsertn(lp->text + doto, chunk) != STATUS_TRUE) return STATUS_FALSE;
        long long p = undo_pos(lp, doto);
        if (p >= 0) undo_record(p, lp->text + doto, static_cast<size_t>(chunk), nullptr, 0);
        std::memmove(lp->text + doto, lp->text + doto + chunk, lp->used - doto - chunk);
        lp->used -= chunk;
        for (Window* wp = wheadp; wp; wp = wp->next) {
            if (wp->dot_line == lp && wp->dot_offset >= doto) {
                wp->dot_offset -= chunk;
                if (wp->dot_offset < doto) wp->dot_offset = doto;
            }
            if (wp->mark_line == lp && wp->mark_offset >= doto) {
                wp->mark_offset -= chunk;
                if (wp->mark_offset < doto) wp->mark_offset = doto;
            }
        }
        n -= chunk;
    }
    return STATUS_TRUE;
}

int ldelnewline() {
    if (curbp->modes & MODE_VIEW) return rdonly();
    Line* lp = curwp->dot_line;
    if (lp == curbp->header) return STATUS_FALSE;  // the header has no line end to join
    Line* mp = lp->next;
    if (mp == curbp->header) {
        // The last line: an empty one goes, a non-empty one stays.
        if (lp->used == 0) {
            long long p = undo_pos(lp, 0);
            lnum_removed(curbp, lp);
            lfree(lp);
            undo_anchor_at(mp, p);
            if (p >= 0) undo_record(p, "\n", 1, nullptr, 0);
        }
        return STATUS_TRUE;
    }
    long long start = undo_pos(lp, 0);
    long long p = start < 0 ? -1 : start + lp->used;

    if (mp->used <= lp->size - lp->used) {
        // The next line fits in this line's block.
        lnum_joined(curbp, lp, mp);
        std::memcpy(lp->text + lp->used, mp->text, mp->used);
        for (Window* wp = wheadp; wp; wp = wp->next) {
            if (wp->top_line == mp) wp->top_line = lp;
            if (wp->dot_line == mp) {
                wp->dot_line = lp;
                wp->dot_offset += lp->used;
            }
            if (wp->mark_line == mp) {
                wp->mark_line = lp;
                wp->mark_offset += lp->used;
            }
        }
        lp->used += mp->used;
        lp->next = mp->next;
        mp->next->prev = lp;
        lrelease(mp);
        undo_anchor_at(lp, start);
        if (p >= 0) undo_record(p, "\n", 1, nullptr, 0);
        return STATUS_TRUE;
    }

    if (mp->used > INT_MAX - lp->used) {
        mlwrite(too_long);
        return STATUS_FALSE;
    }
    Line* jp = lalloc(lp->used + mp->used);
    if (!jp) return STATUS_FALSE;
    std::memcpy(jp->text, lp->text, lp->used);
    std::memcpy(jp->text + lp->used, mp->text, mp->used);
    lnum_joined(curbp, lp, mp);
    lnum_replaced(lp, jp);
    jp->prev = lp->prev;
    jp->next = mp->next;
    lp->prev->next = jp;
    mp->next->prev = jp;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->top_line == lp || wp->top_line == mp) wp->top_line = jp;
        if (wp->dot_line == lp) {
            wp->dot_line = jp;
        } else if (wp->dot_line == mp) {
            wp->dot_line = jp;
            wp->dot_offset += lp->used;
        }
        if (wp->mark_line == lp) {
            wp->mark_line = jp;
        } else if (wp->mark_line == mp) {
            wp->mark_line = jp;
            wp->mark_offset += lp->used;
        }
    }
    lrelease(lp);
    lrelease(mp);
    undo_anchor_at(jp, start);
    if (p >= 0) undo_record(p, "\n", 1, nullptr, 0);
    return STATUS_TRUE;
}

void kdelete() {
    kchanges++;
    kstarts++;
    if (!kbufh) return;
    for (KillChunk* kp = kbufh; kp;) {
        KillChunk* next = kp->next;
        std::free(kp);
        kp = next;
    }
    kbufh = kbufp = nullptr;
    kused = KBLOCK;
}

void kstart() {
    if (!(lastflag & CMD_KILL)) kdelete();
    thisflag |= CMD_KILL;
}

int kinsert(int c) {
    char b = static_cast<char>(c);
    return kinsertn(&b, 1);
}

int kinsertn(const char* s, int n) {
    if (n > 0) kchanges++;
    while (n > 0) {
        if (kused >= KBLOCK) {
            auto* kp = static_cast<KillChunk*>(std::malloc(sizeof(KillChunk)));
            if (!kp) return STATUS_FALSE;
            if (!kbufh)
                kbufh = kp;
            else
                kbufp->next = kp;
            kbufp = kp;
            kp->next = nullptr;
            kused = 0;
        }
        int take = std::min(n, KBLOCK - kused);
        std::memcpy(kbufp->text + kused, s, static_cast<size_t>(take));
        kused += take;
        s += take;
        n -= take;
    }
    return STATUS_TRUE;
}

int yank(int, int count) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (count < 0) return STATUS_FALSE;
    if (!kbufh) return STATUS_TRUE;
    long kbytes = 0, klines = 0;
    for (KillChunk* kp = kbufh; kp; kp = kp->next) {
        int n = kp->next ? KBLOCK : kused;
        kbytes += n;
        for (int i = 0; i < n; ++i) klines += kp->text[i] == '\n';
    }
    if (!lroom(count, kbytes, klines)) return STATUS_FALSE;
    // All `count` copies form one stream, so a long run of bytes without a
    // newline goes into its line with a single insertion.
    TextInserter ins;
    while (count-- > 0) {
        for (KillChunk* kp = kbufh; kp; kp = kp->next) {
            if (work_stopped()) return STATUS_ABORT;
            int n = kp->next ? KBLOCK : kused;
            for (int i = 0; i < n; ++i)
                if (ins.put(kp->text[i]) != STATUS_TRUE) return STATUS_FALSE;
        }
    }
    return ins.finish() == STATUS_TRUE ? STATUS_TRUE : STATUS_FALSE;
}
