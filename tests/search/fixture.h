// A buffer built line by line for the search tests, with positions written
// as (line number, offset); the header line is number `lines`.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "editor/search/search.h"
#include "state/edef.h"
#include "support/buffers.h"
#include "support/recording_driver.h"

struct Pos {
    int line;
    int off;
    bool operator==(const Pos&) const = default;
};

inline Line* line_no(int n) {
    Line* lp = curbp->header->next;
    while (n-- > 0) lp = lp->next;
    return lp;
}

inline int number_of(Line* target) {
    int n = 0;
    for (Line* lp = curbp->header->next; lp != target && lp != curbp->header; lp = lp->next) n++;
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
