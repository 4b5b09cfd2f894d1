// Undo and redo of the editing commands as the command loop runs them: a
// table of command sequences, each step undone and then redone, the text
// and the point checked after each; and the rules of what makes a step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "core/core_support.h"
#include "editor/files/file.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "support/files.h"
#include "support/screen.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"

namespace {

// Byte position of the point.
long long dot_byte() {
    long long n = 0;
    for (LineRef lp = lfirst(curbp); lp != curwp->dot_line; lp = lnext(curbp, lp))
        n += llength(curbp, lp) + 1;
    return n + curwp->dot_offset;
}

struct Step {
    const char* move;  // keys run first: they change nothing
    const char* edit;  // keys that make one step
};

struct Case {
    const char* what;
    std::vector<std::string> lines;  // the text to begin with
    std::vector<Step> steps;
};

struct Seen {
    std::string text;
    long long dot;
};

// In a directory of its own: the filter and insert-file cases write files.
struct UndoCommands : testing::Test {
    std::string dir = make_temp_dir();
    char cwd[PATH_MAX];
    void SetUp() override {
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        start_editor();
    }
    void TearDown() override { ASSERT_EQ(chdir(cwd), 0); }

    void load(const std::vector<std::string>& lines) {
        load_buffer(curbp, lines);
        curbp->modes = 0;
        kdelete();
        lastflag = 0;
    }
};

TEST_F(UndoCommands, EveryStepOfTheTableIsUndoneAndRedone) {
    write_file("ins.txt", "inserted one\ninserted two\n");
    const Case cases[] = {
        {"typing", {""}, {{"", "h e l l o"}, {"^A", "SPC"}, {"^E", "w o r l d"}}},
        {"newline and backspace", {"abc"}, {{"^F", "RET"}, {"", "DEL"}, {"^E", "DEL"}}},
        {"kill and yank", {"alpha", "beta"}, {{"M-<", "^K"}, {"", "^K"}, {"M->", "^Y"}, {"", "^Y"}}},
        {"open-line and transpose", {"ab", "cd"},
            {{"M-< ^F", "^O"}, {"^N ^N ^E", "^T"}, {"M-< ^N ^N ^F", "^T"}}},
        {"replace-all", {"banana", "bandana"}, {{"M-<", "M-R a n ESC N ESC"}}},
        {"fill-paragraph", {"one two", "three", "", "four"}, {{"M-<", "M-Q"}}},
        {"filter through sort", {"pear", "apple", "fig"}, {{"", "^X# s o r t RET"}}},
        {"insert-file", {"first", "last"}, {{"^N ^F", "^X^I i n s . t x t RET"}}},
        {"keyboard macro", {""}, {{"", "^X( x y ^X)"}, {"", "^XE"}, {"", "^U 3 ^XE"}}},
        {"word commands", {"some words here"}, {{"M-<", "M-U"}, {"", "M-C"}, {"", "M-D"}, {"^E", "M-^H"}}},
        {"region commands", {"abc", "def", "ghi"},
            {{"M-< ^F M-SPC ^N", "^X^U"}, {"", "^X^L"}, {"", "^W"}, {"M->", "^Y"}}},
        {"detab, entab, trim", {"\tx  ", "\ty  ", "        z"},
            {{"M-<", "^X^D"}, {"", "^X^T"}, {"", "^X^E"}}},
        {"indentation", {"\tif", "end"}, {{"^E", "^J"}, {"", "TAB"}}},
        {"overwrite", {"abcd"}, {{"^XM o v e r RET", "X Y"}, {"", "^Q ^A"}}},
        {"the whole buffer", {"one", "two", "three"}, {{"M-< M-SPC M->", "^W"}, {"", "^Y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.lines);
        std::vector<Seen> before, after;
        for (const Step& st : c.steps) {
            run_loop(keys(st.move));
            before.push_back({buffer_text(), dot_byte()});
            run_loop(keys(st.edit));
            after.push_back({buffer_text(), dot_byte()});
            ASSERT_NE(before.back().text, after.back().text) << st.edit << ": the step changed nothing";
        }
        for (size_t k = c.steps.size(); k-- > 0;) {
            run_loop(keys("^_"));
            EXPECT_EQ(message_line(), "[Undo]") << "undoing " << c.steps[k].edit;
            EXPECT_EQ(buffer_text(), before[k].text) << "undoing " << c.steps[k].edit;
            EXPECT_EQ(dot_byte(), before[k].dot) << "undoing " << c.steps[k].edit;
        }
        EXPECT_FALSE(curbp->flags & BUF_CHANGED);
        run_loop(keys("^_"));
        EXPECT_EQ(message_line(), "[Nothing to undo]");
        for (size_t k = 0; k < c.steps.size(); ++k) {
            run_loop(keys("M-_"));
            EXPECT_EQ(message_line(), "[Redo]") << "redoing " << c.steps[k].edit;
            EXPECT_EQ(buffer_text(), after[k].text) << "redoing " << c.steps[k].edit;
            EXPECT_EQ(dot_byte(), after[k].dot) << "redoing " << c.steps[k].edit;
        }
        run_loop(keys("M-_"));
        EXPECT_EQ(message_line(), "[Nothing to redo]");
    }
}

TEST_F(UndoCommands, QueryReplaceMakesAStepPerReplacementAndKeepsItsOwnUndo) {
    load({"a a a"});
    // Replace the first two, take the second back with "u", replace the
    // third, stop.
    run_loop(keys("M-^R a ESC b ESC y y u n y"));
    EXPECT_EQ(buffer_text(), "b a b\n");
    // Steps: b, b, a (the "u"), b.
    run_loop(keys("^_"));
    EXPECT_EQ(buffer_text(), "b a a\n");
    run_loop(keys("^_"));
    EXPECT_EQ(buffer_text(), "b b a\n");
    run_loop(keys("^U 2 ^_"));
    EXPECT_EQ(buffer_text(), "a a a\n");
    // Replace-string is one step however many it replaces.
    run_loop(keys("M-R a ESC c ESC"));
    EXPECT_EQ(buffer_text(), "c c c\n");
    run_loop(keys("^_"));
    EXPECT_EQ(buffer_text(), "a a a\n");
}

TEST_F(UndoCommands, ReadingAFileStartsTheHistoryAfreshAndDeletingTheBufferFreesIt) {
    write_file("f.txt", "file text\n");
    load({""});
    run_loop(keys("a b c"));
    run_loop(keys("^X^R f . t x t RET y"));  // the changes are discarded
    EXPECT_EQ(buffer_text(), "file text\n");
    run_loop(keys("^_"));
    EXPECT_EQ(message_line(), "[Nothing to undo]");
    EXPECT_EQ(buffer_text(), "file text\n");
    // Saving keeps it.
    run_loop(keys("^E x ^X^S"));
    run_loop(keys("^_"));
    EXPECT_EQ(buffer_text(), "file text\n");
    EXPECT_TRUE(curbp->flags & BUF_CHANGED);

    Buffer* other = bfind("other", true, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->undo, nullptr);
    EXPECT_EQ(zotbuf(other), STATUS_TRUE);
}

TEST_F(UndoCommands, ExecuteBufferAndAPasteGroupAreOneStep) {
    load({""});
    run_loop(keys("o n e"));
    // A buffer of commands run by execute-buffer is one step.
    Buffer* cmds = bfind("cmds", true, 0);
    ASSERT_NE(cmds, nullptr);
    load_buffer(cmds, {"insert-string \"two\"", "newline", "insert-string \"three\""});
    run_loop(keys("M-X e x e c u t e - b u f f e r RET c m d s RET"));
    EXPECT_EQ(buffer_text(), "onetwo\nthree\n");
    run_loop(keys("^_"));
    EXPECT_EQ(buffer_text(), "one\n");
    // Commands run inside a group, as a paste would insert, are one step.
    undo_group_begin();
    run_loop(keys("a b SPC c d"));
    undo_group_end();
    run_loop(keys("^F"));
    EXPECT_EQ(buffer_text(), "oneab cd\n");
    run_loop(keys("^_"));
    EXPECT_EQ(buffer_text(), "one\n");
}

}  // namespace
