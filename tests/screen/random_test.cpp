// Character, line, mode, fence, word and paragraph commands typed at the
// real editor in a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/screen.h"

TEST(EditingKeys, TransposeAndBufferPosition) {
    Screen s(fresh());
    s.type("ab");
    s.key("RET");
    s.type("c");
    s.key("^B");
    s.key("^X=");
    EXPECT_EQ(s.message_line(), "Line 2/3 Col 0/1 Char 3/5 (60%) char = 0x63");
    s.key("^P ^E ^T");  // end of the first line: the last two swap
    EXPECT_EQ(s.row(0), "ba");
    EXPECT_EQ(s.row(1), "c");
}

TEST(EditingKeys, QuoteOpenLineAndKill) {
    Screen s(fresh());
    s.type("abcd");
    s.key("^B ^B ^U 2 ^O");  // two line ends, dot stays before them
    EXPECT_EQ(s.row(0), "ab");
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(2), "cd");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^Q ^I");  // a real tab, shown as blanks up to column 8
    s.type("x");
    EXPECT_EQ(s.row(0), "ab      x");
    s.key("^A ^K ^K ^K");  // text, line end, empty line's end: one kill
    EXPECT_EQ(s.row(0), "cd");
    s.key("^Y");
    EXPECT_EQ(s.row(0), "ab      x");
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(2), "cd");
}

TEST(EditingKeys, WordWrapWhileTyping) {
    Screen s(fresh());
    s.key("^XM");
    s.type("wrap\r");
    EXPECT_NE(s.row(22).find("(WRAP)"), std::string::npos) << s.row(22);
    s.key("ESC 1 0 ^XF");
    EXPECT_EQ(s.message_line(), "[Fill column is 10]");
    s.type("one two three four");
    EXPECT_EQ(s.row(0), "one two");
    EXPECT_EQ(s.row(1), "three four");
    s.key("^X^M");
    s.type("wrap\r");
    EXPECT_EQ(s.row(22).find("(WRAP)"), std::string::npos) << s.row(22);
}

TEST(EditingKeys, UnknownModeIsRefused) {
    Screen s(fresh());
    s.key("^XM");
    s.type("wrapx\r");
    EXPECT_EQ(s.message_line(), "No such mode!");
}

TEST(EditingKeys, CModeIndentsAndLinesUpBraces) {
    Screen s(fresh());
    s.key("^XM");
    s.type("cmode\r");
    s.key("TAB");
    s.type("if (x) {");
    s.key("RET");  // one tab copied, one more after the brace
    s.type("y;");
    EXPECT_EQ(s.row(1), "                y;");
    s.key("RET");
    s.type("}");  // back to the column of the line holding the "{"
    EXPECT_EQ(s.row(2), "        }");
    s.key("RET");
    s.type("   #");  // a "#" in leading blanks goes to column 0
    EXPECT_EQ(s.row(3), "#");
}

TEST(EditingKeys, GotoMatchingFence) {
    Screen s(fresh());
    s.type("(a(b)c)");
    s.key("^A M-^F");
    EXPECT_EQ(s.cursor_col(), 6);
    s.key("M-^F");
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^F M-^F");  // "a" is no fence: the bell, dot stays
    EXPECT_EQ(s.cursor_col(), 1);
}

TEST(EditingKeys, WordsAndParagraphs) {
    Screen s(fresh());
    s.type("hELLO wORLD  foo bar");
    s.key("^A ESC 2 M-C");
    EXPECT_EQ(s.row(0), "Hello World  foo bar");
    s.key("M-D");  // the blanks before foo, foo and the blank after it
    EXPECT_EQ(s.row(0), "Hello Worldbar");
    s.key("ESC 2 0 ^XF ^A M-Q");
    EXPECT_EQ(s.row(0), "Hello Worldbar");
    EXPECT_EQ(s.row(1), "");
    s.key("^P ^E M-^H");
    EXPECT_EQ(s.row(0), "Hello");
    EXPECT_EQ(s.cursor_col(), 6);  // the blank before the word stays
}

TEST(EditingKeys, InsertStringAndWriteMessage) {
    Screen s(fresh());
    s.key("M-X");
    s.type("insert-string\r");
    s.type("ab");
    s.key("RET");
    s.type("c");
    s.key("ESC");
    EXPECT_EQ(s.row(0), "ab");
    EXPECT_EQ(s.row(1), "c");
    s.key("M-X");
    s.type("write-message\r50% done\r");
    EXPECT_EQ(s.message_line(), "50% done");
}

// A huge count stops at the end of the buffer at once: the delete saves the
// last line's end once, and the paragraph kill leaves the paragraph above.
TEST(EditingKeys, HugeCountsStopAtTheEndOfTheBuffer) {
    Screen s(fresh());
    s.type("one");
    s.key("RET RET");
    s.type("two");
    s.key("ESC 2 1 4 7 4 8 3 6 4 7 ^D");
    s.key("^Y");  // only one line end was killed
    EXPECT_EQ(s.row(2), "two");
    EXPECT_EQ(s.row(3), "");
    EXPECT_EQ(s.row(4), "");
    EXPECT_EQ(s.cursor_row(), 3);
    s.key("^P ESC 2 1 4 7 4 8 3 6 4 7 M-^W");
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(2), "");
    s.key("ESC 2 1 4 7 4 8 3 6 4 7 M-P");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
}
