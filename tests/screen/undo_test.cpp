// Undo and redo as a user sees them: typed words taken back and given again,
// the changed flag following the saved text, counts, and the grouping of
// typed characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keys.h"
#include "support/screen.h"

namespace {

using Rows = std::vector<std::string>;

Rows top_rows(const Screen& s, int n) {
    Rows v;
    for (int r = 0; r < n; ++r) v.push_back(s.row(r));
    return v;
}

// The changed flag of the first window's mode line ('*' or ' ').
char changed_flag(const Screen& s) { return s.row(22).size() > 1 ? s.row(22)[1] : ' '; }

TEST(UndoScreen, TypedWordIsTakenBackAndGivenAgain) {
    Screen s(fresh());
    s.type("hello");
    EXPECT_EQ(s.row(0), "hello");
    s.key("^_");
    EXPECT_EQ(s.row(0), "");
    EXPECT_EQ(s.message_line(), "[Undo]");
    EXPECT_EQ(s.cursor_col(), 0);
    EXPECT_NE(changed_flag(s), '*');  // back to the empty text the buffer began with
    s.key("M-_");
    EXPECT_EQ(s.row(0), "hello");
    EXPECT_EQ(s.message_line(), "[Redo]");
    EXPECT_EQ(s.cursor_col(), 5);
    EXPECT_EQ(changed_flag(s), '*');
    // The ^X spellings do the same.
    s.key("^XU");
    EXPECT_EQ(s.row(0), "");
    s.key("^XY");
    EXPECT_EQ(s.row(0), "hello");
    s.key("^XY");
    EXPECT_EQ(s.message_line(), "[Nothing to redo]");
}

TEST(UndoScreen, ChangedFlagFollowsTheSavedText) {
    Screen s(fresh({{"f.txt", "one\n"}}, {"f.txt"}));
    s.key("^E");
    s.type("two");
    EXPECT_EQ(changed_flag(s), '*');
    s.key("^X^S");
    EXPECT_NE(changed_flag(s), '*');
    // Undoing what was saved leaves the saved text: changed again.
    s.key("^_");
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(changed_flag(s), '*');
    // Redoing it reaches the saved text again.
    s.key("M-_");
    EXPECT_EQ(s.row(0), "onetwo");
    EXPECT_NE(changed_flag(s), '*');
    // And undoing past the file's text as read is refused with the bell.
    s.key("^_ ^_");
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(s.message_line(), "[Nothing to undo]");
}

TEST(UndoScreen, ACountUndoesThatManySteps) {
    Screen s(fresh());
    s.type("one");
    s.key("RET");
    s.type("two");
    s.key("RET");
    s.type("three");
    EXPECT_EQ(top_rows(s, 3), Rows({"one", "two", "three"}));
    // Steps: one, RET, two, RET, three. Three of them go.
    s.key("^U 3 ^_");
    EXPECT_EQ(top_rows(s, 3), Rows({"one", "", ""}));
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^U 2 M-_");
    EXPECT_EQ(top_rows(s, 3), Rows({"one", "two", ""}));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^U 9 ^_");
    EXPECT_EQ(top_rows(s, 3), Rows({"", "", ""}));
    EXPECT_EQ(s.message_line(), "[Nothing to undo]");
}

TEST(UndoScreen, TypingGroupsUpToTwentyCharactersAndWordStarts) {
    Screen s(fresh());
    // 25 letters without a word start: the first 20 are one step.
    s.type("abcdefghijklmnopqrstuvwxy");
    s.key("^_");
    EXPECT_EQ(s.row(0), "abcdefghijklmnopqrst");
    s.key("^_");
    EXPECT_EQ(s.row(0), "");
    s.key("M-_ M-_");
    // A new word starts a new step.
    s.type(" more words");
    s.key("^_");
    EXPECT_EQ(s.row(0), "abcdefghijklmnopqrstuvwxy more");  // "more " stays, its blank too
    EXPECT_EQ(s.cursor_col(), 31);
    s.key("^_");
    EXPECT_EQ(s.row(0), "abcdefghijklmnopqrstuvwxy");
}

TEST(UndoScreen, KillOfTheWholeBufferComesBack) {
    Screen s(fresh({{"f.txt", "alpha\nbeta\ngamma\n"}}, {"f.txt"}));
    s.key("M-< M-SPC M-> ^W");
    EXPECT_EQ(top_rows(s, 3), Rows({"", "", ""}));
    s.key("^_");
    EXPECT_EQ(top_rows(s, 3), Rows({"alpha", "beta", "gamma"}));
    EXPECT_NE(changed_flag(s), '*');
}

TEST(UndoScreen, ViewModeRefuses) {
    Screen s(fresh({{"f.txt", "text\n"}}, {"-v", "f.txt"}));
    s.key("^_");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

}  // namespace
