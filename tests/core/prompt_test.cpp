// Message-line prompts: yes/no, string replies with their editing keys, and
// command names with completion.
#include <gtest/gtest.h>

#include "core_support.h"
#include "editor/commands/basic.h"
#include "editor/files/file.h"
#include "editor/loop/bind.h"
#include "editor/macro/eval.h"
#include "editor/macro/exec.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "text/line.h"

namespace {

// Each case must end its own prompt. The check that no input remains shows that the ending key was
// read and nothing after it was typed in vain.
TEST(Getstring, EditingKeys) {
    struct Case {
        const char* what;
        std::string typed;
        // The limit passed to getstring counts the closing null, so a size of 4 keeps three
        // characters. In "abcd", DEL, "x" the d never gets in, DEL takes the c, and x fills its
        // place: "abx". The array itself holds NSTRING bytes, so no case may ask for more.
        int size;
        int status;
        std::string reply;
    } cases[] = {
        {"DEL erases",
            "abc\x7f"
            "d\r",
            NSTRING, STATUS_TRUE, "abd"},
        {"backspace erases", "ab\bc\r", NSTRING, STATUS_TRUE, "ac"},
        {"^U erases all", "abc\x15xy\r", NSTRING, STATUS_TRUE, "xy"},
        {"linefeed ends too", "ab\n", NSTRING, STATUS_TRUE, "ab"},
        {"empty reply", "\r", NSTRING, STATUS_FALSE, ""},
        {"DEL on empty reply",
            "\x7f\x7f"
            "a\r",
            NSTRING, STATUS_TRUE, "a"},
        {"^Q quotes a newline", "a\x11\nb\r", NSTRING, STATUS_TRUE, "a\nb"},
        {"^Q quotes the abort key", "\x11\x07\r", NSTRING, STATUS_TRUE, "\x07"},
        {"^Q quotes DEL", "\x11\x7f\r", NSTRING, STATUS_TRUE, "\x7f"},
        {"^Q quotes itself", "\x11\x11\r", NSTRING, STATUS_TRUE, "\x11"},
        {"size - 1 characters fit", "abcdef\r", 4, STATUS_TRUE, "abc"},
        {"full reply still erases",
            "abcd\x7f"
            "x\r",
            4, STATUS_TRUE, "abx"},
    };
    start_editor();
    for (const auto& c : cases) {
        feed(c.typed);
        char buf[NSTRING];
        EXPECT_EQ(getstring("Line to GOTO: ", buf, c.size, ctoec('\n')), c.status) << c.what;
        EXPECT_EQ(std::string(buf), c.reply) << c.what;
        EXPECT_TRUE(rec().input.empty()) << c.what;
    }
}

TEST(Getstring, AbortCallsCtrlg) {
    start_editor();
    feed("ab\x07");
    char buf[NSTRING];
    EXPECT_EQ(getstring("Name: ", buf, NSTRING, ctoec('\n')), STATUS_ABORT);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(rec().beeps, 1);
}

// With metac as the terminator, return no longer ends the reply but goes in as a newline, and the
// escape byte ends it.
TEST(Getstring, EscapeTerminatorLetsReturnStoreANewline) {
    start_editor();
    feed("a\rb\x1b");
    char buf[NSTRING];
    EXPECT_EQ(getstring("Search: ", buf, NSTRING, metac), STATUS_TRUE);
    EXPECT_EQ(std::string(buf), "a\nb");
}

// Types into a prompt without ending it and returns the message line.
std::string typed_so_far(const std::string& typed) {
    feed(typed);
    char buf[NSTRING];
    // Running out of keys throws NoMoreInput out of getstring, which leaves the prompt as it stood
    // after the last key. The reply in buf is of no use then; only the echo is looked at.
    try {
        getstring("P: ", buf, NSTRING, ctoec('\n'));
    } catch (NoMoreInput&) { }
    return message_line();
}

TEST(Getstring, EchoKeepsScreenAndColumnInStep) {
    struct Case {
        const char* what;
        std::string typed;
        std::string shown;
        // Columns count from 0 and "P: " fills 0 to 2, so a quoted newline after "a" leaves the
        // cursor at 3 + 1 + 4 = 8. Erasing everything goes back to column 3, though the expected
        // text is "P:" without its blank.
        int col;
    } cases[] = {
        {"printable", "ab", "P: ab", 5},
        {"quoted newline", "a\x11\n", "P: a<NL>", 8},
        {"DEL removes all of <NL>", "a\x11\nb\x7f\x7f", "P: a", 4},
        {"control character", "\x11\x01z", "P: ^Az", 6},
        {"DEL removes both columns of ^A", "x\x11\x01\x7f", "P: x", 4},
        {"^U removes everything", "a\x11\x01\x11\nb\x15", "P:", 3},
        {"quoted DEL shows in caret form", "\x11\x7fz", "P: ^?z", 6},
        {"DEL removes both columns of ^?", "x\x11\x7f\x7f", "P: x", 4},
    };
    start_editor();
    for (const auto& c : cases) {
        EXPECT_EQ(typed_so_far(c.typed), c.shown) << c.what;
        // ttcol is the column the editor believes in and cur_col the one the recording terminal
        // reached. Comparing both catches an erase that moves one but not the other.
        EXPECT_EQ(ttcol, c.col) << c.what;
        EXPECT_EQ(rec().cur_col, ttcol) << c.what;
    }
}

TEST(Getstring, HiddenInputStillShowsControlForms) {
    start_editor();
    disinp = false;
    feed("ab\x11\x01");
    char buf[NSTRING];
    try {
        getstring("Key: ", buf, NSTRING, ctoec('\n'));
    } catch (NoMoreInput&) { }
    EXPECT_EQ(message_line(), "Key: ^A");
    // disinp is global, so it is set back for the tests that follow. The catch above makes sure
    // this line is reached although the prompt never ends.
    disinp = true;
}

TEST(Mlyesno, IgnoresOtherKeys) {
    struct Case {
        std::string typed;
        int status;
    } cases[] = {
        {"y", STATUS_TRUE},
        {"Y", STATUS_TRUE},
        {"n", STATUS_FALSE},
        {"N", STATUS_FALSE},
        {"q\ry", STATUS_TRUE},
        {"\x07", STATUS_ABORT},
        {"x\x07", STATUS_ABORT},
    };
    start_editor();
    for (const auto& c : cases) {
        feed(c.typed);
        EXPECT_EQ(mlyesno("Discard changes"), c.status) << c.typed;
        EXPECT_TRUE(rec().input.empty()) << c.typed;
    }
    // An ignored key leaves the question waiting, so the input runs out here and the message line
    // must still show the question unchanged.
    feed("q");
    try {
        mlyesno("Discard changes");
    } catch (NoMoreInput&) { }
    EXPECT_EQ(message_line(), "Discard changes [y/n]?");
}

// Runs getname over `typed`; the name echoed so far goes to `shown`.
CommandFn name_of(const std::string& typed, std::string* shown = nullptr) {
    mlwrite(": ");
    feed(typed);
    // Stays null when the keys run out before a name is accepted, so a null result means either a
    // refused name or a prompt still waiting.
    CommandFn fn = nullptr;
    try {
        fn = getname();
    } catch (NoMoreInput&) { }
    if (shown) *shown = message_line();
    return fn;
}

TEST(Getname, Completion) {
    start_editor();
    std::string shown;
    EXPECT_EQ(name_of("fi ", &shown), nullptr);
    EXPECT_EQ(shown, ": fi") << "fill-paragraph, filter-buffer and find-file share only fi";
    // The first space can add nothing to "fi"; the n then makes "fin", which the second space
    // completes to the one name left.
    EXPECT_EQ(name_of("fi n ", &shown), filefind);
    EXPECT_EQ(shown, ": find-file");
    EXPECT_EQ(name_of("fin ", &shown), filefind);
    EXPECT_EQ(name_of("execute-macro-1 ", &shown), cbuf1);
    EXPECT_EQ(shown, ": execute-macro-1");
    // Completion stops where the matching names part, after "execute-"; the b typed in the next
    // case then settles it.
    EXPECT_EQ(name_of("exec ", &shown), nullptr);
    EXPECT_EQ(shown, ": execute-");
    EXPECT_EQ(name_of("exec b ", &shown), execbuf);
    EXPECT_EQ(shown, ": execute-buffer");
    EXPECT_EQ(name_of("y ", &shown), yank) << "the last entry is unique";
    EXPECT_EQ(name_of("next-line\r"), forwline);
    EXPECT_EQ(name_of("next\r"), nullptr) << "return takes exact names only";
    EXPECT_EQ(name_of("nexx\x7ft-line\r"), forwline);
    EXPECT_EQ(name_of("abc\x15yank\r"), yank);
    EXPECT_EQ(name_of("set\r"), setvar);
}

TEST(Getname, NoMatchRingsTheBell) {
    start_editor();
    std::string shown;
    EXPECT_EQ(name_of("zz ", &shown), nullptr);
    EXPECT_EQ(rec().beeps, 1);
    EXPECT_EQ(shown, ": zz");
}

TEST(Getname, AbortReturnsNoCommand) {
    start_editor();
    EXPECT_EQ(name_of("ya\x07"), nullptr);
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_TRUE(rec().input.empty());
}

TEST(NamedCommand, RunsTheCommandWithTheArgument) {
    start_editor();
    // The last space completes the name and is used up by that, so the buffer gets just the three
    // blanks of the argument.
    run_loop(keys("^U 3 M-X") + "insert-sp ");
    EXPECT_EQ(buffer_text(), "   \n");
}

TEST(NamedCommand, UnknownName) {
    start_editor();
    run_loop(keys("M-X") + "no-such\r");
    EXPECT_EQ(message_line(), "[No such function]");
}

}  // namespace
