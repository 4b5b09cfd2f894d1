// Cursor movement: characters, lines and the goal column, the ends of the
// buffer, goto-line, paragraphs, pages and the mark.
#include <climits>
#include <string>

#include "editor/commands/basic.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/line_fixture.h"

using namespace linefix;

namespace {

// Checks how a goal column turns into a byte offset: the byte whose columns include the goal is
// chosen, even when the goal falls in its middle. In "ab\tc" the letters take columns 0 and 1 and
// the tab runs from 2 to the stop at 8, so goal 5 gives offset 2, the tab itself.
TEST(Getgoal, FindsTheByteCoveringTheGoalColumn) {
    struct {
        const char* what;
        std::string line;
        int goal, offset;
    } cases[] = {
        {"a tab covers columns 0 to 7", "\tabc", 4, 0},
        {"the byte after the tab starts at 8", "\tabc", 8, 1},
        {"column 7 is still the tab", "\tabc", 7, 0},
        {"a tab after text", "ab\tc", 5, 2},
        {"a control byte is two columns wide", "\x01z", 1, 0},
        {"after the control byte", "\x01z", 2, 1},
        {"DEL is two columns wide", "\x7fz", 1, 0},
        {"a byte above 0x7F is one column", "\xe9z", 1, 1},
        {"a short line gives its end", "abc", 20, 3},
        {"an empty line", "", 5, 0},
    };
    load({"x"});
    for (auto& c : cases) {
        load({c.line});
        // The goal is set by hand because no line move has run to record one; getgoal reads it
        // from this global.
        curgoal = c.goal;
        EXPECT_EQ(getgoal(line(0)), c.offset) << c.what;
    }
}

// The dot's offset and the goal are separate: "ab" can only hold the dot at offset 2, but the goal
// stays 6 and is used again on the next line long enough for it.
TEST(Forwline, KeepsTheGoalColumnAcrossAShortLine) {
    load({"abcdefgh", "ab", "abcdefgh", "abcdefgh"});
    dot(0, 6);
    EXPECT_EQ(run(forwline), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(1, 2));
    EXPECT_EQ(run(forwline), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(2, 6));
    EXPECT_EQ(run(backline), STATUS_TRUE);
    EXPECT_EQ(run(backline), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 6));
    EXPECT_TRUE(curwp->flags & WIN_MOVE);
}

TEST(Forwline, AMoveBetweenTakesANewGoal) {
    load({"abcdefgh", "ab", "abcdefgh", "abcdefgh"});
    dot(0, 6);
    run(forwline);
    // From offset 2 to 1 of "ab". The character move ends the run of line moves, so the next
    // forwline measures its goal here and lands in column 1, not 6.
    run(backchar);  // column 1
    EXPECT_EQ(run(forwline), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(2, 1));

    dot(0, 6);
    // Makes the next forwline take its goal from the new column 6. With the old goal of 1 it would
    // stop at offset 1 of "ab", and the forwchar after it would not reach the third line.
    lastflag = 0;
    run(forwline);  // end of "ab"
    run(forwchar);  // start of the third line: column 0
    EXPECT_EQ(run(forwline), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(3, 0));
}

TEST(Forwline, StopsAtTheEnds) {
    load({"ab", "cd", "ef"});
    dot(1, 1);
    // A count larger than the lines left still succeeds as long as the dot moves; failure is kept
    // for a move that starts at the end. In the Pos values, line -1 is the buffer's header.
    EXPECT_EQ(run(forwline, true, 10), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(-1, 0)) << "stepping down stops at the end of the buffer";
    EXPECT_EQ(run(forwline), STATUS_FALSE);
    EXPECT_EQ(run(backline, true, 10), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 0));
    EXPECT_EQ(run(backline), STATUS_FALSE);
    EXPECT_EQ(run(forwline, true, -1), STATUS_FALSE) << "a negative count goes the other way";
    EXPECT_EQ(run(backline, true, -2), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(2, 0));

    // With no lines the dot sits on the header, which is both ends at once, so neither direction
    // can move.
    load({});
    EXPECT_EQ(run(forwline), STATUS_FALSE);
    EXPECT_EQ(run(backline), STATUS_FALSE);
}

TEST(Forwchar, CrossesLinesAndStopsAtTheEnds) {
    load({"ab", "c"});
    dot(1, 0);
    EXPECT_EQ(forwchar(false, 1), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(1, 1));
    // Cleared so that the exact comparison below sees just what this one forwchar sets: WIN_MOVE
    // and no redraw flag.
    curwp->flags = 0;
    EXPECT_EQ(forwchar(false, 1), STATUS_TRUE) << "the end of the last line reaches the header";
    EXPECT_EQ(dotpos(), Pos(-1, 0));
    EXPECT_EQ(curwp->flags, WIN_MOVE);
    EXPECT_EQ(forwchar(false, 1), STATUS_FALSE);
    // A line end counts as one character: the first step goes from the header to the end of "c",
    // the second over the "c".
    EXPECT_EQ(backchar(true, 2), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(1, 0));
    EXPECT_EQ(backchar(true, 1), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 2));
    EXPECT_EQ(forwchar(true, -2), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 0));
    EXPECT_EQ(backchar(false, 1), STATUS_FALSE) << "the start of the first line";
    // Five steps lead from the start to the header: two letters and a line end, then one letter
    // and a line end. The sixth fails, and the dot is not put back.
    EXPECT_EQ(backchar(true, -6), STATUS_FALSE) << "forward past the end";
    EXPECT_EQ(dotpos(), Pos(-1, 0)) << "the moves made before stay";
}

TEST(Gotobob, AndGotoeob) {
    load({"ab", "cd"});
    dot(0, 1);
    EXPECT_EQ(gotoeob(false, 1), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(-1, 0));
    EXPECT_TRUE(curwp->flags & WIN_HARD);
    EXPECT_EQ(gotobob(false, 1), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 0));
    EXPECT_EQ(gotoeol(false, 1), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 2));
    EXPECT_EQ(gotobol(false, 1), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 0));
}

// With three lines, 4 names the header and larger numbers are clamped to it. Zero and negative
// numbers are refused before the dot moves, so it keeps its starting place (1, 1).
TEST(Gotoline, WithAnArgument) {
    struct {
        int n, status;
        Pos dot;
    } cases[] = {
        {1, STATUS_TRUE, {0, 0}},
        {3, STATUS_TRUE, {2, 0}},
        {4, STATUS_TRUE, {-1, 0}},
        {99, STATUS_TRUE, {-1, 0}},
        {0, STATUS_FALSE, {1, 1}},
        {-3, STATUS_FALSE, {1, 1}},
    };
    for (auto& c : cases) {
        load({"ab", "cd", "ef"});
        dot(1, 1);
        EXPECT_EQ(run(gotoline, true, c.n), c.status) << c.n;
        EXPECT_EQ(dotpos(), c.dot) << c.n;
    }
    load({});
    EXPECT_EQ(run(gotoline, true, 1), STATUS_FALSE) << "an empty buffer";
    EXPECT_EQ(dotpos(), Pos(-1, 0));
}

TEST(Gotoline, AsksForTheNumber) {
    load({"ab", "cd", "ef"});
    feed("3\r");
    EXPECT_EQ(run(gotoline), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(2, 0));

    // An empty reply and the abort key show the same message but differ in status: FALSE here,
    // ABORT for the control-G below. Callers can tell them apart only by the status.
    feed("\r");
    EXPECT_EQ(run(gotoline), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(dotpos(), Pos(2, 0));

    feed("\x07");
    EXPECT_EQ(run(gotoline), STATUS_ABORT);
    EXPECT_EQ(message_line(), "[Aborted]");
}

TEST(Gotoline, AfterALineMoveKeepsTheGoalColumn) {
    load({"abcdef", "abcdef", "abcdef"});
    dot(0, 4);
    run(forwline);
    // gotoline is called directly with lastflag as the forwline left it, so it counts as
    // continuing that line move and lands in column 4; after other commands it goes to column 0.
    thisflag = 0;
    EXPECT_EQ(gotoline(true, 3), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(2, 4));
}

Lines numbered(int n) {
    Lines v;
    for (int i = 0; i < n; ++i) v.push_back("line " + std::to_string(i));
    return v;
}

TEST(Pages, MoveTheWindowByAWindowLessTwoOrByWholeWindows) {
    load(numbered(200));
    // The line numbers below are worked out from 22 rows, so the test stops here if the window has
    // another height.
    ASSERT_EQ(curwp->rows, 22);
    // Without a count a page is the rows less two lines of overlap, 22 - 2 = 20. With a count it
    // is whole windows: 4 * 22 = 88 takes the top from 20 to 108.
    EXPECT_EQ(run(forwpage), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 20);
    EXPECT_EQ(dotpos(), Pos(20, 0));
    EXPECT_TRUE(curwp->flags & WIN_HARD);
    EXPECT_EQ(run(forwpage, true, 4), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 108);
    EXPECT_EQ(run(backpage), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 88);
    // Two whole windows back: 88 - 44 = 44.
    EXPECT_EQ(run(forwpage, true, -2), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 44);
    EXPECT_EQ(run(backpage, true, 9), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 0) << "stops at the first line";
    EXPECT_EQ(run(backpage), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 0);
    EXPECT_EQ(run(forwpage, true, 50), STATUS_TRUE);
    EXPECT_EQ(curwp->top_line, lheader(curbp)) << "past the end: an empty window";
    EXPECT_EQ(dotpos(), Pos(-1, 0));
}

TEST(Pages, ATinyWindowStillMovesOneLine) {
    load(numbered(10));
    // Two rows less the overlap of two would be a page of 0 lines; the move is raised to 1 so that
    // the command still advances.
    curwp->rows = 2;
    EXPECT_EQ(run(forwpage), STATUS_TRUE);
    EXPECT_EQ(index_of(curwp->top_line), 1);
}

TEST(Mark, SetAndExchange) {
    load({"abc", "def"});
    dot(0, 1);
    EXPECT_EQ(run(swapmark), STATUS_FALSE);
    EXPECT_EQ(message_line(), "No mark in this window");
    EXPECT_EQ(run(setmark), STATUS_TRUE);
    EXPECT_EQ(message_line(), "[Mark set]");
    dot(1, 2);
    EXPECT_EQ(run(swapmark), STATUS_TRUE);
    EXPECT_EQ(dotpos(), Pos(0, 1));
    EXPECT_EQ(markpos(), Pos(1, 2));
    EXPECT_TRUE(curwp->flags & WIN_MOVE);
}

TEST(Paragraphs, MoveToTheirStartsAndEnds) {
    const Lines text = {
        "First para one",    // 0
        "first para two",    // 1
        "",                  // 2
        "Second one",        // 3
        "second two",        // 4
        "\tThird indented",  // 5
        "third two",         // 6
        "",                  // 7
        "",                  // 8
        "Last one",          // 9
    };
    struct {
        const char* what;
        CommandFn fn;
        int count;
        Pos from, to;
    } cases[] = {
        {"back from the middle to the first word", gotobop, 1, {4, 3}, {3, 0}},
        {"back from the first word to the paragraph before", gotobop, 1, {3, 0}, {0, 0}},
        {"back twice", gotobop, 2, {6, 2}, {3, 0}},
        {"back to an indented start", gotobop, 1, {6, 2}, {5, 1}},
        {"back in the first paragraph of the buffer", gotobop, 1, {1, 4}, {0, 0}},
        {"back from a blank line", gotobop, 1, {8, 0}, {5, 1}},
        {"forward from the middle to the end of the last line", gotoeop, 1, {0, 3}, {1, 14}},
        {"forward from the last letter of a paragraph", gotoeop, 1, {1, 13}, {1, 14}},
        {"forward stops before an indented line", gotoeop, 1, {3, 0}, {4, 10}},
        {"forward twice", gotoeop, 2, {0, 0}, {4, 10}},
        {"forward over an indented first line", gotoeop, 1, {4, 10}, {6, 9}},
        {"forward in the last paragraph", gotoeop, 1, {9, 2}, {9, 8}},
        {"a negative count goes the other way", gotoeop, -1, {4, 3}, {3, 0}},
    };
    for (auto& c : cases) {
        load(text);
        dot(c.from.first, c.from.second);
        EXPECT_EQ(run(c.fn, true, c.count), STATUS_TRUE) << c.what;
        EXPECT_EQ(dotpos(), c.to) << c.what;
        EXPECT_TRUE(curwp->flags & WIN_MOVE) << c.what;
    }
}

// Steps past the first or last paragraph change nothing, so a huge count
// ends where a small one does (and at once, rather than after two billion
// steps over the same ground).
TEST(Paragraphs, HugeCountsStopAtTheEndsOfTheBuffer) {
    load({"one two", "", "three", "four", "", ""});
    for (int count : {3, INT_MAX}) {
        dot(2, 2);
        EXPECT_EQ(run(gotoeop, true, count), STATUS_TRUE) << count;
        EXPECT_EQ(dotpos(), Pos(3, 4)) << count;
        dot(2, 2);
        EXPECT_EQ(run(gotobop, true, count), STATUS_TRUE) << count;
        EXPECT_EQ(dotpos(), Pos(0, 0)) << count;
        dot(2, 2);
        // -INT_MAX still fits an int and can be negated back, so the largest count is tested
        // through the turned direction too.
        EXPECT_EQ(run(gotobop, true, -count), STATUS_TRUE) << count;
        EXPECT_EQ(dotpos(), Pos(3, 4)) << count;
    }
}

}  // namespace
