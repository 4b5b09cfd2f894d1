// Buffers as a user sees them: selecting, cycling, deleting, renaming and
// unmarking buffers, and the buffer list in its own window.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/screen.h"

namespace {

using Rows = std::vector<std::string>;

// The mode line of the current window (full width, "=" fill).
std::string current_mode(const std::string& name, const std::string& file = "", char changed = '=') {
    // The change mark is the second character, so an unchanged "main" starts "== Brindlepad" and a
    // changed one "=* Brindlepad".
    std::string s = std::string("=") + changed + " Brindlepad 3.9e () == " + name + " ==";
    if (!file.empty()) s += " File: " + file + " ";
    while (s.size() < 80) s.push_back('=');
    return s;
}

// The mode line of another window on a reverse-video terminal (blank fill),
// without its trailing blanks.
std::string other_mode(const std::string& name, const std::string& file = "") {
    // Blanks stand where the current window's line has "=" signs, so the names fall in the same
    // columns in both.
    std::string s = "   Brindlepad 3.9e ()    " + name;
    if (!file.empty()) s += "    File: " + file;
    return s;
}

// Both ends are included: rows 11 to 16 give six strings.
Rows rows_between(const Screen& s, int from, int to) {
    Rows v;
    for (int r = from; r <= to; r++) v.push_back(s.row(r));
    return v;
}

}  // namespace

TEST(SelectBuffer, SwitchesAndComesBackToTheText) {
    Screen s(fresh());
    s.type("in main");
    s.key("^XB");
    EXPECT_EQ(s.message_line(), "Use buffer:");
    s.type("other\r");
    // On the 24-row screen, row 22 is the mode line of a single window and row 23 the message
    // line.
    EXPECT_EQ(s.row_full(22), current_mode("other"));
    EXPECT_EQ(s.row(0), "");
    s.type("in other");
    s.key("^XB");
    s.type("main\r");
    EXPECT_EQ(s.row(0), "in main");
    EXPECT_EQ(s.row_full(22), current_mode("main", "", '*'));
    // The point comes back with the buffer: column 7 is just after the seven characters of "in
    // main".
    EXPECT_EQ(s.cursor_col(), 7);
    // An aborted prompt changes nothing.
    s.key("^XB ^G");
    EXPECT_EQ(s.message_line(), "[Aborted]");
    EXPECT_EQ(s.row(0), "in main");
}

TEST(NextBuffer, CyclesThroughVisibleBuffersInNameOrder) {
    Screen s(fresh());
    s.key("^XX");  // only one visible buffer: nothing happens
    EXPECT_EQ(s.row_full(22), current_mode("main"));
    // Created out of order on purpose, so that the cycle below can only come from sorting by name.
    for (const char* name : {"c", "a", "b"}) {
        s.key("^XB");
        s.type(std::string(name) + "\r");
    }
    EXPECT_EQ(s.row_full(22), current_mode("b"));
    s.key("^XX");
    EXPECT_EQ(s.row_full(22), current_mode("c"));
    s.key("^XX");
    EXPECT_EQ(s.row_full(22), current_mode("main"));
    s.key("^XX");  // past "[List]", which is invisible
    EXPECT_EQ(s.row_full(22), current_mode("a"));
    // The argument repeats the step: from "a" past "b" to "c".
    s.key("^U 2 ^XX");
    EXPECT_EQ(s.row_full(22), current_mode("c"));
}

TEST(DeleteBuffer, TheShownBufferIsRefused) {
    Screen s(fresh());
    s.key("^XK");
    EXPECT_EQ(s.message_line(), "Kill buffer:");
    s.type("main\r");
    EXPECT_EQ(s.message_line(), "Buffer is being displayed");
    EXPECT_EQ(s.row_full(22), current_mode("main"));
}

TEST(DeleteBuffer, AChangedBufferAsksBeforeItGoes) {
    Screen s(fresh());
    s.key("^XB");
    s.type("scratch\r");
    s.type("precious");
    // A buffer on display is refused outright, so "scratch" has to be hidden before the question
    // about its changes can come up.
    s.key("^XB");
    s.type("main\r");
    s.key("^XK");
    s.type("scratch\r");
    EXPECT_EQ(s.message_line(), "Discard changes [y/n]?");
    s.type("n");
    // Still there, text intact.
    s.key("^XB");
    s.type("scratch\r");
    EXPECT_EQ(s.row(0), "precious");
    s.key("^XB");
    s.type("main\r");
    s.key("^XK");
    s.type("scratch\r");
    s.type("y");
    // Selecting a name that no longer exists creates the buffer, so an empty first row proves that
    // the old text went.
    s.key("^XB");
    s.type("scratch\r");
    EXPECT_EQ(s.row(0), "");  // a new, empty buffer of that name
}

TEST(NameBuffer, RenamesTheCurrentBuffer) {
    Screen s(fresh());
    s.key("^XB");
    s.type("taken\r");
    s.key("^XB");
    s.type("main\r");
    s.key("M-^N");
    EXPECT_EQ(s.message_line(), "Change buffer name to:");
    s.type("taken\r");  // in use: asked again
    EXPECT_EQ(s.message_line(), "Change buffer name to:");
    s.type("fresh-name\r");
    EXPECT_EQ(s.message_line(), "");
    EXPECT_EQ(s.row_full(22), current_mode("fresh-name"));
}

TEST(NameBuffer, ReplyIsHeldToFifteenCharacters) {
    Screen s(fresh());
    s.key("M-^N");
    // Twenty letters are typed and the first fifteen, "a" to "o", are kept.
    s.type("abcdefghijklmnopqrst\r");
    EXPECT_EQ(s.row_full(22), current_mode("abcdefghijklmno"));
}

TEST(UnmarkBuffer, ClearsTheChangeStar) {
    Screen s(fresh());
    s.type("x");
    EXPECT_EQ(s.row_full(22), current_mode("main", "", '*'));
    // Only the change mark is cleared; the typed text stays.
    s.key("M-~");
    EXPECT_EQ(s.row_full(22), current_mode("main"));
    EXPECT_EQ(s.row(0), "x");
}

TEST(ListBuffers, ShowsTheListInTheOtherHalf) {
    // With two files named, only the first is read at start. The second has a buffer but no text
    // yet, so it lists with size 0 and without "@".
    Screen s(fresh({{"one.txt", "abc\n"}, {"two.txt", "hello\nworld\n"}}, {"one.txt", "two.txt"}));
    EXPECT_EQ(s.row(0), "abc");
    s.type("Z");
    s.key("^X^B");
    EXPECT_EQ(s.row_full(10), current_mode("one.txt", "one.txt", '*'));
    // Sizes count line ends: the typed "Z" makes the first buffer "Zabc" and a newline, 5 bytes.
    EXPECT_EQ(rows_between(s, 11, 16),
        (Rows {
            "ACT MODES        Size Buffer        File",
            "--- -----        ---- ------        ----",
            "    .........         Global Modes",
            "@*  .........       5 one.txt       one.txt",
            "    .........       0 two.txt       two.txt",
            "",
        }));
    EXPECT_EQ(s.row(22), other_mode("[List]"));
    // The cursor stays in the upper window.
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 1);

    // Once shown, the second file's buffer is read and lists with "@".
    s.key("^XX");
    EXPECT_EQ(s.row(0), "hello");
    // With an argument the invisible "[List]" is listed too. Its own size is taken when it holds
    // just the three heading lines: 41 + 41 + 35 = 117 bytes with their newlines.
    s.key("^U ^X^B");
    EXPECT_EQ(rows_between(s, 11, 17),
        (Rows {
            "ACT MODES        Size Buffer        File",
            "--- -----        ---- ------        ----",
            "    .........         Global Modes",
            "@   .........     117 [List]",
            "@*  .........       5 one.txt       one.txt",
            "@   .........      12 two.txt       two.txt",
            "",
        }));
}

TEST(ListBuffers, ListingAgainRebuildsInPlace) {
    Screen s(fresh());
    s.key("^X^B");
    s.key("^XB");
    s.type("extra\r");
    // The window from the first listing is used again: the list still starts on row 11 and the
    // mode line above stays on row 10. Without an argument "[List]" leaves itself out.
    s.key("^X^B");
    EXPECT_EQ(rows_between(s, 11, 15),
        (Rows {
            "ACT MODES        Size Buffer        File",
            "--- -----        ---- ------        ----",
            "    .........         Global Modes",
            "@   .........       0 extra",
            "@   .........       0 main",
        }));
    EXPECT_EQ(s.row_full(10), current_mode("extra"));
    EXPECT_EQ(s.row(22), other_mode("[List]"));
}
