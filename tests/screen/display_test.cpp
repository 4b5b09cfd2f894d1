// The display as the user's terminal receives it: outside text on the
// message line cannot drive the terminal, and a stop and continue from
// outside brings a full redraw.
#include <signal.h>

#include <gtest/gtest.h>

#include "support/screen.h"

namespace {

ScreenOptions fresh() {
    ScreenOptions o;
    o.cwd = make_temp_dir();
    o.env = {{"HOME", o.cwd}};
    return o;
}

}  // namespace

TEST(MessageLine, EscapeInAMessageIsShownNotSent) {
    Screen s(fresh());
    s.key("M-X");
    s.type("write-message\r");
    s.key("^Q ESC");
    s.type("[2Jred\x01");
    size_t mark = s.output().size();
    s.key("RET");
    EXPECT_EQ(s.message_line(), "^[[2Jred^A");
    std::string sent = s.output_since(mark);
    EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos) << sent;
    EXPECT_EQ(sent.find('\x01'), std::string::npos) << sent;
}

TEST(Suspension, ContinueAfterAnOutsideStopRedrawsEverything) {
    Screen s(fresh());
    s.type("hello");
    ASSERT_EQ(kill(s.pid(), SIGSTOP), 0);
    ASSERT_EQ(kill(s.pid(), SIGCONT), 0);
    size_t mark = s.output().size();
    s.type("!");
    std::string sent = s.output_since(mark);
    EXPECT_NE(sent.find("\x1b[2J"), std::string::npos) << sent;
    EXPECT_EQ(s.row(0), "hello!");
    EXPECT_EQ(s.row(22).substr(0, 3), "=* ");
    EXPECT_EQ(s.cursor_col(), 6);
}
