// The message line: directives, column counting, caret forms, erasing.
#include <climits>
#include <functional>

#include "fixture.h"
#include "screen/display.h"
#include "state/edef.h"

namespace {

using MessageTest = DisplayTest;

// Every character put on the terminal, in order.
std::string sent() {
    std::string s;
    // Each recorded character is "put " plus the character itself, so a blank is "put" with two
    // spaces and still adds one blank here.
    for (const auto& op : rec().ops)
        if (op.compare(0, 4, "put ") == 0) s += op.substr(4);
    return s;
}

// The text in shown leaves out the blanks that fill the row, so it can be compared with both the
// row and the characters sent.
struct Case {
    const char* what;
    std::function<void()> write;
    std::string shown;
};

TEST_F(MessageTest, DirectivesAndColumnCounting) {
    // %f takes an integer and sets off its last two digits: 1234 gives 12.34 and -5 gives -0.05.
    // %x writes a sign and the magnitude, so -255 is -FF. The most negative values are here
    // because their magnitude does not fit the signed type.
    const Case cases[] = {
        {"negative %d", [] { mlwrite("Arg: %d", -5); }, "Arg: -5"},
        {"%% after %d", [] { mlwrite("%d%%", 50); }, "50%"},
        {"%x upper case", [] { mlwrite("%x", 255); }, "FF"},
        {"%x negative", [] { mlwrite("%x", -255); }, "-FF"},
        {"%o", [] { mlwrite("%o", 8); }, "10"},
        {"%f", [] { mlwrite("%f", 1234); }, "12.34"},
        {"%f small", [] { mlwrite("%f", 5); }, "0.05"},
        {"%f zero", [] { mlwrite("%f", 0); }, "0.00"},
        {"%f negative", [] { mlwrite("%f", -5); }, "-0.05"},
        {"%D long", [] { mlwrite("[%D bytes]", 1234567890123L); }, "[1234567890123 bytes]"},
        {"%D most negative", [] { mlwrite("%D", LONG_MIN); }, "-9223372036854775808"},
        {"%d most negative", [] { mlwrite("%d", INT_MIN); }, "-2147483648"},
        {"%d zero", [] { mlwrite("%d", 0); }, "0"},
        {"%s", [] { mlwrite("File: %s!", "foo.c"); }, "File: foo.c!"},
        {"%s null", [] { mlwrite("<%s>", static_cast<const char*>(nullptr)); }, "<>"},
        {"unknown directive", [] { mlwrite("a%qb"); }, "aqb"},
        {"% at the end", [] { mlwrite("50%"); }, "50"},
        {"several", [] { mlwrite("%s=%d (%x)", "n", 26, 26); }, "n=26 (1A)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each row, so that sent() holds the characters of this message
        // alone.
        install_recording_driver();
        term.open();
        // A position off the screen: movecursor sends nothing when the cursor is already believed
        // to be in place, and this makes the first move a real one.
        ttrow = ttcol = 1000;
        mpresf = 0;
        c.write();
        EXPECT_EQ(message_line_full(), c.shown + std::string(80 - c.shown.size(), ' '));
        // Only the message itself is sent; the rest of the row must not be filled by writing
        // blanks.
        EXPECT_EQ(sent(), c.shown);
        EXPECT_EQ(ttrow, 23);
        EXPECT_EQ(ttcol, static_cast<int>(c.shown.size()));
        EXPECT_EQ(mpresf, 1);
        EXPECT_EQ(rec().ops.back(), "flush");
    }
}

TEST_F(MessageTest, ControlBytesAreShownInCaretForm) {
    mlwrite("%s", "a\x1b[2Jb\x7f\x01");
    // The caret letter is the byte with bit 0x40 flipped: 0x1B gives [, 0x7F gives ? and 0x01
    // gives A. The three pairs and five plain characters make the 11 columns checked next.
    EXPECT_EQ(message_line_full().substr(0, 12), "a^[[2Jb^?^A ");
    EXPECT_EQ(ttcol, 11);
    // Format text is outside text too.
    mlwrite("x\ty\r");
    EXPECT_EQ(message_line_full().substr(0, 7), "x^Iy^M ");
    EXPECT_EQ(ttcol, 6);
    for (unsigned char c : sent()) EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) << int(c);
}

TEST_F(MessageTest, C1BytesAreEscapedOtherHighBytesPass) {
    // The literal is split because a hex escape takes every hex digit that follows, and the 1
    // would become part of it. The C1 byte fills four columns and 0xE9 one, so the cursor ends at
    // 1 + 4 + 2 + 1 = 8.
    mlwrite("%s",
        "n\x9b"
        "1m\xe9");
    EXPECT_EQ(sent(), "n\\x9B1m\xe9");
    EXPECT_EQ(ttcol, 8);
    clear_ops();
    // Both ends of the escaped range, 0x80 and 0x9F, and the first byte above it, which passes.
    mlputs("\x80\x9f\xa0");
    EXPECT_EQ(sent(), "\\x80\\x9F\xa0");
}

TEST_F(MessageTest, LastColumnOfTheMessageLineIsNeverWritten) {
    std::string longmsg(100, 'm');
    mlwrite("%s", longmsg.c_str());
    EXPECT_EQ(message_line_full(), std::string(79, 'm') + " ");
    EXPECT_EQ(static_cast<int>(sent().size()), 79);
    EXPECT_EQ(ttcol, 79);
}

TEST_F(MessageTest, DiscmdOffShowsNothingButMlforceDoes) {
    discmd = 0;
    // Both starting values are tried, to tell a flag left alone from one that is set or cleared.
    for (int before : {0, 1}) {
        mpresf = before;
        clear_ops();
        mlwrite("hidden %d", 1);
        EXPECT_EQ(sent(), "");
        EXPECT_EQ(count_ops("eeol"), 0);
        EXPECT_EQ(mpresf, before);
        EXPECT_EQ(ttrow, 23);
        EXPECT_EQ(ttcol, 0);
    }
    mlforce("%%Macro not active");
    EXPECT_EQ(message_line_full().substr(0, 18), "%Macro not active ");
    EXPECT_EQ(discmd, 0);
    // A directive that needs an argument is shown as written.
    mlforce("50%d%s");
    EXPECT_EQ(message_line_full().substr(0, 7), "50%d%s ");
}

TEST_F(MessageTest, ShortMessageAfterLongOneLeavesNoRemnant) {
    for (int eol : {1, 0}) {
        SCOPED_TRACE(eol);
        install_recording_driver();
        term.open();
        ttrow = ttcol = 1000;
        eolexist = eol;
        mlwrite("a rather long message of forty characters");
        mlwrite("short");
        EXPECT_EQ(message_line_full(), "short" + std::string(75, ' '));
        // Without erase to end of line, the remnant has to be overwritten with blanks.
        if (!eol) {
            EXPECT_EQ(count_ops("eeol"), 0);
        }
    }
}

TEST_F(MessageTest, EraseWithoutEraseToEndOfLineWritesBlanksAndComesBack) {
    eolexist = 0;
    mlwrite("xyz");
    clear_ops();
    mlerase();
    EXPECT_EQ(message_line_full(), std::string(80, ' '));
    EXPECT_EQ(count_ops("put  "), 79);
    ASSERT_GE(rec().ops.size(), 3u);
    // The way back goes through column 1, so the move to column 0 is a real one and cannot be
    // dropped by movecursor as already done.
    EXPECT_EQ(rec().ops[rec().ops.size() - 3], "move 23 1");
    EXPECT_EQ(rec().ops[rec().ops.size() - 2], "move 23 0");
    EXPECT_EQ(ttcol, 0);
    EXPECT_EQ(mpresf, 0);
}

TEST_F(MessageTest, MovecursorSendsOnlyRealMoves) {
    movecursor(5, 7);
    movecursor(5, 7);
    EXPECT_EQ(count_ops("move"), 1);
    movecursor(5, 8);
    EXPECT_EQ(count_ops("move"), 2);
}

}  // namespace

// Outside text printed on standard output or standard error: nothing in it
// may drive the terminal, and a UTF-8 name stays readable in UTF-8 mode.
TEST(ShownForm, PrintedNamesNeverDriveTheTerminal) {
    struct Row {
        const char* what;
        bool utf8;
        std::string in, out;
    };
    // Outside UTF-8 mode each byte is judged alone, so the 0x97 inside a three-byte character is
    // escaped and its neighbours pass. In UTF-8 mode a valid character passes whole, while a stray
    // or cut-off sequence, or one that decodes to a C1 code such as U+009B, is escaped byte by
    // byte.
    const Row rows[] = {
        {"control bytes in caret form", false, "a\033]0;x\007b", "a^[]0;x^Gb"},
        {"C1 bytes as hex, Latin-1 as it is", false,
            "\x9b"
            "1m\xe9",
            "\\x9B1m\xe9"},
        {"a UTF-8 name outside UTF-8 mode", false, "\xe6\x97\xa5", "\xe6\\x97\xa5"},
        {"a UTF-8 name in UTF-8 mode", true, "caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
        {"invalid bytes in UTF-8 mode", true, "\xe9t\xe6\x97", "\\xE9t\\xE6\\x97"},
        {"a C1 code point in UTF-8 mode", true, "\xc2\x9b", "\\xC2\\x9B"},
        {"control bytes in UTF-8 mode", true, "\033[2J", "^[[2J"},
    };
    for (const Row& row : rows) {
        utf8mode = row.utf8;
        EXPECT_EQ(shownform(row.in.c_str()), row.out) << row.what;
    }
    // The mode is global, so it is put back for the tests that follow; the loop uses EXPECT, which
    // lets a failing row still reach this line.
    utf8mode = 0;
}
