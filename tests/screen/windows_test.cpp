// Windows as a user sees them: splitting, deleting, growing and shrinking,
// moving between windows, scrolling frames, saving and restoring a window,
// and changing the screen size and width.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/screen.h"

namespace {

using Rows = std::vector<std::string>;

const std::string kFile = "f.txt";

// Mode line of the current window on f.txt, `width` columns of "=" fill.
std::string current_mode(int width = 80) {
    std::string s = "== Brindlepad 3.9e () == f.txt == File: f.txt ";
    s.resize(width, '=');
    return s;
}

// Mode line of another window on f.txt (blank fill), trailing blanks dropped.
const std::string kOtherMode = "   Brindlepad 3.9e ()    f.txt    File: f.txt";

// The editor on a 60-line file f.txt ("line 1" ... "line 60").
ScreenOptions sixty_lines() {
    ScreenOptions o;
    o.cwd = make_temp_dir();
    o.env = {{"HOME", o.cwd}};
    std::ofstream out(o.cwd + "/" + kFile);
    for (int i = 1; i <= 60; i++) out << "line " << i << "\n";
    o.args = {kFile};
    return o;
}

std::string L(int n) { return "line " + std::to_string(n); }

// Rows on which a mode line is drawn, top to bottom.
std::vector<int> mode_rows(const Screen& s) {
    std::vector<int> v;
    for (int r = 0; r < 23; r++)
        if (s.row(r).find("Brindlepad 3.9e") != std::string::npos) v.push_back(r);
    return v;
}

void named(Screen& s, const std::string& command) {
    s.key("M-X");
    s.type(command + "\r");
}

}  // namespace

TEST(SplitWindow, TenAndElevenRowsWithTheCursorInTheUpperHalf) {
    Screen s(sixty_lines());
    s.key("^X2");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {10, 22}));
    EXPECT_EQ(s.row_full(10), current_mode());
    EXPECT_EQ(s.row(22), kOtherMode);
    EXPECT_EQ(s.row(0), L(1));
    EXPECT_EQ(s.row(9), L(10));
    EXPECT_EQ(s.row(11), L(1));
    EXPECT_EQ(s.row(21), L(11));
    EXPECT_EQ(s.cursor_row(), 0);
    // Text typed in one window shows in both.
    s.type("X");
    EXPECT_EQ(s.row(0), "X" + L(1));
    EXPECT_EQ(s.row(11), "X" + L(1));
}

TEST(SplitWindow, CursorLowOnTheScreenStaysInTheLowerHalf) {
    Screen s(sixty_lines());
    s.key("^U 1 4 ^N");  // line 15, screen row 14
    ASSERT_EQ(s.cursor_row(), 14);
    s.key("^X2");
    EXPECT_EQ(s.row(10), kOtherMode);
    EXPECT_EQ(s.row_full(22), current_mode());
    // Both windows start 11 lines further down; dot is in view in both.
    EXPECT_EQ(s.row(0), L(12));
    EXPECT_EQ(s.row(11), L(12));
    EXPECT_EQ(s.cursor_row(), 14);
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(SplitWindow, CursorOnTheNewModeLineRowMovesTheTextUp) {
    Screen s(sixty_lines());
    s.key("^U 1 0 ^N");  // line 11 on row 10, where the upper mode line goes
    s.key("^X2");
    EXPECT_EQ(s.row_full(10), current_mode());
    EXPECT_EQ(s.row(0), L(2));
    EXPECT_EQ(s.row(9), L(11));
    EXPECT_EQ(s.row(11), L(2));
    EXPECT_EQ(s.cursor_row(), 9);
}

TEST(SplitWindow, TooSmallAWindowIsRefused) {
    Screen s(sixty_lines());
    s.key("^X2 ^U 7 ^X^Z ^X2");  // 3 rows, split into 1 and 1
    EXPECT_EQ(mode_rows(s), (std::vector<int> {1, 3, 22}));
    s.key("^XO ^XZ ^X2");  // the middle window grows to 2 rows
    EXPECT_EQ(s.message_line(), "Cannot split a 2 line window");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {1, 4, 22}));
}

TEST(DeleteWindow, RowsGoToTheNeighbour) {
    Screen s(sixty_lines());
    s.key("^X0");
    EXPECT_EQ(s.message_line(), "Can not delete this window");
    s.key("^X2 ^XO");
    EXPECT_EQ(s.cursor_row(), 11);
    s.key("^X0");  // the lower window goes; the upper one takes its rows
    EXPECT_EQ(mode_rows(s), (std::vector<int> {22}));
    EXPECT_EQ(s.row_full(22), current_mode());
    EXPECT_EQ(s.row(21), L(22));
    EXPECT_EQ(s.cursor_row(), 0);

    // The top window's rows go to the window below, whose text moves up.
    s.key("^X2 ^XO ^U 5 ^V ^XP ^X0");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {22}));
    EXPECT_EQ(s.row(0), L(56));
}

TEST(DeleteOtherWindows, KeepsOnlyTheCurrentOne) {
    Screen s(sixty_lines());
    s.key("^X2 ^X2 ^U - 1 ^XO ^U 2 0 ^X^N");
    EXPECT_EQ(mode_rows(s).size(), 3u);
    EXPECT_EQ(s.row(11), L(21));
    EXPECT_EQ(s.cursor_row(), 16);
    s.key("^X1");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {22}));
    EXPECT_EQ(s.row_full(22), current_mode());
    // The text that was on the bottom window's rows stays there.
    EXPECT_EQ(s.row(0), L(10));
    EXPECT_EQ(s.row(11), L(21));
    EXPECT_EQ(s.cursor_row(), 16);
}

TEST(GrowAndShrink, MoveTheModeLineAndReportLimits) {
    Screen s(sixty_lines());
    s.key("^XZ");
    EXPECT_EQ(s.message_line(), "Only one window");
    s.key("^X^Z");
    EXPECT_EQ(s.message_line(), "Only one window");
    s.key("^X2 ^XO ^U 5 ^N ^XP");  // the lower window's dot on line 6
    s.key("^XZ");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {11, 22}));
    EXPECT_EQ(s.row(12), L(2));  // the lower window's text keeps its rows
    s.key("^U 3 ^X^Z");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {8, 22}));
    EXPECT_EQ(s.row(9), L(1));  // no line before line 1 to show
    s.key("^U 8 ^X^Z");
    EXPECT_EQ(s.message_line(), "Impossible change");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {8, 22}));
    s.key("^U 1 3 ^XZ");
    EXPECT_EQ(s.message_line(), "Impossible change");
    // Growing the bottom window takes a row from the one above.
    s.key("^XO ^X^");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {7, 22}));
    EXPECT_EQ(s.row_full(22), current_mode());
}

TEST(NextAndPreviousWindow, WithArguments) {
    Screen s(sixty_lines());
    s.key("^X2 ^X2");  // windows at rows 0, 5 and 11
    EXPECT_EQ(mode_rows(s), (std::vector<int> {4, 10, 22}));
    struct Case {
        const char* keys;
        int row;  // cursor row afterwards
        const char* message;
    } cases[] = {
        {"^XO", 5, ""},
        {"^XO", 11, ""},
        {"^XO", 0, ""},
        {"^U - 1 ^XO", 11, ""},
        {"^U 0 ^XO", 11, "Window number out of range"},
        {"^U 4 ^XO", 11, "Window number out of range"},
        {"^U 1 ^XO", 0, ""},
        {"^U 2 ^XP", 5, ""},
        {"^XP", 0, ""},
        {"^XP", 11, ""},
        {"^U - 4 ^XP", 11, "Window number out of range"},
        {"M-2 ^XO", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        s.key(c.keys);
        EXPECT_EQ(s.cursor_row(), c.row);
        if (*c.message) {
            EXPECT_EQ(s.message_line(), c.message);
        }
        // The current window's mode line is the one drawn with "=".
        int mode_row = c.row == 0 ? 4 : c.row == 5 ? 10 : 22;
        EXPECT_EQ(s.row(mode_row).substr(0, 2), "==");
    }
}

TEST(ScrollNextWindow, PagesTheOtherWindowAndStaysHere) {
    Screen s(sixty_lines());
    s.key("^X2 ^N ^N");
    s.key("M-^V");
    EXPECT_EQ(s.row(11), L(10));  // 11 rows less 2 of overlap
    EXPECT_EQ(s.row(0), L(1));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.row_full(10), current_mode());
    s.key("^U 2 M-^V");  // two whole windows
    EXPECT_EQ(s.row(11), L(32));
    s.key("M-^Z");
    EXPECT_EQ(s.row(11), L(23));
    EXPECT_EQ(s.cursor_row(), 2);
}

TEST(MoveWindow, FrameMovesAndDotFollowsOnlyWhenItLeaves) {
    Screen s(sixty_lines());
    s.key("^U 5 ^N");  // line 6
    s.key("^X^N");
    EXPECT_EQ(s.row(0), L(2));
    EXPECT_EQ(s.cursor_row(), 4);
    s.key("^U 5 ^X^N");  // line 6 would leave: dot goes to the middle
    EXPECT_EQ(s.row(0), L(7));
    EXPECT_EQ(s.cursor_row(), 11);
    EXPECT_EQ(s.row(s.cursor_row()), L(18));
    s.key("^X^P");
    EXPECT_EQ(s.row(0), L(6));
    EXPECT_EQ(s.cursor_row(), 12);
    s.key("^U 1 0 0 ^X^P");
    EXPECT_EQ(s.row(0), L(1));
    s.key("^U 1 0 0 ^X^N");  // past the end: an empty frame, dot at the end
    EXPECT_EQ(s.row(0), "");
    EXPECT_EQ(s.cursor_row(), 0);
    s.key("^X^P");
    EXPECT_EQ(s.row(0), L(60));
}

TEST(SaveAndRestoreWindow, ReturnsToTheSavedWindowWhileItExists) {
    Screen s(sixty_lines());
    s.key("^X2");
    named(s, "save-window");
    s.key("^XO");
    EXPECT_EQ(s.cursor_row(), 11);
    named(s, "restore-window");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.row_full(10), current_mode());

    s.key("^XO");
    named(s, "save-window");
    s.key("^X0");
    named(s, "restore-window");
    EXPECT_EQ(s.message_line(), "[No such window exists]");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {22}));
}

TEST(ScreenSize, ShrinksGrowsAndRefuses) {
    Screen s(sixty_lines());
    s.key("^X2 ^XO");
    s.key("^U 1 2 M-^S");  // the lower window starts below the new last row
    EXPECT_EQ(mode_rows(s), (std::vector<int> {10}));
    EXPECT_EQ(s.row_full(10), current_mode());
    EXPECT_EQ(s.cursor_row(), 0);
    for (int r = 12; r < 24; r++) EXPECT_EQ(s.row(r), "") << r;
    s.key("^U 2 5 M-^S");
    EXPECT_EQ(s.row(11), "%Screen size out of range");
    s.key("^U 2 M-^S");
    EXPECT_EQ(s.row(11), "%Screen size out of range");
    s.key("M-^S");  // no argument: the whole terminal
    EXPECT_EQ(mode_rows(s), (std::vector<int> {22}));
    EXPECT_EQ(s.row(21), L(22));
    EXPECT_EQ(s.message_line(), "");
}

TEST(ScreenWidth, NarrowsTheDisplayAndRefuses) {
    Screen s(sixty_lines());
    s.key("^U 4 0 M-^T");
    // The mode line is cut at the new width, "$" in its last column.
    EXPECT_EQ(s.row_full(22), current_mode(39) + "$" + std::string(40, ' '));
    s.key("^E");
    s.type(std::string(40, 'x'));  // a line wider than the screen scrolls
    EXPECT_LT(s.cursor_col(), 40);
    s.key("^U 9 M-^T");
    EXPECT_EQ(s.message_line(), "%Screen width out of range");
    s.key("^U 8 1 M-^T");
    EXPECT_EQ(s.message_line(), "%Screen width out of range");
    s.key("M-^T");
    EXPECT_EQ(s.row_full(22), "=*" + current_mode().substr(2));
}

TEST(Redraw, RepositionPutsDotOnTheChosenRow) {
    Screen s(sixty_lines());
    s.key("^U 3 0 ^N");  // line 31
    s.key("^U 1 M-!");
    EXPECT_EQ(s.row(0), L(31));
    EXPECT_EQ(s.cursor_row(), 0);
    s.key("^U - 1 M-!");
    EXPECT_EQ(s.row(21), L(31));
    EXPECT_EQ(s.cursor_row(), 21);
    s.key("M-!");  // no argument: the middle
    EXPECT_EQ(s.cursor_row(), 11);
    EXPECT_EQ(s.row(11), L(31));
    s.key("^L");  // repaint: the same screen
    EXPECT_EQ(s.row(11), L(31));
    EXPECT_EQ(s.row_full(22), current_mode());
    s.key("^U 1 ^L");  // with an argument: recentre
    EXPECT_EQ(s.cursor_row(), 11);
}

// Lines put in or taken out above another window's point, in a window on the
// same buffer, leave that point on the text it was on: what is typed there
// goes where it would have gone.
TEST(TwoWindowsOnABuffer, ThePointOfTheOtherStaysOnItsTextAsLinesComeAndGoAbove) {
    struct Case {
        const char* name;
        const char* keys;      // in the upper window, at the start of line 2
        int lines_after;       // lines of the file after the edit, before the typing
    };
    for (const Case& c : {Case {"insert-file", "^X^I", 63}, Case {"kill three lines", "^U 3 ^K", 57},
             Case {"yank three lines", "^U 3 ^K ^Y ^Y", 63}, Case {"newlines", "RET RET RET", 63},
             Case {"join three lines", "^E ^D ^E ^D ^E ^D", 57}}) {
        SCOPED_TRACE(c.name);
        ScreenOptions o = sixty_lines();
        {
            std::ofstream ins(o.cwd + "/ins.txt");
            ins << "a\nb\nc\n";
        }
        Screen s(o);
        s.key("^X2 ^XO");  // the lower window
        s.key("M-G");
        s.type("40\r");
        s.key("^XP M-G");  // the upper window
        s.type("2\r");
        s.key(c.keys);
        if (std::string(c.keys) == "^X^I") s.type("ins.txt\r");
        s.key("^XO");
        s.type("Z");
        s.key("^X^S");
        std::ifstream in(o.cwd + "/" + kFile);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines_after);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Z" + L(40)), 1);
    }
}
