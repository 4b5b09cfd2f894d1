// UTF-8 text under a UTF-8 locale: the cursor stands on characters, not
// bytes, and no byte changes unless the user changes it. The same files
// under no locale show and move byte by byte, as they always have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

// An editor in a fresh directory under LANG=C.UTF-8, editing `file`
// (holding `text`) when text is given.
ScreenOptions utf8(const std::string& text = "", const std::string& file = "f.txt") {
    ScreenOptions o = text.empty() ? fresh() : fresh({{file, text}}, {file});
    o.env.push_back({"LANG", "C.UTF-8"});
    return o;
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

TEST(Utf8Screen, EndOfLinePutsTheCursorAfterTheLastCharacter) {
    struct Case {
        std::string line;
        int col;
    } cases[] = {
        {"café résumé naïve Ångström", 26},
        {"日本語のテキスト", 16},
        {"😀😀 ok", 7},
        {"e\xcc\x81t\xc3\xa9", 3},  // e + combining acute, t, é
        {"a\tb中", 11},
    };
    std::string text;
    for (const auto& c : cases) text += c.line + "\n";
    Screen s(utf8(text));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].line);
        s.key("^E");
        EXPECT_EQ(s.cursor_row(), static_cast<int>(i));
        EXPECT_EQ(s.cursor_col(), cases[i].col);
        s.key("^N");
    }
    EXPECT_EQ(s.row(0), cases[0].line);
    EXPECT_EQ(s.row(1), cases[1].line);
    EXPECT_EQ(s.row(2), cases[2].line);
    EXPECT_EQ(s.row(3), cases[3].line);  // the mark drawn over its letter
}

TEST(Utf8Screen, CharacterKeysMoveAndDeleteWholeCharacters) {
    ScreenOptions o = utf8("a\xc3\xa9中😀b\n");
    Screen s(o);
    s.key("^F ^F");
    EXPECT_EQ(s.cursor_col(), 2);  // on 中
    s.key("^D");
    EXPECT_EQ(s.row(0), "aé😀b");
    s.key("^F");
    EXPECT_EQ(s.cursor_col(), 4);  // past the two columns of 😀, on b
    s.key("DEL");
    EXPECT_EQ(s.row(0), "aéb");
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^T");  // é and b change places; the cursor stays after the first
    EXPECT_EQ(s.row(0), "abé");
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^E ^B");
    EXPECT_EQ(s.cursor_col(), 2);
    s.key("^U 2 DEL");  // a count counts characters
    EXPECT_EQ(s.row(0), "é");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "\xc3\xa9\n");
}

TEST(Utf8Screen, TypedCharactersAreSavedAsTheirBytes) {
    ScreenOptions o = utf8("x\n");
    Screen s(o);
    s.type("café 日本 😀");
    EXPECT_EQ(s.row(0), "café 日本 😀x");
    EXPECT_EQ(s.cursor_col(), 12);
    s.key("^U 3");
    s.type("é");  // a count repeats the whole character
    s.key("^X (");
    s.type("中");
    s.key("^X ) ^X e");  // a keyboard macro replays its bytes
    s.key("^U 2 ^Q");
    s.type("ü");  // quote-character takes the whole character too
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "café 日本 😀ééé中中üüx\n");
}

TEST(Utf8Screen, OverwriteModeReplacesOneCharacter) {
    ScreenOptions o = utf8("日本語\n");
    Screen s(o);
    s.key("M-X");
    s.type("add-mode\rover\r");
    s.type("aé");
    EXPECT_EQ(s.row(0), "aé語");
    s.key("^A ^F M-X");
    s.type("overwrite-string\rx😀");
    s.key("ESC");
    EXPECT_EQ(s.row(0), "ax😀");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "ax😀\n");
}

TEST(Utf8Screen, NextLineKeepsTheDisplayColumnAcrossScripts) {
    Screen s(utf8("abcdef\n日本語ok\néééééé\n😀😀😀\n"));
    s.key("^F ^F ^F ^F");
    EXPECT_EQ(s.cursor_col(), 4);
    for (int row = 1; row <= 3; row++) {
        s.key("^N");
        EXPECT_EQ(s.cursor_row(), row);
        EXPECT_EQ(s.cursor_col(), 4);
    }
    s.key("^P ^P ^P");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 4);
}

TEST(Utf8Screen, AWideCharacterIsNeverSplitAtTheRightEdge) {
    struct Case {
        std::string line, shown;
    } cases[] = {
        {repeat("中", 60), repeat("中", 39) + " $"},  // the 40th would fit, but then a 41st follows
        {"a" + repeat("中", 60), "a" + repeat("中", 39) + "$"},  // the 40th would cross the edge
    };
    for (const auto& c : cases) {
        Screen s(utf8(c.line + "\n"));
        EXPECT_EQ(s.row_full(0), c.shown);
    }
}

// Edits that shift wide characters, combining marks and hex forms across
// the row, and a long CJK line scrolled sideways: after each step the rows
// sent piecemeal are the rows a full redraw shows.
TEST(Utf8Screen, UpdatedRowsMatchAFullRedraw) {
    std::string text = "中文 e\xcc\x81 x\xe9y 😀\n" + repeat("日本", 30) + "\nplain\n";
    Screen s(utf8(text));
    const char* steps[] = {"^F", "a", "^F ^F", "bc", "^D", "^E", "中", "^A ^D", "^N ^E", "z", "^B ^B", "^D",
        "^A", "^N", "ab", "^P ^P ^A ^F ^F ^F", "DEL", "😀😀", "^E DEL DEL"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        if (std::string(step).find('^') != std::string::npos || std::string(step) == "DEL"
            || std::string(step).find(" DEL") != std::string::npos)
            s.key(step);
        else
            s.type(step);
        std::vector<std::string> piecemeal = s.rows();
        int row = s.cursor_row(), col = s.cursor_col();
        s.key("^L");
        EXPECT_EQ(s.rows(), piecemeal);
        EXPECT_EQ(s.cursor_row(), row);
        EXPECT_EQ(s.cursor_col(), col);
    }
}

TEST(Utf8Screen, InvalidBytesShowAsHexAndSurviveASave) {
    ScreenOptions o = utf8("a\xe9z \x9b!\n");
    Screen s(o);
    EXPECT_EQ(s.row(0), "a\\xE9z \\x9B!");
    s.key("^E");
    EXPECT_EQ(s.cursor_col(), 12);
    s.key("^A ^F ^F");
    EXPECT_EQ(s.cursor_col(), 5);  // the invalid byte is one character
    s.key("^N");
    s.type("+");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "a\xe9z \x9b!\n+\n");
    EXPECT_EQ(s.output().find('\x9b'), std::string::npos);
}

TEST(Utf8Screen, ModeLineAndMessageLineCountColumns) {
    ScreenOptions o = utf8("text\n", "résumé中.txt");
    Screen s(o);
    std::string mode = s.row_full(22);
    EXPECT_NE(mode.find("== résumé中.txt == File: résumé中.txt ="), std::string::npos) << mode;
    EXPECT_EQ(mode.substr(mode.size() - 3), "===");  // filled to the last column, not past it
    s.key("M-X");
    s.type("write-message\r中文 ok \xff\r");
    EXPECT_EQ(s.message_line(), "中文 ok \\xFF");
}

TEST(Utf8Screen, APromptEchoesAndErasesWholeCharacters) {
    Screen s(utf8());
    s.key("M-X");
    s.type("write-message\r");
    int base = s.cursor_col();
    s.type("日本é");
    EXPECT_EQ(s.cursor_col(), base + 5);
    s.key("DEL");
    EXPECT_EQ(s.cursor_col(), base + 4);
    s.key("DEL");
    EXPECT_EQ(s.cursor_col(), base + 2);
    s.type("x\r");
    EXPECT_EQ(s.message_line(), "日x");
}

TEST(Utf8Screen, WordsAndCaseBeyondAscii) {
    ScreenOptions o = utf8("naïve ångström straße\n");
    Screen s(o);
    s.key("M-F");
    EXPECT_EQ(s.cursor_col(), 6);  // on the first letter of the next word
    s.key("M-U M-C");
    EXPECT_EQ(s.row(0), "naïve ÅNGSTRÖM Straße");
    s.key("^A M-D");
    EXPECT_EQ(s.row(0), "ÅNGSTRÖM Straße");
    s.key("M-SPC ^E ^X^L");  // the region to lower case
    EXPECT_EQ(s.row(0), "ångström straße");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"), "ångström straße\n");
}

TEST(Utf8Screen, IncrementalSearchEchoesWholeCharacters) {
    Screen s(utf8("xx日本語 and 本\n"));
    s.key("^S");
    s.type("本");
    std::string m = s.message_line();
    EXPECT_EQ(m.substr(m.size() - 3), "本") << m;
    EXPECT_EQ(s.cursor_col(), static_cast<int>(m.size()) - 3 + 2);  // 本 is 3 bytes, 2 columns
    s.key("ESC");
    EXPECT_EQ(s.cursor_row(), 0);
    EXPECT_EQ(s.cursor_col(), 6);  // after the first 本
}

TEST(Utf8Screen, CurcharIsTheCodePoint) {
    Screen s(utf8("é中😀\n"));
    s.key("^F");
    s.key("M-X");
    s.type("execute-command-line\rwrite-message $curchar\r");
    EXPECT_EQ(s.message_line(), "20013");
}

// The same bytes with no locale: every byte is a character of one column
// (the byte column rule), and 0x80-0x9F never reach the
// terminal raw but show as a stand-out "?" in their column.
TEST(ByteScreen, WithoutALocaleBytesAreCharacters) {
    ScreenOptions o = fresh({{"f.txt",
                                "caf\xc3\xa9\n\x9b"
                                "a\x85\n"}},
        {"f.txt"});
    Screen s(o);
    s.key("^E");
    EXPECT_EQ(s.cursor_col(), 5);
    s.key("^A ^F ^F ^F ^F");
    s.type("X");  // splits the two bytes of é, as a byte editor does
    s.key("^N ^E");
    EXPECT_EQ(s.cursor_col(), 3);
    EXPECT_EQ(s.row(1), "?a?");
    EXPECT_TRUE(s.reverse(1, 0));
    EXPECT_FALSE(s.reverse(1, 1));
    EXPECT_TRUE(s.reverse(1, 2));
    EXPECT_EQ(s.output().find('\x9b'), std::string::npos);
    EXPECT_EQ(s.output().find('\x85'), std::string::npos);
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.txt"),
        "caf\xc3X\xa9\n\x9b"
        "a\x85\n");
}

// In MAGIC mode "." is one whole character: replacing each one by itself
// after a "z" leaves every character whole.
TEST(Utf8Screen, MagicDotReplacesWholeCharacters) {
    Screen s(utf8("ab\u4e2dcd\nab\u4e2dcd\n"));
    s.key("^XM");
    s.type("MAGIC\r");
    s.key("M-R");
    s.type(".");
    s.key("ESC");
    s.type("z&");
    s.key("ESC");
    EXPECT_EQ(s.row(0), "zazbz\u4e2dzczd");
    EXPECT_EQ(s.row(1), "zazbz\u4e2dzczd");
    EXPECT_EQ(s.message_line(), "10 substitutions");
}

// A replacement at an empty match steps on by a whole character, so a
// pattern that matches nothing between characters (x* in MAGIC mode, ^@
// without it) puts one copy before every character and ends, for
// replace-string and for query-replace's "!" alike.
TEST(Utf8Screen, EmptyMatchesAreReplacedOncePerCharacter) {
    struct Case {
        bool magic;
        const char* keys;  // after the line is shown
        const char* pattern;
    };
    const Case cases[] = {
        {true, "M-R", "x*"},
        {true, "M-^R", "x*"},
        {false, "M-R", ""},  // ^@ typed at the prompt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + c.pattern);
        Screen s(utf8("ab\xe4\xb8\xad\xcc\x81\xf0\x9f\x98\x80" "c\n"));
        if (c.magic) {
            s.key("^XM");
            s.type("MAGIC\r");
        }
        s.key(c.keys);
        if (*c.pattern)
            s.type(c.pattern);
        else
            s.key("^@");
        s.key("ESC");
        s.type("z");
        s.key("ESC");
        if (std::string(c.keys) == "M-^R") s.type("!");
        EXPECT_EQ(s.row(0), "zazbz\xe4\xb8\xadz\xcc\x81z\xf0\x9f\x98\x80" "zc");
        EXPECT_EQ(s.message_line(), "6 substitutions");  // a combining mark is a character of its own
    }
}

}  // namespace
