// Windows: splitting, deleting, growing and shrinking, moving between
// windows, scrolling frames, saving and restoring, and the screen size.
// After every command the layout is checked on its own terms: the windows
// tile the screen above the message line and every buffer's window count
// matches the windows that show it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/recording_driver.h"
#include "text/buffer.h"
#include "text/window.h"

namespace {

// Appends lines "line 0", "line 1", ... to a buffer.
void filltext(Buffer* bp, int nlines) {
    for (int i = 0; i < nlines; i++) append_line(bp, "line " + std::to_string(i));
}

// Index of a line in its buffer (the header counts as the line after the last).
int index_of(Buffer* bp, LineRef target) {
    int i = 0;
    for (LineRef lp = lfirst(bp); lp != target; lp = lnext(bp, lp)) i++;
    return i;
}

std::vector<Window*> windows() {
    std::vector<Window*> v;
    for (Window* wp = wheadp; wp; wp = wp->next) v.push_back(wp);
    return v;
}

// (top_row, rows) of every window, top to bottom.
std::vector<std::pair<int, int>> layout() {
    std::vector<std::pair<int, int>> v;
    for (Window* wp = wheadp; wp; wp = wp->next) v.emplace_back(wp->top_row, wp->rows);
    return v;
}

using Layout = std::vector<std::pair<int, int>>;

void expect_consistent() {
    int row = 0;
    bool found = false;
    for (Window* wp = wheadp; wp; wp = wp->next) {
        EXPECT_EQ(wp->top_row, row);
        EXPECT_GE(wp->rows, 0);
        row = wp->top_row + wp->rows + 1;
        found |= wp == curwp;
    }
    EXPECT_EQ(row, term.rows) << "the last mode line sits just above the message line";
    EXPECT_TRUE(found);
    EXPECT_EQ(curbp, curwp->buffer);
    for (Buffer* bp = bheadp; bp; bp = bp->next) {
        int n = 0;
        for (Window* wp = wheadp; wp; wp = wp->next) n += wp->buffer == bp;
        EXPECT_EQ(bp->windows, n) << bp->buf_name;
    }
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        start_editor();
        filltext(curbp, 100);
        curwp->top_line = curwp->dot_line = nth_line(curbp, 0);
    }
    void TearDown() override {
        if (curwp && !HasFailure()) expect_consistent();
    }
    // Puts dot on the r-th row (1-based) of the current window.
    void dot_on_row(int r) { curwp->dot_line = nth_line(curbp, index_of(curbp, curwp->top_line) + r - 1); }
    // Splits into three windows of 10, 5 and 5 rows (the middle one current).
    void three_windows() {
        ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);  // 10 + 11
        curwp = wheadp->next;
        curbp = curwp->buffer;
        ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);  // 11 -> 5 + 5
        ASSERT_EQ(layout(), (Layout {{0, 10}, {11, 5}, {17, 5}}));
    }
};

TEST_F(Windows, FirstWindowCoversTheScreenAboveTheMessageLine) {
    EXPECT_EQ(term.rows, 23);
    EXPECT_EQ(layout(), (Layout {{0, 22}}));
}

TEST_F(Windows, SplitGivesTenAndElevenRows) {
    ASSERT_EQ(splitwind(0, 1), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 11}}));
    EXPECT_EQ(curwp, wheadp);
    Window* lower = wheadp->next;
    EXPECT_EQ(lower->buffer, curbp);
    EXPECT_EQ(lower->dot_line, curwp->dot_line);
    EXPECT_EQ(lower->fg_color, gfcolor);
    EXPECT_EQ(lower->bg_color, gbcolor);
    EXPECT_EQ(curbp->windows, 2);
}

TEST_F(Windows, SplitKeepsTheCursorInItsHalf) {
    struct Case {
        int dot_row;  // 1-based row of dot in the 22-row window
        int has_arg, count;
        bool stays_upper;
        int top_moves;  // lines the current window's top line moves down
    } cases[] = {
        {3, 0, 1, true, 0},
        {15, 0, 1, false, 11},
        {11, 0, 1, true, 1},  // dot would sit on the new mode line
        {12, 0, 1, false, 11},
        {15, 1, 1, true, 0},   // an argument of 1 forces the upper half
        {3, 1, 2, false, 11},  // any other argument forces the lower half
        {3, 1, 0, false, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dot_row);
        onlywind(0, 1);
        curwp->top_line = nth_line(curbp, 20);
        dot_on_row(c.dot_row);
        ASSERT_EQ(splitwind(c.has_arg, c.count), STATUS_TRUE);
        Window* upper = wheadp;
        Window* lower = wheadp->next;
        EXPECT_EQ(curwp, c.stays_upper ? upper : lower);
        EXPECT_EQ(upper->rows, 10);
        EXPECT_EQ(lower->rows, 11);
        EXPECT_EQ(lower->top_row, 11);
        EXPECT_EQ(index_of(curbp, curwp->top_line), 20 + c.top_moves);
        EXPECT_EQ(upper->top_line, lower->top_line);
        // Without an argument dot stays in view of the current window.
        if (!c.has_arg) {
            int d = index_of(curbp, curwp->dot_line) - index_of(curbp, curwp->top_line);
            EXPECT_GE(d, 0);
            EXPECT_LT(d, curwp->rows);
        }
        expect_consistent();
    }
}

TEST_F(Windows, SplitSmallWindows) {
    ASSERT_EQ(resize(1, 3), STATUS_FALSE);  // one window: "Only one window"
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    ASSERT_EQ(resize(1, 3), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 3}, {4, 18}}));
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 1}, {2, 1}, {4, 18}}));
    curwp = wheadp->next;
    curbp = curwp->buffer;
    ASSERT_EQ(enlargewind(1, 1), STATUS_TRUE);  // takes one row from below
    EXPECT_EQ(layout(), (Layout {{0, 1}, {2, 2}, {5, 17}}));
    EXPECT_EQ(splitwind(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Cannot split a 2 line window");
    EXPECT_EQ(layout(), (Layout {{0, 1}, {2, 2}, {5, 17}}));
}

TEST_F(Windows, DeleteGivesTheRowsToANeighbour) {
    EXPECT_EQ(delwind(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Can not delete this window");

    three_windows();
    Window* top = wheadp;
    Window* mid = top->next;
    Window* bot = mid->next;
    // The middle window gives its rows to the window above.
    curwp = mid;
    ASSERT_EQ(delwind(0, 1), STATUS_TRUE);
    EXPECT_EQ(curwp, top);
    EXPECT_EQ(layout(), (Layout {{0, 16}, {17, 5}}));
    // The top window gives its rows to the one below, whose text moves up.
    LineRef bot_top = bot->top_line;
    ASSERT_EQ(delwind(0, 1), STATUS_TRUE);
    EXPECT_EQ(curwp, bot);
    EXPECT_EQ(layout(), (Layout {{0, 22}}));
    EXPECT_EQ(bot->top_line, bot_top);
    EXPECT_EQ(curbp->windows, 1);
}

TEST_F(Windows, DeletingTheLastWindowOnABufferSavesItsPosition) {
    Buffer* other = bfind("other", 1, 0);
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    Window* lower = wheadp->next;
    curwp = lower;
    curbp = lower->buffer;
    ASSERT_EQ(swbuffer(other), STATUS_TRUE);
    Buffer* mainb = wheadp->buffer;
    curwp = wheadp;
    curbp = mainb;
    curwp->dot_line = nth_line(mainb, 7);
    curwp->dot_offset = 2;
    ASSERT_EQ(delwind(0, 1), STATUS_TRUE);
    EXPECT_EQ(mainb->windows, 0);
    EXPECT_EQ(mainb->dot_line, nth_line(mainb, 7));
    EXPECT_EQ(mainb->dot_offset, 2);
    EXPECT_EQ(curbp, other);
}

TEST_F(Windows, OnlyWindowKeepsTheTextOnItsRows) {
    three_windows();
    LineRef top = nth_line(curbp, 30);
    curwp->top_line = top;  // the middle window starts on screen row 11
    curwp->dot_line = nth_line(curbp, 32);
    Window* keep = curwp;
    ASSERT_EQ(onlywind(0, 1), STATUS_TRUE);
    EXPECT_EQ(windows(), std::vector<Window*> {keep});
    EXPECT_EQ(layout(), (Layout {{0, 22}}));
    EXPECT_EQ(index_of(curbp, curwp->top_line), 19);
    EXPECT_EQ(curbp->windows, 1);

    // Near the start of the buffer the top line stops at the first line.
    three_windows();
    curwp->top_line = curwp->dot_line = nth_line(curbp, 3);
    ASSERT_EQ(onlywind(0, 1), STATUS_TRUE);
    EXPECT_EQ(curwp->top_line, nth_line(curbp, 0));
}

TEST_F(Windows, GrowAndShrinkLimits) {
    EXPECT_EQ(enlargewind(1, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Only one window");
    EXPECT_EQ(shrinkwind(1, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Only one window");

    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);  // 10 + 11, upper current
    EXPECT_EQ(shrinkwind(1, 10), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Impossible change");
    EXPECT_EQ(enlargewind(1, 11), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Impossible change");
    EXPECT_EQ(enlargewind(1, -10), STATUS_FALSE);  // a negative grow is a shrink
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 11}}));

    ASSERT_EQ(enlargewind(1, 10), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 20}, {21, 1}}));
    ASSERT_EQ(shrinkwind(1, -1), STATUS_FALSE);  // would leave the lower window empty
    ASSERT_EQ(shrinkwind(1, 19), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 1}, {2, 20}}));
}

TEST_F(Windows, GrowingTheBottomWindowKeepsItsTextOnItsRows) {
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    Window* upper = wheadp;
    Window* lower = upper->next;
    curwp = lower;
    lower->top_line = nth_line(curbp, 40);
    lower->dot_line = nth_line(curbp, 45);
    upper->top_line = nth_line(curbp, 0);
    ASSERT_EQ(enlargewind(1, 1), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 9}, {10, 12}}));
    EXPECT_EQ(index_of(curbp, lower->top_line), 39);  // line 40 stays on screen row 11
    EXPECT_EQ(upper->top_line, nth_line(curbp, 0));
    EXPECT_TRUE(upper->flags & WIN_HARD);
    EXPECT_TRUE(lower->flags & WIN_MODE);

    ASSERT_EQ(shrinkwind(1, 2), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 11}, {12, 10}}));
    EXPECT_EQ(index_of(curbp, lower->top_line), 41);

    // Growing the upper window: the neighbour below loses rows at its top.
    curwp = upper;
    ASSERT_EQ(enlargewind(1, 3), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 14}, {15, 7}}));
    EXPECT_EQ(index_of(curbp, lower->top_line), 44);
    EXPECT_EQ(upper->top_line, nth_line(curbp, 0));
}

TEST_F(Windows, MostNegativeCountsAreRefusedNotNegated) {
    // Negating the most negative count overflowed: grow and shrink handed
    // it to each other for ever.
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    EXPECT_EQ(enlargewind(1, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Impossible change");
    EXPECT_EQ(shrinkwind(1, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(resize(1, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(resize(1, INT_MAX), STATUS_FALSE);
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 11}}));
    EXPECT_EQ(prevwind(1, INT_MIN), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Window number out of range");
    EXPECT_EQ(mvdnwind(1, INT_MIN), STATUS_TRUE);
    EXPECT_EQ(curwp->top_line, nth_line(curbp, 0));
    EXPECT_EQ(mvupwind(1, INT_MIN), STATUS_TRUE);
    EXPECT_EQ(curwp->top_line, lheader(curbp));
}

TEST_F(Windows, ResizeSetsTheHeight) {
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    EXPECT_EQ(resize(0, 3), STATUS_TRUE);  // no argument: nothing
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 11}}));
    EXPECT_EQ(resize(1, 10), STATUS_TRUE);
    EXPECT_EQ(resize(1, 4), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 4}, {5, 17}}));
    EXPECT_EQ(resize(1, 15), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 15}, {16, 6}}));
    EXPECT_EQ(resize(1, 22), STATUS_FALSE);
    EXPECT_EQ(message_line(), "Impossible change");
}

TEST_F(Windows, NextAndPreviousWindowWithArguments) {
    three_windows();
    std::vector<Window*> w = windows();
    struct Case {
        int (*fn)(int, int);
        int has_arg, count;
        int from, to;  // window indices; to -1 = refused
    } cases[] = {
        {nextwind, 0, 1, 0, 1},
        {nextwind, 0, 1, 2, 0},
        {nextwind, 1, 1, 2, 0},
        {nextwind, 1, 3, 0, 2},
        {nextwind, 1, -1, 0, 2},
        {nextwind, 1, -3, 2, 0},
        {nextwind, 1, 0, 1, -1},
        {nextwind, 1, 4, 1, -1},
        {nextwind, 1, -4, 1, -1},
        {prevwind, 0, 1, 0, 2},
        {prevwind, 0, 1, 2, 1},
        {prevwind, 1, 2, 0, 1},
        {prevwind, 1, 1, 0, 2},
        {prevwind, 1, -1, 2, 0},
        {prevwind, 1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " count " + std::to_string(c.count));
        curwp = w[c.from];
        curbp = curwp->buffer;
        for (Window* wp : w) wp->flags = 0;
        int s = c.fn(c.has_arg, c.count);
        if (c.to < 0) {
            EXPECT_EQ(s, STATUS_FALSE);
            EXPECT_EQ(message_line(), "Window number out of range");
            EXPECT_EQ(curwp, w[c.from]);
        } else {
            EXPECT_EQ(s, STATUS_TRUE);
            EXPECT_EQ(curwp, w[c.to]);
            for (Window* wp : w) EXPECT_TRUE(wp->flags & WIN_MODE);
        }
    }
}

TEST_F(Windows, MoveWindowUpAndDown) {
    curwp->top_line = nth_line(curbp, 50);
    curwp->dot_line = nth_line(curbp, 55);
    curwp->dot_offset = 3;
    // Dot stays while it is in view.
    ASSERT_EQ(mvdnwind(1, 5), STATUS_TRUE);
    EXPECT_EQ(index_of(curbp, curwp->top_line), 55);
    EXPECT_EQ(index_of(curbp, curwp->dot_line), 55);
    EXPECT_EQ(curwp->dot_offset, 3);
    EXPECT_TRUE(curwp->flags & WIN_HARD);
    ASSERT_EQ(mvupwind(1, 21), STATUS_TRUE);
    EXPECT_EQ(index_of(curbp, curwp->top_line), 34);
    EXPECT_EQ(index_of(curbp, curwp->dot_line), 55);
    // One more line up and dot would leave the window: it goes to the middle.
    ASSERT_EQ(mvupwind(0, 1), STATUS_TRUE);
    EXPECT_EQ(index_of(curbp, curwp->top_line), 33);
    EXPECT_EQ(index_of(curbp, curwp->dot_line), 44);
    EXPECT_EQ(curwp->dot_offset, 0);
    // Moving up stops at the first line.
    ASSERT_EQ(mvupwind(1, 500), STATUS_TRUE);
    EXPECT_EQ(curwp->top_line, nth_line(curbp, 0));
    EXPECT_EQ(index_of(curbp, curwp->dot_line), 11);
    // Moving down past the end: the header becomes the top line and dot.
    ASSERT_EQ(mvdnwind(1, 500), STATUS_TRUE);
    EXPECT_EQ(curwp->top_line, lheader(curbp));
    EXPECT_EQ(curwp->dot_line, lheader(curbp));
    EXPECT_EQ(curwp->dot_offset, 0);
}

TEST_F(Windows, SaveAndRestoreWindow) {
    three_windows();
    Window* saved = curwp;
    ASSERT_EQ(savewnd(0, 1), STATUS_TRUE);
    EXPECT_EQ(swindow, saved);
    ASSERT_EQ(nextwind(0, 1), STATUS_TRUE);
    ASSERT_NE(curwp, saved);
    ASSERT_EQ(restwnd(0, 1), STATUS_TRUE);
    EXPECT_EQ(curwp, saved);

    ASSERT_EQ(delwind(0, 1), STATUS_TRUE);
    // A window made afterwards must not be taken for the deleted one.
    ASSERT_EQ(splitwind(1, 1), STATUS_TRUE);
    Window* before = curwp;
    EXPECT_EQ(restwnd(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such window exists]");
    EXPECT_EQ(curwp, before);
}

TEST_F(Windows, RefreshAndReposition) {
    sgarbf = 0;
    ASSERT_EQ(refresh(0, 1), STATUS_TRUE);
    EXPECT_EQ(sgarbf, 1);
    curwp->flags = 0;
    curwp->force_row = 5;
    ASSERT_EQ(refresh(1, 1), STATUS_TRUE);
    EXPECT_EQ(curwp->force_row, 0);
    EXPECT_EQ(curwp->flags, WIN_FORCE);
    ASSERT_EQ(reposition(1, -3), STATUS_TRUE);
    EXPECT_EQ(curwp->force_row, -3);
    ASSERT_EQ(reposition(0, 7), STATUS_TRUE);
    EXPECT_EQ(curwp->force_row, 0);
}

TEST_F(Windows, WindowPositionCountsRowsFromTheTop) {
    curwp->top_line = nth_line(curbp, 10);
    curwp->dot_line = nth_line(curbp, 10);
    EXPECT_EQ(getwpos(), 1);
    curwp->dot_line = nth_line(curbp, 14);
    EXPECT_EQ(getwpos(), 5);
}

TEST_F(Windows, PopupSplitsOnlyASingleWindow) {
    Window* cur = curwp;
    Window* wp = wpopup();
    ASSERT_NE(wp, nullptr);
    EXPECT_NE(wp, cur);
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(wpopup(), wp);
    EXPECT_EQ(windows().size(), 2u);
}

TEST_F(Windows, ScreenSizeRangeAndDefault) {
    for (int n : {2, 25, -1}) {
        EXPECT_EQ(newsize(1, n), STATUS_FALSE) << n;
        EXPECT_EQ(message_line(), "%Screen size out of range");
    }
    EXPECT_EQ(term.rows, 23);
    ASSERT_EQ(newsize(1, 24), STATUS_TRUE);  // already that size
    ASSERT_EQ(newsize(1, 3), STATUS_TRUE);
    EXPECT_EQ(term.rows, 2);
    EXPECT_EQ(layout(), (Layout {{0, 1}}));
    ASSERT_EQ(newsize(0, 1), STATUS_TRUE);  // no argument: full height
    EXPECT_EQ(term.rows, 23);
    EXPECT_EQ(layout(), (Layout {{0, 22}}));
}

TEST_F(Windows, ShrinkingTheScreenRemovesWindowsBelowIt) {
    three_windows();  // {0,10} {11,5} {17,5}
    Window* top = wheadp;
    curwp = wheadp->next->next;
    curbp = curwp->buffer;
    top->flags = 0;
    sgarbf = 0;
    ASSERT_EQ(newsize(1, 18), STATUS_TRUE);
    EXPECT_EQ(term.rows, 17);
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 5}}));
    EXPECT_EQ(curwp, top);
    EXPECT_TRUE(top->flags & WIN_MODE);  // redrawn as the current window
    EXPECT_EQ(sgarbf, 1);
    ASSERT_EQ(newsize(1, 15), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 2}}));
    // A window starting on the last row above the message line keeps only
    // its mode line.
    ASSERT_EQ(newsize(1, 13), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 10}, {11, 0}}));
    ASSERT_EQ(newsize(1, 12), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 10}}));
    // Growing gives the new rows to the last window.
    ASSERT_EQ(newsize(1, 20), STATUS_TRUE);
    EXPECT_EQ(layout(), (Layout {{0, 18}}));
}

TEST_F(Windows, ShrinkingTheScreenForgetsASavedWindowItRemoves) {
    three_windows();
    curwp = wheadp->next->next;
    curbp = curwp->buffer;
    savewnd(0, 1);
    ASSERT_EQ(newsize(1, 12), STATUS_TRUE);
    EXPECT_EQ(restwnd(0, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such window exists]");
}

TEST_F(Windows, ScreenWidth) {
    struct Case {
        int has_arg, n, status, cols, margin, scroll;
    } cases[] = {
        {1, 9, STATUS_FALSE, 80, 8, 64},
        {1, 81, STATUS_FALSE, 80, 8, 64},
        {1, 10, STATUS_TRUE, 10, 1, 8},
        {1, 45, STATUS_TRUE, 45, 4, 37},
        {0, 3, STATUS_TRUE, 80, 8, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        for (Window* wp : windows()) wp->flags = 0;
        EXPECT_EQ(newwidth(c.has_arg, c.n), c.status);
        if (c.status == STATUS_FALSE) {
            EXPECT_EQ(message_line(), "%Screen width out of range");
        } else {
            EXPECT_EQ(curwp->flags, WIN_HARD | WIN_MODE | WIN_MOVE);
            EXPECT_EQ(term.cols, c.cols);
            EXPECT_EQ(term.margin, c.margin);
            EXPECT_EQ(term.scroll_size, c.scroll);
        }
    }
}

}  // namespace

namespace {

TEST_F(Windows, ScreenSizeStaysWithinTheScreenImages) {
    // The terminal claims more than the screen images were built for.
    ASSERT_EQ(vscreen_rows, 23);
    ASSERT_EQ(vscreen_cols, 80);
    term.max_rows = 40;
    term.max_cols = 132;
    EXPECT_EQ(newsize(1, 41), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Screen size out of range");
    EXPECT_EQ(newsize(1, 25), STATUS_FALSE);
    ASSERT_EQ(newsize(1, 10), STATUS_TRUE);
    ASSERT_EQ(newsize(0, 1), STATUS_TRUE);
    EXPECT_EQ(term.rows, 23);
    EXPECT_EQ(newwidth(1, 100), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Screen width out of range");
    ASSERT_EQ(newwidth(0, 1), STATUS_TRUE);
    EXPECT_EQ(term.cols, 80);
}

// A window lent to another buffer for a moment comes back on its own text
// at the same point, mark and row, whether or not another window also shows
// that text; while lent, the current window shows the borrowed buffer.
TEST_F(Windows, ALentWindowComesBackWhereItWas) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "another window on the same text" : "the only window");
        if (split) {
            ASSERT_EQ(splitwind(0, 1), STATUS_TRUE);
            wheadp->next->dot_line = nth_line(curbp, 3);  // the other window elsewhere
        }
        Buffer* text = curbp;
        curwp->top_line = nth_line(text, 40);
        curwp->dot_line = nth_line(text, 45);
        curwp->dot_offset = 3;
        curwp->mark_line = nth_line(text, 42);
        curwp->mark_offset = 1;
        Window* wp = curwp;
        Buffer* other = bfind(split ? "other2" : "other1", 1, 0);
        filltext(other, 5);
        WindowLoan loan = lend_window(other);
        EXPECT_EQ(curwp, wp);
        EXPECT_EQ(curbp, other);
        EXPECT_EQ(curwp->buffer, other);
        curwp->dot_line = nth_line(other, 4);  // a hook moves about the borrowed text
        expect_consistent();
        return_window(loan);
        expect_consistent();
        EXPECT_EQ(curwp, wp);
        EXPECT_EQ(curbp, text);
        EXPECT_EQ(index_of(text, curwp->dot_line), 45);
        EXPECT_EQ(curwp->dot_offset, 3);
        EXPECT_EQ(index_of(text, curwp->mark_line), 42);
        EXPECT_EQ(curwp->mark_offset, 1);
        EXPECT_EQ(index_of(text, curwp->top_line), 40);
        EXPECT_EQ(other->windows, 0);
    }
}

// A window deleted, or a buffer killed, while lent is not given back: the
// windows stay as they are, consistent.
TEST_F(Windows, ALoanWhoseWindowOrBufferWentIsNotGivenBack) {
    Buffer* text = curbp;
    Buffer* other = bfind("other", 1, 0);
    ASSERT_EQ(splitwind(0, 1), STATUS_TRUE);
    WindowLoan loan = lend_window(other);
    ASSERT_EQ(delwind(0, 1), STATUS_TRUE);  // the lent window goes
    return_window(loan);
    expect_consistent();
    EXPECT_EQ(curbp, text);

    loan = lend_window(other);
    loan.bp = nullptr;  // stands for a buffer no longer listed
    return_window(loan);
    expect_consistent();
    EXPECT_EQ(curbp, other);
}

}  // namespace
