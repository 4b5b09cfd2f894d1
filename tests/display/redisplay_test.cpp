// The virtual screen and the redisplay: vtputc, updateline's output choices,
// reframing, the sideways-scrolled cursor line, and how much is sent.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <random>

#include "fixture.h"
#include "screen/display.h"
#include "screen/termio.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line.h"
#include "text/window.h"

namespace {

using RedisplayTest = DisplayTest;

// The cells of a row as bytes (outside UTF-8 mode a cell holds one byte).
std::string celltext(const VideoRow* vp, int from = 0, int n = 80) {
    std::string s;
    for (int i = from; i < from + n; i++) s.push_back(static_cast<char>(vp->cells[i].code));
    return s;
}
void setcells(VideoRow* vp, const std::string& s) {
    for (size_t i = 0; i < s.size(); i++) vp->cells[i] = Cell {static_cast<unsigned char>(s[i])};
}
std::string vtext(int row, int from = 0, int n = 80) { return celltext(vscreen[row], from, n); }

TEST_F(RedisplayTest, VtputcShowsTabsControlsAndHighBytes) {
    vtmove(0, 0);
    for (const char* s = "abc\tx\x01\x7f\xe9"; *s; s++) vtputc(static_cast<unsigned char>(*s));
    vteeol();
    // The tab at column 3 is five blanks; ^A and ^? take two columns each.
    EXPECT_EQ(vtext(0, 0, 16), std::string("abc     x^A^?\xe9  "));
    EXPECT_EQ(vtcol, 80);
}

TEST_F(RedisplayTest, VtputcMarksTheRightEdgeAndDropsNegativeColumns) {
    vtmove(1, 77);
    for (const char* s = "abcdef"; *s; s++) vtputc(*s);
    EXPECT_EQ(vtext(1, 77, 3), "ab$");
    EXPECT_EQ(vtcol, 83);
    vtmove(2, 79);
    vtputc(0x02);  // the caret fits, its letter does not
    EXPECT_EQ(vtext(2, 79, 1), "$");
    vtmove(3, -2);
    for (const char* s = "xyz"; *s; s++) vtputc(*s);
    EXPECT_EQ(vtext(3, 0, 1), "z");
    // A tab counts from the text column when the line is drawn shifted.
    vtmove(4, -3);
    taboff = 3;
    vtputc('\t');
    taboff = 0;
    EXPECT_EQ(vtcol, 5);
}

// One row's update: p is what the terminal shows, v what it should show.
struct LineCase {
    const char* what;
    std::string p, v;
    bool reverse;  // the row is and stays in reverse video
    bool eol;      // the terminal can erase to end of line
    int eeols;     // erase-to-end-of-line operations expected
    int chars;     // characters expected to be sent
};

TEST_F(RedisplayTest, UpdatelineSendsOnlyTheChangedStretch) {
    const std::string w = "hello world";
    const LineCase cases[] = {
        {"erase last 10", w + "0123456789", w, false, true, 1, 0},
        {"erase last 4", w + "0123", w, false, true, 1, 0},
        {"erase last 3", w + "012", w, false, true, 0, 3},
        {"reverse row never erases", w + "0123456789", w, true, true, 0, 10},
        {"no erase capability", w + "0123456789", w, false, false, 0, 10},
        {"blanks then erase", "abcdefghijklmn", "abc", false, true, 1, 0},
        {"one changed char", "abcdef", "abXdef", false, true, 0, 1},
        {"grown line", "abc", "abcdef", false, true, 0, 3},
        {"identical", "same text", "same text", false, true, 0, 0},
        {"change then blanks", "abcdefghijklmnop", "abXd", false, true, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install_recording_driver();
        term.open();
        eolexist = c.eol;
        VideoRow* v = vscreen[0];
        VideoRow* p = pscreen[0];
        std::string pt = c.p + std::string(80 - c.p.size(), ' ');
        std::string vt = c.v + std::string(80 - c.v.size(), ' ');
        setcells(p, pt);
        setcells(v, vt);
        rec().grid[0] = pt;
        v->flags = ROW_CHANGED | (c.reverse ? ROW_REVERSE | ROW_REQ_REVERSE : 0);
        v->fg_color = v->req_fg_color = 7;
        v->bg_color = v->req_bg_color = 0;
        ttrow = ttcol = 1000;
        clear_ops();
        updateline(0, v, p);
        EXPECT_EQ(screen_row(0), vt);
        EXPECT_EQ(celltext(p), vt);
        EXPECT_EQ(count_ops("eeol"), c.eeols);
        EXPECT_EQ(rec().chars_sent, c.chars);
        EXPECT_EQ(v->flags & ROW_CHANGED, 0);
        EXPECT_FALSE(rec().reverse_on);
        if (c.chars == 0 && c.eeols == 0) {
            EXPECT_EQ(count_ops("move"), 0);
        }
    }
}

// With a terminal that inserts and deletes characters, a row that differs
// by a few characters inserted or deleted is moved by the terminal, and the
// rest sent as before; the row shown is the same either way.
TEST_F(RedisplayTest, UpdatelineInsertsOrDeletesWhereThatSavesBytes) {
    const std::string tail = "the rest of the line";  // 20 bytes that move
    std::string cycle;                                // 78 bytes, no two neighbours alike
    for (int i = 0; i < 78; i++) cycle += static_cast<char>('a' + i % 26);
    struct ShiftCase {
        const char* what;
        std::string p, v;
        int width;       // screen columns in use (the terminal has 80)
        const char* op;  // the insert or delete expected, or "" for none
        int chars;       // characters sent (inserted ones included)
    };
    const ShiftCase cases[] = {
        {"a character typed mid-line", "ab" + tail, "abX" + tail, 80, "insert X", 1},
        {"three typed at once", "ab" + tail, "abXYZ" + tail, 80, "insert XYZ", 3},
        {"a character deleted mid-line", "abX" + tail, "ab" + tail, 80, "delete 1", 0},
        {"two deleted", "abXY" + tail, "ab" + tail, 80, "delete 2", 0},
        {"a short tail is sent again", "ab" + tail.substr(0, 6), "abX" + tail.substr(0, 6), 80, "", 7},
        {"five inserted is too many", "ab" + tail, "abVWXYZ" + tail, 80, "", 25},
        {"a row narrower than the terminal is sent", "ab" + tail, "abX" + tail, 60, "", 21},
        {"the right edge after a delete is sent", "abX" + cycle.substr(0, 77),
            "ab" + cycle.substr(0, 77) + "$", 80, "delete 1", 1},
        {"the character pushed out is gone", "ab" + cycle, "abX" + cycle.substr(0, 77), 80, "insert X", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        install_recording_driver();
        enable_insert_delete();
        term.open();
        term.cols = c.width;
        VideoRow* v = vscreen[0];
        VideoRow* p = pscreen[0];
        std::string pt = c.p + std::string(80 - c.p.size(), ' ');
        std::string vt = c.v + std::string(80 - c.v.size(), ' ');
        setcells(p, pt);
        setcells(v, vt);
        rec().grid[0] = pt;
        v->flags = ROW_CHANGED;
        v->fg_color = v->req_fg_color = 7;
        v->bg_color = v->req_bg_color = 0;
        ttrow = ttcol = 1000;
        clear_ops();
        updateline(0, v, p);
        EXPECT_EQ(screen_row(0).substr(0, c.width), vt.substr(0, c.width));
        EXPECT_EQ(celltext(p, 0, c.width), vt.substr(0, c.width));
        EXPECT_EQ(count_ops("insert") + count_ops("delete"), c.op[0] ? 1 : 0);
        if (c.op[0]) {
            EXPECT_EQ(count_ops(c.op), 1);
        }
        EXPECT_EQ(rec().chars_sent, c.chars);
    }
}

// Random edits of lines longer and shorter than the screen, with tabs and
// control bytes, on a terminal that inserts and deletes: after every update
// the terminal shows exactly the screen image.
TEST(RedisplayShifts, TheScreenShownIsTheImageAfterEveryEdit) {
    start_editor();
    enable_insert_delete();
    update(1);
    std::mt19937 rng(2024);
    const char bytes[] = "abcdefgh  \t\x01xyz";
    for (int step = 0; step < 3000; step++) {
        int what = rng() % 10;
        if (what < 4) {
            linsert(1 + rng() % 3, bytes[rng() % (sizeof bytes - 1)]);
        } else if (what < 6) {
            ldelete(1 + rng() % 3, false);
        } else if (what == 6) {
            lnewline();
        } else {
            // Moves: back or forward a few bytes on the line, or up a line.
            LineRef lp = curwp->dot_line;
            int off = curwp->dot_offset;
            if (what == 7) {
                off = std::max(0, off - 1 - (int)(rng() % 5));
            } else if (what == 8) {
                off = std::min(llength(curbp, lp), off + 1 + (int)(rng() % 5));
            } else if (!lisheader(curbp, lprev(curbp, lp))) {
                lp = lprev(curbp, lp);
                off = std::min(off, llength(curbp, lp));
            }
            curwp->dot_line = lp;
            curwp->dot_offset = off;
            curwp->flags |= WIN_MOVE;
        }
        update(1);
        for (int r = 0; r < term.rows; r++)
            ASSERT_EQ(screen_row(r), vtext(r)) << "row " << r << " step " << step;
    }
}

// Random paging, scrolling by lines, window splits and edits in a buffer
// of lines of every length, on terminals that move to the next row and
// scroll part of the screen (and insert and delete characters, or not):
// after every update the terminal shows exactly the screen image.
void row_moves_match_the_image(bool chars) {
    {
        start_editor();
        enable_row_moves();
        if (chars) enable_insert_delete();
        std::mt19937 rng(chars ? 7 : 11);
        for (int i = 0; i < 300; i++) {
            int len = rng() % 6 == 0 ? 70 + rng() % 40 : rng() % 50;
            for (int j = 0; j < len; j++) linsert(1, "abcdefgh  \t\x01xyz"[rng() % 15]);
            lnewline();
        }
        curwp->dot_line = lfirst(curbp);
        curwp->dot_offset = 0;
        curwp->flags |= WIN_HARD;
        sgarbf = 1;  // the images may be left from an earlier test
        update(1);
        for (int step = 0; step < 1500; step++) {
            int what = rng() % 12;
            if (what < 3) {
                movepage(rng() % 3 == 0, 1, rng() % 2 == 0);
            } else if (what < 6) {
                // Scroll by a few lines: the point and the top line both move.
                int n = 1 + rng() % 8;
                bool up = rng() % 2 == 0;
                for (int i = 0; i < n; i++) {
                    LineRef lp = up ? lprev(curbp, curwp->dot_line) : lnext(curbp, curwp->dot_line);
                    LineRef tp = up ? lprev(curbp, curwp->top_line) : lnext(curbp, curwp->top_line);
                    if (lisheader(curbp, lp) || lisheader(curbp, tp)) break;
                    curwp->dot_line = lp;
                    curwp->top_line = tp;
                }
                curwp->dot_offset = 0;
                curwp->flags |= WIN_HARD;
            } else if (what == 6) {
                if (wheadp->next == nullptr)
                    splitwind(false, 1);
                else if (rng() % 2)
                    nextwind(false, 1);
                else
                    onlywind(false, 1);
            } else if (what < 9) {
                linsert(1 + rng() % 3, 'a' + rng() % 26);
            } else if (what == 9) {
                ldelete(1 + rng() % 3, false);
            } else if (what == 10) {
                lnewline();
            } else {
                mvdnwind(true, static_cast<int>(rng() % 5) - 2);
            }
            update(1);
            for (int r = 0; r < term.rows; r++)
                ASSERT_EQ(screen_row(r), vtext(r)) << "row " << r << " step " << step;
        }
        EXPECT_GT(count_ops("scroll"), 0);
        EXPECT_GT(count_ops("next_row"), 0);
    }
}

TEST(RedisplayRowMoves, TheScreenShownIsTheImageAfterEveryUpdate) { row_moves_match_the_image(false); }

TEST(RedisplayRowMoves, WithCharacterInsertAndDeleteToo) { row_moves_match_the_image(true); }

TEST_F(RedisplayTest, UpdatelineSendsWholeRowWhenVideoOrColoursChange) {
    VideoRow* v = vscreen[0];
    VideoRow* p = pscreen[0];
    setcells(p, std::string(80, ' '));
    std::string vt = "mode" + std::string(76, ' ');
    setcells(v, vt);
    v->flags = ROW_CHANGED | ROW_REQ_REVERSE;
    v->fg_color = v->req_fg_color = 0;
    v->bg_color = v->req_bg_color = 7;
    clear_ops();
    updateline(0, v, p);
    EXPECT_EQ(rec().chars_sent, 80);
    EXPECT_EQ(count_ops("eeol"), 0);
    EXPECT_EQ(rec().ops.front(), "move 0 0");
    EXPECT_EQ(count_ops("rev 1"), 1);
    EXPECT_EQ(rec().ops.back(), "rev 0");
    for (int c = 0; c < 80; c++) EXPECT_TRUE(rec().rev[0][c]) << c;
    EXPECT_EQ(v->flags, ROW_REVERSE | ROW_REQ_REVERSE);

    // Back to normal video: whole row again, without reverse.
    v->flags = ROW_CHANGED | ROW_REVERSE;
    clear_ops();
    updateline(0, v, p);
    EXPECT_EQ(rec().chars_sent, 80);
    EXPECT_EQ(count_ops("rev 1"), 0);
    EXPECT_FALSE(rec().rev[0][0]);
    EXPECT_EQ(v->flags, 0);

    // Colours wanted differ from the ones shown.
    v->flags = ROW_CHANGED;
    v->req_fg_color = 7;
    v->req_bg_color = 0;
    clear_ops();
    updateline(0, v, p);
    EXPECT_EQ(rec().chars_sent, 80);
    EXPECT_EQ(v->fg_color, 7);
    EXPECT_EQ(v->bg_color, 0);
}

// A screen with one window on a buffer, drawn once.
struct WindowTest : DisplayTest {
    Buffer* bp = nullptr;
    Window* wp = nullptr;
    void make(const std::vector<std::string>& lines, int rows = 24, int cols = 80) {
        open(rows, cols);
        bp = mkbuf("main", lines);
        wp = mkwin(bp, 0, rows - 2);
        update(1);
    }
    int cursor_row() { return rec().cur_row; }
    int cursor_col() { return rec().cur_col; }
};

std::string numbered(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += static_cast<char>('!' + (i * 7) % 90);
    return s;
}

TEST_F(WindowTest, FirstUpdateClearsAndDrawsEverything) {
    make({"first", "second"});
    EXPECT_EQ(count_ops("eeop"), 1);
    EXPECT_EQ(screen_row(0).substr(0, 7), "first  ");
    EXPECT_EQ(screen_row(1).substr(0, 7), "second ");
    EXPECT_EQ(screen_row(2), std::string(80, ' '));
    EXPECT_EQ(screen_row(22).substr(0, 28), "== Brindlepad 3.9e () == mai");
    EXPECT_EQ(sgarbf, 0);
    EXPECT_EQ(cursor_row(), 0);
    EXPECT_EQ(cursor_col(), 0);
}

TEST_F(WindowTest, TypingOneCharacterSendsOnlyThatCharacter) {
    make({"hello", "world"});
    // A buffer changed before: its mode line stays, only the point's row is
    // drawn again.
    bp->flags |= BUF_CHANGED;
    wp->dot_offset = 5;
    ASSERT_EQ(linsert(1, 'x'), STATUS_TRUE);
    ASSERT_EQ(wp->flags, WIN_EDIT);
    ASSERT_EQ(wp->dot_offset, 6);
    clear_ops();
    update(0);
    EXPECT_EQ(rec().chars_sent, 1);
    EXPECT_EQ(count_ops("move"), 1);
    EXPECT_EQ(count_ops("eeol") + count_ops("eeop") + count_ops("rev"), 0);
    EXPECT_EQ(screen_row(0).substr(0, 7), "hellox ");
    EXPECT_EQ(cursor_col(), 6);
}

TEST_F(WindowTest, MovingTheCursorSendsOnlyACursorMotion) {
    make({"hello", "world"});
    wp->dot_line = nth_line(bp, 1);
    wp->dot_offset = 3;
    wp->flags |= WIN_MOVE;
    clear_ops();
    update(0);
    EXPECT_EQ(rec().ops, (std::vector<std::string> {"move 1 3", "flush"}));
}

TEST_F(WindowTest, NothingIsDrawnWhileAMacroPlaysUnlessForced) {
    make({"hello"});
    lpatch(nth_line(bp, 0), 0, "j", 1);
    kbdmode = KBD_PLAY;
    clear_ops();
    update(0);
    EXPECT_TRUE(rec().ops.empty());
    EXPECT_EQ(upscreen(0, 1), STATUS_TRUE);
    EXPECT_EQ(screen_row(0).substr(0, 5), "jello");
    kbdmode = KBD_STOP;
}

TEST_F(WindowTest, KeysWaitingPostponeTheRedisplayUnlessForced) {
    make({"hello"});
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    dup2(fds[0], 0);
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    lpatch(nth_line(bp, 0), 0, "j", 1);
    clear_ops();
    update(0);
    EXPECT_TRUE(rec().ops.empty());
    update(1);
    EXPECT_EQ(screen_row(0).substr(0, 5), "jello");
}

TEST(DisplayLifecycle, OpenAndTidyCallTheDriverInOrder) {
    install_recording_driver();
    vtinit();
    EXPECT_EQ(rec().ops, (std::vector<std::string> {"open", "key_open", "rev 0"}));
    EXPECT_EQ(vscreen_rows, 23);
    EXPECT_EQ(vscreen_cols, 80);
    mlwrite("bye");
    clear_ops();
    vttidy();
    EXPECT_EQ(
        rec().ops, (std::vector<std::string> {"move 23 0", "eeol", "flush", "flush", "close", "key_close"}));
    EXPECT_EQ(message_line_full(), std::string(80, ' '));
    EXPECT_EQ(rec().cur_row, 23);
    EXPECT_EQ(rec().cur_col, 0);
}

TEST_F(WindowTest, ReframeCentresOrUsesTheForcedRow) {
    std::vector<std::string> lines;
    for (int i = 0; i < 100; i++) lines.push_back("line " + std::to_string(i));
    make(lines);
    struct {
        int dot, force, top;  // top: first line shown afterwards
        bool flag;
    } cases[] = {
        {50, 0, 39, false},   // below the window: centred on row 11
        {50, 1, 50, true},    // force_row 1: first row
        {50, -1, 29, true},   // force_row -1: last row
        {50, 40, 29, true},   // beyond the window: last row
        {50, -40, 50, true},  // beyond the window: first row
        {3, 0, 0, false},     // near the top: stops at the first line
        {99, 0, 88, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dot * 1000 + c.force);
        wp->top_line = nth_line(bp, 60);
        if (c.dot >= 60 && c.dot < 82) wp->top_line = nth_line(bp, 0);
        wp->dot_line = nth_line(bp, c.dot);
        wp->dot_offset = 0;
        wp->force_row = c.force;
        wp->flags |= WIN_MOVE | (c.flag ? WIN_FORCE : 0);
        update(1);
        EXPECT_EQ(wp->top_line, nth_line(bp, c.top));
        // The screen shows it: read the rows back.
        EXPECT_EQ(screen_row(0).substr(0, 8), ("line " + std::to_string(c.top) + "   ").substr(0, 8));
        EXPECT_EQ(
            screen_row(cursor_row()).substr(0, 7), ("line " + std::to_string(c.dot) + "  ").substr(0, 7));
        EXPECT_EQ(wp->flags, 0);
        EXPECT_EQ(wp->force_row, 0);
    }
}

TEST_F(WindowTest, AVisiblePointNeedsNoReframeUnlessForced) {
    std::vector<std::string> lines;
    for (int i = 0; i < 30; i++) lines.push_back("l" + std::to_string(i));
    make(lines);
    wp->dot_line = nth_line(bp, 21);  // the last visible row
    wp->flags |= WIN_MOVE;
    update(1);
    EXPECT_EQ(wp->top_line, nth_line(bp, 0));
    EXPECT_EQ(cursor_row(), 21);
    wp->flags |= WIN_FORCE;
    update(1);
    EXPECT_EQ(wp->top_line, nth_line(bp, 10));
    EXPECT_EQ(cursor_row(), 11);
}

TEST_F(WindowTest, PointOnTheHeaderOfAFullWindowScrolls) {
    std::vector<std::string> lines;
    for (int i = 0; i < 22; i++) lines.push_back("l" + std::to_string(i));
    make(lines);
    wp->dot_line = lheader(bp);
    wp->flags |= WIN_MOVE;
    update(1);
    EXPECT_EQ(wp->top_line, nth_line(bp, 11));
    EXPECT_EQ(cursor_row(), 11);
    EXPECT_EQ(screen_row(11), std::string(80, ' '));
}

TEST_F(WindowTest, LongLineIsCutUnlessItHoldsTheCursor) {
    std::string t = numbered(200);
    make({"short", t});
    EXPECT_EQ(screen_row(1), t.substr(0, 79) + "$");
    wp->dot_line = nth_line(bp, 1);
    wp->dot_offset = 100;
    wp->flags |= WIN_MOVE;
    update(1);
    EXPECT_EQ(screen_row(1), "$" + t.substr(74, 78) + "$");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_col(), 27);
    EXPECT_EQ(lbound, 73);
    // The cursor leaves the line: it is drawn unscrolled again.
    wp->dot_line = nth_line(bp, 0);
    wp->dot_offset = 2;
    wp->flags |= WIN_MOVE;
    update(1);
    EXPECT_EQ(screen_row(1), t.substr(0, 79) + "$");
    EXPECT_EQ(cursor_col(), 2);
    EXPECT_EQ(lbound, 0);
}

TEST_F(WindowTest, SidewaysScrollStepsKeepTheCursorInside) {
    std::string t = numbered(400);
    make({t});
    struct {
        int offset, lbound, col;
    } cases[] = {
        {78, 0, 78}, {79, 73, 6}, {80, 73, 7}, {143, 73, 70}, {144, 137, 7}, {207, 137, 70}, {208, 201, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        wp->dot_offset = c.offset;
        wp->flags |= WIN_MOVE;
        update(1);
        EXPECT_EQ(lbound, c.lbound);
        EXPECT_EQ(cursor_col(), c.col);
        if (c.lbound) {
            EXPECT_EQ(screen_row(0).substr(0, 2), "$" + t.substr(c.lbound + 1, 1));
        }
    }
}

TEST_F(WindowTest, ScrolledLineKeepsTabStopsOfTheText) {
    std::string t = std::string(90, 'a') + "\tb";  // the tab spans text columns 90..95
    make({t});
    wp->dot_offset = static_cast<int>(t.size());
    wp->flags |= WIN_MOVE;
    update(1);
    // lbound 73: text column 96 ("b") is screen column 23.
    EXPECT_EQ(screen_row(0).substr(16, 8), "a      b");
    EXPECT_EQ(cursor_col(), 24);
}

TEST_F(WindowTest, NarrowScreenScrollsWithinItsWidth) {
    make({numbered(300)}, 10, 30);
    for (int off : {29, 40, 61, 100, 250}) {
        wp->dot_offset = off;
        wp->flags |= WIN_MOVE;
        update(1);
        EXPECT_GE(cursor_col(), 1) << off;
        EXPECT_LT(cursor_col(), 29) << off;
    }
}

TEST_F(WindowTest, LargerTerminalAfterReopenGrowsTheImages) {
    std::string t = numbered(300);
    make({t});
    install_recording_driver(40, 150);
    term.open();
    wp->rows = 38;
    wp->flags |= WIN_HARD | WIN_MODE;
    update(1);
    EXPECT_GE(vscreen_rows, 39);
    EXPECT_GE(vscreen_cols, 150);
    EXPECT_EQ(screen_row(0), t.substr(0, 149) + "$");
    EXPECT_EQ(screen_row(38).substr(0, 3), "== ");
    EXPECT_EQ(screen_row(38).size(), 150u);
    EXPECT_EQ(screen_row(38).back(), '=');
}

TEST_F(WindowTest, WindowsBeyondTheImagesAreNotDrawnPastThem) {
    make({"a", "b"});
    wp->rows = 60;  // a layout larger than the screen
    wp->flags |= WIN_HARD | WIN_MODE;
    update(1);
    EXPECT_EQ(screen_row(0).substr(0, 2), "a ");
}

TEST_F(WindowTest, ContinueSignalRedrawsEverything) {
    make({"hello"});
    int null = ::open("/dev/null", O_RDONLY);
    dup2(null, 0);
    ttopen();  // installs the continue handler
    raise(SIGCONT);
    clear_ops();
    update(0);
    EXPECT_EQ(count_ops("eeop"), 1);
    EXPECT_EQ(screen_row(0).substr(0, 6), "hello ");
    clear_ops();
    update(0);
    EXPECT_EQ(count_ops("eeop"), 0);
    ttclose();
}

// Mode lines of two windows: the upper one is current.
struct ModeLineTest : DisplayTest {
    Buffer* b1 = nullptr;
    Buffer* b2 = nullptr;
    void make() {
        b1 = mkbuf("foo.c", {"x"});
        b2 = mkbuf("other", {"y"});
        mkwin(b1, 0, 10);
        mkwin(b2, 11, 11);
    }
};

TEST_F(ModeLineTest, CurrentWindowExample) {
    make();
    b1->flags |= BUF_CHANGED;
    b1->modes = MODE_WRAP | MODE_CMODE;
    strcpy(b1->file_name, "foo.c");
    update(1);
    std::string head = "=* Brindlepad 3.9e (WRAP CMODE) == foo.c == File: foo.c ";
    EXPECT_EQ(screen_row(10), head + std::string(80 - head.size(), '='));
    for (int c = 0; c < 80; c++) EXPECT_TRUE(rec().rev[10][c]) << c;
}

TEST_F(ModeLineTest, OtherWindowFillDependsOnReverseVideo) {
    for (int rv : {0, 1}) {
        SCOPED_TRACE(rv);
        install_recording_driver();
        term.open();
        revexist = rv;
        sgarbf = 1;
        if (!b1) make();
        upmode();
        update(1);
        char c = rv ? ' ' : '-';
        std::string head
            = std::string(2, c) + " Brindlepad 3.9e () " + std::string(2, c) + " other " + std::string(2, c);
        EXPECT_EQ(screen_row(22), head + std::string(80 - head.size(), c));
        EXPECT_TRUE(rec().rev[22][0]);
    }
}

TEST_F(ModeLineTest, FlagsModesAndLongNames) {
    make();
    b2->flags |= BUF_TRUNCATED | BUF_CHANGED;
    b2->modes = MODE_ASAVE | MODE_VIEW | MODE_EXACT;
    std::string longname(100, 'n');
    strcpy(b2->file_name, longname.c_str());
    strcpy(b1->buf_name, "a\x01z");
    update(1);
    EXPECT_EQ(screen_row(22).substr(0, 37), "#* Brindlepad 3.9e (EXACT VIEW ASAVE)");
    EXPECT_EQ(screen_row(22).back(), '$');
    // A control character in a name takes two columns; the fill still ends at the edge.
    std::string head = "== Brindlepad 3.9e () == a^Az ==";
    EXPECT_EQ(screen_row(10), head + std::string(80 - head.size(), '='));
}

TEST_F(ModeLineTest, ModeChangeSendsOnlyTheChangedColumns) {
    make();
    update(1);
    b1->flags |= BUF_CHANGED;
    curwp->flags |= WIN_MODE;
    clear_ops();
    update(0);
    EXPECT_EQ(rec().chars_sent, 1);
    EXPECT_EQ(screen_row(10)[1], '*');
    EXPECT_TRUE(rec().rev[10][1]);
    EXPECT_EQ(count_ops("eeol"), 0);
}

}  // namespace
