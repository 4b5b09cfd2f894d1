// Key coding (get1key, getcmd) and key spelling (cmdstr, stock).
#include <gtest/gtest.h>

#include <cstring>

#include "core_support.h"
#include "editor/commands/names.h"
#include "editor/loop/bind.h"
#include "screen/input.h"
#include "state/edef.h"

namespace {

// Checks the path from typed bytes to a key code and from a code to its spelling and back. get1key
// codes one character, getcmd folds a prefix into the key after it, stock reads a spelling and
// cmdstr writes one. A code keeps the character in its low byte, with 0x0100 for control, 0x0200
// for meta, 0x0400 for ^X and 0x0800 for FN. The input tests feed bytes first and then read them
// back as codes.
struct KeyCase {
    const char* what;
    // A std::string rather than a char pointer, so that the NUL row can hold its zero byte.
    std::string bytes;
    int code;
};

// A control byte gains 0x40 and the control bit: escape 0x1b becomes 0x5B, then 0x015B. DEL lies
// above that range and passes unchanged.
TEST(KeyCoding, Get1keyCodesControlCharacters) {
    const KeyCase cases[] = {
        {"^A", "\x01", 0x0141},
        {"escape", "\x1b", 0x015B},
        {"return", "\r", 0x014D},
        {"linefeed", "\n", 0x014A},
        {"tab", "\t", 0x0149},
        {"DEL is no control key", "\x7f", 0x007F},
        {"NUL", std::string(1, '\0'), 0x0140},
        {"printable", "a", 'a'},
    };
    start_editor();
    for (const auto& c : cases) {
        feed(c.bytes);
        EXPECT_EQ(get1key(), c.code) << c.what;
    }
}

// The prefix turns into a bit and the next letter is upper-cased: f is 0x66, becomes 0x46, and
// with meta gives 0x0246. Without a prefix, q keeps its case.
TEST(KeyCoding, GetcmdFoldsOnePrefix) {
    const KeyCase cases[] = {
        {"escape f", keys("ESC f"), 0x0246},
        {"escape F is the same key", keys("ESC F"), 0x0246},
        {"escape ^F keeps the control bit", keys("ESC ^F"), 0x0346},
        {"^X ^F", keys("^X ^F"), 0x0546},
        {"^X e upper-cased", keys("^X e"), 0x0445},
        {"escape ^X is meta ^X, not two prefixes", keys("ESC ^X"), 0x0358},
        {"^X escape is ^X^[", keys("^X ESC"), 0x055B},
        {"escape DEL", keys("ESC DEL"), 0x027F},
        {"plain key", "q", 'q'},
    };
    start_editor();
    for (const auto& c : cases) {
        feed(c.bytes);
        EXPECT_EQ(getcmd(), c.code) << c.what;
        // A key left in the queue would be read as the start of the next row.
        EXPECT_TRUE(rec().input.empty()) << c.what;
    }
}

TEST(KeyCoding, PrefixesDoNotNest) {
    start_editor();
    feed(keys("ESC ^X f"));
    EXPECT_EQ(getcmd(), KEY_META | KEY_CTRL | 'X');
    EXPECT_EQ(getcmd(), 'f');  // the third key stands alone
}

TEST(KeyCoding, LastkeyHoldsTheRawCharacter) {
    start_editor();
    feed(keys("^X ^F"));
    getcmd();
    // The plain byte of ^F, not its code 0x0146 and without the ^X bit.
    EXPECT_EQ(lastkey, 0x06);
}

TEST(KeyCoding, EctocAndCtoecAreInverseForControlCharacters) {
    for (int c = 0; c < 0x20; c++) {
        EXPECT_EQ(ctoec(c), KEY_CTRL | (c + 0x40));
        EXPECT_EQ(ectoc(ctoec(c)), c);
    }
    EXPECT_EQ(ctoec('a'), 'a');
    EXPECT_EQ(ectoc(KEY_CTRL | 'G'), 0x07);
    // With the FN bit set, meta is stripped as well and the bare character remains; meta alone, in
    // the next check, is left in place.
    EXPECT_EQ(ectoc(KEY_SPEC | KEY_META | 'C'), 'C');
    EXPECT_EQ(ectoc(KEY_META | 'x'), KEY_META | 'x');
}

// The two directions need not mirror each other: "^Xa" reads as 0x0441, which is written back as
// "^XA".
struct SpellCase {
    const char* text;   // spelling read by stock
    int code;           // key code it reads as
    const char* shown;  // spelling cmdstr gives for that code
};

TEST(KeySpelling, StockAndCmdstrTable) {
    const SpellCase cases[] = {
        {"^A", 0x0141, "^A"},
        {"^a", 0x0141, "^A"},
        {"^X^F", 0x0546, "^X^F"},
        {"^XA", 0x0441, "^XA"},
        {"^Xa", 0x0441, "^XA"},
        {"M-f", 0x0246, "M-F"},
        {"M-F", 0x0246, "M-F"},
        {"M-^F", 0x0346, "M-^F"},
        {"M-FNC", 0x0A43, "M-FNC"},
        {"FNc", 0x0863, "FNc"},  // after FN a lower-case letter is kept
        {"M- ", 0x0220, "M- "},
        {"^X", 0x0540, "^X^@"},  // ends after ^X: the terminator reads as ^@
        {"M-^X", 0x0740, "M-^X^@"},
        {"^", '^', "^"},         // a lone caret is the character itself
        {"\x01", 0x0141, "^A"},  // a literal control byte
        {"\x7f", 0x007F, "\x7f"},
        {"q", 'Q', "Q"},  // letters are upper-cased even alone
        {"^X(", 0x0428, "^X("},
        {"M-FNW", 0x0A57, "M-FNW"},
    };
    for (const auto& c : cases) {
        char text[32];
        // stock gets a writable copy, not the string literal itself.
        std::strcpy(text, c.text);
        EXPECT_EQ(stock(text), c.code) << c.text;
        char out[16];
        cmdstr(c.code, out);
        EXPECT_STREQ(out, c.shown) << c.text;
    }
}

// Walks keytab up to the entry with a null fn, so a new default binding is covered without a
// change here.
TEST(KeySpelling, EveryDefaultBindingSpellsBackToItsCode) {
    for (int i = 0; keytab[i].fn; i++) {
        // the key ^X itself cannot be spelled: "^X" alone reads as ^X^@
        if (keytab[i].code == (KEY_CTRL | 'X')) continue;
        char out[16];
        cmdstr(keytab[i].code, out);
        EXPECT_LE(std::strlen(out), 8u);
        EXPECT_EQ(stock(out), keytab[i].code) << out;
    }
}

TEST(KeySpelling, StockLeavesTheTerminatorOfATrailingPrefix) {
    // The Z behind the terminator shows where reading stops: the zero byte becomes ^@, 0x40 with
    // the control and ^X bits, and must still be zero in the array afterwards.
    char text[8] = "^X\0Z";
    EXPECT_EQ(stock(text), 0x0540);
    EXPECT_EQ(text[2], '\0');
}

TEST(KeySpelling, TransbindNamesTheBoundCommand) {
    char a[] = "^A";
    EXPECT_STREQ(transbind(a), "beginning-of-line");
    char f[] = "^x^f";  // only "X" opens the ^X prefix
    EXPECT_STREQ(transbind(f), "ctlx-prefix") << "^x reads as the key ^X, the rest is ignored";
    // ^XQ has no default binding, and transbind answers that with the text "ERROR", not a null
    // pointer.
    char q[] = "^XQ";
    EXPECT_STREQ(transbind(q), "ERROR");
}

}  // namespace
