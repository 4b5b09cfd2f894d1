// The harness itself: key spelling, and a program started under the pty.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/keys.h"
#include "support/screen.h"

// Checks the helpers that screen tests stand on: the translation from key spellings to bytes, the
// terminfo compiler, and Screen driving a child under a pty. The Screen tests run short /bin/sh
// scripts whose output is known byte for byte, so a mismatch points at the harness and not at an
// editor. Typing returns once the child waits for input again, which is why rows are compared
// straight after it with no sleeps. The closing tests shorten the time limit through the
// environment before they build a Screen.
TEST(Keys, SpellingsBecomeKeyboardBytes) {
    // Literals such as "\x18" "E" are split because a hex escape takes in every hex digit after
    // it: "\x18E" would be one escape, not two bytes.
    struct Case {
        const char* spelling;
        // A std::string, so that the one NUL byte expected for "^@" counts; as a C string it would
        // compare as empty.
        std::string bytes;
    } cases[] = {
        {"^A", "\x01"},
        {"^a", "\x01"},
        {"^X^F", "\x18\x06"},
        {"^XE",
            "\x18"
            "E"},
        {"^X(", "\x18("},
        {"^X^", "\x18^"},
        {"^X", "\x18"},
        {"M-F",
            "\x1b"
            "F"},
        {"M-f",
            "\x1b"
            "f"},
        {"M-^F", "\x1b\x06"},
        {"M-<", "\x1b<"},
        {"M-SPC", "\x1b "},
        {"M-DEL", "\x1b\x7f"},
        {"^", "^"},
        {"^@", std::string(1, '\0')},
        {"RET LFD TAB ESC DEL SPC BS", "\r\n\t\x1b\x7f \b"},
        {"^U 1 2 ^X^C",
            "\x15"
            "12"
            "\x18\x03"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(keys(c.spelling), c.bytes) << c.spelling;
}

TEST(Keys, UnknownSpellingsAreRejected) {
    // Several are one step from a valid spelling: "^Xab" has a character more than "^XE", and "M-"
    // lacks the key that "M-F" has.
    for (const char* bad : {"abc", "^1", "M-", "^Xab", "RETURN"})
        EXPECT_THROW(keys(bad), std::invalid_argument) << bad;
}

TEST(Harness, TerminfoCompilesIntoADirectory) {
    std::string dir = compile_terminfo("dumbish|tiny test terminal,\n\tcols#80, lines#24,\n"
                                       "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH,\n");
    // Terminfo files an entry under the first letter of its name, hence "d" for dumbish.
    EXPECT_EQ(access((dir + "/d/dumbish").c_str(), R_OK), 0);
    // each call compiles into a directory of its own
    std::string again = compile_terminfo("dumbish|tiny test terminal,\n\tcols#80, lines#24,\n");
    EXPECT_NE(again, dir);
    EXPECT_EQ(access((again + "/d/dumbish").c_str(), R_OK), 0);
}

namespace {
// A stand-in program: raw mode, a greeting, then every byte echoed back.
ScreenOptions echo_program() {
    ScreenOptions o;
    o.program = "/bin/sh";
    // Raw mode is set before the greeting, so once "ready>" shows, keys reach cat unbuffered. With
    // echo off, each byte appears once, written by cat.
    o.args = {"-c", "stty raw -echo; printf 'ready>'; exec cat"};
    return o;
}
}  // namespace

TEST(Harness, EachStepSeesEverythingTheProgramWrote) {
    Screen s(echo_program());
    EXPECT_EQ(s.row(0), "ready>");
    std::string expect = "ready>";
    for (int i = 0; i < 60; i++) {
        std::string c(1, static_cast<char>('a' + i % 26));
        s.type(c);
        expect += c;
        ASSERT_EQ(s.row(0), expect) << "after key " << i;
        // Columns count from 0, so the cursor sits at the text's length: 7 after "ready>a".
        ASSERT_EQ(s.cursor_col(), static_cast<int>(expect.size()));
    }
    // Marks the end of the raw output so far, so the next check sees just the bytes echoed for the
    // escape sequence.
    size_t mark = s.output().size();
    s.type("\x1b[7mR\x1b[m");
    EXPECT_EQ(s.output_since(mark), "\x1b[7mR\x1b[m");
    EXPECT_TRUE(s.reverse(0, static_cast<int>(expect.size())));
    EXPECT_FALSE(s.reverse(0, 0));
}

TEST(Harness, ExitStatusAndHangup) {
    ScreenOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", "printf bye; exit 7"};
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 7);
    EXPECT_EQ(s.row(0), "bye");

    Screen t(echo_program());
    t.hangup();
    EXPECT_NE(t.wait_exit(), 0);
}

TEST(Harness, EnvironmentAndDirectoryReachTheChild) {
    std::string dir = make_temp_dir();
    ScreenOptions o;
    o.program = "/bin/sh";
    o.unset_term = true;
    o.cwd = dir;
    o.env = {{"GREETING", "hi"}};
    // ${TERM-none} yields "none" only when TERM is unset; an empty TERM would print nothing
    // between the colons.
    o.args = {"-c", "printf '%s:%s:%s' \"$GREETING\" \"${TERM-none}\" \"$(pwd)\""};
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.row(0), "hi:none:" + dir);
}

TEST(Harness, IdleWhileAProgramItStartedReadsTheTerminal) {
    ScreenOptions o;
    o.program = "/bin/sh";
    // The shell waits for `head`, which reads the terminal.
    o.args = {"-c", "stty raw -echo; printf 'go>'; head -c 3; printf '<done'; exec cat"};
    Screen s(o);
    EXPECT_EQ(s.row(0), "go>");
    // Exactly the three bytes head waits for; with two, "<done" would not be printed.
    s.type("xyz");
    EXPECT_EQ(s.row(0), "go>xyz<done");
}

// A program that pauses before it draws is not idle while it pauses: the
// step ends only once it is waiting for input again, everything drawn.
TEST(Harness, AStepWaitsThroughAPauseBeforeTheProgramDraws) {
    ScreenOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", "stty raw -echo; printf 'a'; sleep 0.2; printf 'b'; exec cat"};
    Screen s(o);
    // Taking the 0.2 s sleep for idleness would leave just "a" here.
    EXPECT_EQ(s.row(0), "ab");
    s.type("x");
    EXPECT_EQ(s.row(0), "abx");
}

namespace {
// Not owned: it points at a Screen on the running test's stack and is cleared before that test
// ends.
Screen* busy_screen = nullptr;  // for the failure checks below, which see no locals

// Steps time out after 0.3 s while it lives; the setting is put back after.
struct ShortSteps {
    bool had = std::getenv("BRINDLE_SCREEN_TIMEOUT") != nullptr;
    // Copied before the constructor body overwrites the variable; `had` tells an unset variable
    // from an empty one.
    std::string saved = had ? std::getenv("BRINDLE_SCREEN_TIMEOUT") : "";
    ShortSteps() { setenv("BRINDLE_SCREEN_TIMEOUT", "0.3", 1); }
    ~ShortSteps() {
        if (had)
            setenv("BRINDLE_SCREEN_TIMEOUT", saved.c_str(), 1);
        else
            unsetenv("BRINDLE_SCREEN_TIMEOUT");
    }
};
}  // namespace

// A wait that reaches its limit fails the test, saying what it waited for.
TEST(Harness, AWaitThatReachesItsLimitFailsNamingIt) {
    // Declared before the Screen, so the limit is in force when that is built and restored only
    // after it is destroyed.
    ShortSteps short_steps;
    ScreenOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", "stty raw -echo; printf 'go>'; exec cat"};
    Screen s(o);
    busy_screen = &s;
    // Passes only if the block records exactly one non-fatal failure containing this text. The
    // catch keeps an exception from ending the test early.
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                busy_screen->wait_exit();
            } catch (const std::runtime_error&) { }
        },
        "editor did not exit within the time limit");
    // No key has been sent, so cat stays blocked reading and never turns busy.
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                busy_screen->wait_busy();
            } catch (const std::runtime_error&) { }
        },
        "editor did not start working on the keys sent within the time limit");
    busy_screen = nullptr;
}

TEST(Harness, AProgramThatNeverWaitsForInputFailsTheStep) {
    ShortSteps short_steps;
    ScreenOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", "stty raw -echo; while :; do :; done"};
    // The loop never reads the terminal, so waiting for the start would hit the limit in the
    // constructor, outside the expected-failure block.
    o.wait_for_start = false;
    Screen s(o);
    busy_screen = &s;
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                busy_screen->wait_idle();
            } catch (const std::runtime_error&) { }
        },
        "editor did not become idle within the time limit");
    busy_screen = nullptr;
}
