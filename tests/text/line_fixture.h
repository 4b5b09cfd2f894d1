// A real editor on the recording terminal, with helpers to start each case
// from given lines, read them back by walking them both ways, and name
// positions by line index.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/recording_driver.h"
#include "text/line.h"
#include "text/window.h"

namespace linefix {

using Lines = std::vector<std::string>;

// Line i of the current buffer (0 is the first); -1 is the header.
inline LineRef line(int i) {
    if (i < 0) return lheader(curbp);
    LineRef lp = lfirst(curbp);
    for (; i > 0 && !lisheader(curbp, lp); --i) lp = lnext(curbp, lp);
    return lp;
}

// Index of `lp` in the current buffer, -1 for the header, -2 when it is not
// a line of the buffer at all.
inline int index_of(LineRef lp) {
    if (lisheader(curbp, lp)) return -1;
    int i = 0;
    for (LineRef p = lfirst(curbp); !lisheader(curbp, p); p = lnext(curbp, p), ++i)
        if (p == lp) return i;
    return -2;
}

// The text of line i of the current buffer.
inline std::string text_at(int i) {
    LineRef lp = line(i);
    return std::string(ltext(curbp, lp), static_cast<size_t>(llength(curbp, lp)));
}

// Brings the editor up (once per test: the reset before each one takes it
// down), loads the current buffer with `wanted` (see load_buffer) and puts
// dot at the start of the first line. An empty `wanted` leaves the buffer empty. Modes, flags, mark, undo
// history, kill buffer, tab size, fill column and message line are reset.
inline Lines text();
inline void load(const Lines& wanted) {
    if (!curwp) start_editor();
    curbp->modes = 0;
    tabsize = 0;
    fillcol = 72;
    load_buffer(curbp, wanted);
    ASSERT_EQ(text(), wanted);
    kdelete();
    for (Window* wp = wheadp; wp; wp = wp->next) wp->flags = 0;
    thisflag = lastflag = 0;
    rec().grid.back().assign(rec().cols, ' ');
}

// The current buffer's lines, read forward; the backward walk must agree,
// step by step and as a whole, and the header must be empty.
inline Lines text() {
    Lines fwd;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) {
        fwd.emplace_back(ltext(curbp, lp), static_cast<size_t>(llength(curbp, lp)));
        EXPECT_EQ(lprev(curbp, lnext(curbp, lp)), lp) << "broken link after line " << fwd.size() - 1;
    }
    Lines back;
    for (LineRef lp = llast(curbp); !lisheader(curbp, lp); lp = lprev(curbp, lp))
        back.emplace_back(ltext(curbp, lp), static_cast<size_t>(llength(curbp, lp)));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(fwd, back) << "the backward walk disagrees with the forward one";
    EXPECT_EQ(llength(curbp, lheader(curbp)), 0);
    return fwd;
}

inline void dot(int i, int off) {
    curwp->dot_line = line(i);
    curwp->dot_offset = off;
}

// Index of dot's line (-1 on the header).
inline int dotline() { return index_of(curwp->dot_line); }

inline void mark(int i, int off) {
    curwp->mark_line = line(i);
    curwp->mark_offset = off;
}

// A position as (line index, offset).
using Pos = std::pair<int, int>;
inline Pos dotpos(const Window* wp = nullptr) {
    if (!wp) wp = curwp;
    return {index_of(wp->dot_line), wp->dot_offset};
}
inline Pos markpos(const Window* wp = nullptr) {
    if (!wp) wp = curwp;
    if (wp->mark_line == NOLINE) return {-3, 0};
    return {index_of(wp->mark_line), wp->mark_offset};
}

// The kill buffer's contents, chunk by chunk.
inline std::string killed() {
    std::string s;
    for (KillChunk* kp = kbufh; kp; kp = kp->next) s.append(kp->text, kp->next ? KBLOCK : kused);
    return s;
}

// Runs a command the way the command loop does, keeping the command flags.
inline int run(CommandFn fn, int has_arg = false, int count = 1) {
    thisflag = 0;
    int s = fn(has_arg, count);
    lastflag = thisflag;
    return s;
}

// Splits the screen so that a second window shows the current buffer, and
// returns it; curwp stays the window it was. Both windows' flags are cleared.
inline Window* second_window() {
    Window* keep = curwp;
    EXPECT_EQ(splitwind(false, 1), STATUS_TRUE);
    curwp = keep;
    curbp = keep->buffer;
    Window* other = wheadp == keep ? keep->next : wheadp;
    EXPECT_EQ(other->buffer, curbp);
    EXPECT_EQ(curbp->windows, 2);
    keep->flags = other->flags = 0;
    return other;
}

}  // namespace linefix
