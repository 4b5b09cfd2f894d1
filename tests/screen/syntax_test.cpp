// Syntax colour on the screen: the faces of a C file's cells, a comment
// opened above recolouring the rows below, a face changed from a startup
// file, and no colour where there should be none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/screen.h"

namespace {

#if BRINDLE_SYNTAX

const char c_file[] = "/* note */\n"
                      "int f(void) {\n"
                      "    return puts(\"hi\") + 42;\n"
                      "}\n"
                      "/* end */\n";

// The column of the first `word` on row r.
int col_of(const Screen& s, int r, const std::string& word) {
    size_t at = s.row(r).find(word);
    EXPECT_NE(at, std::string::npos) << word << " on row " << r;
    return static_cast<int>(at);
}

TEST(SyntaxScreen, CKeywordStringCommentNumberAndACommentOpenedAbove) {
    Screen s(fresh({{"x.c", c_file}}, {"x.c"}));
    EXPECT_EQ(s.fg(0, col_of(s, 0, "note")), 6);    // comment
    EXPECT_EQ(s.fg(2, col_of(s, 2, "return")), 5);  // keyword, bold
    EXPECT_TRUE(s.bold(2, col_of(s, 2, "return")));
    EXPECT_EQ(s.fg(2, col_of(s, 2, "hi")), 2);  // string
    EXPECT_EQ(s.fg(2, col_of(s, 2, "42")), 1);  // number
    EXPECT_EQ(s.fg(2, col_of(s, 2, "+")), -1);
    // "/*" typed at the start of the second row: a comment down to the
    // "*/" of the last one.
    s.key("^N");
    s.type("/*");
    EXPECT_EQ(s.fg(1, 0), 6);
    EXPECT_EQ(s.fg(2, col_of(s, 2, "return")), 6);
    EXPECT_EQ(s.fg(3, 0), 6);
    EXPECT_FALSE(s.bold(2, col_of(s, 2, "return")));
    s.key("DEL DEL");
    EXPECT_EQ(s.fg(2, col_of(s, 2, "return")), 5);
    EXPECT_EQ(s.fg(2, col_of(s, 2, "hi")), 2);
}

TEST(SyntaxScreen, AFaceChangedFromAStartupFile) {
    Screen s(
        fresh({{".tovikrc", "set $faces \"keyword=green comment=3,bold\"\n"}, {"x.c", c_file}}, {"x.c"}));
    EXPECT_EQ(s.fg(2, col_of(s, 2, "return")), 2);
    EXPECT_FALSE(s.bold(2, col_of(s, 2, "return")));
    EXPECT_EQ(s.fg(0, col_of(s, 0, "note")), 3);
    EXPECT_TRUE(s.bold(0, col_of(s, 0, "note")));
    // Colour turned off: plain; on again: coloured.
    s.key("ESC x");
    s.type("set\r$color\rFALSE\r");
    EXPECT_EQ(s.fg(2, col_of(s, 2, "return")), -1);
    s.key("ESC x");
    s.type("set\r$color\rTRUE\r");
    EXPECT_EQ(s.fg(2, col_of(s, 2, "return")), 2);
}

// Text whose colour depends on structure that runs over many lines: a
// Python triple-quoted string over 200 lines (seen from its end), a shell
// here-document, C++ raw strings and Markdown fenced code. Inside, words
// that would be code are in the string face; after the end, code is code
// (a call, a command, a type: bold) and text is plain.
TEST(SyntaxScreen, StringsOverManyLinesAreStringsToTheirEnd) {
    std::string python = "s = \"\"\"\n";
    for (int i = 0; i < 200; ++i) python += "def f" + std::to_string(i) + "(): return " + std::to_string(i) + "\n";
    python += "\"\"\"\nprint(s)\n";
    const struct {
        const char* what;
        const char* file;
        std::string text;
        const char* keys;  // sent first
        struct Cell {
            const char* row;   // the row that begins with this
            const char* word;  // the word on it
            int fg;            // its colour
            bool bold;
        } cells[3];
    } cases[] = {
        {"Python, at the end of a long string", "x.py", python, "M->",
            {{"def f199", "return", 2, false}, {"\"\"\"", "\"\"\"", 2, false}, {"print", "print", -1, true}}},
        {"a shell here-document", "x.sh",
            "cat <<EOF\necho \"not a command\" $HOME\nif then fi\nEOF\necho done\n", "",
            {{"echo \"not", "echo", 2, false}, {"if then", "then", 2, false}, {"echo done", "echo", -1, true}}},
        {"C++ raw strings", "x.cpp",
            "const char* s = R\"(a \"quoted\" // not a comment\nint x = 1; /* no */\n)\";\n"
            "auto t = R\"x(\n)\" still in\n)x\";\nint y = 2;\n",
            "", {{"int x", "int", 2, false}, {")\" still", "still", 2, false}, {"int y", "int", 4, true}}},
        {"Markdown fenced code", "x.md", "# Title\n\n```c\nint x = 1; /* c */\n```\n\nplain text\n", "",
            {{"int x", "int", 2, false}, {"int x", "/*", 2, false}, {"plain", "plain", -1, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s(fresh({{c.file, c.text}}, {c.file}));
        if (c.keys[0]) s.key(c.keys);
        for (const auto& cell : c.cells) {
            int r = 0;
            while (r < 23 && s.row(r).compare(0, std::strlen(cell.row), cell.row) != 0) ++r;
            ASSERT_LT(r, 23) << cell.row;
            int col = col_of(s, r, cell.word);
            EXPECT_EQ(s.fg(r, col), cell.fg) << cell.row << " / " << cell.word;
            EXPECT_EQ(s.bold(r, col), cell.bold) << cell.row << " / " << cell.word;
        }
    }
}

// What the screen shows: every row's text, and each cell's colour and bold.
std::string shown(const Screen& s) {
    std::string all;
    for (int r = 0; r < 23; ++r) {
        all += s.row_full(r) + "\n";
        for (int c = 0; c < 80; ++c) all += std::to_string(s.fg(r, c)) + (s.bold(r, c) ? "b " : " ");
        all += "\n";
    }
    return all;
}

// Typing in the middle of a coloured line: the terminal inserts and deletes
// the characters in their faces, so a character typed costs a few bytes, as
// in plain text, in a function's name, a string, a comment and between
// them. A deletion right after characters typed in a face also puts the
// terminal back in the default face. What the screen shows is what a fresh
// redraw shows.
TEST(SyntaxScreen, TypingMidLineInColouredCodeSendsAFewBytesAKey) {
    const std::string line = "    int n = puts(\"hello there\") + 42; /* a comment here */ return n;";
    Screen s(fresh({{"x.c", "int f(void) {\n" + line + "\n}\n"}}, {"x.c"}));
    s.key("^N");
    s.type("x");  // the first change also marks the mode line
    s.key("DEL");
    const struct {
        const char* where;
        int column;        // the point is put there first
        const char* keys;  // typed one by one
    } places[] = {
        {"a function's name", 14, "x y z DEL DEL DEL"},
        {"a string", 20, "a b c DEL DEL ^D"},
        {"a comment", 45, "d e f DEL DEL"},
        {"code", 9, "q r DEL"},
    };
    for (const auto& p : places) {
        s.key("^A");
        for (int i = 0; i < p.column; ++i) s.key("^F");
        std::string keys = p.keys;
        for (size_t i = 0; i < keys.size();) {
            size_t e = keys.find(' ', i);
            if (e == std::string::npos) e = keys.size();
            std::string k = keys.substr(i, e - i);
            i = e + 1;
            size_t mark = s.output().size();
            s.key(k);
            size_t most = k.size() == 1 ? 15 : 25;
            EXPECT_LE(s.output_since(mark).size(), most) << p.where << ", after " << k;
        }
    }
    std::string now = shown(s);
    EXPECT_EQ(s.row(1), "    int nq = puts(\"healo there\") + 42; /* a codmment here */ return n;");
    s.key("^L");
    EXPECT_EQ(now, shown(s));
}

// No colour: NO_COLOR set, a terminal without colours (vt100; on TERM=dumb
// the editor does not start at all), colour turned off,
// a plain text file. Not one cell of the text is coloured or bold.
TEST(SyntaxScreen, NoColourWhereThereShouldBeNone) {
    struct Case {
        const char* what;
        const char* term;
        const char* no_color;
        const char* file;
        const char* startup;
    } cases[] = {
        {"NO_COLOR", "xterm", "1", "x.c", ""},
        {"vt100", "vt100", nullptr, "x.c", ""},
        {"$color", "xterm", nullptr, "x.c", "set $color FALSE\n"},
        {"text file", "xterm", nullptr, "x.txt", ""},
    };
    for (const Case& c : cases) {
        ScreenOptions o = fresh({{c.file, c_file}, {".tovikrc", c.startup}}, {c.file});
        o.term = c.term;
        if (c.no_color) o.env.push_back({"NO_COLOR", c.no_color});
        Screen s(o);
        ASSERT_NE(s.row(2).find("return"), std::string::npos) << c.what << "\n"
                                                              << s.row(0) << "\n"
                                                              << s.message_line();
        for (int r = 0; r < 5; ++r) {
            for (int col = 0; col < 30; ++col) {
                EXPECT_EQ(s.fg(r, col), -1) << c.what << " row " << r << " col " << col;
                EXPECT_FALSE(s.bold(r, col)) << c.what << " row " << r << " col " << col;
            }
        }
    }
}

#endif

}  // namespace
