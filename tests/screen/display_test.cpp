// The display as the user's terminal receives it: outside text on the
// message line cannot drive the terminal, and a stop and continue from
// outside brings a full redraw.
#include <signal.h>

#include <gtest/gtest.h>

#include "support/screen.h"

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

// The terminal is opened again after a shell command and its size read
// again: a screen larger than the one found at start is drawn in full, and
// nothing is drawn past the screen images.
TEST(Reopen, ALargerTerminalAfterAShellCommandIsUsed) {
    ScreenOptions o = fresh();
    without_alternate_screen(o);  // "[End]" is seen below the command's output
    Screen s(o);
    std::string line;
    for (int i = 0; i < 200; i++) line.push_back(static_cast<char>('a' + i % 26));
    s.type(line + "\rend");
    EXPECT_EQ(s.row_full(0), line.substr(0, 79) + "$");
    s.resize(40, 150);
    s.key("^X!");
    s.type("true\r");
    EXPECT_EQ(s.row(39), "[End]");  // the editor had redrawn at the new size
    s.type(" ");
    EXPECT_EQ(s.row_full(0), line.substr(0, 149) + "$");
    EXPECT_EQ(s.row(1), "end");
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 3);
    // The window now fills the taller screen down to its mode line on row 38.
    std::string mode = s.row_full(38);
    EXPECT_EQ(mode.substr(0, 30), "=* Brindlepad 3.9e () == main ");
    EXPECT_EQ(mode.back(), '=');
    EXPECT_TRUE(s.reverse(38, 149));
    EXPECT_EQ(s.row(22), "");
    s.type("!");
    EXPECT_EQ(s.row(1), "end!");
    s.key("^X=");
    EXPECT_EQ(s.message_line().substr(0, 9), "Line 2/3 ");

    // And back to a smaller one: nothing is drawn below its last row.
    s.resize(12, 60);
    s.key("^X!");
    s.type("true\r ");
    EXPECT_EQ(s.row_full(0), line.substr(0, 59) + "$");
    EXPECT_EQ(s.row(1), "end!");
    EXPECT_EQ(s.row_full(10).substr(0, 30), "=* Brindlepad 3.9e () == main ");
    EXPECT_EQ(s.row_full(10).size(), 60u);
    s.type("?");
    EXPECT_EQ(s.row(1), "end!?");
    EXPECT_EQ(s.cursor_row(), 1);
}

// Typing and deleting in the middle of a line: on xterm the terminal inserts
// and deletes the characters, so a key sends a few bytes; on vt100, which
// cannot, the rest of the line is sent again. The screens are the same after
// every key.
TEST(MidLineEditing, FewBytesWhereTheTerminalInsertsAndTheSameScreenWhereItCannot) {
    const std::string line = "lorem ipsum dolor sit amet consectetur adipiscing elit sed";
    ScreenOptions xo = fresh({{"f.txt", line + "\n" + line + "\n"}}, {"f.txt"});
    ScreenOptions vo = xo;
    vo.term = "vt100";
    Screen x(xo), v(vo);
    const char* keys[] = {"^F", "^F", "^F", "^F", "^F", "^F", "^F", "^F", "^F", "^F", "^F", "^F", "X", "Y",
        "Z", "^B", "DEL", "^D", "^D", "^N", "Q", "^D", "^A", "W"};
    for (const char* k : keys) {
        size_t mark = x.output().size();
        x.key(k);
        v.key(k);
        ASSERT_EQ(x.rows(), v.rows()) << "after " << k;
        ASSERT_EQ(x.cursor_row(), v.cursor_row()) << "after " << k;
        ASSERT_EQ(x.cursor_col(), v.cursor_col()) << "after " << k;
        // The first change also marks the mode line; every other edit is a few bytes.
        std::string key = k;
        bool edit = key[0] != '^' || key == "^D" || key == "DEL";
        if (edit && key != "X") {
            EXPECT_LE(x.output_since(mark).size(), 15u) << "after " << k;
        }
    }
    EXPECT_EQ(x.row(0), "lorem ipsum Xolor sit amet consectetur adipiscing elit sed");
    EXPECT_EQ(x.row(1), "Wlorem ipsum dQlor sit amet consectetur adipiscing elit sed");
    EXPECT_EQ(v.output().find("\x1b[1@"), std::string::npos);
}

// Paging and scrolling: xterm deletes and inserts rows, vt100 scrolls within
// a region, an entry with neither (and no carriage return or cursor down)
// gets every row sent again with a cursor motion each. The screens are the
// same after every key, and xterm gets far fewer bytes (vt100's are padded).
TEST(Paging, RowsMovedByTheTerminalWhereItCanAndTheSameScreenWhereItCannot) {
    std::string text;
    const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
    for (int i = 1; i <= 200; i++) {
        std::string line = std::to_string(i);
        for (unsigned w = i; line.size() < (i % 7 == 0 ? 90u : 20u + i % 40); w = w * 5 + 3)
            line += std::string(" ") + words[w % 8];
        text += line + "\n";
    }
    ScreenOptions xo = fresh({{"f.txt", text}}, {"f.txt"});
    ScreenOptions vo = xo, po = xo;
    vo.term = "vt100";
    po.terminfo_dir = compile_terminfo(
        "brindle-plain|test terminal,\n\tcols#80, lines#24,\n"
        "\tclear=\\E[H\\E[2J, cup=\\E[%i%p1%d;%p2%dH, cuu1=\\E[A, el=\\E[K, smso=\\E[7m, rmso=\\E[m,\n");
    po.term = "brindle-plain";
    Screen x(xo), v(vo), p(po);
    const char* keys[] = {"^V", "^V", "^Z", "M-^V", "^X2", "^V", "^N ^N ^N ^N ^N ^N ^N ^N ^N ^N ^N ^N", "^XO",
        "^V", "M->", "^Z", "^Z", "^P ^P ^P ^P ^P ^P ^P ^P ^P ^P ^P ^P", "^X1", "M-<", "^V"};
    size_t xbytes = 0, pbytes = 0;
    for (const char* k : keys) {
        size_t xm = x.output().size(), pm = p.output().size();
        x.key(k);
        v.key(k);
        p.key(k);
        ASSERT_EQ(x.rows(), p.rows()) << "after " << k;
        ASSERT_EQ(v.rows(), p.rows()) << "after " << k;
        ASSERT_EQ(x.cursor_row(), p.cursor_row()) << "after " << k;
        ASSERT_EQ(x.cursor_col(), p.cursor_col()) << "after " << k;
        ASSERT_EQ(v.cursor_row(), p.cursor_row()) << "after " << k;
        ASSERT_EQ(v.cursor_col(), p.cursor_col()) << "after " << k;
        xbytes += x.output_since(xm).size();
        pbytes += p.output_since(pm).size();
    }
    EXPECT_EQ(p.row(0).substr(0, 3), "21 ");
    EXPECT_NE(x.output().find("\x1b[20M"), std::string::npos);
    EXPECT_NE(v.output().find("\x1b[1;22r"), std::string::npos);
    EXPECT_LT(xbytes + 200, pbytes);
}

// Typing at the end of a line of 5 MB: the row shows the line's end scrolled
// sideways with the typed text, the cursor just after it, and the column
// counts every tab of the line before it.
TEST(HugeLine, TypingAtTheEndShowsTheEndAndTheCursorThere) {
    const std::string unit = "abc\t";  // 8 columns
    const int units = 5 * 1000 * 1000 / 4;
    std::string line;
    line.reserve(static_cast<size_t>(units) * unit.size());
    for (int i = 0; i < units; i++) line += unit;
    Screen s(fresh({{"long.txt", line + "\n"}}, {"long.txt"}));
    const long end = 8L * units;  // the line's last column
    // The row as the sideways scroll shows it: '$', then the columns after
    // the first one shown, the typed text at the end.
    auto expected = [&](const std::string& typed) {
        int cursor = s.cursor_col();
        long first = end + static_cast<long>(typed.size()) - cursor;
        std::string row = "$";
        for (long col = first + 1; col < first + cursor; col++)
            row += col >= end ? typed[static_cast<size_t>(col - end)] : "abc     "[col % 8];
        return row;
    };
    s.key("^E");
    s.type("xyz");
    EXPECT_EQ(s.row(0), expected("xyz"));
    EXPECT_GT(s.cursor_col(), 10);
    s.key("^X =");
    EXPECT_EQ(s.message_line().substr(0, 30), "Line 1/2 Col 10000003/10000003");
    int at = s.cursor_col();
    s.key("^B ^B DEL");  // the x goes
    EXPECT_EQ(s.cursor_col(), at - 3);
    s.key("^E");
    EXPECT_EQ(s.row(0), expected("yz"));
    s.key("^A");
    std::string start;
    for (int col = 0; col < 79; col++) start += "abc     "[col % 8];
    EXPECT_EQ(s.row(0), start + "$");
    EXPECT_EQ(s.cursor_col(), 0);
}
