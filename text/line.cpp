// The line primitives, and the kill buffer.
//
// Every change to a buffer's text goes through the routines here. Each works
// at the dot of the current window and, besides changing the text (in the
// buffer's store, text/store), moves the dot, mark and top line of every
// window so that they stay on lines that exist and within those lines:
//
//             o (dot of curwp)
//   L:  h e a|d t a i l          linsert(2,'x') at o:
//   L': h e a x x|d t a i l      curwp's dot goes after the new bytes; any
//                                other dot or mark at o stays before them;
//                                positions after o move right by n.
//
//   lnewline at o:  N: h e a     the text before dot becomes a new line N
//                   L: d t a i l above L; positions before o move to N, the
//                                others stay on L, less o.
//
// A line is named by its number, so a line put in or taken out renumbers
// the lines after it: every position the text layer keeps (each_position)
// is moved with its line.
//
// The kill buffer is a chain of KBLOCK-byte chunks: every chunk but the last
// is full, the last holds `kused` bytes. A line end is kept as a newline byte.
#include "text/line.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/store.h"
#include "text/syntax.h"
#include "text/undo.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include <sys/resource.h>
#include <sys/sysinfo.h>

namespace {

// Said when an edit would make a line longer than an int can count.
const char too_long[] = "Line too long";
const char no_memory[] = "[OUT OF MEMORY]";

// What a kept position is.
enum PosKind { POS_TOP, POS_DOT, POS_MARK };

// Calls f(line, offset or null, window or null, kind) for every position of
// bp that the text layer keeps true: the windows' top lines, points and
// marks, bp's own point and mark, the edit history's snapshot and the mouse
// drag's start.
template <class F>
void each_position(Buffer* bp, F f) {
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->buffer != bp) continue;
        f(wp->top_line, static_cast<int*>(nullptr), wp, POS_TOP);
        if (wp->skip_line.n >= 0) f(wp->skip_line, static_cast<int*>(nullptr), wp, POS_TOP);
        f(wp->dot_line, &wp->dot_offset, wp, POS_DOT);
        if (wp->mark_line.n >= 0) f(wp->mark_line, &wp->mark_offset, wp, POS_MARK);
    }
    if (bp->dot_line.n >= 0) f(bp->dot_line, &bp->dot_offset, static_cast<Window*>(nullptr), POS_DOT);
    if (bp->mark_line.n >= 0) f(bp->mark_line, &bp->mark_offset, static_cast<Window*>(nullptr), POS_MARK);
    if (undo_snapshot.bp == bp) {
        if (undo_snapshot.dot_line.n >= 0)
            f(undo_snapshot.dot_line, &undo_snapshot.dot_offset, static_cast<Window*>(nullptr), POS_DOT);
        if (undo_snapshot.mark_line.n >= 0)
            f(undo_snapshot.mark_line, &undo_snapshot.mark_offset, static_cast<Window*>(nullptr), POS_MARK);
    }
    if (mousedrag.wp && mousedrag.bp == bp && mousedrag.line.n >= 0)
        f(mousedrag.line, &mousedrag.offset, static_cast<Window*>(nullptr), POS_MARK);
}

// k lines went in before line `at` of bp: positions from there on move down.
void lines_added(Buffer* bp, long at, long k) {
    ++lrenumbered;
    each_position(bp, [&](LineRef& r, int*, Window*, PosKind) {
        if (r.n >= at) r.n += k;
    });
}

// Lines [at, at + k) of bp went: positions on them go to the start of the
// line after them, positions after them move up.
void lines_removed(Buffer* bp, long at, long k) {
    ++lrenumbered;
    each_position(bp, [&](LineRef& r, int* off, Window*, PosKind) {
        if (r.n >= at + k) {
            r.n -= k;
        } else if (r.n >= at) {
            r.n = at;
            if (off) *off = 0;
        }
    });
}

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

// Opens a gap of n bytes at dot of the current window and returns it, every
// window fixed up as for inserted text. Null on failure; the text is then
// unchanged. *pos is the byte position of the gap for the history and
// *newline tells that the gap is a new line at the end of the buffer.
char* lopen(int n, long long* pos, bool* newline) {
    if (curbp->modes & MODE_VIEW) {
        rdonly();
        return nullptr;
    }
    LineRef lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    *newline = false;
    if (n < 0) return nullptr;
    if (n > INT_MAX - llength(curbp, lp)) {
        mlwrite(too_long);
        return nullptr;
    }
    *pos = undo_pos(lp, doto);
    lchange(WIN_EDIT);

    if (lisheader(curbp, lp)) {
        // At the end of the buffer: the bytes become a new last line.
        if (doto != 0) {
            mlwrite("bug: linsert");
            return nullptr;
        }
        char* gap = store_gap_line(&curbp->text, lp.n, static_cast<size_t>(n));
        if (!gap) {
            mlwrite(no_memory);
            return nullptr;
        }
        lines_added(curbp, lp.n, 1);
        curwp->dot_line = lp;
        curwp->dot_offset = n;
        *newline = true;
        return gap;
    }
    char* gap = n == 0 ? store_line_bytes(&curbp->text, lp.n) + doto
                       : store_gap(&curbp->text, lp.n, doto, static_cast<size_t>(n));
    if (!gap) {
        mlwrite(no_memory);
        return nullptr;
    }
    each_position(curbp, [&](LineRef& r, int* off, Window* wp, PosKind kind) {
        if (r != lp || !off) return;
        if (*off > doto || (kind == POS_DOT && wp == curwp)) *off += n;
    });
    return gap;
}

// Inserts the n bytes at s as a new line above the dot line. Used only while
// a text is being inserted and dot stands at offset 0 of a line (not the
// header) that holds the rest of the line the text went into: it gives the
// same result as inserting the bytes at dot and splitting after them, without
// moving the text behind dot. Dots of other windows and marks at offset 0 of
// the dot line go to the new line when `take_zero` is set and n > 0.
int lputline(const char* s, int n, bool take_zero) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    LineRef lp = curwp->dot_line;
    long long p = undo_pos(lp, 0);
    if (n > 0) lchange(WIN_EDIT);
    lchange(WIN_HARD);
    if (!store_put_line(&curbp->text, lp.n, s, static_cast<size_t>(n))) {
        mlwrite(no_memory);
        return STATUS_FALSE;
    }
    lines_added(curbp, lp.n, 1);
    record_insert(p, s, n, true);
    if (take_zero && n > 0) {
        // The dot line is now lp + 1; the new line is lp.
        each_position(curbp, [&](LineRef& r, int* off, Window* wp, PosKind kind) {
            if (!off || r.n != lp.n + 1 || *off != 0) return;
            if (kind == POS_MARK || (kind == POS_DOT && wp && wp != curwp)) r = lp;
        });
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
        if (split_ && !lisheader(curbp, curwp->dot_line)) {
            int s = lputline(run_.data(), n, take_zero_);
            if (s == STATUS_TRUE && n > 0) take_zero_ = false;
            return s;
        }
        // The first newline, or one typed at the end of the buffer: insert
        // and split as typing would.
        bool on_header = lisheader(curbp, curwp->dot_line);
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

LineRef lappend(Buffer* bp, const char* text, int n) {
    LineRef at = lheader(bp);
    if (n < 0 || !store_put_line(&bp->text, at.n, text, static_cast<size_t>(n))) {
        mlwrite(n < 0 ? too_long : no_memory);
        return NOLINE;
    }
    lines_added(bp, at.n, 1);
    // Not a recorded change: a history that holds steps no longer fits the
    // text.
    if (undo_steps(bp, false) || undo_steps(bp, true)) undo_reset(bp);
    syntax_reset(bp);
    return at;
}

LineRef lput_after(Buffer* bp, LineRef after, const char* text, int n) {
    long at = lisheader(bp, after) ? 0 : after.n + 1;
    if (n < 0 || !store_put_line(&bp->text, at, text, static_cast<size_t>(n))) {
        mlwrite(n < 0 ? too_long : no_memory);
        return NOLINE;
    }
    lines_added(bp, at, 1);
    return LineRef{at};
}

LineRef lput_after_owned(Buffer* bp, LineRef after, char* buf, int n, size_t size) {
    long at = lisheader(bp, after) ? 0 : after.n + 1;
    if (n < 0 || !store_adopt_line(&bp->text, at, buf, static_cast<size_t>(n), size)) return NOLINE;
    lines_added(bp, at, 1);
    return LineRef{at};
}

void lmove_all(Buffer* to, Buffer* from) {
    long at = to->text.nlines;
    long k = from->text.nlines;
    if (k == 0) return;
    if (!store_move_all(&to->text, &from->text)) {
        mlwrite(no_memory);
        return;
    }
    lines_added(to, at, k);
    lines_removed(from, 0, k);
}

void lfree(Buffer* bp, LineRef lp) {
    if (lisheader(bp, lp)) return;
    if (!store_erase(&bp->text, lp.n, 0, lp.n + 1, 0)) return;
    lines_removed(bp, lp.n, 1);
}

void lclear(Buffer* bp) {
    long k = bp->text.nlines;
    store_clear(&bp->text);
    lines_removed(bp, 0, k);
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
    mlwrite(no_memory);
    return false;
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
    long long p;
    bool newline;
    char* gap = lopen(n, &p, &newline);
    if (!gap) return STATUS_FALSE;
    std::memset(gap, c, static_cast<size_t>(n));
    record_insert(p, gap, n, newline);
    return STATUS_TRUE;
}

int linsertn(const char* s, int n) {
    long long p;
    bool newline;
    char* gap = lopen(n, &p, &newline);
    if (!gap) return STATUS_FALSE;
    std::memcpy(gap, s, static_cast<size_t>(n));
    record_insert(p, gap, n, newline);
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
    char* text = store_line_bytes(&curbp->text, lp.n);
    if (p >= 0) undo_record(p, text + off, static_cast<size_t>(n), s, static_cast<size_t>(n));
    std::memmove(text + off, s, static_cast<size_t>(n));
    lchange(WIN_EDIT);
    return STATUS_TRUE;
}

int lcut(LineRef lp, int length) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    int used = llength(curbp, lp);
    if (lisheader(curbp, lp) || length >= used) return STATUS_TRUE;
    long long p = undo_pos(lp, length);
    if (p >= 0) undo_record(p, ltext(curbp, lp) + length, static_cast<size_t>(used - length), nullptr, 0);
    if (!store_erase(&curbp->text, lp.n, length, lp.n, used)) return STATUS_FALSE;
    each_position(curbp, [&](LineRef& r, int* off, Window*, PosKind) {
        if (r == lp && off && *off > length) *off = length;
    });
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
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    long bytes = 0;
    while (n > 0 && !lisheader(curbp, lp)) {
        int used = llength(curbp, lp);
        const char* text = ltext(curbp, lp);
        for (; n > 0 && off < used; n--) {
            int len = chlen(text + off, used - off);
            off += len;
            bytes += len;
        }
        if (n > 0) {
            lp = lnext(curbp, lp);
            off = 0;
            bytes++;
            n--;
        }
    }
    return bytes + n;  // what is left past the end of the buffer counts a byte each
}

void loverdel() {
    LineRef lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    int used = llength(curbp, lp);
    const char* text = ltext(curbp, lp);
    if (doto < used && (text[doto] != '\t' || (doto & 7) == 7)) ldelete(chlen(text + doto, used - doto), false);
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
    LineRef lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    long long p = undo_pos(lp, doto);
    bool ok = lisheader(curbp, lp) ? store_put_line(&curbp->text, lp.n, "", 0)
                                   : store_insert(&curbp->text, lp.n, doto, "\n", 1);
    if (!ok) {
        mlwrite(no_memory);
        return STATUS_FALSE;
    }
    record_insert(p, "\n", 1, false);
    ++lrenumbered;
    // The text before dot is line lp now, the rest lp + 1.
    each_position(curbp, [&](LineRef& r, int* off, Window*, PosKind kind) {
        if (r.n > lp.n) {
            r.n++;
        } else if (r == lp) {
            if (!off) {
                if (&r == &curwp->skip_line || kind != POS_TOP) r.n++;  // skip counts stay with the tail
            } else if (*off >= doto) {
                r.n++;
                *off -= doto;
            }
        }
    });
    return STATUS_TRUE;
}

namespace {

// Appends the text from byte `from` to byte `to` of curbp to the kill buffer.
bool kill_bytes(long long from, long long to) {
    char chunk[16 * 1024];
    while (from < to) {
        long long n = std::min<long long>(to - from, sizeof chunk);
        store_copy(&curbp->text, from, from + n, chunk);
        if (kinsertn(chunk, static_cast<int>(n)) != STATUS_TRUE) return false;
        from += n;
    }
    return true;
}

}  // namespace

int ldelete(long n, int kflag) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (n <= 0) return STATUS_TRUE;
    LineRef lp = curwp->dot_line;
    int doto = curwp->dot_offset;
    if (lisheader(curbp, lp)) return STATUS_FALSE;
    TextStore* ts = &curbp->text;
    long long rec = undo_pos(lp, doto);
    long long p = lbyte(curbp, lp, doto);
    long long total = ts->nbytes;
    // The bytes [p, end) go, each line end counting one. The line end of a
    // non-empty last line cannot go: a deletion reaching it stops there (the
    // kill buffer still gets it); one that would take away an empty last
    // line takes it, and a count past the end of the buffer fails once all
    // is gone.
    long long end = n > total - p ? total : p + n;
    int status = n > total - p ? STATUS_FALSE : STATUS_TRUE;
    long long gone_to = end;  // what really goes
    bool to_end = false;
    if (end == total) {
        if (doto > 0) {
            gone_to = total - 1;
            status = STATUS_TRUE;
        } else {
            to_end = true;
        }
    }
    if (kflag && !kill_bytes(p, end)) return STATUS_FALSE;
    long line2;
    int off2;
    store_at_byte(ts, gone_to, &line2, &off2);
    if (to_end) {
        line2 = ts->nlines;
        off2 = 0;
    }
    bool joins = line2 != lp.n || (end > gone_to);
    lchange(joins ? WIN_HARD : WIN_EDIT);
    if (gone_to == p) return status;
    std::string del;
    if (rec >= 0 && undo_wanted()) {
        del.resize(static_cast<size_t>(gone_to - p));
        store_copy(ts, p, gone_to, del.data());
    }
    if (rec >= 0 && undo_wanted()) undo_record(rec, del.data(), del.size(), nullptr, 0);
    std::string().swap(del);
    if (!store_erase(ts, lp.n, to_end ? 0 : doto, line2, off2)) {
        mlwrite(no_memory);
        return STATUS_FALSE;
    }
    if (to_end) {
        lines_removed(curbp, lp.n, line2 - lp.n);
    } else {
        long k = line2 - lp.n;
        if (k > 0) ++lrenumbered;
        each_position(curbp, [&](LineRef& r, int* off, Window*, PosKind) {
            if (r.n > line2) {
                r.n -= k;
            } else if (r.n > lp.n || (r == lp && (!off || *off >= doto))) {
                if (!off) {
                    r = lp;  // a top line among the joined lines
                } else if (r.n == line2 && *off > off2) {
                    *off = doto + *off - off2;
                    r = lp;
                } else if (r.n != lp.n || *off >= doto) {
                    *off = doto;
                    r = lp;
                }
            }
        });
    }
    return status;
}

int ldelnewline() {
    if (curbp->modes & MODE_VIEW) return rdonly();
    LineRef lp = curwp->dot_line;
    if (lisheader(curbp, lp)) return STATUS_FALSE;  // the header has no line end to join
    TextStore* ts = &curbp->text;
    int used = llength(curbp, lp);
    if (lp.n + 1 == ts->nlines) {
        // The last line: an empty one goes, a non-empty one stays.
        if (used == 0) {
            long long p = undo_pos(lp, 0);
            if (!store_erase(ts, lp.n, 0, ts->nlines, 0)) return STATUS_FALSE;
            lines_removed(curbp, lp.n, 1);
            if (p >= 0) undo_record(p, "\n", 1, nullptr, 0);
        }
        return STATUS_TRUE;
    }
    if (llength(curbp, lnext(curbp, lp)) > INT_MAX - used) {
        mlwrite(too_long);
        return STATUS_FALSE;
    }
    long long p = undo_pos(lp, used);
    if (!store_erase(ts, lp.n, used, lp.n + 1, 0)) {
        mlwrite(no_memory);
        return STATUS_FALSE;
    }
    ++lrenumbered;
    each_position(curbp, [&](LineRef& r, int* off, Window*, PosKind) {
        if (r.n > lp.n + 1) {
            r.n--;
        } else if (r.n == lp.n + 1) {
            r = lp;
            if (off) *off += used;
        }
    });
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
