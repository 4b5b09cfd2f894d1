// The ruler, the line-number margin and soft wrap as a user sees them, under
// xterm-256color and a UTF-8 locale; and with each of them off, the screen
// and the bytes sent are what they are without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keys.h"
#include "support/screen.h"

namespace {

// An editor in a fresh directory under LANG=C.UTF-8 on xterm-256color,
// editing f.txt (holding `text`) when text is given.
ScreenOptions modern(const std::string& text = "", int rows = 24, int cols = 80) {
    ScreenOptions o = text.empty() ? fresh() : fresh({{"f.txt", text}}, {"f.txt"});
    o.env.push_back({"LANG", "C.UTF-8"});
    o.term = "xterm-256color";
    o.rows = rows;
    o.cols = cols;
    return o;
}

void mode(Screen& s, const std::string& command, const std::string& name) {
    s.key("M-X");
    s.type(command + "\r" + name + "\r");
}

// The lines "1" to "n", each with its newline.
std::string numbered(long n) {
    std::string text;
    for (long i = 1; i <= n; i++) text += std::to_string(i) + "\n";
    return text;
}

// What the ruler shows at the right end of a mode line: " L<line> C<col> "
// ending two columns before the edge.
std::string ruler(const Screen& s, int row) {
    std::string m = s.row_full(row);
    size_t l = m.rfind(" L");
    return l == std::string::npos ? "" : m.substr(l + 1, m.size() - 3 - l - 1);
}

}  // namespace

TEST(RulerScreen, ShowsLineAndDisplayColumnAsCursorPositionCountsThem) {
    Screen s(modern("日本語abc\n\tx\n"));
    mode(s, "add-mode", "RULER");
    EXPECT_EQ(ruler(s, 22), "L1 C0");
    EXPECT_NE(s.row_full(22).find("(RULER)"), std::string::npos);
    struct Step {
        const char* keys;
        const char* shown;
    } steps[] = {
        {"^E", "L1 C9"},
        {"^B", "L1 C8"},
        {"^B ^B ^B", "L1 C4"},
        {"^B", "L1 C2"},
        {"^N ^A ^F", "L2 C8"},
        {"^F", "L2 C9"},
        {"^N", "L3 C0"},
    };
    for (const Step& st : steps) {
        s.key(st.keys);
        EXPECT_EQ(ruler(s, 22), st.shown) << st.keys;
    }
    // The same column as ^X= tells.
    s.key("^P ^P ^E ^B");
    s.key("^X=");
    EXPECT_EQ(s.message_line().substr(0, 16), "Line 1/3 Col 8/9");
    EXPECT_EQ(ruler(s, 22), "L1 C8");
    // The mode line ends with the fill after the ruler.
    std::string m = s.row_full(22);
    EXPECT_EQ(m.substr(m.size() - 9), " L1 C8 ==");
    EXPECT_TRUE(s.reverse(22, 75));
}

TEST(RulerScreen, FollowsTheEndOfAMillionLinesAndEditsThere) {
    Screen s(modern(numbered(1000000)));
    mode(s, "add-mode", "RULER");
    s.key("M->");
    EXPECT_EQ(ruler(s, 22), "L1000001 C0");
    s.key("^P");
    EXPECT_EQ(ruler(s, 22), "L1000000 C0");
    s.key("^E RET");
    EXPECT_EQ(ruler(s, 22), "L1000001 C0");
    s.key("M-<");
    EXPECT_EQ(ruler(s, 22), "L1 C0");
    s.type("\r\r");
    EXPECT_EQ(ruler(s, 22), "L3 C0");
    s.key("M->");
    EXPECT_EQ(ruler(s, 22), "L1000004 C0");
    s.key("^X=");
    EXPECT_EQ(s.message_line().substr(0, 23), "Line 1000004/1000004 Co");
    // Deleting lines at the top moves the numbers at the end: two empty
    // lines and the line "1" go.
    s.key("M-< ^K ^K ^K ^K M->");
    EXPECT_EQ(ruler(s, 22), "L1000001 C0");
}

TEST(RulerScreen, AGlobalModeGivesEveryNewBufferItsRuler) {
    Screen s(modern());
    mode(s, "add-global-mode", "RULER");
    s.key("^X B");
    s.type("other\r");
    s.type("ab");
    EXPECT_EQ(ruler(s, 22), "L1 C2");
    mode(s, "delete-mode", "RULER");
    EXPECT_EQ(ruler(s, 22), "");
}
