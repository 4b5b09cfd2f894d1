// Start-up as the user sees it: files named on the command line and the
// options that act on them.
#include <gtest/gtest.h>

#include <fstream>

#include "support/screen.h"

namespace {

// An editor started in a fresh directory holding "one.txt" (three lines)
// and "two.txt", with `args` on its command line.
ScreenOptions started_with(std::vector<std::string> args) {
    return fresh({{"one.txt", "alpha\nbeta gamma\ndelta\n"}, {"two.txt", "second file\n"}}, args);
}

TEST(Startup, FirstFileIsShownInsteadOfMain) {
    Screen s(started_with({"one.txt", "two.txt"}));
    EXPECT_EQ(s.row(0), "alpha");
    EXPECT_EQ(s.row(2), "delta");
    EXPECT_NE(s.row(22).find("one.txt"), std::string::npos) << s.row(22);
    EXPECT_EQ(s.cursor_row(), 0);
    // the other file is a buffer too, read when first shown
    s.key("^XX");
    EXPECT_EQ(s.row(0), "second file");
    s.key("^XX");
    EXPECT_EQ(s.row(0), "alpha") << "the buffer \"main\" is gone";
}

TEST(Startup, OptionsThatPlaceThePointOrAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // the message line once started
        int row, col;         // the cursor
    };
    const Case cases[] = {
        {{"-g3", "one.txt"}, "", 2, 0},                       // goto line
        {{"-G0", "one.txt"}, "[Bogus goto argument]", 0, 0},  // no line 0
        {{"-sgamma", "one.txt"}, "", 1, 10},                  // after the match
        {{"-g2", "-sdelta", "one.txt"}, "[Can not search and goto at the same time!]", 0, 0},
        {{"-q", "-", "one.txt"}, "", 0, 0},  // unknown ones ignored
    };
    for (const Case& c : cases) {
        std::string what = c.args[0] + " " + c.args[1];
        Screen s(started_with(c.args));
        EXPECT_EQ(s.row(0), "alpha") << what;
        EXPECT_EQ(s.message_line(), c.message) << what;
        EXPECT_EQ(s.cursor_row(), c.row) << what;
        EXPECT_EQ(s.cursor_col(), c.col) << what;
    }
}

TEST(Startup, ViewFlagAppliesToTheFollowingFilesUntilE) {
    Screen s(started_with({"-v", "one.txt", "-e", "two.txt"}));
    s.type("x");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(s.row(0), "alpha");
    s.key("^XX");
    s.type("x");
    EXPECT_EQ(s.row(0), "xsecond file");
}

TEST(Startup, RestrictedModeRefusesFileCommands) {
    Screen s(started_with({"-r", "one.txt"}));
    s.key("^X^F");
    EXPECT_EQ(s.message_line(), "[That command is RESTRICTED]");
}

TEST(Startup, MissingStartupFileIsNoError) {
    Screen s(started_with({"@nosuch.cmd", "-a"}));
    EXPECT_EQ(s.message_line(), "");
    s.type("ok");
    EXPECT_EQ(s.row(0), "ok");
}

TEST(Startup, KeyOptionReadsTheFileDeciphered) {
    // write a file enciphered with the key, then read it back with -k
    ScreenOptions o = started_with({"-ksecret", "plain.txt"});
    {
        Screen w(o);
        w.type("hidden words");
        w.key("^X^S");
        w.key("^X^C");
        EXPECT_EQ(w.wait_exit(), 0);
    }
    std::ifstream in(o.cwd + "/plain.txt");
    std::string disk;
    std::getline(in, disk);
    EXPECT_EQ(disk.size(), 12u);
    EXPECT_NE(disk, "hidden words") << "stored enciphered";
    Screen r(o);
    EXPECT_EQ(r.row(0), "hidden words");
}

}  // namespace
