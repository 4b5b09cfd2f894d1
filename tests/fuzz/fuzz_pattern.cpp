// Fuzz target: the MAGIC pattern compiler and the matcher.
//
// Input: one byte of modes (bit 0 MAGIC, bit 1 EXACT, bit 2 compare the
// MAGIC search of the pattern with every byte quoted against the plain
// search, bit 3 UTF-8 mode), the pattern up to the first NUL, then the text
// searched. The pattern is searched forward from the start and backward
// from the end of the text, each match checked against the buffer; in UTF-8
// mode a MAGIC match found by the compiled pattern starts and ends between
// characters.
#include <cstring>
#include <string>
#include <vector>

#include "editor/commands/basic.h"
#include "editor/search/search.h"
#include "fuzz_support.h"
#include "state/chars.h"
#include "state/lines.h"

namespace {

struct Match {
    int line, off, len;
    bool operator==(const Match&) const = default;
};

// The lines of curbp in order, the header last.
struct LineIndex {
    std::vector<LineRef> lines;
    size_t hint = 0;  // where the last line looked for was: matches come in order
};

LineIndex index_lines() {
    LineIndex index;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) index.lines.push_back(lp);
    index.lines.push_back(lheader(curbp));
    return index;
}

// The number of line r in the index (0 for the first), looked for outward
// from the last one found; -1 when r is none of them.
int line_number(LineIndex* index, LineRef r) {
    const std::vector<LineRef>& v = index->lines;
    for (size_t d = 0; d < v.size(); d++) {
        size_t up = index->hint + d, down = index->hint - d;
        if (up < v.size() && v[up] == r) return (int)(index->hint = up);
        if (d <= index->hint && v[down] == r) return (int)(index->hint = down);
        if (up >= v.size() && d > index->hint) break;
    }
    return -1;
}

// Checks the last match against the buffer and returns it.
Match check_match(LineIndex* index) {
    int number = line_number(index, matchline);
    if (number < 0) fuzz_fail("match on a line not in the buffer");
    if (matchoff < 0 || matchoff > llength(curbp, matchline)) fuzz_fail("match offset outside its line");
    if (matchlen < 0) fuzz_fail("negative match length");
    if (!patmatch) fuzz_fail("no copy of the match");
    // The copy of the match holds the buffer's bytes from the match start.
    LineRef lp = matchline;
    int off = matchoff;
    for (int i = 0; i < matchlen; i++) {
        if (lisheader(curbp, lp)) fuzz_fail("match runs past the end of the buffer");
        int used = llength(curbp, lp);
        int c = off < used ? lgetc(curbp, lp, off) : '\n';
        if ((unsigned char)patmatch[i] != c) fuzz_fail("copy of the match differs from the buffer");
        if (off < used) {
            off++;
        } else {
            lp = lnext(curbp, lp);
            off = 0;
        }
    }
    if (utf8mode && magical && (curbp->modes & MODE_MAGIC)
        && (chsnap(ltext(curbp, matchline), llength(curbp, matchline), matchoff) != matchoff
            || chsnap(ltext(curbp, lp), llength(curbp, lp), off) != off))
        fuzz_fail("a MAGIC match starts or ends inside a character");
    return {number, matchoff, matchlen};
}

// Every match of pat from the start forward, or from the end backward.
std::vector<Match> all_matches(bool forward, size_t limit) {
    LineIndex index = index_lines();
    if (!forward) index.hint = index.lines.size() - 1;
    std::vector<Match> found;
    if (forward)
        gotobob(false, 1);
    else
        gotoeob(false, 1);
    fuzz_keys("\x1b");  // an empty answer: search for pat as it is
    int s = forward ? forwsearch(false, 1) : backsearch(false, 1);
    while (s == STATUS_TRUE && found.size() < limit) {
        Match m = check_match(&index);
        if (!found.empty() && found.back() == m) break;  // an empty match found again
        found.push_back(m);
        s = forward ? forwhunt(false, 1) : backhunt(false, 1);
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_start();
    fuzz_reset();
    int flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return 0;
    std::string pattern(rest.substr(0, nul));
    std::string_view text = rest.substr(nul + 1);
    if (pattern.empty() || pattern.size() >= NPAT || text.size() > 8192) return 0;

    utf8mode = flags & 8 ? 1 : 0;
    fuzz_load(text);
    int modes = (flags & 1 ? MODE_MAGIC : 0) | (flags & 2 ? MODE_EXACT : 0);
    size_t limit = text.size() + 2;

    std::strcpy(pat, pattern.c_str());
    curbp->modes = modes;
    std::vector<Match> fwd = all_matches(true, limit);
    std::vector<Match> back = all_matches(false, limit);
    (void)back;

    if ((flags & 4) && !utf8mode && 2 * pattern.size() < NPAT) {
        // Every byte quoted: MAGIC must find exactly what a plain search finds
        // (in UTF-8 mode a MAGIC match of bytes never ends inside a character).
        std::string quoted;
        for (char c : pattern) {
            quoted += '\\';
            quoted += c;
        }
        curbp->modes = modes & ~MODE_MAGIC;
        std::strcpy(pat, pattern.c_str());
        std::vector<Match> plain_fwd = all_matches(true, limit);
        std::vector<Match> plain_back = all_matches(false, limit);
        curbp->modes = modes | MODE_MAGIC;
        std::strcpy(pat, quoted.c_str());
        if (all_matches(true, limit) != plain_fwd)
            fuzz_fail("quoted MAGIC forward search differs from plain search");
        if (all_matches(false, limit) != plain_back)
            fuzz_fail("quoted MAGIC backward search differs from plain search");
    }
    fuzz_lines();
    utf8mode = 0;
    return 0;
}
