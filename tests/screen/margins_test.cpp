// The ruler, the line-number margin and soft wrap as a user sees them, under
// xterm-256color and a UTF-8 locale; and with each of them off, the screen
// and the bytes sent are what they are without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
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

// A buffer coloured as a language names it beside the ruler; plain text and
// a buffer with the ruler off show no name.
TEST(RulerScreen, NamesTheLanguageOfTheBuffer) {
    ScreenOptions o = fresh({{"x.c", "int main(void) { return 0; }\n"}}, {"x.c"});
    o.env.push_back({"LANG", "C.UTF-8"});
    o.term = "xterm-256color";
    Screen s(o);
    std::string m = s.row_full(22);
    EXPECT_EQ(m.find(" c L"), std::string::npos) << m;
    mode(s, "add-mode", "RULER");
    m = s.row_full(22);
    EXPECT_EQ(m.substr(m.size() - 11), " c L1 C0 ==") << m;
    s.key("^E");
    m = s.row_full(22);
    EXPECT_EQ(m.substr(m.size() - 12), " c L1 C28 ==") << m;
    s.key("M-X");
    s.type("execute-command-line\rset $syntax \"\"\r");
    m = s.row_full(22);
    EXPECT_EQ(m.substr(m.size() - 10), " L1 C28 ==") << m;
    EXPECT_EQ(m.find(" c L"), std::string::npos) << m;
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

// Twenty million lines: a jump to the last but one and an edit there, and
// the ruler's number is right at once.
TEST(RulerScreen, NumbersTheLinesOfTwentyMillion) {
    Screen s(modern(std::string(20000000, '\n')));
    mode(s, "add-mode", "RULER");
    s.key("M-G");
    s.type("19999999\r");
    EXPECT_EQ(ruler(s, 22), "L19999999 C0");
    s.type("ab");
    EXPECT_EQ(ruler(s, 22), "L19999999 C2");
    s.key("RET M->");
    EXPECT_EQ(ruler(s, 22), "L20000002 C0");
    s.key("^X=");
    EXPECT_EQ(s.message_line().substr(0, 25), "Line 20000002/20000002 Co");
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

TEST(LinesScreen, TheMarginGrowsWithTheLastLineNumber) {
    Screen s(modern(numbered(9)));
    mode(s, "add-mode", "LINES");
    EXPECT_EQ(s.row(0), "1 1");
    EXPECT_EQ(s.row(8), "9 9");
    EXPECT_EQ(s.row(9), "");  // the end of the buffer has no number
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("M->");
    s.type("10");
    // Ten lines: two columns of digits, every row moved over.
    EXPECT_EQ(s.row(0), " 1 1");
    EXPECT_EQ(s.row(9), "10 10");
    EXPECT_EQ(s.cursor_row(), 9);
    EXPECT_EQ(s.cursor_col(), 5);
    s.key("^A ^U 9 0 ^O");  // ninety new lines above: a hundred lines
    s.key("M-<");
    EXPECT_EQ(s.row(0), "  1 1");
    EXPECT_EQ(s.cursor_col(), 4);
    s.key("M->");
    EXPECT_EQ(s.row(10), "100 10");
    EXPECT_EQ(s.row(9), " 99");
    // Back under a hundred: the margin narrows again.
    s.key("^P ^K ^K");
    EXPECT_EQ(s.row(9), "99");
    EXPECT_EQ(s.row(8), "98");
}

TEST(LinesScreen, SplitWindowsNumberTheirOwnRowsAndScrollSideways) {
    std::string text = numbered(40);
    text += std::string(150, 'x') + "\n";
    Screen s(modern(text));
    mode(s, "add-mode", "LINES");
    s.key("^X 2");  // two windows on the buffer
    s.key("^X O M-> ^P");
    EXPECT_EQ(s.row(0), " 1 1");
    std::string top = s.row(9);
    EXPECT_EQ(s.row(9), "10 10");
    EXPECT_EQ(s.row(11), "36 36");
    EXPECT_EQ(s.row(16).substr(0, 6), "41 xxx");
    // The cursor line scrolled sideways: '$' in the first text column, the
    // number kept, the cursor at the text column less the scroll, past the margin.
    s.key("^E");
    std::string row = s.row(16);
    EXPECT_EQ(row.substr(0, 4), "41 $");
    EXPECT_EQ(s.cursor_row(), 16);
    int col = s.cursor_col();
    EXPECT_GT(col, 3);
    EXPECT_EQ(row.substr(col), "");
    EXPECT_EQ(row[col - 1], 'x');
    // The other window's rows are as they were.
    EXPECT_EQ(s.row(9), top);
    // A long line not under the cursor is cut with '$' at the right edge.
    s.key("^A");
    EXPECT_EQ(s.row_full(16), "41 " + std::string(76, 'x') + "$");
    EXPECT_EQ(s.cursor_col(), 3);
}

TEST(LinesScreen, NumbersAreGreyWhereTheTerminalHasTheColourAndPlainElsewhere) {
    for (std::string term : {"xterm-256color", "xterm"}) {
        ScreenOptions o = modern("one\ntwo\n");
        o.term = term;
        Screen s(o);
        size_t mark = s.output().size();
        mode(s, "add-mode", "LINES");
        std::string sent = s.output_since(mark);
        EXPECT_EQ(s.row(0), "1 one") << term;
        EXPECT_EQ(s.row(1), "2 two") << term;
        EXPECT_EQ(sent.find("\x1b[90m") != std::string::npos, term == "xterm-256color") << term;
    }
}

TEST(LinesScreen, TypingMidLineInsertsOnTheTerminalPastTheMargin) {
    std::string line;
    for (int i = 0; i < 70; i++) line.push_back(static_cast<char>('a' + i % 26));
    Screen s(modern(line + "\n"));
    mode(s, "add-mode", "LINES");
    s.key("^U 1 0 ^F");
    size_t mark = s.output().size();
    s.type("Z");
    std::string sent = s.output_since(mark);
    EXPECT_EQ(s.row(0), "1 " + line.substr(0, 10) + "Z" + line.substr(10));
    EXPECT_EQ(s.cursor_col(), 13);
    // The terminal inserts the one character; the rest of the row is not sent.
    EXPECT_NE(sent.find("\x1b[1;13H\x1b[1@Z"), std::string::npos) << sent;
    mark = s.output().size();
    s.key("^H");
    EXPECT_EQ(s.row(0), "1 " + line);
    sent = s.output_since(mark);
    EXPECT_NE(sent.find("\x1b[1;13H\x1b[P"), std::string::npos) << sent;
    EXPECT_LT(sent.size(), 20u) << sent;
}

// With the modes off again the screen is what it is without them, and a
// redraw sends the same bytes as in an editor that never had them.
TEST(MarginsScreen, EachModeOffLeavesTheScreenAsWithout) {
    std::string text = numbered(30) + std::string(120, 'y') + "\n日本語\n";
    Screen plain(modern(text));
    plain.key("^N ^N ^E");
    size_t mark = plain.output().size();
    plain.key("^L");
    std::string want = plain.output_since(mark);
    for (const char* name : {"RULER", "LINES", "SWRAP"}) {
        Screen s(modern(text));
        s.key("^N ^N ^E");
        mode(s, "add-mode", name);
        mode(s, "delete-mode", name);
        EXPECT_EQ(s.rows(), plain.rows()) << name;
        EXPECT_EQ(s.cursor_col(), plain.cursor_col()) << name;
        mark = s.output().size();
        s.key("^L");
        EXPECT_EQ(s.output_since(mark), want) << name;
    }
}

namespace {

// n characters of CJK text, each two columns wide, cycling through a few.
std::string cjk(int n) {
    const char* chars[] = {"日", "本", "語", "漢", "字"};
    std::string s;
    for (int i = 0; i < n; i++) s += chars[i % 5];
    return s;
}

}  // namespace

TEST(SoftWrapScreen, ALineOfWideCharactersGoesOnOverRowsWithNoneSplit) {
    Screen s(modern("before\n" + cjk(300) + "\nafter\n"));
    mode(s, "add-mode", "SWRAP");
    // 39 characters (78 columns) a row, the mark in the last column: 300
    // characters take 8 rows.
    EXPECT_EQ(s.row(0), "before");
    for (int r = 1; r <= 7; r++) {
        EXPECT_EQ(s.row_full(r), cjk(39 * r).substr(3 * 39 * (r - 1)) + " \\") << r;
    }
    EXPECT_EQ(s.row(8), cjk(300).substr(3 * 39 * 7));
    EXPECT_EQ(s.row(9), "after");
    // The cursor on the line's third row: character 80 is the third of it.
    s.key("^N ^U 8 0 ^F");
    EXPECT_EQ(s.cursor_row(), 3);
    EXPECT_EQ(s.cursor_col(), 4);
    // A screen-row move keeps the column; a line move goes to the next line.
    s.key("M-X");
    s.type("next-screen-line\r");
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 4);
    s.key("M-X");
    s.type("previous-screen-line\r");
    s.key("M-X");
    s.type("previous-screen-line\r");
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 4);
    s.key("^N");
    EXPECT_EQ(s.cursor_row(), 9);
    s.key("^P ^E");
    EXPECT_EQ(s.cursor_row(), 8);
    EXPECT_EQ(s.cursor_col(), 2 * (300 - 39 * 7));
    // Typing on the first row moves the rest of the line over the rows.
    s.key("^A");
    s.type("ab");
    EXPECT_EQ(s.row_full(1), "ab" + cjk(38) + " \\");
    EXPECT_EQ(s.row_full(2).substr(0, 3), cjk(39).substr(3 * 38));
}

TEST(SoftWrapScreen, PagingGoesThroughALineTallerThanTheWindow) {
    // Ten rows: a window of eight text rows. The long line takes 13 rows of
    // 79 characters.
    std::string line;
    for (int i = 0; i < 1000; i++) line.push_back(static_cast<char>('a' + i % 26));
    Screen s(modern("top\n" + line + "\nend\n", 10, 80));
    mode(s, "add-mode", "SWRAP");
    mode(s, "add-mode", "RULER");
    EXPECT_EQ(s.row(1), line.substr(0, 79) + "\\");
    s.key("^V");  // six rows on: the long line's sixth row at the top
    EXPECT_EQ(s.row_full(0), line.substr(5 * 79, 79) + "\\");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 0);
    EXPECT_EQ(ruler(s, 8), "L2 C" + std::to_string(5 * 79));
    s.key("^V");
    EXPECT_EQ(s.row_full(0), line.substr(11 * 79, 79) + "\\");
    EXPECT_EQ(s.row(1), line.substr(12 * 79));
    EXPECT_EQ(s.row(2), "end");
    EXPECT_EQ(ruler(s, 8), "L2 C" + std::to_string(11 * 79));
    s.key("M-V");
    EXPECT_EQ(s.row_full(0), line.substr(5 * 79, 79) + "\\");
    s.key("M-V M-V");
    EXPECT_EQ(s.row(0), "top");
    EXPECT_EQ(ruler(s, 8), "L1 C0");
    // Reframing: the end of the long line is brought into the window, the
    // point's row in the middle.
    s.key("^N ^E");
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_col(), 1000 - 12 * 79);
    EXPECT_EQ(s.row(4), line.substr(12 * 79));
    EXPECT_EQ(s.row(5), "end");
    // And its start, going back a row at a time.
    for (int i = 0; i < 12; i++) {
        s.key("M-X");
        s.type("previous-screen-line\r");
    }
    EXPECT_EQ(ruler(s, 8), "L2 C" + std::to_string(1000 - 12 * 79));
    EXPECT_EQ(s.row_full(s.cursor_row()), line.substr(0, 79) + "\\");
    // M-^L puts the point's row at the top.
    s.key("^U 1 M-^L");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.row_full(0), line.substr(0, 79) + "\\");
}

TEST(SoftWrapScreen, NumbersStandOnALinesFirstRowOnly) {
    std::string line(200, 'q');
    Screen s(modern("a\n" + line + "\nb\n"));
    mode(s, "add-mode", "SWRAP");
    mode(s, "add-mode", "LINES");
    EXPECT_EQ(s.row(0), "1 a");
    EXPECT_EQ(s.row_full(1), "2 " + line.substr(0, 77) + "\\");
    EXPECT_EQ(s.row_full(2), "  " + line.substr(0, 77) + "\\");
    EXPECT_EQ(s.row(3), "  " + line.substr(0, 200 - 154));
    EXPECT_EQ(s.row(4), "3 b");
    s.key("^N ^E");
    EXPECT_EQ(s.cursor_row(), 3);
    EXPECT_EQ(s.cursor_col(), 2 + 200 - 154);
}

// A click finds the character under it past the margin and on a wrapped
// line's later rows, through the same row mapping the display draws with.
TEST(MarginsScreen, AClickLandsOnTheCharacterDrawnUnderIt) {
    std::string line;
    for (int i = 0; i < 200; i++) line.push_back(static_cast<char>('a' + i % 26));
    Screen s(modern("x\n" + line + "\n"));
    mode(s, "add-mode", "MOUSE");
    mode(s, "add-mode", "LINES");
    mode(s, "add-mode", "SWRAP");
    mode(s, "add-mode", "RULER");
    auto click = [](int row, int col) {
        std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
        return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
    };
    s.send(click(2, 12));  // the long line's second row: 77 a row, past "  "
    EXPECT_EQ(ruler(s, 22), "L2 C" + std::to_string(77 + 10));
    EXPECT_EQ(s.cursor_row(), 2);
    EXPECT_EQ(s.cursor_col(), 12);
    s.send(click(0, 0));  // in the margin: the line's first character
    EXPECT_EQ(ruler(s, 22), "L1 C0");
}

// The example startup file shipped beside the help file, copied to
// ~/.tovikrc as it is: the file named and a new buffer have the ruler, line
// numbers and the mouse, and a kill goes to the clipboard.
TEST(ExampleStartupFile, TurnsOnWhatTodaysEditorsHave) {
    ScreenOptions o = modern("one\ntwo\n");
    write_file(o.cwd + "/.tovikrc", read_file(BRINDLE_BUILD_DIR "/share/brindlepad/tovikrc.example"));
    Screen s(o);
    EXPECT_EQ(s.row(0), "1 one");
    EXPECT_EQ(ruler(s, 22), "L1 C0");
    EXPECT_NE(s.output().find("\x1b[?1006h"), std::string::npos) << "mouse reporting on";
    size_t mark = s.output().size();
    s.key("^K");
    EXPECT_NE(s.output_since(mark).find("\x1b]52;c;"), std::string::npos) << "the kill went to the clipboard";
    s.key("^XB");
    s.type("other\r");
    EXPECT_NE(s.row_full(22).find("(RULER LINES MOUSE)"), std::string::npos) << s.row_full(22);
}
