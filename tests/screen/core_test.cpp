// The binding list, apropos and help, seen from the keyboard.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

TEST(BindingList, DescribeBindingsInASplitWindow) {
    Screen s(fresh());
    s.key("M-X");
    s.type("describe-b ");
    // the list takes the upper window of the split; "main" stays below
    EXPECT_EQ(s.row(0), "abort-command            ^G");
    EXPECT_EQ(s.row(1), "add-mode                 ^XM");
    EXPECT_NE(s.row(10).find("Binding list"), std::string::npos) << s.row(10);
    EXPECT_NE(s.row(22).find("main"), std::string::npos) << s.row(22);
    EXPECT_EQ(s.message_line(), "");
    s.type("x");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

TEST(BindingList, AproposListsMatchingNamesWithTheirKeys) {
    Screen s(fresh());
    s.key("M-A");
    EXPECT_EQ(s.message_line(), "Apropos string:");
    s.type("previous-w\r");
    EXPECT_EQ(s.row(0), "delete-previous-word     M-^H");
    EXPECT_EQ(s.row(1).substr(0, 27), "                         M-");  // then DEL, shown as ^?
    EXPECT_EQ(s.row(2), "previous-window          ^XP");
    EXPECT_EQ(s.row(3), "previous-word            M-B");
    EXPECT_EQ(s.row(4), "                         FN^B");  // Ctrl-Left
    EXPECT_EQ(s.row(5), "");
}

// A list already on the screen is filled again in its own window: the
// screen is not split further, and each reply's list is the one shown.
TEST(BindingList, AproposAgainReusesTheListWindow) {
    Screen s(fresh());
    for (const char* reply : {"line", "wrap", "save"}) {
        SCOPED_TRACE(reply);
        s.key("M-A");
        s.type(std::string(reply) + "\r");
        EXPECT_EQ(s.message_line(), "");
        EXPECT_NE(s.row(0).find(reply), std::string::npos) << s.row(0);
        EXPECT_NE(s.row(10).find("Binding list"), std::string::npos) << s.row(10);
        EXPECT_NE(s.row(22).find("main"), std::string::npos) << s.row(22);
    }
    s.key("M-A");
    s.type("no-such-name\r");
    EXPECT_EQ(s.row(0), "");
    EXPECT_NE(s.row(10).find("Binding list"), std::string::npos) << s.row(10);
}

// The first line of the project's help file.
std::string help_first_line() {
    std::ifstream in(BRINDLE_SOURCE_DIR "/doc/tovik.hlp");
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(Help, NotOnlineWithoutTheFile) {
    // A copy of the program in a directory with no share/ beside it, on a
    // machine where nothing is installed, finds no help file.
    struct stat st;
    if (stat(BRINDLE_INSTALLED_HELP, &st) == 0) GTEST_SKIP() << "a help file is installed on this machine";
    ScreenOptions o = fresh();
    std::string bin = o.cwd + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    std::filesystem::copy_file(BRINDLEPAD_BIN, bin + "/brindlepad");
    o.program = bin + "/brindlepad";
    Screen s(o);
    s.key("M-?");
    EXPECT_EQ(s.message_line(), "[Help file is not online]");
}

TEST(Help, TheBuildTreeFindsItsHelpFile) {
    Screen s(fresh());
    s.key("M-?");
    EXPECT_EQ(s.row(0), help_first_line());
    EXPECT_NE(s.row(10).find("tovik.hlp"), std::string::npos) << s.row(10);
    EXPECT_NE(s.row(22).find("main"), std::string::npos) << s.row(22);
    s.type("x");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

TEST(Help, FunctionKeyOneShowsHelpWhenBound) {
    // xterm's F1, decoded and bound to help.
    {
        Screen probe(fresh());
        probe.key("^X?");
        probe.send("\033OP");
        ASSERT_EQ(probe.message_line(), ": describe-key FN1 help");
    }
    Screen s(fresh());
    s.send("\033OP");
    EXPECT_EQ(s.row(0), help_first_line());
}

TEST(FirstScreen, AHintOnAFirstStartGoneWithTheFirstKey) {
    const std::string hint = "[^X^C leaves, M-? or F1 for help, ^G aborts]";
    {
        Screen s(fresh());
        EXPECT_EQ(s.message_line(), hint);
        s.key("^F");
        EXPECT_EQ(s.message_line(), "");
    }
    {  // a file named: no hint
        Screen s(fresh({}, {"f"}));
        EXPECT_NE(s.message_line(), hint);
    }
    {  // a startup file of the user's: no hint
        Screen s(fresh({{".tovikrc", "set $fillcol 60\n"}}));
        EXPECT_EQ(s.message_line(), "");
    }
}

TEST(Help, ShowsTheFileFromTheCurrentDirectory) {
    ScreenOptions o = fresh();
    write_file(o.cwd + "/tovik.hlp", "Help text here\n");
    Screen s(o);
    s.key("M-?");
    EXPECT_EQ(s.row(0), "Help text here");
    s.type("x");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

}  // namespace
