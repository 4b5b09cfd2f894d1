// The editor on different terminals: missing or unknown TERM, entries
// without erase-to-end-of-line or stand-out, and losing the terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include "support/screen.h"

namespace {

// A small terminal entry: clear, cursor motion and cursor up, plus `extra`.
std::string entry(const std::string& name, const std::string& extra) {
    return name
        + "|test terminal,\n\tcols#80, lines#24,\n"
          "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, cuu1=\\E[A,\n"
        + (extra.empty() ? "" : "\t" + extra + "\n");
}

std::string mode_line(const std::string& head, char fill = '=') {
    std::string s = head;
    s.resize(80, fill);
    return s;
}

}  // namespace

TEST(Terminal, UnsetTermIsFatal) {
    ScreenOptions o = fresh();
    o.unset_term = true;
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.row(0), "Environment variable TERM not defined!");
}

TEST(Terminal, UnknownTermIsFatal) {
    ScreenOptions o = fresh();
    o.term = "no-such-terminal-type";
    o.terminfo_dir = make_temp_dir();  // an empty database
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.row(0), "Unknown terminal type no-such-terminal-type!");
}

TEST(Terminal, UnknownTermNameCannotDriveTheTerminal) {
    ScreenOptions o = fresh();
    o.term = "no\x1b[7mterm";
    o.terminfo_dir = make_temp_dir();
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.row(0), "Unknown terminal type no^[[7mterm!");
    EXPECT_FALSE(s.reverse(0, 30));
}

TEST(Terminal, EntryWithoutCursorMotionIsFatal) {
    ScreenOptions o = fresh();
    o.terminfo_dir = compile_terminfo(
        "brindle-nocup|test terminal,\n\tcols#80, lines#24,\n\tclear=\\E[H\\E[2J, cuu1=\\E[A,\n");
    o.term = "brindle-nocup";
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.row(0), "Incomplete termcap entry");
}

TEST(Terminal, WithoutEraseToEndOfLine) {
    ScreenOptions o = fresh();
    o.terminfo_dir = compile_terminfo(entry("brindle-noce", "smso=\\E[7m, rmso=\\E[27m,"));
    o.term = "brindle-noce";
    Screen s(o);
    EXPECT_EQ(s.row_full(22), mode_line("== Brindlepad 3.9e () == main "));
    EXPECT_TRUE(s.reverse(22, 40));
    s.type("0123456789abcdefghij");
    s.key("^U 1 0 DEL");
    EXPECT_EQ(s.row(0), "0123456789");
    s.key("^W");  // a long message, then a short one
    EXPECT_EQ(s.message_line(), "No mark set in this window");
    s.key("M-SPC");
    EXPECT_EQ(s.message_line(), "[Mark set]");
    s.type("\rxyz");
    EXPECT_EQ(s.row(1), "xyz");
    EXPECT_EQ(s.output().find("\x1b[K"), std::string::npos);
    s.key("^U 7 ^X^C");
    EXPECT_EQ(s.wait_exit(), 7);
}

TEST(Terminal, WithoutStandOut) {
    ScreenOptions o = fresh();
    o.terminfo_dir = compile_terminfo(entry("brindle-noso", "el=\\E[K,"));
    o.term = "brindle-noso";
    Screen s(o);
    EXPECT_EQ(s.row_full(22), mode_line("== Brindlepad 3.9e () == main "));
    for (int c = 0; c < 80; c++) EXPECT_FALSE(s.reverse(22, c)) << "column " << c;
    s.type("typed");
    EXPECT_EQ(s.row(0), "typed");
    EXPECT_EQ(s.row_full(22), mode_line("=* Brindlepad 3.9e () == main "));
    EXPECT_EQ(s.output().find("\x1b[7m"), std::string::npos);
}

TEST(Terminal, OtherScreenSizes) {
    ScreenOptions o = fresh();
    o.rows = 10;
    o.cols = 40;
    Screen s(o);
    EXPECT_EQ(s.row_full(8), mode_line("== Brindlepad 3.9e () == main ").substr(0, 40));
    s.type("abc");
    EXPECT_EQ(s.row(0), "abc");
}

// A terminal taller than 127 rows: the window, its mode line and the cursor
// rows all lie beyond what 8 bits would hold.
TEST(Terminal, TallScreen) {
    ScreenOptions o = fresh();
    o.rows = 150;
    Screen s(o);
    EXPECT_EQ(s.row_full(148), mode_line("== Brindlepad 3.9e () == main "));
    EXPECT_TRUE(s.reverse(148, 0));
    std::string text;
    for (int i = 1; i <= 140; i++) text += "L" + std::to_string(i) + "\r";
    s.type(text);
    s.key("M-<");
    EXPECT_EQ(s.row(139), "L140");
    EXPECT_EQ(s.row(140), "");
    s.key("M->");  // past the empty line the last return made
    EXPECT_EQ(s.cursor_row(), 141);
    s.key("M-< ^U 1 3 0 ^N");
    EXPECT_EQ(s.cursor_row(), 130);
    EXPECT_EQ(s.row(0), "L1");
    s.type("!");
    EXPECT_EQ(s.row(130), "!L131");
    s.key("^X=");
    EXPECT_EQ(s.message_line().substr(0, 13), "Line 131/142 ");
    EXPECT_EQ(s.cursor_row(), 130);
    s.key("M-< ^U 1 4 0 ^N ^V");  // a page: 146 lines on from the top
    EXPECT_EQ(s.row(0), "");
    EXPECT_EQ(s.cursor_row(), 0);
}

// Losing the terminal ends the editor promptly (wait_exit is bounded) with
// status 1, whether it first sees end of file or the hang-up signal.
TEST(Terminal, HangupEndsTheEditor) {
    Screen s(fresh());
    s.type("unsaved");
    s.hangup();
    EXPECT_EQ(s.wait_exit(), 1);
}

// Standard input at end of file from the start: the editor does not spin
// reading, it puts the terminal back and exits with status 1.
TEST(Terminal, EndOfFileOnStandardInputEndsTheEditor) {
    ScreenOptions o = fresh();
    o.program = "/bin/sh";
    o.args = {"-c", std::string("exec ") + BRINDLEPAD_BIN + " </dev/null"};
    o.wait_for_start = false;
    without_alternate_screen(o);
    Screen s(o);
    EXPECT_EQ(s.wait_exit(), 1);
    EXPECT_EQ(s.cursor_row(), 23);
}

// A SIGHUP sent while the terminal is still there ends the editor by that
// signal, so the shell sees it.
TEST(Terminal, HangupSignalEndsTheEditorByThatSignal) {
    Screen s(fresh());
    s.type("unsaved");
    kill(s.pid(), SIGHUP);
    EXPECT_EQ(s.wait_exit(), 128 + SIGHUP);
}

TEST(Terminal, TerminateSignalEndsTheEditorByThatSignal) {
    Screen s(fresh());
    kill(s.pid(), SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
}
