// The mouse (MOUSE mode) and the system clipboard ($clipboard) as a user
// meets them under xterm-256color and a UTF-8 locale: clicks, the wheel and
// drags; the terminal's mouse reports switched on while the mode is on and
// off whenever the terminal is given back; kills and copies sent to the
// terminal's clipboard with OSC 52. With each off, the screen and the bytes
// sent are what they were before either existed.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

const std::string MOUSE_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
const std::string MOUSE_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// An editor on f.txt holding `text`, with `rc` as its startup file.
ScreenOptions with(
    const std::string& text, const std::string& rc, const std::string& termname = "xterm-256color") {
    ScreenOptions o = fresh({{"f.txt", text}, {".tovikrc", rc}}, {"f.txt"});
    o.term = termname;
    o.env.push_back({"LANG", "C.UTF-8"});
    return o;
}

ScreenOptions mouse_on(const std::string& text) { return with(text, "add-global-mode MOUSE\n"); }

// SGR mouse reports for screen row `row` and column `col` (from 0).
std::string report(int button, int row, int col, char final) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1)
        + final;
}
std::string press(int row, int col) { return report(0, row, col, 'M'); }
std::string drag(int row, int col) { return report(32, row, col, 'M'); }
std::string release(int row, int col) { return report(0, row, col, 'm'); }
std::string click(int row, int col) { return press(row, col) + release(row, col); }
std::string wheel_down(int row, int col) { return report(65, row, col, 'M'); }
std::string wheel_up(int row, int col) { return report(64, row, col, 'M'); }

std::string lines(int n) {
    std::string t;
    for (int i = 1; i <= n; i++) t += "line " + std::to_string(i) + "\n";
    return t;
}

// The screen rows that are mode lines, top to bottom.
std::vector<int> mode_lines(const Screen& s) {
    std::vector<int> v;
    for (int r = 0; r < 23; r++)
        if (contains(s.row(r), "Brindlepad 3.9e")) v.push_back(r);
    return v;
}

bool current(const Screen& s, int modeline) { return s.row(modeline).substr(0, 1) == "="; }

std::string dump(const Screen& s) {
    std::string out;
    for (const std::string& r : s.rows()) out += "|" + r + "\n";
    return out;
}

// The column ^X= reports for the point.
int reported_column(Screen& s) {
    s.key("^X=");
    std::string m = s.message_line();
    size_t at = m.find("Col ");
    return at == std::string::npos ? -1 : std::stoi(m.substr(at + 4));
}

}  // namespace

TEST(MouseScreen, OffTheTerminalIsNotAskedAndReportsChangeNothing) {
    Screen s(with("hello world\nsecond\n", "; nothing\n"));
    EXPECT_FALSE(contains(s.output(), "\x1b[?1000h")) << "no mouse reports asked for";
    EXPECT_FALSE(contains(s.output(), "\x1b[?1006h"));
    s.key("^N ^F");
    std::vector<std::string> before = s.rows();
    // Reports a terminal left on by another program might still send.
    s.send(click(0, 3) + wheel_down(0, 0) + press(0, 1) + drag(0, 4) + release(0, 6) + "\x1b[M #!");
    EXPECT_EQ(s.rows(), before) << dump(s);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 1);
    s.type("x");
    EXPECT_EQ(s.row(1), "sxecond") << "no byte of a report reached the text";
}

TEST(MouseScreen, ClicksMoveThePointInEitherWindowAndAModeLineChoosesItsWindow) {
    Screen s(mouse_on(lines(30)));
    EXPECT_TRUE(contains(s.row(22), "MOUSE")) << dump(s);
    s.key("^X2");
    std::vector<int> ml = mode_lines(s);
    ASSERT_EQ(ml.size(), 2u) << dump(s);
    ASSERT_TRUE(current(s, ml[0]));
    // A click in the lower window: that window is current, the point where
    // the click was.
    int r = ml[0] + 2;
    std::string shown = s.row(r);
    s.send(click(r, 3));
    EXPECT_EQ(s.cursor_row(), r);
    EXPECT_EQ(s.cursor_col(), 3);
    EXPECT_TRUE(current(s, ml[1])) << dump(s);
    EXPECT_FALSE(current(s, ml[0]));
    s.type("X");
    EXPECT_EQ(s.row(r), shown.substr(0, 3) + "X" + shown.substr(3));
    // Past the end of a line: its end.
    s.send(click(r + 1, 40));
    EXPECT_EQ(s.cursor_row(), r + 1);
    EXPECT_EQ(s.cursor_col(), static_cast<int>(s.row(r + 1).size()));
    // On the upper window's mode line: that window is current again, its
    // point where it was.
    s.send(click(ml[0], 10));
    EXPECT_TRUE(current(s, ml[0])) << dump(s);
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
    // In the upper window, on a row below the end of a short buffer: the end.
    s.send(click(4, 2));
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 2);
    // On the message line: nothing.
    s.send(click(23, 5));
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 2);
}

TEST(MouseScreen, AClickBelowTheEndOfTheTextGoesToTheEnd) {
    Screen s(mouse_on("one\ntwo\n"));
    s.send(click(10, 7));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 0);
    s.type("z");
    EXPECT_EQ(s.row(2), "z");
}

TEST(MouseScreen, AClickOnAWideCharactersRightHalfLandsOnIt) {
    Screen s(mouse_on("ab日本c\n"));
    struct Case {
        int col;   // clicked
        int want;  // where the cursor goes
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {7, 7}, {40, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        s.send(click(0, c.col));
        EXPECT_EQ(s.cursor_row(), 0);
        EXPECT_EQ(s.cursor_col(), c.want);
    }
    s.send(click(0, 5));
    s.key("^D");
    EXPECT_EQ(s.row(0), "ab日c");
}

TEST(MouseScreen, AClickOnALineScrolledSidewaysLandsOnTheCharacterShown) {
    std::string longline;
    for (int i = 0; i < 20; i++) longline += "0123456789";
    Screen s(mouse_on("short\n" + longline + "\n"));
    s.key("^N ^E");
    ASSERT_EQ(s.row(1).substr(0, 1), "$") << dump(s);
    for (int col : {10, 43}) {
        SCOPED_TRACE(col);
        char shown = s.row(1)[col];
        s.send(click(1, col));
        EXPECT_EQ(s.cursor_row(), 1);
        EXPECT_EQ(s.cursor_col(), col);
        int at = reported_column(s);
        ASSERT_GT(at, 80);
        EXPECT_EQ(longline[at], shown) << "column " << at;
    }
}

TEST(MouseScreen, TheWheelScrollsTheWindowUnderThePointerThreeLines) {
    Screen s(mouse_on(lines(100)));
    s.send(wheel_down(5, 0));
    EXPECT_EQ(s.row(0), "line 4");
    s.send(wheel_down(5, 0));
    EXPECT_EQ(s.row(0), "line 7");
    s.send(wheel_up(20, 3));
    EXPECT_EQ(s.row(0), "line 4");
    s.key("M-<");
    s.key("^X2");
    std::vector<int> ml = mode_lines(s);
    ASSERT_EQ(ml.size(), 2u);
    std::string upper = s.row(0);
    std::string lower = s.row(ml[0] + 1);
    int n = std::stoi(lower.substr(5));
    // The lower window scrolls; the upper one stays, and stays current.
    s.send(wheel_down(ml[0] + 3, 0));
    EXPECT_EQ(s.row(ml[0] + 1), "line " + std::to_string(n + 3)) << dump(s);
    EXPECT_EQ(s.row(0), upper);
    EXPECT_TRUE(current(s, ml[0]));
    EXPECT_LT(s.cursor_row(), ml[0]);
    // The wheel on a mode line scrolls that window too.
    s.send(wheel_down(ml[0], 0));
    EXPECT_EQ(s.row(0), "line 4");
}

TEST(MouseScreen, ADragMakesARegionThatCtrlWKills) {
    Screen s(mouse_on("hello world\nsecond line\n"));
    s.send(press(0, 6) + drag(0, 8));
    EXPECT_EQ(s.cursor_col(), 8) << "the point follows the drag";
    s.send(release(0, 11));
    s.key("^W");
    EXPECT_EQ(s.row(0), "hello");  // and a blank
    // Upwards over two lines: the region is the same either way.
    s.send(press(1, 6) + drag(1, 3) + drag(0, 4) + release(0, 2));
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^W");
    EXPECT_EQ(s.row(0), "he line");
    EXPECT_EQ(s.row(1), "");
    s.key("^Y");
    EXPECT_EQ(s.row(0), "hello");
    EXPECT_EQ(s.row(1), "second line");
}

TEST(MouseScreen, AClickAloneSetsNoMark) {
    Screen s(mouse_on("hello world\n"));
    s.send(click(0, 4));
    s.key("^W");
    EXPECT_EQ(s.message_line(), "No mark set in this window");
    EXPECT_EQ(s.row(0), "hello world");
}

TEST(MouseScreen, AtAPromptTheMouseGivesNothingToTheReply) {
    Screen s(mouse_on("hello world\n"));
    s.key("^S");
    s.send(click(0, 8) + wheel_down(0, 0));
    s.type("wor");
    s.key("ESC");  // ends the pattern
    s.wait_untimed();
    EXPECT_EQ(s.cursor_col(), 9) << s.message_line();
}

TEST(MouseScreen, ReportingFollowsTheModeAndIsOffWhileTheTerminalIsGivenBack) {
    Screen s(mouse_on("text\n"));
    EXPECT_TRUE(contains(s.output(), MOUSE_ON));
    // A shell command has the terminal without the reports.
    size_t mark = s.output().size();
    s.key("^X!");
    s.type("true\r");
    std::string during = s.output_since(mark);
    EXPECT_TRUE(contains(during, MOUSE_OFF)) << "off for the command";
    EXPECT_GT(during.rfind(MOUSE_ON), during.find(MOUSE_OFF)) << "and on again after it";
    s.type(" ");
    // The reports are on while the current buffer or the global modes have
    // MOUSE (the buffer took it from the global modes when it was made).
    struct Step {
        std::string keys, text, sent;  // sent: the switch sent, empty for none
    } steps[] = {
        {"M-^M", "MOUSE\r", ""},
        {"^X^M", "MOUSE\r", MOUSE_OFF},
        {"^XM", "MOUSE\r", MOUSE_ON},
        {"^XB", "other\r", MOUSE_OFF},
        {"^XB", "f.txt\r", MOUSE_ON},
        {"M-M", "MOUSE\r", ""},
        {"^XB", "other\r", ""},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.keys + " " + st.text);
        mark = s.output().size();
        s.key(st.keys);
        s.type(st.text);
        std::string sent = s.output_since(mark);
        EXPECT_EQ(contains(sent, MOUSE_ON), st.sent == MOUSE_ON);
        EXPECT_EQ(contains(sent, MOUSE_OFF), st.sent == MOUSE_OFF);
    }
    mark = s.output().size();
    s.key("^X^C");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(contains(s.output_since(mark), MOUSE_OFF)) << "off when leaving";
}

TEST(MouseScreen, AnEmergencyExitTurnsTheReportsOff) {
    Screen s(mouse_on("text\n"));
    s.type("x");  // a change: the emergency copy is written
    size_t mark = s.output().size();
    kill(s.pid(), SIGTERM);
    EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
    EXPECT_TRUE(contains(s.output_since(mark), MOUSE_OFF));
}

TEST(MouseScreen, SuspendingTurnsTheReportsOffUntilTheEditorRunsAgain) {
    ScreenOptions o = mouse_on("still here\n");
    // Under a job-control shell that waits for a line before "fg".
    std::string cmd = std::string(BRINDLEPAD_BIN) + " f.txt; read line; fg";
    o.program = "/bin/sh";
    o.args = {"-m", "-c", cmd};
    Screen s(o);
    ASSERT_EQ(s.row(0), "still here") << dump(s);
    size_t mark = s.output().size();
    s.key("^XD");
    std::string stopped = s.output_since(mark);
    EXPECT_TRUE(contains(stopped, MOUSE_OFF));
    EXPECT_FALSE(contains(stopped, MOUSE_ON));
    mark = s.output().size();
    s.type("\n");
    EXPECT_TRUE(contains(s.output_since(mark), MOUSE_ON)) << "on again after fg";
    s.send(click(0, 6));
    s.type("!");
    EXPECT_EQ(s.row(0), "still !here");
}

TEST(MouseScreen, ATerminalThatCannotReportIsNotAsked) {
    Screen s(with("text\n", "add-global-mode MOUSE\n", "vt100"));
    EXPECT_FALSE(contains(s.output(), "\x1b[?100"));
}

namespace {

// The OSC 52 sequence that gives the clipboard the text whose base64 is b64.
std::string osc52(const std::string& b64) { return "\x1b]52;c;" + b64 + "\x07"; }

}  // namespace

TEST(ClipboardScreen, KillsAndCopiesGoToTheClipboardOnlyWhenTheVariableIsTrue) {
    std::vector<std::string> finals;
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "TRUE" : "FALSE");
        Screen s(with("hello world\nsecond\n", on ? "set $clipboard TRUE\n" : "; nothing\n"));
        struct Step {
            std::string keys, b64;  // the kill buffer after the keys, in base64
        } steps[] = {
            {"^K", "aGVsbG8gd29ybGQ="},       // "hello world"
            {"^K", "aGVsbG8gd29ybGQK"},       // "hello world\n": kills add up
            {"M-. ^E M-W", "c2Vjb25k"},       // copy-region: "second"
            {"^A ^F ^F ^F M-D", "b25kCg=="},  // delete-next-word: "ond\n"
        };
        for (const Step& st : steps) {
            SCOPED_TRACE(st.keys);
            size_t mark = s.output().size();
            s.key(st.keys);
            std::string sent = s.output_since(mark);
            if (on) {
                EXPECT_TRUE(contains(sent, osc52(st.b64)));
                EXPECT_EQ(sent.find("\x1b]52"), sent.rfind("\x1b]52")) << "once a command";
            } else {
                EXPECT_FALSE(contains(sent, "\x1b]52"));
            }
            EXPECT_FALSE(contains(s.message_line(), "hello")) << "the text is not shown";
            EXPECT_FALSE(contains(s.message_line(), "ond"));
        }
        // Moving and yanking give the clipboard nothing.
        size_t mark = s.output().size();
        s.key("^N ^Y ^P");
        EXPECT_FALSE(contains(s.output_since(mark), "\x1b]52"));
        finals.push_back(s.row(0) + "|" + s.row(1) + "|" + s.row(2));
        EXPECT_FALSE(contains(s.output(), "hello world\x07"));
    }
    EXPECT_EQ(finals[0], finals[1]) << "the screen is the same either way";
}

TEST(ClipboardScreen, TextOverTheLimitIsNotSentAndSaidOnce) {
    std::string big(200 * 1024, 'x');
    Screen s(with(big + "\nsmall\n", "set $clipboard TRUE\n"));
    size_t mark = s.output().size();
    s.key("^K");
    EXPECT_EQ(s.message_line(), "[Too large for the clipboard]");
    s.key("^K");  // the same kill, grown
    EXPECT_EQ(s.message_line(), "");
    EXPECT_FALSE(contains(s.output_since(mark), "\x1b]52"));
    s.key("^E ^B ^B ^K");  // a kill of its own, small: "ll"
    EXPECT_TRUE(contains(s.output_since(mark), osc52("bGw=")));
}

TEST(ClipboardScreen, ATerminalWithoutAClipboardIsNotSentOne) {
    Screen s(with("hello\n", "set $clipboard TRUE\n", "vt100"));
    s.key("^K");
    EXPECT_FALSE(contains(s.output(), "\x1b]52"));
    EXPECT_EQ(s.row(0), "");
}
