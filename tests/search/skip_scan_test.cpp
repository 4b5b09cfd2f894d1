// The skip-table scan of plain patterns against the scanner it replaced,
// kept here as the reference: the same matches, lengths and point after
// every search, over a table of patterns and line shapes, both cases (EXACT
// off and on), both directions and placements, from every position of the
// buffer (the header included), each scan repeated from where the last one
// left the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "search/fixture.h"

namespace ref {

// --- the scanner as it was, unchanged apart from its names and reading
// lines through state/lines.h ---

bool isletter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct FoldTable {
    unsigned char map[256];
    explicit FoldTable(bool fold) {
        for (int c = 0; c < 256; c++) map[c] = (unsigned char)((fold && c >= 'a' && c <= 'z') ? c - 0x20 : c);
    }
};

bool wraps(LineRef lp, int off, int dir) {
    if (dir == DIR_FORWARD) return lisheader(curbp, lp);
    return off == 0 && lisheader(curbp, lprev(curbp, lp));
}
void setdot(LineRef lp, int off) {
    curwp->dot_line = lp;
    curwp->dot_offset = off;
    curwp->flags |= WIN_MOVE;
}
void found(LineRef bl, int bo, LineRef al, int ao, int len, int placement) {
    matchline = bl;
    matchoff = bo;
    matchlen = len;
    if (placement == DOT_AT_BEGIN)
        setdot(bl, bo);
    else
        setdot(al, ao);
}
struct TwoByteFinder {
    int a, b;
    LineRef line = NOLINE;
    int pa = 0, pb = 0;  // forward: offset or used (none); reverse: index or -1 (none)

    // Forward: the least offset >= off holding a or b, or -1.
    int next(LineRef lp, int off) {
        const char* t = ltext(curbp, lp);
        int used = llength(curbp, lp);
        if (lp != line) {
            line = lp;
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
    int prev(LineRef lp, int lim) {
        const char* t = ltext(curbp, lp);
        if (lp != line) {
            line = lp;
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
bool plain_compare(
    const unsigned char* p, int len, const unsigned char* fold, LineRef* pl, int* po, int dir) {
    LineRef lp = *pl;
    int off = *po;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(ltext(curbp, lp));
    for (int i = 0; i < len; i++) {
        if (wraps(lp, off, dir)) return false;
        if (dir == DIR_FORWARD) {
            if (off < llength(curbp, lp)) {
                if (fold[t[off]] != fold[p[i]]) return false;
                off++;
                continue;
            }
            if (p[i] != '\n') return false;
            lp = lnext(curbp, lp);
            off = 0;
        } else {
            if (off > 0) {
                if (fold[t[off - 1]] != fold[p[i]]) return false;
                off--;
                continue;
            }
            if (p[i] != '\n') return false;
            lp = lprev(curbp, lp);
            off = llength(curbp, lp);
        }
        t = reinterpret_cast<const unsigned char*>(ltext(curbp, lp));
    }
    *pl = lp;
    *po = off;
    return true;
}

int scanner(const char* text, int direction, int placement) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int len = (int)strlen(text);
    const LineRef hdr = lheader(curbp);
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    bool fold = !(curwp->buffer->modes & MODE_EXACT);
    FoldTable ft(fold);
    if (len == 0) {  // the empty text matches at dot itself
        if (boundry(lp, off, direction)) return false;
        found(lp, off, lp, off, 0, placement);
        return true;
    }
    TwoByteFinder finder;
    finder.a = p[0];
    finder.b = (fold && isletter(p[0])) ? p[0] ^ 0x20 : p[0];
    bool first_nl = p[0] == '\n';

    if (direction == DIR_FORWARD) {
        for (;;) {
            if (boundry(lp, off, DIR_FORWARD)) return false;
            // Only a position whose first byte read is p[0] can match; the
            // line end position reads '\n'.
            int cand = first_nl ? llength(curbp, lp) : finder.next(lp, off);
            if (cand < 0) {
                if (lnext(curbp, lp) == hdr) return false;  // the end of the last line is never tried
                lp = lnext(curbp, lp);
                off = 0;
                continue;
            }
            if (boundry(lp, cand, DIR_FORWARD)) return false;
            LineRef el = lp;
            int eo = cand;
            if (plain_compare(p, len, ft.map, &el, &eo, DIR_FORWARD)) {
                found(lp, cand, el, eo, len, placement);
                return true;
            }
            if (cand >= llength(curbp, lp)) {
                lp = lnext(curbp, lp);
                off = 0;
            } else {
                off = cand + 1;
            }
        }
    }
    for (;;) {
        if (boundry(lp, off, DIR_REVERSE)) return false;
        // Reading backward from position q gives text[q - 1], or '\n' at 0.
        int cand;
        if (first_nl) {
            cand = 0;
        } else {
            int k = finder.prev(lp, off);
            cand = k < 0 ? -1 : k + 1;
        }
        if (cand < 0) {
            if (lprev(curbp, lp) == hdr) return false;  // the start of the first line is never tried
            lp = lprev(curbp, lp);
            off = llength(curbp, lp);
            continue;
        }
        if (boundry(lp, cand, DIR_REVERSE)) return false;
        LineRef el = lp;
        int eo = cand;
        if (plain_compare(p, len, ft.map, &el, &eo, DIR_REVERSE)) {
            found(el, eo, lp, cand, len, placement);
            return true;
        }
        if (cand == 0) {
            lp = lprev(curbp, lp);
            off = llength(curbp, lp);
        } else {
            off = cand - 1;
        }
    }
}

}  // namespace ref

namespace {

// What a scan leaves: its answer, the point and the match state.
struct Outcome {
    bool found;
    Pos dot;
    Pos match;
    int len;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome(bool found) {
    Outcome o {found, dot(), {-1, -1}, -1};
    if (matchline != NOLINE) {  // no scan unsets it
        o.match = match_pos();
        o.len = matchlen;
    }
    return o;
}

Outcome run(bool reference, const char* text, int dir, int placement, Pos start) {
    set_dot(start);
    matchline = NOLINE;
    matchoff = -1;
    matchlen = -1;
    bool found = reference ? ref::scanner(text, dir, placement) : scanner(text, dir, placement);
    return outcome(found);
}

std::string shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7f)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            out += (char)c;
    }
    return out;
}

struct Shape {
    const char* what;
    std::vector<std::string> lines;
};

const Shape shapes[] = {
    {"an empty buffer", {}},
    {"one empty line", {""}},
    {"empty lines around text", {"", "ab", "", "", "ba", ""}},
    {"the pattern at line starts and ends", {"tempest at the start", "at the end tempest", "tempest"}},
    {"matches on the first and last lines (across the header)", {"abx", "middle", "xab"}},
    {"repeated letters", {"aaaaaaa", "aAaAaab", "abababab", "AAAA"}},
    {"mixed case", {"TeMpEsT tempest TEMPEST", "tEMPESt"}},
    {"lines shorter than the pattern", {"t", "te", "tem", "temp", "tempe", "tempes", "tempest"}},
    {"bytes that look like MAGIC and bytes above ASCII",
        {"a*b [a] ^$ .\\", "\xe9\xc9t\xe9 \xff\xfe", "@`[{"}},
};

const char* const patterns[] = {
    "a",
    "A",
    "aa",
    "aaa",
    "aab",
    "ab",
    "ba",
    "abab",
    "bab",
    "x",
    "tempest",
    "TEMPEST",
    "t",
    "st",
    "est",
    "pes",
    "temp",
    "a*b",
    "[a]",
    "^$",
    "\\",
    "\xe9",
    "\xc9t",
    "\xff\xfe",
    "@",
    "`",
    "[",
    "{",
    "middle",
    "the end",
    // newlines keep the general scan; they are here to show the choice of scan changes nothing
    "b\n",
    "\na",
    "b\n\na",
    "\n",
};

TEST(SkipScan, MatchesAndPointAsTheScannerItReplaced) {
    start_editor();
    for (const Shape& shape : shapes) {
        load_buffer(curbp, shape.lines);
        int nlines = (int)shape.lines.size();
        for (const char* pattern : patterns) {
            std::string reversed(pattern);
            std::reverse(reversed.begin(), reversed.end());
            for (bool exact : {false, true}) {
                curbp->modes = exact ? MODE_EXACT : 0;
                for (int dir : {DIR_FORWARD, DIR_REVERSE}) {
                    const char* text = dir == DIR_FORWARD ? pattern : reversed.c_str();
                    for (int placement : {DOT_AT_BEGIN, DOT_AT_END}) {
                        for (int l = 0; l <= nlines; l++) {  // the header is line nlines
                            int used = llength(curbp, line_no(l));
                            for (int off = 0; off <= used; off++) {
                                Pos at {l, off};
                                // Three scans in a row, each from where the last left the point.
                                for (int step = 0; step < 3; step++) {
                                    Outcome want = run(true, text, dir, placement, at);
                                    Outcome got = run(false, text, dir, placement, at);
                                    ASSERT_EQ(got, want)
                                        << shape.what << ": pattern \"" << shown(pattern) << "\" "
                                        << (exact ? "exact" : "folded") << " "
                                        << (dir == DIR_FORWARD ? "forward" : "reverse") << " "
                                        << (placement == DOT_AT_BEGIN ? "dot at begin" : "dot at end")
                                        << " from " << at.line << "," << at.off << " step " << step
                                        << ": found " << got.found << " vs " << want.found << ", dot "
                                        << got.dot.line << "," << got.dot.off << " vs " << want.dot.line
                                        << "," << want.dot.off << ", match " << got.match.line << ","
                                        << got.match.off << " vs " << want.match.line << ","
                                        << want.match.off;
                                    if (!want.found) break;
                                    at = want.dot;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// A long pattern (the longest a prompt takes) with repeated letters: shifts
// never jump over a match.
TEST(SkipScan, ALongPatternOfRepeatedLetters) {
    start_editor();
    std::string p(NPAT - 1, 'a');
    p[NPAT / 2] = 'b';
    std::string line = std::string(3, 'a') + p + std::string(NPAT, 'a') + p + "aa";
    load_buffer(curbp, {line, std::string(NPAT - 2, 'a'), line});
    std::string reversed(p.rbegin(), p.rend());
    for (bool exact : {false, true}) {
        curbp->modes = exact ? MODE_EXACT : 0;
        for (int dir : {DIR_FORWARD, DIR_REVERSE}) {
            const char* text = dir == DIR_FORWARD ? p.c_str() : reversed.c_str();
            for (int l = 0; l <= 3; l++) {
                for (int off = 0; off <= llength(curbp, line_no(l)); off++) {
                    Outcome want = run(true, text, dir, DOT_AT_END, {l, off});
                    ASSERT_EQ(run(false, text, dir, DOT_AT_END, {l, off}), want) << l << "," << off;
                }
            }
        }
    }
}

// A line longer than the places tried between two looks at the keyboard
// (a mebibyte from where the scan starts) is scanned in pieces: a match at
// either side of a piece's edge is found as the reference finds it.
TEST(SkipScan, MatchesAtTheEdgesOfThePiecesOfAHugeLine) {
    start_editor();
    const int window = 1 << 20, n = 3 * window;
    for (int dir : {DIR_FORWARD, DIR_REVERSE}) {
        for (int edge : {-1, 0, 1, 2}) {
            // Forward from 0 the first piece ends at start `window`; reverse
            // from the end it ends where reading back starts at n - window.
            int start = dir == DIR_FORWARD ? window + edge : n - window - 4 + edge;
            std::string line(static_cast<size_t>(n), 'a');
            line.replace(static_cast<size_t>(start), 4, "wxyz");
            load_buffer(curbp, {line, "wxyz"});
            Pos at {0, dir == DIR_FORWARD ? 0 : n};
            Outcome want = run(true, dir == DIR_FORWARD ? "wxyz" : "zyxw", dir, DOT_AT_END, at);
            ASSERT_TRUE(want.found);
            ASSERT_EQ(run(false, dir == DIR_FORWARD ? "wxyz" : "zyxw", dir, DOT_AT_END, at), want)
                << (dir == DIR_FORWARD ? "forward" : "reverse") << " edge " << edge;
        }
    }
}

}  // namespace
