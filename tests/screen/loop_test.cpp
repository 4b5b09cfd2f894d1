// The command loop seen from the keyboard: numeric arguments, keyboard
// macros, unbound keys, named commands, key bindings and leaving.
#include <gtest/gtest.h>

#include "support/screen.h"

namespace {

bool rang_bell(const Screen& s, size_t mark) { return s.output_since(mark).find('\a') != std::string::npos; }

}  // namespace

TEST(NumericArgument, CountsReachTheCommand) {
    // Each case types the keys and then "a" (or the command key the keys
    // leave behind); the row shows how many times it was inserted.
    struct Case {
        const char* keys;
        std::string row0;
    } cases[] = {
        {"^U a", "aaaa"}, {"^U ^U a", std::string(16, 'a')}, {"^U ^U ^U a", std::string(64, 'a')},
        {"^U 5 a", "aaaaa"}, {"^U 1 2 a", std::string(12, 'a')},
        {"^U 3 -", "---"},  // a minus after a digit is the command key
        {"^U - a", ""},     // -1: nothing inserted
        {"ESC 5 a", "aaaaa"}, {"ESC 1 2 a", std::string(12, 'a')}, {"ESC - a", ""},  // count 0
        {"ESC 5 -", "-----"}, {"ESC 5 ^U a", "aaaa"},  // ^U discards the meta digits
        {"ESC - 3 a", ""}, {"M-2 M-0 a", "a"},  // M-0 is no digit: it ends the argument as an (unbound) key
    };
    for (const auto& c : cases) {
        Screen s(fresh());
        s.key(c.keys);
        EXPECT_EQ(s.row(0), c.row0) << c.keys;
    }
}

TEST(NumericArgument, NegativeCountsRunTheOppositeMove) {
    struct Case {
        const char* keys;
        int col;
    } cases[] = {
        {"ESC - 3 ^F", 3},
        {"^U - ^F", 5},
        {"^U - 4 ^F", 2},
        {"^U 3 ^B", 3},
    };
    for (const auto& c : cases) {
        Screen s(fresh());
        s.type("abcdef");
        s.key(c.keys);
        EXPECT_EQ(s.cursor_col(), c.col) << c.keys;
    }
}

TEST(NumericArgument, ArgIsShownWhileTyping) {
    struct Case {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"^U", "Arg: 4"},
        {"^U ^U", "Arg: 16"},
        {"^U 1", "Arg: 1"},
        {"^U 1 2", "Arg: 12"},
        {"^U -", "Arg: -1"},
        {"^U - 3", "Arg: -3"},
        {"ESC 5", "Arg: 5"},
        {"ESC -", "Arg:"},
        {"ESC - 7", "Arg: -7"},
        {"ESC 4 2", "Arg: 42"},
    };
    for (const auto& c : cases) {
        Screen s(fresh());
        s.key(c.keys);
        EXPECT_EQ(s.message_line(), c.shown) << c.keys;
    }
}

TEST(KeyboardMacro, RecordAndReplay) {
    Screen s(fresh());
    s.key("^X(");
    EXPECT_EQ(s.message_line(), "[Start macro]");
    s.type("abc");
    s.key("^X)");
    EXPECT_EQ(s.message_line(), "[End macro]");
    EXPECT_EQ(s.row(0), "abc");
    s.key("^XE");
    EXPECT_EQ(s.row(0), "abcabc");
    s.key("^U 3 ^XE");
    EXPECT_EQ(s.row(0), "abcabcabcabcabc");
    s.key("ESC 0 ^XE");
    EXPECT_EQ(s.row(0), "abcabcabcabcabc");
}

TEST(KeyboardMacro, RecordsArgumentsAndPromptReplies) {
    Screen s(fresh());
    s.type("x\r");
    s.key("^X( ^U 2 y M-X");
    s.type("newline\rz");
    s.key("^X)");
    EXPECT_EQ(s.message_line(), "[End macro]");
    s.key("^XE");
    std::vector<std::string> want = {"x", "yy", "zyy", "z", ""};
    for (int r = 0; r < 5; r++) EXPECT_EQ(s.row(r), want[r]) << "row " << r;
}

TEST(KeyboardMacro, MisuseIsReported) {
    Screen s(fresh());
    s.key("^X)");
    EXPECT_EQ(s.message_line(), "%Macro not active");
    s.key("^X(");
    s.key("^XE");
    EXPECT_EQ(s.message_line(), "%Macro already active");
    s.key("^X(");
    EXPECT_EQ(s.message_line(), "%Macro already active");
    s.type("q");
    s.key("^X)");
    EXPECT_EQ(s.message_line(), "[End macro]");
    s.key("^XE");  // the macro holds ^X E ^X ( q ^X )
    EXPECT_EQ(s.row(0), "qq");
}

TEST(KeyboardMacro, AbortEndsRecording) {
    Screen s(fresh());
    s.key("^X(");
    s.type("ab");
    size_t mark = s.output().size();
    s.key("^G");
    EXPECT_TRUE(rang_bell(s, mark));
    EXPECT_EQ(s.message_line(), "[Aborted]");
    s.key("^X)");
    EXPECT_EQ(s.message_line(), "%Macro not active");
}

TEST(UnboundKey, RingsTheBellAndSaysSo) {
    for (const char* k : {"^XQ", "M-^A", "^X^Q"}) {
        Screen s(fresh());
        size_t mark = s.output().size();
        s.key(k);
        EXPECT_TRUE(rang_bell(s, mark)) << k;
        EXPECT_EQ(s.message_line(), "[Key not bound]") << k;
        EXPECT_EQ(s.row(0), "") << k;
    }
}

TEST(NamedCommand, CompletionRunsAUniqueName) {
    Screen s(fresh());
    s.key("M-X");
    EXPECT_EQ(s.message_line(), ":");
    s.type("fi ");  // fill-paragraph, filter-buffer, find-file: nothing added
    EXPECT_EQ(s.message_line(), ": fi");
    s.type("n ");
    EXPECT_EQ(s.message_line(), "Find file:");
    s.key("^G");
    EXPECT_EQ(s.message_line(), "[Aborted]");
}

TEST(NamedCommand, CompletionExtendsTheCommonPart) {
    Screen s(fresh());
    s.type("hello");
    s.key("^A M-X");
    s.type("case-w ");
    EXPECT_EQ(s.message_line(), ": case-word-");
    s.type("u ");  // case-word-upper, run at once
    EXPECT_EQ(s.row(0), "HELLO");
}

TEST(NamedCommand, ArgumentPassesThroughAndErrorsAreReported) {
    Screen s(fresh());
    s.key("ESC 6 0 M-X");
    s.type("set-fill ");
    EXPECT_EQ(s.message_line(), "[Fill column is 60]");

    s.key("M-X");
    size_t mark = s.output().size();
    s.type("zz ");  // no command begins so: the bell (sent with the next echo)
    s.key("DEL DEL");
    EXPECT_EQ(s.message_line(), ":");
    EXPECT_TRUE(rang_bell(s, mark));
    s.type("nosuch\r");
    EXPECT_EQ(s.message_line(), "[No such function]");

    s.key("M-X");
    s.type("newline\r");  // an exact name ended by return
    EXPECT_EQ(s.cursor_row(), 1);
}

TEST(DescribeKey, NamesTheBoundCommand) {
    struct Case {
        const char* key;
        const char* shown;
    } cases[] = {
        {"^X^F", ": describe-key ^X^F find-file"},
        {"^XQ", ": describe-key ^XQ Not Bound"},
        {"M-^F", ": describe-key M-^F goto-matching-fence"},
        {"^A", ": describe-key ^A beginning-of-line"},
        {"M-SPC", ": describe-key M-  set-mark"},
        // DEL is spelled as the byte itself, shown in caret form.
        {"DEL", ": describe-key ^? delete-previous-character"},
    };
    for (const auto& c : cases) {
        Screen s(fresh());
        s.key("^X?");
        EXPECT_EQ(s.message_line(), ": describe-key");
        s.key(c.key);
        EXPECT_EQ(s.message_line(), c.shown) << c.key;
    }
}

TEST(BindToKey, BindsAndReplacesKeys) {
    Screen s(fresh());
    s.type("ab\rcd");
    s.key("M-<");
    s.key("M-K");
    EXPECT_EQ(s.message_line(), ": bind-to-key");
    s.type("next-l ");
    s.key("^XQ");
    EXPECT_EQ(s.message_line(), ": bind-to-key next-line ^XQ");
    s.key("^XQ");
    EXPECT_EQ(s.cursor_row(), 1);
    // Rebinding an existing key replaces its command.
    s.key("M-K");
    s.type("previous-line\r");
    s.key("^XQ");
    s.key("^XQ");
    EXPECT_EQ(s.cursor_row(), 0);
    s.key("^X?");
    s.key("^XQ");
    EXPECT_EQ(s.message_line(), ": describe-key ^XQ previous-line");

    s.key("M-K");
    s.type("nosuch\r");
    EXPECT_EQ(s.message_line(), "[No such function]");
}

TEST(BindToKey, MovingTheMetaPrefix) {
    Screen s(fresh());
    s.type("ab\rcd");
    s.key("M-K");
    s.type("meta-prefix\r");
    s.key("^A");
    s.key("^A <");  // ^A is now the meta prefix: M-< goes to the top
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
    s.key("^X?");
    s.key("^]");
    EXPECT_EQ(s.message_line(), ": describe-key ^] Not Bound");
    size_t mark = s.output().size();
    s.key("ESC");  // no longer a prefix, and not bound
    EXPECT_TRUE(rang_bell(s, mark));
    EXPECT_EQ(s.message_line(), "[Key not bound]");
    s.type("z");
    EXPECT_EQ(s.row(0), "zab");
}

TEST(BindToKey, MovingTheAbortKey) {
    Screen s(fresh());
    s.key("M-K");
    s.type("abort-command\r");
    s.key("^C");
    s.key("M-G");
    EXPECT_EQ(s.message_line(), "Line to GOTO:");
    size_t mark = s.output().size();
    s.key("^C");
    EXPECT_TRUE(rang_bell(s, mark));
    EXPECT_EQ(s.message_line(), "[Aborted]");
    mark = s.output().size();
    s.key("^G");
    EXPECT_TRUE(rang_bell(s, mark));
    EXPECT_EQ(s.message_line(), "[Key not bound]");
    s.key("M-G ^G");  // an ordinary character at the prompt now
    EXPECT_EQ(s.message_line(), "Line to GOTO: ^G");
    s.key("^C");
    EXPECT_EQ(s.message_line(), "[Aborted]");
}

TEST(BindToKey, MovingTheArgumentAndCtlxPrefixes) {
    Screen s(fresh());
    s.key("M-K");
    s.type("universal-argument\r");
    s.key("^C");
    s.key("^C a");
    EXPECT_EQ(s.row(0), "aaaa");
    s.key("M-K");
    s.type("ctlx-prefix\r");
    s.key("^V");
    s.key("^V");
    s.type("(");  // begin-macro through the new prefix
    EXPECT_EQ(s.message_line(), "[Start macro]");
}

TEST(UnbindKey, RemovesABinding) {
    Screen s(fresh());
    s.type("abc");
    s.key("M-^K");
    EXPECT_EQ(s.message_line(), ": unbind-key");
    s.key("^T");
    EXPECT_EQ(s.message_line(), ": unbind-key ^T");
    size_t mark = s.output().size();
    s.key("^T");
    EXPECT_TRUE(rang_bell(s, mark));
    EXPECT_EQ(s.message_line(), "[Key not bound]");
    EXPECT_EQ(s.row(0), "abc");
    s.key("M-^K");
    s.key("^XQ");
    EXPECT_EQ(s.message_line(), "[Key not bound]");
}

TEST(Leaving, UnchangedBufferExitsAtOnce) {
    ScreenOptions o = fresh();
    without_alternate_screen(o);  // the cursor is seen where the editor left it
    Screen s(o);
    s.key("^X^C");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.cursor_row(), 23);
}

TEST(Leaving, ChangedBufferAsksFirst) {
    Screen s(fresh());
    s.type("text");
    s.key("^X^C");
    EXPECT_EQ(s.message_line(), "Modified buffers exist. Leave anyway [y/n]?");
    const std::string prompt = "Modified buffers exist. Leave anyway [y/n]? ";
    EXPECT_EQ(s.row_full(23).substr(0, prompt.size()), prompt);
    EXPECT_EQ(s.cursor_col(), static_cast<int>(prompt.size()));
    s.type("x");  // ignored: asks again
    EXPECT_FALSE(s.exited());
    EXPECT_EQ(s.message_line(), "Modified buffers exist. Leave anyway [y/n]?");
    s.type("n");
    EXPECT_FALSE(s.exited());
    EXPECT_EQ(s.message_line(), "");
    EXPECT_EQ(s.row(0), "text");
    s.key("^X^C");
    s.key("^G");
    EXPECT_FALSE(s.exited());
    s.key("^X^C");
    s.type("Y");
    EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Leaving, NumericArgumentIsTheExitStatus) {
    struct Case {
        const char* keys;
        int status;
    } cases[] = {{"^U 3 ^X^C", 3}, {"ESC 4 2 ^X^C", 42}, {"^U ^X^C", 4}};
    for (const auto& c : cases) {
        Screen s(fresh());
        s.type("changed");  // an argument leaves without asking
        s.key(c.keys);
        EXPECT_EQ(s.wait_exit(), c.status) << c.keys;
    }
}

TEST(KeyboardMacro, RecordingStopsWithABellAt255Keys) {
    Screen s(fresh());
    s.key("^X(");
    size_t mark = s.output().size();
    std::string ten = "aaaaaaaaa\r";
    for (int i = 0; i < 30; i++) s.type(ten);  // 300 keys
    EXPECT_TRUE(rang_bell(s, mark));
    s.key("^X)");
    EXPECT_EQ(s.message_line(), "%Macro not active");
    s.key("^XE");  // 25 lines and 5 letters
    s.key("^X=");
    EXPECT_EQ(s.message_line(), "Line 56/57 Col 5/5 Char 555/556 (99%) char = 0xA");
}

TEST(BufferPosition, ReportsLineColumnAndByte) {
    Screen s(fresh());
    s.key("^X=");
    EXPECT_EQ(s.message_line().rfind("Line 1/1 Col 0/0 Char 0/0 (0%) char = 0x", 0), 0u) << s.message_line();
    s.type("ab\rc");
    s.key("^B ^X=");
    EXPECT_EQ(s.message_line(), "Line 2/3 Col 0/1 Char 3/5 (60%) char = 0x63");
}

// A reply longer than the message line is kept whole but shown only up to
// the column before the last: the screen never scrolls, and erasing walks
// back over the same columns.
TEST(Prompt, LongReplyStaysOnTheMessageLine) {
    Screen s(fresh());
    s.type("one\rtwo\rthree");
    s.key("M-G");
    s.type("2" + std::string(99, 'x'));
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(s.row(22).substr(0, 3), "=* ");
    EXPECT_EQ(s.row_full(23), "Line to GOTO: 2" + std::string(64, 'x') + " ");
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_col(), 79);
    s.key("DEL");  // the reply still holds 100 characters: nothing shown goes
    EXPECT_EQ(s.row_full(23), "Line to GOTO: 2" + std::string(64, 'x') + " ");
    for (int i = 0; i < 40; i++) s.key("DEL");
    EXPECT_EQ(s.message_line(), "Line to GOTO: 2" + std::string(58, 'x'));
    EXPECT_EQ(s.cursor_col(), 73);
    s.key("^U");
    EXPECT_EQ(s.message_line(), "Line to GOTO:");
    EXPECT_EQ(s.cursor_col(), 14);
    s.type("3" + std::string(90, 'y'));
    for (int i = 0; i < 90; i++) s.key("DEL");
    s.type("\r");  // the reply is "3"
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.row(0), "one");
    EXPECT_EQ(s.row(2), "three");
}

// On a narrow screen the echo of a binding command stops before the last
// column instead of wrapping and scrolling the screen.
TEST(Prompt, EchoOnANarrowScreenStopsAtTheEdge) {
    ScreenOptions o = fresh();
    o.cols = 30;
    Screen s(o);
    s.type("abc");
    s.key("^X? M-X");
    EXPECT_EQ(s.row_full(23), ": describe-key M-X execute-na ");
    EXPECT_EQ(s.row(0), "abc");
    EXPECT_EQ(s.row(22).substr(0, 3), "=* ");
    s.key("M-X");
    s.type(std::string(40, 'q'));
    EXPECT_EQ(s.row_full(23), ": " + std::string(27, 'q') + " ");
    EXPECT_EQ(s.row(0), "abc");
}

// A key that ends an incremental search runs as the next command; a macro
// recording it replays it once, at the same place.
TEST(KeyboardMacro, KeyEndingAnIncrementalSearchIsReplayedOnce) {
    Screen s(fresh({{"f", "abc abc abc\n"}}, {"f"}));
    s.key("^X( ^XS");
    s.type("b");
    s.key("^F ^X)");
    EXPECT_EQ(s.cursor_col(), 3);
    s.key("^XE");
    EXPECT_EQ(s.cursor_col(), 7);
    s.type("X");
    EXPECT_EQ(s.row(0), "abc abcX abc");
    // A paste that ends the search goes in, and is replayed with its text.
    s.key("^X( ^XS");
    s.type("c");
    s.send("\x1b[200~P\x1b[201~");
    s.key("^X)");
    EXPECT_EQ(s.row(0), "abc abcX abcP");
    s.key("M-< ^XE");
    EXPECT_EQ(s.row(0), "abcP abcX abcP");
}
