// Editing text as a user sees it: typing and splitting lines, moving with
// the goal column, killing and yanking, the region commands and goto-line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keys.h"
#include "support/screen.h"

namespace {

// The editor in an empty directory of its own (HOME too).
std::vector<std::string> top_rows(const Screen& s, int n) {
    std::vector<std::string> v;
    for (int r = 0; r < n; ++r) v.push_back(s.row(r));
    return v;
}

using Rows = std::vector<std::string>;

TEST(TextEditing, TypingSplittingAndTheGoalColumn) {
    Screen s(fresh());
    s.type("abcdefgh");
    s.key("RET");
    s.type("ab");
    s.key("RET");
    s.type("abcdefgh");
    EXPECT_EQ(top_rows(s, 4), Rows({"abcdefgh", "ab", "abcdefgh", ""}));
    // To column 6 of the first line, then down across the short line.
    s.key("M-< ^F ^F ^F ^F ^F ^F ^N");
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^N");
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 6);
    s.key("^A");
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^E");
    EXPECT_EQ(s.cursor_col(), 8);
}

TEST(TextEditing, KillLinesAndYankThemBack) {
    Screen s(fresh());
    s.type("one");
    s.key("RET");
    s.type("two");
    s.key("RET");
    s.type("three");
    s.key("M-< ^K ^K ^K ^K");  // "one", its line end, "two", its line end
    EXPECT_EQ(top_rows(s, 2), Rows({"three", ""}));
    s.key("^Y ^Y");
    EXPECT_EQ(top_rows(s, 6), Rows({"one", "two", "one", "two", "three", ""}));
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 0);
}

TEST(TextEditing, RegionKillCopyAndCase) {
    Screen s(fresh());
    s.type("hello world");
    s.key("RET");
    s.type("second line");
    // Mark after "hello", dot after "second": the region spans the line end.
    s.key("M-< ^F ^F ^F ^F ^F M-.");
    EXPECT_EQ(s.message_line(), "[Mark set]");
    s.key("^N ^A ^F ^F ^F ^F ^F ^F ^X^U");
    EXPECT_EQ(top_rows(s, 2), Rows({"hello WORLD", "SECOND line"}));
    s.key("M-W");
    EXPECT_EQ(s.message_line(), "[region copied]");
    s.key("^W");
    EXPECT_EQ(top_rows(s, 2), Rows({"hello line", ""}));
    s.key("M-> ^Y");
    EXPECT_EQ(top_rows(s, 4), Rows({"hello line", " WORLD", "SECOND WORLD", "SECOND"}))
        << "copy then kill: the kill appended to the copied text";
}

TEST(TextEditing, GotoLineAndItsRefusals) {
    Screen s(fresh());
    for (int i = 1; i <= 5; ++i) {
        s.type("line " + std::to_string(i));
        s.key("RET");
    }
    s.key("M-G");
    EXPECT_EQ(s.message_line(), "Line to GOTO:");
    s.type("3");
    s.key("RET");
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("M-G ^G");
    EXPECT_EQ(s.message_line(), "[Aborted]");
    EXPECT_EQ(s.cursor_row(), 2);
    s.key("^X^X");
    EXPECT_EQ(s.message_line(), "No mark in this window");
}

}  // namespace
