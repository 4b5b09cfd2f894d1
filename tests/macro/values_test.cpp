// Values of tokens: kinds, literals, expression functions, conversions,
// the random generator, "@" prompts and "#" buffer reads.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "editor/macro/eval.h"
#include "editor/commands/basic.h"
#include "editor/macro/exec.h"
#include "macro_support.h"
#include "state/edef.h"
#include "support/files.h"
#include "support/screen.h"

namespace {

// Evaluates macro tokens and compares the text they yield, along with the conversion and random
// helpers beneath them. value_of points the interpreter's read position at a line, takes one
// argument from it with macarg and puts the position back; evaluate also returns what was left
// unread. Variables and settings are changed through docmd, and key input is queued with feed
// before the token that reads it. Random numbers and # reads advance stored state, so the order of
// the checks in those tests matters.
class Values : public ::testing::Test {
protected:
    void SetUp() override { start_editor(); }
};

// The first character decides the kind, so 9x counts as a number. A leading sign makes a word,
// although matoi reads -5 as a number.
TEST_F(Values, TokenKinds) {
    const std::pair<const char*, int> cases[] = {
        {"", TOKEN_EMPTY},
        {"@x", TOKEN_PROMPT},
        {"#b", TOKEN_BUFFER},
        {"%v", TOKEN_USERVAR},
        {"$fillcol", TOKEN_ENVVAR},
        {"&add", TOKEN_FUNCTION},
        {"!if", TOKEN_DIRECTIVE},
        {"*lab", TOKEN_LABEL},
        {"0", TOKEN_NUMBER},
        {"9x", TOKEN_NUMBER},
        {"\"s", TOKEN_STRING},
        {"-5", TOKEN_WORD},
        {"+5", TOKEN_WORD},
        {"word", TOKEN_WORD},
    };
    for (const auto& [tok, kind] : cases) EXPECT_EQ(gettyp(tok), kind) << tok;
}

struct ValueCase {
    const char* line;
    const char* value;
};

// Arithmetic wraps at 32 bits: 65536 times 65536 is 2^32, which leaves 0, and negating the
// smallest int gives it back. Division truncates towards zero, so 7 / -2 is -3, and the remainder
// takes the sign of the first operand.
TEST_F(Values, FunctionTable) {
    // &sin counts positions from 1 and gives 0 for no match. &xla maps characters by position: in
    // hello, l becomes 0 and o becomes 1, while b and c stay when the third string is too short.
    // &chr keeps the low byte, so 321 - 256 = 65 gives A, and &asc reads a byte as signed, so 0xE9
    // gives 233 - 256 = -23. Function names match on three letters in either case, but $FILLCOL is
    // not $fillcol.
    const ValueCase cases[] = {
        {"&add 2 &tim 3 4", "14"},
        {"&add 2147483647 1", "-2147483648"},
        {"&sub 3 10", "-7"},
        {"&tim 65536 65536", "0"},
        {"&div 7 -2", "-3"},
        {"&div -2147483648 -1", "-2147483648"},
        {"&mod -7 2", "-1"},
        {"&mod 7 -2", "1"},
        {"&neg 5", "-5"},
        {"&neg -2147483648", "-2147483648"},
        {"&cat ab cd", "abcd"},
        {"&cat \"\" \"\"", ""},
        {"&lef hello 2", "he"},
        {"&lef hello 0", ""},
        {"&lef hi 9", "hi"},
        {"&rig abcdef 2", "ef"},
        {"&mid abcdef 2 3", "bcd"},
        {"&mid abcdef 5 9", "ef"},
        {"&not TRUE", "FALSE"},
        {"&not 0", "TRUE"},
        {"&equ 1 1", "TRUE"},
        {"&equ 1 2", "FALSE"},
        {"&les 1 2", "TRUE"},
        {"&les 2 1", "FALSE"},
        {"&gre 2 1", "TRUE"},
        {"&seq a A", "FALSE"},
        {"&seq abc abc", "TRUE"},
        {"&sle abc abd", "TRUE"},
        {"&sle abd abc", "FALSE"},
        {"&sgr b a", "TRUE"},
        {"&sgr a b", "FALSE"},
        // equal strings sort neither before nor after each other
        {"&sle abc abc", "FALSE"},
        {"&sgr abc abc", "FALSE"},
        {"&sle \"\" \"\"", "FALSE"},
        {"&sle \"\" a", "TRUE"},
        {"&sle ab abc", "TRUE"},
        // bytes compare unsigned: 0xE9 sorts after "a"
        {"&sgr ~\xe9 a", "TRUE"},
        {"&les 2 2", "FALSE"},
        {"&gre 2 2", "FALSE"},
        {"&and TRUE 1", "TRUE"},
        {"&and TRUE FALSE", "FALSE"},
        {"&or FALSE T", "TRUE"},
        {"&or 0 \"\"", "FALSE"},
        {"&len \"\"", "0"},
        {"&len \"a b c\"", "5"},
        {"&upp aBc1", "ABC1"},
        {"&low AbC1", "abc1"},
        {"&tru 42", "TRUE"},
        {"&tru 41", "FALSE"},
        {"&asc A", "65"},
        {"&asc \"\"", "0"},
        {"&asc ~\xe9", "-23"},
        {"&chr 65", "A"},
        {"&chr 321", "A"},
        {"&chr 0", ""},
        {"&abs -7", "7"},
        {"&abs 7", "7"},
        {"&sin Hello LL", "3"},
        {"&sin Hello z", "0"},
        {"&sin \"\" a", "0"},
        {"&sin abc \"\"", "1"},
        {"&ban 12 10", "8"},
        {"&bor 12 10", "14"},
        {"&bxo 12 10", "6"},
        {"&bno 0", "-1"},
        {"&xla hello lo 01", "he001"},
        {"&xla abc abc x", "xbc"},
        {"&ADD 1 1", "2"},
        {"&Addition 1 1", "2"},
        {"&bin ^F", "forward-character"},
        {"&bin ^X^Y", "ERROR"},
        {"&exi /nonexistent/file", "FALSE"},
        {"&env BRINDLEPAD_UNSET_VARIABLE", ""},
        {"\"quoted", "quoted"},
        {"12abc", "12abc"},
        {"-5", "-5"},
        {"!if", "ERROR"},
        {"*label", "ERROR"},
        {"%never", "ERROR"},
        {"$nosuch", "ERROR"},
        {"$FILLCOL", "ERROR"},
    };
    for (const ValueCase& c : cases) EXPECT_EQ(value_of(c.line), c.value) << c.line;
}

// With no known function there is no known number of arguments, so 1 and 2 stay unread. &add takes
// exactly two and leaves the 3.
TEST_F(Values, UnknownFunctionLeavesItsArgumentsOnTheLine) {
    Evaluated e = evaluate("&abc 1 2");
    EXPECT_EQ(e.value, "ERROR");
    EXPECT_EQ(e.rest, "1 2");
    e = evaluate("&add 1 2 3");
    EXPECT_EQ(e.value, "3");
    EXPECT_EQ(e.rest, "3");
}

// A short result must not keep the tail of a longer one before it. In the nested call, "he" has to
// survive while &rig works out "d".
TEST_F(Values, LeftAfterALongerResult) {
    EXPECT_EQ(value_of("&cat abcdefgh ijklmnop"), "abcdefghijklmnop");
    EXPECT_EQ(value_of("&lef hello 2"), "he");
    EXPECT_EQ(value_of("&cat &lef hello 2 &rig world 1"), "hed");
}

TEST_F(Values, CatJoinsLongArgumentsUpToTheValueSize) {
    std::string a(127, 'a'), b(127, 'b');
    // the joined result is 254 characters; a reply holds 127 of them
    EXPECT_EQ(value_of("&cat " + a + " " + b), a);
    EXPECT_EQ(value_of("&len &cat " + a + " " + b), "127") << "an argument holds 127";
    // 126 a's and one b make exactly 127 characters, so nothing is cut and the last two are "ab".
    // One more character would have pushed the b out.
    EXPECT_EQ(value_of("&rig &cat " + a.substr(1) + " b 2"), "ab");
}

// Without exact mode LL matches the ll that starts at the third letter of Hello. With it, only the
// same case matches.
TEST_F(Values, SindexFollowsExactMode) {
    EXPECT_EQ(value_of("&sin Hello LL"), "3");
    curbp->modes |= MODE_EXACT;
    EXPECT_EQ(value_of("&sin Hello LL"), "0");
    EXPECT_EQ(value_of("&sin Hello ll"), "3");
}

TEST_F(Values, IndirectValue) {
    docmd("set %which %target");
    docmd("set %target found");
    EXPECT_EQ(value_of("%which"), "ERROR") << "evaluated once: %target was unset then";
    // The opening quote stores the text %target itself instead of its value. &ind then evaluates
    // that text as a token, so it sees what %target holds now.
    docmd("set %which \"%target");
    EXPECT_EQ(value_of("&ind %which"), "found");
    EXPECT_EQ(value_of("&ind \"$fillcol"), "72");
}

TEST_F(Values, EnvironmentAndFind) {
    setenv("BRINDLEPAD_TEST_VALUE", "some value", 1);
    EXPECT_EQ(value_of("&env BRINDLEPAD_TEST_VALUE"), "some value");
    std::string name = make_temp_dir() + "/found";
    // Points into `name`, which must stay unchanged and alive while tmpl is in use.
    const char* tmpl = name.c_str();
    write_file(name, "");
    EXPECT_EQ(value_of(std::string("&exi ") + tmpl), "TRUE");
    // &fin returns the path of a file it finds, and an empty value once the file is deleted.
    EXPECT_EQ(value_of(std::string("&fin ") + tmpl), tmpl);
    unlink(tmpl);
    EXPECT_EQ(value_of(std::string("&fin ") + tmpl), "");
}

TEST_F(Values, RandomSequence) {
    // The results fit seed * 1721 + 10007 starting at 0: 10007, then 17232054. The next product
    // wraps in 32 bits to -408396131, and the sign is dropped.
    EXPECT_EQ(ernd(), 10007);
    EXPECT_EQ(ernd(), 17232054);
    EXPECT_EQ(ernd(), 408396131);
    docmd("set $seed 0");
    // 10007 % 10 + 1 is 8, so results run from 1 to the limit. A negative limit acts like its
    // absolute value.
    EXPECT_EQ(value_of("&rnd 10"), "8");
    EXPECT_EQ(value_of("$seed"), "10007");
    docmd("set $seed 0");
    EXPECT_EQ(value_of("&rnd -10"), "8");
    for (int i = 0; i < 200; i++) {
        int r = std::atoi(value_of("&rnd 6").c_str());
        EXPECT_GE(r, 1);
        EXPECT_LE(r, 6);
    }
}

TEST_F(Values, Conversions) {
    // Leading blanks are skipped, but a trailing character, even a blank, turns the result into 0.
    // A plus may follow a minus, not the other way round. 2147483648 wraps to the smallest int.
    const std::pair<const char*, int> atois[] = {
        {"", 0},
        {"12", 12},
        {"  \t7", 7},
        {"-+7", -7},
        {"+-7", 0},
        {"12 ", 0},
        {"1x", 0},
        {"-", 0},
        {"2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [s, n] : atois) EXPECT_EQ(matoi(s), n) << s;
    EXPECT_STREQ(itoa(INT_MIN), "-2147483648");
    EXPECT_STREQ(itoa(0), "0");
    EXPECT_STREQ(itoa(-45), "-45");
    // A leading T or F settles the answer, whatever follows. Other text is read as a number and is
    // true when not 0, so "true" and "ERROR" are false.
    const std::pair<const char*, int> stols[] = {
        {"TRUE", 1},
        {"T", 1},
        {"1", 1},
        {"-3", 1},
        {"Tx", 1},
        {"FALSE", 0},
        {"F1", 0},
        {"0", 0},
        {"", 0},
        {"ERROR", 0},
        {"true", 0},
    };
    for (const auto& [s, b] : stols) EXPECT_EQ(stol(s), b) << s;
    EXPECT_STREQ(ltos(7), "TRUE");
    EXPECT_STREQ(ltos(0), "FALSE");
    EXPECT_EQ(mabs(INT_MIN), INT_MIN);
    // A writable array, because both functions change the text in place; mklower therefore starts
    // from the upper-case result.
    char s[] = "aZ-09zA";
    EXPECT_STREQ(mkupper(s), "AZ-09ZA");
    EXPECT_STREQ(mklower(s), "az-09za");
}

TEST_F(Values, PromptAsksTheKeyboardEvenOnACommandLine) {
    // The opening quote keeps the blank after the question mark. The text behind @ is itself a
    // token, so a variable can supply the prompt.
    docmd("set %p \"Name? ");
    feed("Ann\r");
    EXPECT_EQ(value_of("@%p"), "Ann");
    feed("\r");
    EXPECT_EQ(value_of("@\"Again"), "");
    feed("ab\x07");
    EXPECT_EQ(value_of("@\"Abort"), "ERROR");
    // the prompt shows although messages are off
    discmd = false;
    feed("z");
    // No Enter follows the z, so input runs out in mid-reply and the exception leaves the prompt
    // on the message line to be checked.
    try {
        value_of("@\"Shown: ");
    } catch (NoMoreInput&) { }
    EXPECT_EQ(message_line().substr(0, 7), "Shown: ");
}

TEST_F(Values, GetKeyReadsOneRawKey) {
    // Control-F arrives as its raw byte instead of moving the point, and no Enter is needed.
    feed("\x06");
    EXPECT_EQ(value_of("&gtk"), "\x06");
    feed("q");
    EXPECT_EQ(value_of("&gtk"), "q");
}

TEST_F(Values, BufferReadsWalkLineByLine) {
    Buffer* bp = make_buffer("data", {"first", "", "third line"});
    // A read returns the line at the buffer's dot and moves the dot on. An empty line gives an
    // empty value, distinct from the ERROR met at the header line after the last one.
    EXPECT_EQ(value_of("#data"), "first");
    EXPECT_EQ(value_of("#data"), "");
    EXPECT_EQ(value_of("#\"data"), "third line");
    EXPECT_EQ(value_of("#data"), "ERROR");
    EXPECT_TRUE(lisheader(bp, bp->dot_line));
    EXPECT_EQ(value_of("#nosuch"), "ERROR");
}

// For a buffer on show, the window's dot is the one read and moved. Starting at offset 2 gives
// "cdef", and later reads start at offset 0.
TEST_F(Values, BufferReadOfTheCurrentBufferMovesThePoint) {
    make_buffer("main", {"abcdef", "second", std::string(200, 'x')});
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 2;
    EXPECT_EQ(value_of("#main"), "cdef") << "from the point on";
    EXPECT_EQ(lnumber(curbp, curwp->dot_line), 2);
    EXPECT_EQ(curwp->dot_offset, 0);
    EXPECT_TRUE(curwp->flags & WIN_MOVE);
    EXPECT_EQ(value_of("#main"), "second");
    // Of 200 characters 127 are returned, but the dot still passes the whole line, so the rest is
    // not delivered by the next read.
    EXPECT_EQ(value_of("#main"), std::string(127, 'x'));
    EXPECT_TRUE(lisheader(curbp, curwp->dot_line));
    EXPECT_EQ(value_of("#main"), "ERROR");
}

}  // namespace
