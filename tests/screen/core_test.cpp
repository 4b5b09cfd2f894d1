// The binding list, apropos and help, seen from the keyboard.
#include <gtest/gtest.h>

#include <fstream>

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
    EXPECT_EQ(s.row(4), "");
}

TEST(Help, NotOnlineWithoutTheFile) {
    Screen s(fresh());
    s.key("M-?");
    EXPECT_EQ(s.message_line(), "[Help file is not online]");
}

TEST(Help, ShowsTheFileFromTheCurrentDirectory) {
    ScreenOptions o = fresh();
    std::ofstream(o.cwd + "/tovik.hlp") << "Help text here\n";
    Screen s(o);
    s.key("M-?");
    EXPECT_EQ(s.row(0), "Help text here");
    s.type("x");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
}

}  // namespace
