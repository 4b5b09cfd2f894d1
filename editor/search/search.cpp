// The pattern engine and the search and replace commands.
//
// Positions are cursors (line, offset) into curbp's lines. Every line end
// reads as one '\n', also the end of the last line and the header line:
//
//   line1: "ab"   offsets 0 1 2      reading forward from (line1, 2)
//   line2: "c"    offsets 0 1        gives '\n' and moves to (line2, 0)
//   header        offset  0
//
// A forward scan tries every position from dot up to, but not including,
// the end of the last line; a reverse scan tries every position from dot
// back to, but not including, the start of the first line, walking the
// reversed pattern (tap or tapcm) backwards, so it finds the nearest match
// that ends at or before dot.
//
// A plain pattern without a newline is found line by line with a skip
// table (Horspool's scan, folded when case is ignored). A plain pattern
// with a newline finds the positions where its first byte occurs with
// memchr/memrchr (both cases when folding) and only compares there.
//
// MAGIC matching backtracks over closures, which could take time growing
// with a power of the line length ("a*a*a*b" against a long run of a's).
// The work is bounded without changing any result: the rest of a pattern
// after a closure depends only on the position where it starts, so for each
// closure we remember (1) the run of bytes the closure matched on the line
// and (2) one interval of start offsets on one line where the rest of the
// pattern is known to fail. Retries that fall in the interval are skipped,
// and a failed closure widens the interval. With starting positions moving
// steadily through a line, each closure does constant new work per offset,
// so a scan stays linear in the line length times the number of closures.
//
// In UTF-8 mode ".", a class and its negation match one whole character (a
// class may hold characters of several bytes and ranges of them), closures
// over them step and backtrack by characters, and a MAGIC scan tries only
// places between characters. Every offset a closure then meets is a
// character boundary, so the byte offsets in the memos serve unchanged.
// Literals still match byte by byte. Outside UTF-8 mode every byte is a
// character and all of this is the byte matching above.
//
// The scans read a line's bytes many times over: each looks a line up once,
// when it steps onto it (LineView), and reads the bytes from there.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/search/search.h"
#include "editor/commands/basic.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

namespace {

// Case folding is on unless the current buffer is in EXACT mode.
bool folding() { return !(curwp->buffer->modes & MODE_EXACT); }

bool isletter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A line of curbp with its bytes at hand, valid while the text is unchanged
// (no scan changes it).
struct LineView {
    LineRef line;
    const char* data;  // its `len` bytes
    int len;
};

LineView line_view(LineRef r) {
    LineView v {r, nullptr, 0};
    v.data = lview(curbp, r, &v.len);
    return v;
}

const unsigned char* bytes_of(const LineView& v) { return reinterpret_cast<const unsigned char*>(v.data); }

// Reads one byte at (v, off) in `dir` as nextch does, taking the next (or
// previous) line's view when it reads a line end.
int step(LineView* v, int* off, int dir) {
    if (dir == DIR_FORWARD) {
        if (*off < v->len) return bytes_of(*v)[(*off)++];
        *v = line_view(lnext(curbp, v->line));
        *off = 0;
        return '\n';
    }
    if (*off > 0) return bytes_of(*v)[--*off];
    *v = line_view(lprev(curbp, v->line));
    *off = v->len;
    return '\n';
}

// True at the end of curbp's text in `dir`, as boundry.
bool at_end(const LineView& v, int off, int dir) {
    if (dir == DIR_FORWARD) return off == v.len && lisheader(curbp, lnext(curbp, v.line));
    return off == 0 && v.line == lfirst(curbp);
}

// Fold table for one scan: fold[c] is c, or its upper case when folding.
struct FoldTable {
    unsigned char map[256];
    explicit FoldTable(bool fold) {
        for (int c = 0; c < 256; c++) map[c] = (unsigned char)((fold && c >= 'a' && c <= 'z') ? c - 0x20 : c);
    }
};

// A class, in one allocation that PatternElement.bits points at: the
// membership map of bytes, then the characters of several bytes it holds
// (UTF-8 mode only), as ranges of code points. Outside UTF-8 mode every byte
// is in the map; in it the map holds the characters of one byte (ASCII and
// bytes that are no part of a character).
struct ClassSet {
    unsigned char bits[32];
    int nranges;
    int range[NPAT / 2][2];  // lo, hi: each member takes two bytes of the pattern or more
};

ClassSet* classset(const PatternElement* e) { return reinterpret_cast<ClassSet*>(e->bits); }

void setbit(int c, unsigned char* bits) {
    if (c >= 0 && c < 256) bits[c >> 3] |= (unsigned char)(1 << (c & 7));
}
bool biteq(int c, const unsigned char* bits) { return c >= 0 && c < 256 && (bits[c >> 3] & (1 << (c & 7))); }

// Matches one byte against one element.
bool mceq(int c, const PatternElement* e) {
    switch (e->type & 0xff) {
    case PAT_LITERAL: return eq(c, e->value);
    case PAT_ANY: return c != '\n';
    case PAT_CLASS:
        return biteq(c, e->bits) || (magic_scan.fold_on && isletter(c) && biteq(c ^ 0x20, e->bits));
    case PAT_NOT_CLASS:
        return !biteq(c, e->bits) && !(magic_scan.fold_on && isletter(c) && biteq(c ^ 0x20, e->bits));
    default: mlwrite("mceq: what is %d?", e->type); return false;
    }
}

// In UTF-8 mode ".", a class and its negation match a whole character.
bool by_chars(int kind) {
    return utf8mode && (kind == PAT_ANY || kind == PAT_CLASS || kind == PAT_NOT_CLASS);
}

// Matches the character of n bytes at s (n as chlen gives) against a
// ".", class or negated class element.
bool mceq_char(const unsigned char* s, int n, const PatternElement* e) {
    if (n == 1) return mceq(s[0], e);
    int kind = e->type & 0xff;
    if (kind == PAT_ANY) return true;
    int cp = 0;
    utf8_seq(reinterpret_cast<const char*>(s), n, &cp);
    const ClassSet* cs = classset(e);
    bool in = false;
    for (int i = 0; i < cs->nranges && !in; i++) in = cp >= cs->range[i][0] && cp <= cs->range[i][1];
    return kind == PAT_CLASS ? in : !in;
}

// True when offset off of v is no place inside a character.
bool on_boundary(const LineView& v, int off) {
    if (!utf8mode || off <= 0 || off >= v.len || (unsigned char)v.data[off] < 0x80) return true;
    return chsnap(v.data, v.len, off) == off;
}

// One member of a class as written: a byte, or in UTF-8 mode a character of
// several bytes (wide) by its code point. *pp is on its first byte and is
// left on its last.
struct ClassChar {
    int code;
    bool wide;
};
ClassChar classchar(const unsigned char** pp) {
    const char* s = reinterpret_cast<const char*>(*pp);
    int n = chlen(s, (int)strnlen(s, 4));
    if (n == 1) return {**pp, false};
    int cp = 0;
    utf8_seq(s, n, &cp);
    *pp += n - 1;
    return {cp, true};
}

// Adds the members lo..hi to a class. A range between two bytes is a range
// of bytes, as outside UTF-8 mode; one with a wide end is a range of code
// points (a byte end counting by its value): its ASCII part goes in the map,
// the rest in the ranges.
void classadd(ClassSet* cs, ClassChar lo, ClassChar hi) {
    if (!lo.wide && !hi.wide) {
        for (int v = lo.code; v <= hi.code; v++) setbit(v, cs->bits);
        return;
    }
    for (int v = lo.code; v <= hi.code && v < 0x80; v++) setbit(v, cs->bits);
    int from = lo.code < 0x80 ? 0x80 : lo.code;
    if (from <= hi.code && cs->nranges < NPAT / 2) {
        cs->range[cs->nranges][0] = from;
        cs->range[cs->nranges][1] = hi.code;
        cs->nranges++;
    }
}

// Parses a class starting at the "[" under *pp into *e; on success *pp is
// left on the closing "]". In UTF-8 mode it is read by characters.
bool cclmake(const unsigned char** pp, PatternElement* e) {
    const unsigned char* p = *pp;
    ClassSet* cs = static_cast<ClassSet*>(calloc(1, sizeof(ClassSet)));
    if (!cs) {
        mlwrite("%%Out of memory");
        return false;
    }
    e->bits = reinterpret_cast<unsigned char*>(cs);
    p++;
    if (*p == '^') {
        e->type = PAT_NOT_CLASS;
        p++;
    } else {
        e->type = PAT_CLASS;
    }
    if (*p == ']') {
        mlwrite("%%No characters in character class");
        free(cs);
        e->bits = nullptr;
        return false;
    }
    if (*p == '\\' && p[1]) p++;
    ClassChar prev = classchar(&p);
    classadd(cs, prev, prev);
    while (*p) {
        int c = *++p;
        if (c == 0) break;
        if (c == ']') {
            *pp = p;
            return true;
        }
        if (c == '-' && p[1] == ']') {
            prev = {'-', false};
            classadd(cs, prev, prev);
        } else if (c == '-' && p[1]) {
            ++p;
            ClassChar h = classchar(&p);
            classadd(cs, {prev.code + 1, prev.wide}, h);
            prev = h;
        } else {
            if (c == '\\' && p[1]) ++p;
            prev = classchar(&p);
            classadd(cs, prev, prev);
        }
    }
    mlwrite("%%Character class not ended");
    free(cs);
    e->bits = nullptr;
    return false;
}

// --- MAGIC matching with bounded backtracking ---

// True when reading one byte at (v, off) in `dir` would step between the
// header and the first line. No such line end is in the text (the one read
// from the last line onto the header is the file's final newline), and a
// match reading on would run round the end of the buffer.
bool wraps(const LineView& v, int off, int dir) {
    if (dir == DIR_FORWARD) return lisheader(curbp, v.line);
    return off == 0 && v.line == lfirst(curbp);
}

// Matches elements i.. at (*v, off) walking in `dir`; on success gives the
// end cursor and the bytes consumed. In UTF-8 mode an element that matches a
// whole character fails at a place inside one, and a match never ends inside
// one (only literal bytes could get there).
bool amatch_rest(
    const PatternElement* base, int i, const LineView* v, int off, int dir, LineRef* el, int* eo, int* len) {
    LineView stepped;  // the line a line end read here steps onto; v then points at it
    int count = 0;
    for (;; i++) {
        const PatternElement* e = &base[i];
        int kind = e->type & 0xff;
        if (kind == PAT_END) {
            if (utf8mode && !on_boundary(*v, off)) return false;
            *el = v->line;
            *eo = off;
            *len = count;
            return true;
        }
        bool chars = by_chars(kind);
        if (e->type & PAT_CLOSURE) {
            if (chars && !on_boundary(*v, off)) {  // no repetition starts here: the rest at once
                int sub;
                if (!amatch_rest(base, i + 1, v, off, dir, el, eo, &sub)) return false;
                *len = count + sub;
                return true;
            }
            // The run of matching bytes (characters) from off, never taking a
            // line end. By characters every offset met is a boundary, so the
            // memo's byte offsets hold for them too.
            ClosureMemo& m = magic_scan.memo[i];
            const LineRef lp = v->line;
            const unsigned char* t = bytes_of(*v);
            const char* ct = v->data;
            const int used = v->len;
            int s = off, end;
            if (dir == DIR_FORWARD) {
                if (m.run_line == lp && s >= m.run_lo && s <= m.run_hi) {
                    end = m.run_hi;
                } else {
                    // Count up to a known run just ahead and join it.
                    bool ahead = m.run_line == lp && s < m.run_lo;
                    end = s;
                    while (end < used && !(ahead && end == m.run_lo)) {
                        int n = chars ? chlen(ct + end, used - end) : 1;
                        if (!(chars ? mceq_char(t + end, n, e) : mceq(t[end], e))) break;
                        end += n;
                    }
                    if (ahead && end == m.run_lo) end = m.run_hi;
                    m.run_line = lp, m.run_lo = s, m.run_hi = end;
                }
                for (int q = end; q >= s; q = chars && q > s ? chback(ct, q) : q - 1) {
                    if (m.fail_line == lp && q >= m.fail_lo && q <= m.fail_hi) {
                        q = m.fail_lo;
                        continue;
                    }
                    int sub;
                    if (amatch_rest(base, i + 1, v, q, dir, el, eo, &sub)) {
                        *len = count + (q - s) + sub;
                        return true;
                    }
                }
            } else {
                if (m.run_line == lp && s >= m.run_lo && s <= m.run_hi) {
                    end = m.run_lo;
                } else {
                    // Count down to a known run just behind and join it.
                    bool behind = m.run_line == lp && s > m.run_hi;
                    end = s;
                    while (end > 0 && !(behind && end == m.run_hi)) {
                        int b = chars ? chback(ct, end) : end - 1;
                        if (!(chars ? mceq_char(t + b, end - b, e) : mceq(t[b], e))) break;
                        end = b;
                    }
                    if (behind && end == m.run_hi) end = m.run_lo;
                    m.run_line = lp, m.run_lo = end, m.run_hi = s;
                }
                for (int q = end; q <= s; q = chars && q < s ? q + chlen(ct + q, used - q) : q + 1) {
                    if (m.fail_line == lp && q >= m.fail_lo && q <= m.fail_hi) {
                        q = m.fail_hi;
                        continue;
                    }
                    int sub;
                    if (amatch_rest(base, i + 1, v, q, dir, el, eo, &sub)) {
                        *len = count + (s - q) + sub;
                        return true;
                    }
                }
            }
            // The rest fails after every repetition in [lo, hi]: widen the
            // known interval when this one overlaps or touches it (by
            // characters, no boundary lies between them).
            int lo = s < end ? s : end, hi = s < end ? end : s;
            bool joins = false;
            if (m.fail_line == lp) {
                int after = m.fail_hi + 1, before = m.fail_lo - 1;
                if (chars) {
                    if (m.fail_hi < used) after = m.fail_hi + chlen(ct + m.fail_hi, used - m.fail_hi);
                    if (m.fail_lo > 0) before = chback(ct, m.fail_lo);
                }
                joins = lo <= after && hi >= before;
            }
            if (joins) {
                if (lo < m.fail_lo) m.fail_lo = lo;
                if (hi > m.fail_hi) m.fail_hi = hi;
            } else {
                m.fail_line = lp, m.fail_lo = lo, m.fail_hi = hi;
            }
            return false;
        }
        if (kind == PAT_BOL) {  // last element of a reversed pattern
            if (dir == DIR_REVERSE && off == 0) continue;
            return false;
        }
        if (kind == PAT_EOL) {  // last element of a forward pattern
            if (dir == DIR_FORWARD && off == v->len) continue;
            return false;
        }
        // Only a line end read can run round the end of the buffer (the
        // header has no bytes).
        const bool in_line = dir == DIR_FORWARD ? off < v->len : off > 0;
        if (!in_line && wraps(*v, off, dir)) return false;
        if (chars && in_line) {
            // One whole character of the line.
            if (!on_boundary(*v, off)) return false;
            int from = dir == DIR_FORWARD ? off : chback(v->data, off);
            int n = dir == DIR_FORWARD ? chlen(v->data + off, v->len - off) : off - from;
            if (!mceq_char(bytes_of(*v) + from, n, e)) return false;
            off = dir == DIR_FORWARD ? off + n : from;
            count += n;
            continue;
        }
        int c = '\n';  // a line end, read onto the next (previous) line
        if (in_line) {
            c = bytes_of(*v)[dir == DIR_FORWARD ? off++ : --off];
        } else {
            stepped = line_view(dir == DIR_FORWARD ? lnext(curbp, v->line) : lprev(curbp, v->line));
            off = dir == DIR_FORWARD ? 0 : stepped.len;
            v = &stepped;
        }
        count++;
        if (!mceq(c, e)) return false;
    }
}

// Anchored match at one position: leading anchors first, then the rest.
bool amatch(const PatternElement* base, int dir, const LineView* v, int off, LineRef* el, int* eo, int* len) {
    int i = 0;
    if ((base[0].type & 0xff) == PAT_BOL) {
        if (off != 0) return false;
        i++;
    }
    if ((base[i].type & 0xff) == PAT_EOL) {
        if (off != v->len) return false;
        i++;
    }
    return amatch_rest(base, i, v, off, dir, el, eo, len);
}

// Puts dot at (lp, off), lp a line of curbp, and flags the window. Plain
// matches are found byte by byte, so in UTF-8 mode an offset inside a
// character is moved back to its start: dot never stands inside a character.
void setdot(LineRef lp, int off) {
    curwp->dot_line = lp;
    curwp->dot_offset = chsnap(ltext(curbp, lp), llength(curbp, lp), off);
    curwp->flags |= WIN_MOVE;
}

// Records a match and places dot. (bl, bo) is the match's first byte in
// buffer order, (al, ao) the position just after its last byte. matchline
// is read by savematch before anything changes the text: right after the
// scan, or (query replace) after the prompt, which only shows and reads keys.
void found(LineRef bl, int bo, LineRef al, int ao, int len, int placement) {
    matchline = bl;
    matchoff = bo;
    matchlen = len;
    if (placement == DOT_AT_BEGIN)
        setdot(bl, bo);
    else
        setdot(al, ao);
}

// Finds the next (forward) or previous (reverse) offset of either of two
// bytes in one line, remembering the last answer for each byte so a line
// with many candidates is read only once per byte.
struct TwoByteFinder {
    int a, b;
    LineRef line = NOLINE;  // the line the answers are of, within one scan
    int pa = 0, pb = 0;     // forward: offset or the length (none); reverse: index or -1 (none)

    // Forward: the least offset >= off holding a or b, or -1.
    int next(const LineView& v, int off) {
        const char* t = v.data;
        int used = v.len;
        if (v.line != line) {
            line = v.line;
            pa = pb = -1;
        }
        if (pa < off) {
            const void* r = memchr(t + off, a, used - off);
            pa = r ? (int)(static_cast<const char*>(r) - t) : used;
        }
        if (b == a) {
            pb = pa;
        } else if (pb < off) {
            const void* r = memchr(t + off, b, used - off);
            pb = r ? (int)(static_cast<const char*>(r) - t) : used;
        }
        int p = pa < pb ? pa : pb;
        return p < used ? p : -1;
    }

    // Reverse: the greatest index < lim holding a or b, or -1.
    int prev(const LineView& v, int lim) {
        const char* t = v.data;
        if (v.line != line) {
            line = v.line;
            pa = pb = lim;  // forces a search
        }
        if (pa >= lim) {
            const void* r = memrchr(t, a, lim);
            pa = r ? (int)(static_cast<const char*>(r) - t) : -1;
        }
        if (b == a) {
            pb = pa;
        } else if (pb >= lim) {
            const void* r = memrchr(t, b, lim);
            pb = r ? (int)(static_cast<const char*>(r) - t) : -1;
        }
        return pa > pb ? pa : pb;
    }
};

// Compares pattern bytes p[0..len) with the bytes read from (start, off)
// in `dir`; on success gives the cursor after the last byte read.
bool plain_compare(const unsigned char* p, int len, const unsigned char* fold, LineView start, int off,
    int dir, LineRef* el, int* eo) {
    const LineView* v = &start;
    LineView stepped;  // the line a line end read steps onto; v then points at it
    const unsigned char* t = bytes_of(*v);
    for (int i = 0; i < len; i++) {
        // Only a line end read can run round the end of the buffer (the
        // header has no bytes).
        if (dir == DIR_FORWARD) {
            if (off < v->len) {
                if (fold[t[off]] != fold[p[i]]) return false;
                off++;
                continue;
            }
            if (wraps(*v, off, dir) || p[i] != '\n') return false;
            stepped = line_view(lnext(curbp, v->line));
            off = 0;
        } else {
            if (off > 0) {
                if (fold[t[off - 1]] != fold[p[i]]) return false;
                off--;
                continue;
            }
            if (wraps(*v, off, dir) || p[i] != '\n') return false;
            stepped = line_view(lprev(curbp, v->line));
            off = stepped.len;
        }
        v = &stepped;
        t = bytes_of(*v);
    }
    *el = v->line;
    *eo = off;
    return true;
}

// Scans step through a buffer that may be huge: every SCAN_STEPS
// positions they look for a typed abort key and give up, leaving dot where
// it was, when there is one (work_aborted tells the callers). That look is
// the only code a scan runs besides its own, and it changes no text; should
// curbp's text change all the same, the scan gives up as well, since its
// cursor, the finder's answers and the closure memos name lines by number
// and its line views point into the text.
constexpr unsigned SCAN_STEPS = 1024;
struct ScanClock {
    unsigned steps = 0;
    unsigned long edits = ledits(curbp);  // when the scan started
};
// Looks now: true when the scan is to give up.
bool scan_looks(const ScanClock* clock) { return work_stopped() || ledits(curbp) != clock->edits; }
// Counts a step and looks every SCAN_STEPS of them.
bool scan_stopped(ScanClock* clock) { return ++clock->steps % SCAN_STEPS == 0 && scan_looks(clock); }

// A skip-table scan (Horspool's) for a pattern without a newline. Such a
// match lies inside one line, so each line is searched alone, and only
// windows that fit in the line are tried. The window's last byte in reading
// order picks the shift: as far as the next place where that byte (folded)
// occurs in the rest of the pattern, or the whole length. skip[c] is 0 for
// the bytes equal to the pattern's own last byte; only there is the window
// compared in full. Reading backward the pattern is the reversed text (tap),
// so the same table serves both directions.
struct SkipScan {
    const unsigned char* fold;
    unsigned char want[NPAT];  // the pattern folded, in reading order
    int len;
    int last_shift;  // the shift after a full compare that failed
    int skip[256];

    SkipScan(const unsigned char* p, int n, const unsigned char* f)
        : fold(f)
        , len(n) {
        int by_folded[256];
        for (int c = 0; c < 256; c++) by_folded[c] = n;
        for (int i = 0; i < n; i++) want[i] = f[p[i]];
        for (int i = 0; i < n - 1; i++) by_folded[want[i]] = n - 1 - i;
        last_shift = by_folded[want[n - 1]];
        for (int c = 0; c < 256; c++) skip[c] = f[c] == want[n - 1] ? 0 : by_folded[f[c]];
    }

    // Forward: the least offset in [from, upto] where the pattern starts in
    // v, or -1.
    int forward(LineView v, int from, int upto) const {
        const unsigned char* t = bytes_of(v);
        const int m1 = len - 1;
        const int last = std::min(v.len - len, upto);  // the last offset a match can start at
        int pos = from;
        while (pos <= last) {
            int s = skip[t[pos + m1]];
            if (s) {
                pos += s;
                continue;
            }
            int i = 0;
            while (i < m1 && fold[t[pos + i]] == want[i]) i++;
            if (i == m1) return pos;
            pos += last_shift;
        }
        return -1;
    }

    // Reverse: the greatest offset q in [downto, lim] such that reading
    // backward from q gives the pattern, or -1.
    int reverse(LineView v, int lim, int downto) const {
        const unsigned char* t = bytes_of(v);
        const int m1 = len - 1;
        const int least = std::max(len, downto);
        int q = lim;
        while (q >= least) {
            int s = skip[t[q - len]];
            if (s) {
                q -= s;
                continue;
            }
            int i = 0;
            while (i < m1 && fold[t[q - 1 - i]] == want[i]) i++;
            if (i == m1) return q;
            q -= last_shift;
        }
        return -1;
    }
};

// Places a plain scan tries within a line between two looks at the
// keyboard, so that a search through one huge line gives way too.
constexpr int SCAN_WINDOW = 1 << 20;

// The plain scan of a pattern without a newline, by lines with SkipScan.
// It tries the same positions as the general scan: forward from dot to the
// last line (from the header on, the whole buffer), backward from dot to the
// first line.
int skip_scanner(const unsigned char* p, int len, const unsigned char* fold, int direction, int placement) {
    const LineRef hdr = lheader(curbp);
    LineView v = line_view(curwp->dot_line);
    int off = curwp->dot_offset;
    SkipScan scan(p, len, fold);
    ScanClock clock;
    if (direction == DIR_FORWARD) {
        for (;;) {
            if (scan_stopped(&clock)) return false;
            int upto = off > INT_MAX - SCAN_WINDOW ? INT_MAX : off + SCAN_WINDOW;
            int at = scan.forward(v, off, upto);
            if (at >= 0) {
                found(v.line, at, v.line, at + len, len, placement);
                return true;
            }
            if (upto < v.len - len) {  // the rest of a long line
                if (scan_looks(&clock)) return false;
                off = upto + 1;
                continue;
            }
            LineRef next = lnext(curbp, v.line);
            if (next == hdr) return false;
            v = line_view(next);
            off = 0;
        }
    }
    for (;;) {
        if (scan_stopped(&clock)) return false;
        int downto = off - SCAN_WINDOW;
        int at = scan.reverse(v, off, downto);
        if (at >= 0) {
            found(v.line, at - len, v.line, at, len, placement);
            return true;
        }
        if (downto > len) {  // the rest of a long line
            if (scan_looks(&clock)) return false;
            off = downto - 1;
            continue;
        }
        LineRef prev = lprev(curbp, v.line);
        if (prev == hdr) return false;
        v = line_view(prev);
        off = v.len;
    }
}

bool is_magic_scan() { return magical && (curwp->buffer->modes & MODE_MAGIC); }

// One scan in `dir` with the pattern of the choice of scan.
int scan_once(int dir, int placement) {
    if (is_magic_scan()) return mcscanner(dir == DIR_FORWARD ? mcpat : tapcm, dir, placement);
    return scanner(dir == DIR_FORWARD ? pat : tap, dir, placement);
}

}  // namespace

int eq(int a, int b) {
    a &= 0xff;
    b &= 0xff;
    if (!(curwp->buffer->modes & MODE_EXACT)) {
        if (a >= 'a' && a <= 'z') a -= 0x20;
        if (b >= 'a' && b <= 'z') b -= 0x20;
    }
    return a == b;
}

int nextch(LineRef* lp, int* off, int dir) {
    LineView v = line_view(*lp);
    int c = step(&v, off, dir);
    *lp = v.line;
    return c;
}

int boundry(LineRef lp, int off, int dir) {
    if (dir == DIR_FORWARD) return off == llength(curbp, lp) && lisheader(curbp, lnext(curbp, lp));
    return off == 0 && lp == lfirst(curbp);
}

void mcclear() {
    for (int i = 0; i < NPAT && (mcpat[i].type & 0xff) != PAT_END; i++) {
        int kind = mcpat[i].type & 0xff;
        if (kind == PAT_CLASS || kind == PAT_NOT_CLASS) free(mcpat[i].bits);
        mcpat[i].bits = nullptr;
    }
    mcpat[0] = PatternElement {PAT_END, 0, nullptr};
    tapcm[0] = PatternElement {PAT_END, 0, nullptr};
    magical = false;
}

int mcstr() {
    mcclear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pat);
    int j = 0;
    bool closure_ok = false;
    for (; *p; p++) {
        PatternElement* e = &mcpat[j];
        *e = PatternElement {PAT_LITERAL, 0, nullptr};
        int c = *p;
        switch (c) {
        case '[':
            if (!cclmake(&p, e)) {
                e->type = PAT_END;
                mcclear();
                return STATUS_FALSE;
            }
            magical = true;
            closure_ok = true;
            j++;
            continue;
        case '^':
            if (j == 0) {
                e->type = PAT_BOL;
                magical = true;
                closure_ok = false;
                j++;
                continue;
            }
            break;
        case '$':
            if (p[1] == 0) {
                e->type = PAT_EOL;
                magical = true;
                closure_ok = false;
                j++;
                continue;
            }
            break;
        case '.':
            e->type = PAT_ANY;
            magical = true;
            closure_ok = true;
            j++;
            continue;
        case '*':
            if (closure_ok) {
                mcpat[j - 1].type |= PAT_CLOSURE;
                magical = true;
                closure_ok = false;
                continue;
            }
            break;
        case '\\':
            if (p[1]) {
                c = *++p;
                magical = true;
            }
            break;
        default: break;
        }
        e->type = PAT_LITERAL;
        e->value = c;
        closure_ok = c != '\n';
        j++;
    }
    mcpat[j] = PatternElement {PAT_END, 0, nullptr};
    for (int k = 0; k < j; k++) tapcm[k] = mcpat[j - 1 - k];
    tapcm[j] = PatternElement {PAT_END, 0, nullptr};
    return STATUS_TRUE;
}

void rmcclear() {
    for (int i = 0; i < NPAT && rmcpat[i].type != PAT_END; i++) {
        if (rmcpat[i].type == PAT_LITERAL) free(rmcpat[i].text);
        rmcpat[i].text = nullptr;
    }
    rmcpat[0] = ReplacementElement {PAT_END, nullptr};
    rmagical = false;
}

void rmcstr() {
    rmcclear();
    const char* p = rpat;
    char pending[NPAT + 1];
    int np = 0, j = 0;
    auto emit_literal = [&](const char* message) {
        char* copy = static_cast<char*>(malloc(np + 1));
        if (!copy) {
            mlwrite(message);
            return false;
        }
        memcpy(copy, pending, np);
        copy[np] = 0;
        rmcpat[j++] = ReplacementElement {PAT_LITERAL, copy};
        np = 0;
        return true;
    };
    bool ok = true;
    for (; *p && ok && j < NPAT - 1; p++) {
        if (*p == '&') {
            if (np > 0 && !(ok = emit_literal("%%Out of memory"))) break;
            if (j >= NPAT - 1) break;
            rmcpat[j++] = ReplacementElement {PAT_DITTO, nullptr};
            rmagical = true;
        } else if (*p == '\\') {
            pending[np++] = p[1] ? *++p : '\\';
            ok = emit_literal("%%Out of memory");
            rmagical = true;
        } else {
            pending[np++] = *p;
        }
    }
    if (ok && rmagical && np > 0 && j < NPAT - 1) emit_literal("%%Out of memory.");
    rmcpat[j] = ReplacementElement {PAT_END, nullptr};
}

int mcscanner(PatternElement* compiled, int direction, int placement) {
    magic_scan.fold_on = folding();
    // The memos name lines by number: each scan starts them empty, and a
    // scan whose text changes under it stops (scan_stopped), so none
    // outlives the numbering it was made in.
    for (ClosureMemo& m : magic_scan.memo) m.run_line = m.fail_line = NOLINE;
    LineView v = line_view(curwp->dot_line);
    int off = curwp->dot_offset;
    // In UTF-8 mode the scan tries only places between characters: from
    // inside one it starts at the nearest boundary in its direction.
    int snapped = chsnap(v.data, v.len, off);
    if (snapped != off)
        off = direction == DIR_FORWARD ? snapped + chlen(v.data + snapped, v.len - snapped) : snapped;
    ScanClock clock;
    while (!at_end(v, off, direction)) {
        if (scan_stopped(&clock)) return false;
        LineRef el;
        int eo, len;
        if (amatch(compiled, direction, &v, off, &el, &eo, &len)) {
            if (direction == DIR_FORWARD)
                found(v.line, off, el, eo, len, placement);
            else
                found(el, eo, v.line, off, len, placement);
            return true;
        }
        if (utf8mode && direction == DIR_FORWARD && off < v.len)
            off += chlen(v.data + off, v.len - off);
        else if (utf8mode && direction == DIR_REVERSE && off > 0)
            off = chback(v.data, off);
        else
            step(&v, &off, direction);
    }
    return false;
}

int scanner(const char* text, int direction, int placement) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int len = (int)strlen(text);
    const LineRef hdr = lheader(curbp);
    LineView v = line_view(curwp->dot_line);
    int off = curwp->dot_offset;
    bool fold = folding();
    FoldTable ft(fold);
    if (len == 0) {  // the empty text matches at dot itself
        if (at_end(v, off, direction)) return false;
        found(v.line, off, v.line, off, 0, placement);
        return true;
    }
    if (len < NPAT && !memchr(p, '\n', len)) return skip_scanner(p, len, ft.map, direction, placement);
    TwoByteFinder finder;
    finder.a = p[0];
    finder.b = (fold && isletter(p[0])) ? p[0] ^ 0x20 : p[0];
    bool first_nl = p[0] == '\n';
    ScanClock clock;

    if (direction == DIR_FORWARD) {
        for (;;) {
            if (at_end(v, off, DIR_FORWARD) || scan_stopped(&clock)) return false;
            // Only a position whose first byte read is p[0] can match; the
            // line end position reads '\n'.
            int cand = first_nl ? v.len : finder.next(v, off);
            if (cand < 0) {
                LineRef next = lnext(curbp, v.line);
                if (next == hdr) return false;  // the end of the last line is never tried
                v = line_view(next);
                off = 0;
                continue;
            }
            if (at_end(v, cand, DIR_FORWARD)) return false;
            LineRef el;
            int eo;
            if (plain_compare(p, len, ft.map, v, cand, DIR_FORWARD, &el, &eo)) {
                found(v.line, cand, el, eo, len, placement);
                return true;
            }
            if (cand >= v.len) {
                v = line_view(lnext(curbp, v.line));
                off = 0;
            } else {
                off = cand + 1;
            }
        }
    }
    for (;;) {
        if (at_end(v, off, DIR_REVERSE) || scan_stopped(&clock)) return false;
        // Reading backward from position q gives text[q - 1], or '\n' at 0.
        int cand;
        if (first_nl) {
            cand = 0;
        } else {
            int k = finder.prev(v, off);
            cand = k < 0 ? -1 : k + 1;
        }
        if (cand < 0) {
            LineRef prev = lprev(curbp, v.line);
            if (prev == hdr) return false;  // the start of the first line is never tried
            v = line_view(prev);
            off = v.len;
            continue;
        }
        if (at_end(v, cand, DIR_REVERSE)) return false;
        LineRef el;
        int eo;
        if (plain_compare(p, len, ft.map, v, cand, DIR_REVERSE, &el, &eo)) {
            found(el, eo, v.line, cand, len, placement);
            return true;
        }
        if (cand == 0) {
            v = line_view(lprev(curbp, v.line));
            off = v.len;
        } else {
            off = cand - 1;
        }
    }
}

void rvstrcpy(char* destination, const char* source) {
    int n = (int)strlen(source);
    for (int i = 0; i < n; i++) destination[i] = source[n - 1 - i];
    destination[n] = 0;
}

int expandp(const char* source, char* destination, int budget) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    char* d = destination;
    for (; *s; s++) {
        int c = *s;
        if (c == '\n') {
            memcpy(d, "<NL>", 4);
            d += 4;
            budget -= 4;
        } else if (c < 0x20 || c == 0x7f) {
            *d++ = '^';
            *d++ = (char)(c ^ 0x40);
            budget -= 2;
        } else if (c == '%') {
            *d++ = '%';
            *d++ = '%';
            budget -= 2;
        } else {
            *d++ = (char)c;
            budget -= 1;
        }
        if (budget <= 3) {
            *d++ = '$';
            *d = 0;
            return false;
        }
    }
    *d = 0;
    return true;
}

int readpattern(const char* prompt, char* pattern_text, int is_search) {
    char question[NPAT + 20];
    char answer[NPAT];
    snprintf(question, sizeof question, "%s [", prompt);
    size_t n = strlen(question);
    expandp(pattern_text, question + n, NPAT / 2);
    // expandp doubles "%" for the message-line formatter, but the prompt
    // reader shows its prompt as it is: make each "%%" one "%" again.
    for (char *r = question + n, *w = r;; r++, w++) {
        if (r[0] == '%' && r[1] == '%') r++;
        if (!(*w = *r)) break;
    }
    strcat(question, "]<META>: ");
    answer[0] = 0;
    int status = mlreplyt(question, answer, NPAT, metac, is_search ? PROMPT_SEARCH : PROMPT_REPLACE);
    if (status == STATUS_TRUE) {
        answer[NPAT - 1] = 0;
        memcpy(pattern_text, answer, strlen(answer) + 1);
    } else if (status == STATUS_FALSE && pattern_text[0]) {
        status = STATUS_TRUE;  // an empty answer repeats the last pattern
    } else {
        return status;
    }
    if (is_search) {
        rvstrcpy(tap, pattern_text);
        matchlen = (int)strlen(pattern_text);
    }
    if (!(curwp->buffer->modes & MODE_MAGIC)) {
        mcclear();
        rmcclear();
        return STATUS_TRUE;
    }
    if (is_search) return mcstr();
    rmcstr();
    return STATUS_TRUE;
}

namespace {
// The length of patmatch: a match may hold NUL bytes (MAGIC "." and classes
// match them), so the copy's length is kept beside it (counted_len).
long patmatch_len() {
    if (!patmatch) return 0;
    return patmatch == counted_match ? counted_len : (long)strlen(patmatch);
}

// Inserts n bytes at dot, a newline among them breaking the line; unlike
// linstr it keeps NUL bytes.
int insert_bytes(const char* s, long n) {
    while (n > 0) {
        const char* nl = static_cast<const char*>(memchr(s, '\n', n));
        long run = nl ? nl - s : n;
        if (run > 0 && linsertn(s, (int)run) != STATUS_TRUE) return STATUS_FALSE;
        if (!nl) break;
        if (lnewline() != STATUS_TRUE) return STATUS_FALSE;
        s = nl + 1;
        n -= run + 1;
    }
    return STATUS_TRUE;
}

// Scans `count` times (once for 0 or 1), each scan starting where the last
// one left dot; saves the last match, or says "Not found".
int repeat_scan(int dir, int placement, int count) {
    int status;
    do {
        status = scan_once(dir, placement);
    } while (--count > 0 && status);
    if (status) {
        savematch();
        return STATUS_TRUE;
    }
    if (work_aborted) return STATUS_ABORT;  // "[Aborted]" is showing
    mlwrite("Not found");
    return STATUS_FALSE;
}
}  // namespace

void savematch() {
    free(patmatch);
    counted_match = nullptr;
    patmatch = static_cast<char*>(malloc(matchlen + 1));
    if (!patmatch) return;
    // The bytes from the match's start, a line's run at a time, each line
    // end as '\n'.
    LineRef lp = matchline;
    int off = matchoff;
    for (int i = 0; i < matchlen;) {
        int used = llength(curbp, lp);
        if (off < used) {
            int n = used - off < matchlen - i ? used - off : matchlen - i;
            memcpy(patmatch + i, ltext(curbp, lp) + off, n);
            i += n;
            off += n;
            continue;
        }
        patmatch[i++] = '\n';
        lp = lnext(curbp, lp);
        off = 0;
    }
    patmatch[matchlen] = 0;
    counted_match = patmatch;
    counted_len = matchlen;
}

int forwsearch(int has_arg, int count) {
    if (count < 0) return backsearch(has_arg, opposite(count));
    int status = readpattern("Search", pat, true);
    if (status != STATUS_TRUE) return status;
    return repeat_scan(DIR_FORWARD, DOT_AT_END, count);
}

int backsearch(int has_arg, int count) {
    if (count < 0) return forwsearch(has_arg, opposite(count));
    int status = readpattern("Reverse search", pat, true);
    if (status != STATUS_TRUE) return status;
    return repeat_scan(DIR_REVERSE, DOT_AT_BEGIN, count);
}

namespace {
// The common body of the hunts.
int hunt(int dir, int placement, int count) {
    if (pat[0] == 0) {
        mlwrite("No pattern set");
        return STATUS_FALSE;
    }
    if ((curwp->buffer->modes & MODE_MAGIC) && (mcpat[0].type & 0xff) == PAT_END && mcstr() != STATUS_TRUE)
        return STATUS_FALSE;
    return repeat_scan(dir, placement, count);
}
}  // namespace

int forwhunt(int has_arg, int count) {
    if (count < 0) return backhunt(has_arg, opposite(count));
    return hunt(DIR_FORWARD, DOT_AT_END, count);
}

int backhunt(int has_arg, int count) {
    if (count < 0) return forwhunt(has_arg, opposite(count));
    return hunt(DIR_REVERSE, DOT_AT_BEGIN, count);
}

int delins(long length, const char* text, int use_compiled) {
    int status = ldelete(length, false);
    if (status != STATUS_TRUE) {
        mlwrite("%%ERROR while deleting");
        return status;
    }
    delins_inserted = 0;
    if (use_compiled && rmagical && (curwp->buffer->modes & MODE_MAGIC)) {
        status = STATUS_TRUE;
        for (int i = 0; rmcpat[i].type != PAT_END; i++) {
            if (rmcpat[i].type == PAT_DITTO) {
                long n = patmatch_len();
                status = insert_bytes(patmatch, n);
                if (status != STATUS_TRUE) break;
                delins_inserted += n;
                continue;
            }
            status = linstr(rmcpat[i].text);
            if (status != STATUS_TRUE) break;
            delins_inserted += (long)strlen(rmcpat[i].text);
        }
        return status;
    }
    if (text && text == patmatch) {  // undo puts back the matched text, NUL bytes and all
        long n = patmatch_len();
        status = insert_bytes(text, n);
        if (status == STATUS_TRUE) delins_inserted = n;
        return status;
    }
    status = linstr(text);
    if (status == STATUS_TRUE) delins_inserted = (long)strlen(text);
    return status;
}

namespace {
// Moves the cursor (a line of curbp, offset) back `n` bytes, line ends
// counting one, as n reverse nextch steps do: a line's bytes at once.
void back_bytes(LineRef* lp, int* off, long n) {
    while (n > *off) {
        n -= *off + 1;
        *lp = lprev(curbp, *lp);
        *off = llength(curbp, *lp);
    }
    *off -= (int)n;
}
}  // namespace

int replaces(int query, int has_arg, int count) {
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (has_arg && count < 0) return STATUS_FALSE;
    int status = readpattern(query ? "Query replace" : "Replace", pat, true);
    if (status != STATUS_TRUE) return status;
    status = readpattern("with", rpat, false);
    if (status == STATUS_ABORT) return status;
    if (status == STATUS_FALSE) rmcclear();  // an empty replacement, inserted as it is

    size_t plen = strlen(pat);
    bool nlflag = plen > 0 && pat[plen - 1] == '\n';
    bool nlrepl = false;

    char question[NPAT];
    if (query) {
        char* q = question;
        strcpy(q, "Replace '");
        expandp(pat, q + strlen(q), NPAT / 3);
        strcat(q, "' with '");
        expandp(rpat, q + strlen(q), NPAT / 3);
        strcat(q, "'? ");
    }

    // The starting position, kept as a line number: the replacements, all at
    // or after it, may add and remove lines after it but none before.
    bool orig_at_end = lisheader(curbp, curwp->dot_line);
    long orig_index = query ? lnumber(curbp, curwp->dot_line) : 0;
    int orig_off = curwp->dot_offset;

    int nummatch = 0, numsub = 0;
    // From the keyboard each confirmed replacement is a step of its own in
    // the edit history, and those made by "!" are one step together; from a
    // command line or a keyboard macro the whole run is one step.
    bool stepwise = query && !clexec && kbdmode != KBD_PLAY;
    bool can_undo = false;
    long long undo_end = 0;  // byte position of the end of the text inserted by the last replacement
    long undo_inserted = 0;  // bytes it inserted
    int undo_nummatch = 0;   // matches found when it was made

    while ((!has_arg || nummatch < count) && !(nlflag && nlrepl)) {
        if (work_stopped() || !scan_once(DIR_FORWARD, DOT_AT_BEGIN)) break;
        nummatch++;
        nlrepl = lisheader(curbp, lnext(curbp, curwp->dot_line));

        bool asked = query;  // a replacement after "!" continues the step of the first
        if (query) {
            bool show = true;
            int c;
            for (;;) {
                if (show) mlwrite(question);
                show = true;
                update(true);
                c = tgetc();
                mlwrite("");
                if (c == 'y' || c == ' ' || c == '!') break;
                if (c == 'n') break;
                if (c == 'u') {
                    if (!can_undo) {
                        term.beep();
                        continue;
                    }
                    if (stepwise) undo_boundary();
                    LineRef ul;
                    int uo;
                    lat_byte(curbp, undo_end, &ul, &uo);
                    setdot(ul, uo);
                    back_bytes(&curwp->dot_line, &curwp->dot_offset, undo_inserted);
                    status = delins(undo_inserted, patmatch ? patmatch : "", false);
                    if (status != STATUS_TRUE) return status;
                    can_undo = false;
                    numsub--;
                    // The restored match is current again, counted as it
                    // was; matches found after it will be found again.
                    nummatch = undo_nummatch;
                    LineRef lp = curwp->dot_line;
                    int off = curwp->dot_offset;
                    back_bytes(&lp, &off, delins_inserted);  // the restored text
                    setdot(lp, off);
                    matchline = lp;
                    matchoff = off;
                    matchlen = (int)delins_inserted;
                    nlrepl = lisheader(curbp, lnext(curbp, lp));
                    continue;
                }
                if (c == '.') {
                    if (orig_at_end) {
                        setdot(lheader(curbp), 0);
                    } else {
                        LineRef lp = lline(curbp, orig_index);
                        int used = llength(curbp, lp);
                        setdot(lp, orig_off <= used ? orig_off : used);
                    }
                    mlwrite("Aborted!");
                    return STATUS_FALSE;
                }
                if (c == 0x07) {
                    mlwrite("Aborted!");
                    return STATUS_FALSE;
                }
                if (c != '?') term.beep();
                mlwrite("(Y)es, (N)o, (!)Do rest, (U)ndo last, (^G)Abort, (.)Abort back, (?)Help: ");
                show = false;
            }
            if (c == 'n') {
                forwchar(false, 1);
                continue;
            }
            if (c == '!') query = false;
        }

        if (stepwise && asked) undo_boundary();
        savematch();
        int mlen = matchlen;
        status = delins(matchlen, rpat, true);
        if (status != STATUS_TRUE) return status;
        if (query) {
            // Kept as a byte position: the scans and prompts before a "u"
            // change nothing, but a line is named only until lines change.
            can_undo = true;
            undo_end = lbyte(curbp, curwp->dot_line, curwp->dot_offset);
            undo_inserted = delins_inserted;
            undo_nummatch = nummatch;
        }
        numsub++;
        // A match that took the last line's end leaves dot after all the
        // text, on the header line; a scan from there would start again at
        // the top and find what was just replaced.
        if (lisheader(curbp, curwp->dot_line)) break;
        // An empty match replaced: step over the next character, or the next
        // scan would match at the same place for ever (inside a character it
        // would find the start of the same character again).
        if (mlen == 0 && !boundry(curwp->dot_line, curwp->dot_offset, DIR_FORWARD)) forwchar(false, 1);
    }
    if (work_aborted) return STATUS_ABORT;  // the replacements made so far stay
    mlwrite("%d substitutions", numsub);
    return STATUS_TRUE;
}

int sreplace(int has_arg, int count) { return replaces(false, has_arg, count); }

int qreplace(int has_arg, int count) { return replaces(true, has_arg, count); }
