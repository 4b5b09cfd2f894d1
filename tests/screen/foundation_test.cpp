// The editor as a user sees it: the start screen, typing, the character and
// line keys, cursor movement, long lines and how little it sends.
#include <gtest/gtest.h>

#include "support/screen.h"

namespace {

// A mode line: `head` followed by `fill` up to the screen width.
std::string mode_line(const std::string& head, char fill = '=', int cols = 80) {
    std::string s = head;
    while (static_cast<int>(s.size()) < cols) s.push_back(fill);
    return s;
}

const std::string kCleanMode = mode_line("== Brindlepad 3.9e () == main ");
const std::string kChangedMode = mode_line("=* Brindlepad 3.9e () == main ");

// The editor in an empty directory of its own, with HOME there too, so no
// startup file of the user's interferes.
// Rows 0..n-1 of the screen.
std::vector<std::string> top(const Screen& s, int n) {
    std::vector<std::string> v;
    for (int r = 0; r < n; r++) v.push_back(s.row(r));
    return v;
}

using Rows = std::vector<std::string>;

}  // namespace

TEST(StartScreen, BlankTextModeLineAndMessageLine) {
    Screen s(fresh());
    for (int r = 0; r < 22; r++) EXPECT_EQ(s.row(r), "") << "row " << r;
    EXPECT_EQ(s.row_full(22), kCleanMode);
    for (int c = 0; c < 80; c++) EXPECT_TRUE(s.reverse(22, c)) << "column " << c;
    EXPECT_FALSE(s.reverse(0, 0));
    // A start with no file and no startup file says where help is.
    EXPECT_EQ(s.message_line(), "[^X^C leaves, M-? or F1 for help, ^G aborts]");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(Typing, TextAppearsAndTheModeLineGainsAStar) {
    Screen s(fresh());
    s.type("hello");
    EXPECT_EQ(s.row(0), "hello");
    EXPECT_EQ(s.row_full(22), kChangedMode);
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 5);
}

TEST(Typing, ControlCharactersShowAsCaretPairs) {
    Screen s(fresh());
    s.key("^Q ^A ^Q DEL");
    s.type("x");
    EXPECT_EQ(s.row(0), "^A^?x");
    EXPECT_EQ(s.cursor_col(), 5);
}

TEST(LineKeys, ReturnOpenLineAndQuotedLineBreaks) {
    struct Case {
        const char* name;
        std::string text;   // literal text typed first
        std::string keys;   // then these keys
        std::string after;  // then this text
        Rows rows;          // rows 0..3 afterwards
        int row, col;       // cursor
    } cases[] = {
        {"return splits", "abcd", "^B ^B RET", "", {"ab", "cd", "", ""}, 1, 0},
        {"open-line keeps dot", "abcd", "^B ^B ^O", "X", {"abX", "cd", "", ""}, 0, 3},
        {"open-line with 2", "abcd", "^B ^B ^U 2 ^O", "", {"ab", "", "cd", ""}, 0, 2},
        {"quote ^J 3 times", "a", "^U 3 ^Q LFD", "b", {"a", "", "", "b"}, 3, 1},
        {"quote return is a byte", "a", "^Q RET", "b", {"a^Mb", "", "", ""}, 0, 4},
        {"tab to column 8", "a", "TAB", "b", {"a       b", "", "", ""}, 0, 9},
        {"soft tabs of 4", "ab", "^U 4 TAB TAB", "c", {"ab  c", "", "", ""}, 0, 5},
        {"newline-and-indent", "    ab", "LFD", "c", {"    ab", "    c", "", ""}, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(fresh());
        s.type(c.text);
        s.key(c.keys);
        if (!c.after.empty()) s.type(c.after);
        EXPECT_EQ(top(s, 4), c.rows);
        EXPECT_EQ(s.cursor_row(), c.row);
        EXPECT_EQ(s.cursor_col(), c.col);
    }
}

TEST(CharacterKeys, DeleteAndTranspose) {
    struct Case {
        const char* name;
        std::string text;
        std::string keys;
        std::string row0;
        int col;
    } cases[] = {
        {"^D at line start", "abc", "^A ^D", "bc", 0},
        {"DEL at line end", "abc", "DEL", "ab", 2},
        {"^H is DEL", "abc", "^H ^H", "a", 1},
        {"DEL with count", "abcdef", "^U 3 DEL", "abc", 3},
        {"DEL at buffer start deletes nothing", "abc", "^A DEL", "abc", 0},
        {"negative ^D deletes backwards", "abcdef", "M-- 2 ^D", "abcd", 4},
        {"^T in the middle", "abc", "^A ^F ^T", "bac", 1},
        {"^T on the last letter", "abc", "^B ^T", "acb", 2},
        {"^T at line end", "abc", "^T", "acb", 3},
        {"^T at line start fails", "abc", "^A ^T", "abc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s(fresh());
        s.type(c.text);
        s.key(c.keys);
        EXPECT_EQ(s.row(0), c.row0);
        EXPECT_EQ(s.cursor_col(), c.col);
    }
}

TEST(CharacterKeys, DeleteJoinsLines) {
    Screen s(fresh());
    s.type("ab\rcd");
    s.key("^A DEL");
    EXPECT_EQ(top(s, 2), (Rows {"abcd", ""}));
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^E ^B ^B ^B ^D");
    EXPECT_EQ(s.row(0), "acd");
}

TEST(KillAndYank, KillLineTwiceThenYankTwice) {
    Screen s(fresh());
    s.type("abc\rdef");
    s.key("M-< ^K");
    EXPECT_EQ(top(s, 2), (Rows {"", "def"}));
    s.key("^K");  // the line end: joins, and appends to the same kill
    EXPECT_EQ(top(s, 2), (Rows {"def", ""}));
    s.key("^Y");
    EXPECT_EQ(top(s, 3), (Rows {"abc", "def", ""}));
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^Y");
    EXPECT_EQ(top(s, 4), (Rows {"abc", "abc", "def", ""}));
}

TEST(KillAndYank, KillWithCountsAndYankCount) {
    Screen s(fresh());
    s.type("one\rtwo\rthree");
    s.key("M-< ^F ^U 2 ^K");  // rest of line 1 and all of line 2
    EXPECT_EQ(top(s, 2), (Rows {"othree", ""}));
    s.key("^B ^F ^U 0 ^K");  // a fresh kill of the line up to dot
    EXPECT_EQ(s.row(0), "three");
    s.key("^E ^U 3 ^Y");
    EXPECT_EQ(s.row(0), "threeooo");
    s.key("^U - ^K");
    EXPECT_EQ(s.message_line(), "neg kill");
}

TEST(KillAndYank, KillAfterAMoveStartsAFreshKill) {
    Screen s(fresh());
    s.type("abc\rdef");
    s.key("M-< ^K ^N ^K");  // a move between the kills
    s.key("^Y");
    // Only the second kill is in the kill buffer.
    EXPECT_EQ(top(s, 3), (Rows {"", "def", ""}));
}

TEST(Region, KillAndCopyBetweenMarkAndPoint) {
    Screen s(fresh());
    s.type("hello world");
    s.key("^A M-SPC");
    EXPECT_EQ(s.message_line(), "[Mark set]");
    s.key("^U 5 ^F ^W");
    EXPECT_EQ(s.row(0), " world");
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^E ^Y");
    EXPECT_EQ(s.row(0), " worldhello");

    s.key("^A M-. ^E M-W");
    EXPECT_EQ(s.message_line(), "[region copied]");
    s.key("RET ^Y");
    EXPECT_EQ(top(s, 2), (Rows {" worldhello", " worldhello"}));
}

TEST(Region, NoMarkIsRefused) {
    Screen s(fresh());
    s.type("abc");
    s.key("^W");
    EXPECT_EQ(s.message_line(), "No mark set in this window");
    EXPECT_EQ(s.row(0), "abc");
    s.key("^X^X");
    EXPECT_EQ(s.message_line(), "No mark in this window");
}

TEST(Region, ExchangePointAndMark) {
    Screen s(fresh());
    s.type("abc\rdef");
    s.key("M-< ^F M-. M->");
    s.key("^X^X");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 1);
    s.key("^X^X");
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(Movement, CharacterLineAndBufferEnds) {
    Screen s(fresh());
    s.type("abcdefgh\rij\rklmnopqr");
    struct Step {
        const char* keys;
        int row, col;
    } steps[] = {
        {"M-<", 0, 0},
        {"^E", 0, 8},
        {"^A", 0, 0},
        {"^B", 0, 0},
        {"^F ^F", 0, 2},
        {"M->", 3, 0},
        {"^F", 3, 0},
        {"^B", 2, 8},
        {"^U 9 ^B", 1, 2},
        {"M-< ^U 6 ^F", 0, 6},
        // The goal column survives a short line...
        {"^N", 1, 2},
        {"^N", 2, 6},
        {"^P ^P", 0, 6},
        // ...and a character move takes a new goal.
        {"^A ^N ^F ^N", 2, 1},
        {"^U 5 ^P", 0, 1},
        {"^P", 0, 1},
        {"M-> ^N", 3, 0},
        {"M-- 2 ^N", 1, 0},
    };
    for (const auto& st : steps) {
        s.key(st.keys);
        EXPECT_EQ(s.cursor_row(), st.row) << st.keys;
        EXPECT_EQ(s.cursor_col(), st.col) << st.keys;
    }
}

TEST(Movement, GoalColumnAcrossATab) {
    Screen s(fresh());
    s.type("\tx\rabcdefghij\rabcd");
    s.key("M-< ^N ^U 4 ^F ^P");  // goal 4 lies inside the tab: offset 0
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^N ^E ^A ^U 8 ^F ^P");  // goal 8: just after the tab
    EXPECT_EQ(s.cursor_col(), 8);
}

TEST(Movement, PagesAndRecentring) {
    Screen s(fresh());
    std::string text;
    for (int i = 1; i <= 60; i++) text += "L" + std::to_string(i) + "\r";
    s.type(text);
    s.key("M-<");
    EXPECT_EQ(s.row(0), "L1");
    s.key("^V");  // a window less two lines
    EXPECT_EQ(s.row(0), "L21");
    EXPECT_EQ(s.cursor_row(), 0);
    s.key("^Z");
    EXPECT_EQ(s.row(0), "L1");
    s.key("^Z");  // already at the top
    EXPECT_EQ(s.row(0), "L1");
    s.key("M-V ^U 2 ^V");  // two whole windows
    EXPECT_EQ(s.row(0), "L45");
    // Moving below the window centres the point's line on row 11.
    s.key("M-< ^U 2 2 ^N");
    EXPECT_EQ(s.cursor_row(), 11);
    EXPECT_EQ(s.row(11), "L23");
    EXPECT_EQ(s.row(0), "L12");
}

TEST(LongLines, CursorLineScrollsSideways) {
    Screen s(fresh());
    std::string line;
    for (int i = 0; i < 200; i++) line.push_back(static_cast<char>('a' + i % 26));
    s.type(line);
    s.key("RET M-<");  // cursor elsewhere: cut at the edge with "$"
    EXPECT_EQ(s.row_full(0), line.substr(0, 79) + "$");
    s.key("^N");
    s.key("M-< ^U 1 0 0 ^F");
    EXPECT_EQ(s.row_full(0), "$" + line.substr(74, 78) + "$");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 27);
    s.key("^A");  // back within the screen: unscrolled again
    EXPECT_EQ(s.row_full(0), line.substr(0, 79) + "$");
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^E");  // text column 200: 137 columns off the left edge
    EXPECT_EQ(s.row(0), "$" + line.substr(138));
    EXPECT_EQ(s.cursor_col(), 63);
}

TEST(Output, TypingOneCharacterSendsAFewBytes) {
    Screen s(fresh());
    s.type("abc");
    size_t mark = s.output().size();
    s.type("d");
    std::string sent = s.output_since(mark);
    EXPECT_NE(sent.find('d'), std::string::npos);
    EXPECT_LE(sent.size(), 8u) << sent;
}

TEST(Output, MovingWithinAWindowSendsOnlyACursorMotion) {
    Screen s(fresh());
    s.type("hello\rworld");
    size_t mark = s.output().size();
    s.key("^P");
    EXPECT_EQ(s.output_since(mark), "\x1b[1;6H");
    mark = s.output().size();
    s.key("^B");
    EXPECT_EQ(s.output_since(mark), "\x1b[1;5H");
}

TEST(Output, ErasingTheEndOfALineUsesEraseToEndOfLine) {
    Screen s(fresh());
    s.type("0123456789abcdefghij");
    size_t mark = s.output().size();
    s.key("^U 1 0 DEL");
    EXPECT_EQ(s.row(0), "0123456789");
    EXPECT_NE(s.output_since(mark).find("\x1b[K"), std::string::npos);
}

TEST(Messages, AShortMessageLeavesNoRemnantOfALongOne) {
    Screen s(fresh());
    s.key("^W");
    EXPECT_EQ(s.message_line(), "No mark set in this window");
    s.key("M-SPC");
    EXPECT_EQ(s.message_line(), "[Mark set]");
}
