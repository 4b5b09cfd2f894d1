// A buffer built line by line for the search tests, with positions written
// as (line number, offset); the header line is number `lines`.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "editor/search/search.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/recording_driver.h"

struct Pos {
    int line;
    int off;
    bool operator==(const Pos&) const = default;
};

// The line of curbp numbered n, 0 being the first.
inline LineRef line_no(int n) {
    LineRef lp = lfirst(curbp);
    while (n-- > 0) lp = lnext(curbp, lp);
    return lp;
}

// The number of a line of curbp, 0 being the first.
inline int number_of(LineRef target) {
    int n = 0;
    for (LineRef lp = lfirst(curbp); lp != target && !lisheader(curbp, lp); lp = lnext(curbp, lp)) n++;
    return n;
}

inline void set_dot(Pos p) {
    curwp->dot_line = line_no(p.line);
    curwp->dot_offset = p.off;
}

inline Pos dot() { return {number_of(curwp->dot_line), curwp->dot_offset}; }
inline Pos match_pos() { return {number_of(matchline), matchoff}; }

inline void set_pattern(const std::string& p) {
    strcpy(pat, p.c_str());
    rvstrcpy(tap, pat);
    mcclear();
}
