// The pattern engine: compiling, plain and MAGIC scans in both directions.
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "editor/search/search.h"
#include "screen/display.h"
#include "search/fixture.h"
#include "state/edef.h"

namespace {

// Runs the search engine over small buffers and compares the match position, length and dot with
// expected values. The hand-written tables and single tests share one path: start the editor, load
// lines, place dot, then set, compile and scan through one helper that picks the plain or compiled
// scanner. Other tests check the compiled pattern arrays, the compiled replacement and the
// printable expansion directly. The last part holds a slow step-by-step matcher whose answers
// random scans must equal. All of it works on globals such as the current buffer, dot, the
// patterns and matchlen, so each check has to read its results before the next scan.
struct ScanCase {
    const char* what;
    const char* text;
    const char* pattern;
    bool magic;
    bool exact;
    int dir;
    Pos start;
    bool found;
    Pos match;
    int len;
};

// Runs one scan as the commands choose it (compiled when MAGIC and the
// pattern has a metacharacter) with dot placed on the match's first byte.
bool run_scan(const std::string& pattern, bool magic, bool exact, int dir, int placement) {
    // The whole mode word is replaced, so a flag set for one case cannot leak into the next, and
    // other mode bits on the buffer are cleared too.
    curbp->modes = (magic ? MODE_MAGIC : 0) | (exact ? MODE_EXACT : 0);
    set_pattern(pattern);
    // Compiling has to follow set_pattern, and it sets magical, which the choice below reads. The
    // check is an EXPECT because an ASSERT can only be used in a function that returns void.
    if (magic) {
        EXPECT_EQ(mcstr(), STATUS_TRUE) << pattern;
    }
    // A reverse scan takes the reversed form of the pattern, tapcm or tap. A MAGIC pattern without
    // metacharacters, such as "abc", leaves magical unset and goes to the plain scanner like a
    // non-MAGIC one.
    if (magic && magical) return mcscanner(dir == DIR_FORWARD ? mcpat : tapcm, dir, placement);
    return scanner(dir == DIR_FORWARD ? pat : tap, dir, placement);
}

// A case is named by what it shows, in test names too.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

// Positions are zero-based {line, byte offset}, and match is the leftmost byte in buffer order
// even for a reverse scan. In "abc abc" a reverse scan from {0, 5} stands inside the second "abc"
// at offsets 4 to 6, so it passes that one over and reports {0, 0}. A start on the line number
// after the last line means the buffer end. Rows that expect no match carry {} and 0, which are
// not compared.
const ScanCase scan_cases[] = {
    {"^ inside a pattern is literal", "xa^by", "a^b", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 3},
    {"$ inside a pattern is literal", "a$b", "a$b", true, false, DIR_FORWARD, {0, 0}, true, {0, 0}, 3},
    {"* at the start is literal", "b*a", "*a", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 2},
    {"a** is a closure then a literal star", "baa*", "a**", true, false, DIR_FORWARD, {0, 0}, true, {0, 1},
        3},
    {"* after ^ is literal", "x\n*y", "^*", true, false, DIR_FORWARD, {0, 0}, true, {1, 0}, 1},
    {"* after a newline is literal", "a\n*", "\n*", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 2},
    {".* never crosses a line end", "abc\ndef", ".*f", true, false, DIR_FORWARD, {0, 0}, true, {1, 0}, 3},
    {"[^x] matches a line end", "x\nx", "[^x]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"[^x]* stops at the line end", "ab\ncd", "[^x]*d", true, false, DIR_FORWARD, {0, 0}, true, {1, 0}, 2},
    {"a class range folds without EXACT", "xBy", "[a-c]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"a class range is exact with EXACT", "xBy", "[a-c]", true, true, DIR_FORWARD, {0, 0}, false, {}, 0},
    {"a negated range folds too", "Bx", "[^a-c]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"[z-a] holds only z", "ybz", "[z-a]", true, false, DIR_FORWARD, {0, 0}, true, {0, 2}, 1},
    {"[a-] holds -", "x-", "[a-]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"[-a] holds -", "x-", "[-a]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"[\\]] holds ]", "x]", "[\\]]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"\\. is a literal dot", "ab.c", "\\.", true, false, DIR_FORWARD, {0, 0}, true, {0, 2}, 1},
    {"a final backslash is literal", "xa\\", "a\\", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 2},
    {"\\n is the letter n", "a\nn", "\\n", true, false, DIR_FORWARD, {0, 0}, true, {1, 0}, 1},
    {"plain scan folds case", "xabc", "ABC", false, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 3},
    {"plain scan folds lower patterns", "ABC", "abc", false, false, DIR_FORWARD, {0, 0}, true, {0, 0}, 3},
    {"plain scan with EXACT", "xabc", "ABC", false, true, DIR_FORWARD, {0, 0}, false, {}, 0},
    {"only ASCII letters fold", "\xc9", "\xe9", false, false, DIR_FORWARD, {0, 0}, false, {}, 0},
    {"x* matches empty at dot", "abc", "x*", true, false, DIR_FORWARD, {0, 2}, true, {0, 2}, 0},
    {"^ at the start of a line matches at dot", "a\nb", "^", true, false, DIR_FORWARD, {1, 0}, true, {1, 0},
        0},
    {"^$ matches an empty line", "a\n\nb", "^$", true, false, DIR_FORWARD, {0, 0}, true, {1, 0}, 0},
    {"$ from inside the last line fails", "ab", "$", true, false, DIR_FORWARD, {0, 1}, false, {}, 0},
    {"$ matches at an earlier line end", "ab\nc", "$", true, false, DIR_FORWARD, {0, 1}, true, {0, 2}, 0},
    {"a*ab backtracks", "aaab", "a*ab", true, false, DIR_FORWARD, {0, 0}, true, {0, 0}, 4},
    {".*abc backtracks to the first abc", "abcab", ".*abc", true, false, DIR_FORWARD, {0, 0}, true, {0, 0},
        3},
    {"a forward scan finds a match at dot", "xabc", "abc", false, false, DIR_FORWARD, {0, 1}, true, {0, 1},
        3},
    {"a newline in a plain pattern", "abc\nd", "c\nd", false, false, DIR_FORWARD, {0, 0}, true, {0, 2}, 3},
    {"a plain newline never starts at the buffer end", "ab", "\n", false, false, DIR_FORWARD, {0, 0}, false,
        {}, 0},
    {"a plain newline at a line end", "a\nb", "\n", false, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {"reverse with dot inside a match", "abc abc", "abc", false, false, DIR_REVERSE, {0, 5}, true, {0, 0}, 3},
    {"reverse with dot just after a match", "abc abc", "abc", false, false, DIR_REVERSE, {0, 7}, true, {0, 4},
        3},
    {"reverse never starts at the buffer start", "abc", "abc", false, false, DIR_REVERSE, {0, 2}, false, {},
        0},
    {"reverse plain pattern starting with a newline", "abc\nd", "\nd", false, false, DIR_REVERSE, {1, 1},
        true, {0, 3}, 2},
    {"reverse closure", "aab aab", "a*b", true, false, DIR_REVERSE, {0, 7}, true, {0, 4}, 3},
    {"reverse MAGIC with dot inside a match", "ab ab", "a.", true, false, DIR_REVERSE, {0, 4}, true, {0, 0},
        2},
    {"reverse ^", "ba\nab", "^a", true, false, DIR_REVERSE, {1, 2}, true, {1, 0}, 1},
    {"reverse $", "ab\nab", "b$", true, false, DIR_REVERSE, {1, 1}, true, {0, 1}, 1},
    {"a literal above 0x7F", "caf\xe9", "\xe9", true, false, DIR_FORWARD, {0, 0}, true, {0, 3}, 1},
    {"a range into 0x80-0xFF", "ab\xc3\xa9", "[\x80-\xff]*", true, false, DIR_FORWARD, {0, 1}, true, {0, 1},
        0},
    {"a MAGIC literal folds without EXACT", "xABC", "a.c", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 3},
    {"a MAGIC literal is exact with EXACT", "xABC", "a.c", true, true, DIR_FORWARD, {0, 0}, false, {}, 0},
    {"an upper-case class folds too", "xb", "[A-C]", true, false, DIR_FORWARD, {0, 0}, true, {0, 1}, 1},
    {". never matches a line end", "a\nb", "a.b", true, false, DIR_FORWARD, {0, 0}, false, {}, 0},
    {".* takes the rest of the line only", "abc\nd", ".*", true, false, DIR_FORWARD, {0, 0}, true, {0, 0}, 3},
    {"a negated class holding a newline skips line ends", "x\nb", "[^\nx]", true, false, DIR_FORWARD, {0, 0},
        true, {1, 0}, 1},
    {"a reverse empty match at dot", "abc", "x*", true, false, DIR_REVERSE, {0, 2}, true, {0, 2}, 0},
    {"a class closure backtracks", "aabab", "[ab]*b", true, false, DIR_FORWARD, {0, 0}, true, {0, 0}, 5},
    {"a match never runs round the buffer end", "xab\nb", "b\n\nx", false, false, DIR_FORWARD, {1, 0}, false,
        {}, 0},
    {"a MAGIC match never runs round the buffer end", "xab\nb", "b\n\n.", true, false, DIR_FORWARD, {1, 0},
        false, {}, 0},
    {"a match may take the last line's newline", "ab", "b\n", false, false, DIR_FORWARD, {0, 0}, true, {0, 1},
        2},
    {"reverse: no line end before the first line", "ab", "\na", false, false, DIR_REVERSE, {0, 2}, false, {},
        0},
    {"reverse from the buffer end reads the final newline", "ab", "b\n", false, false, DIR_REVERSE, {1, 0},
        true, {0, 1}, 2},
    {"a range into 0x80-0xFF, two bytes", "ab\xc3\xa9", "[\x80-\xff][\x80-\xff]", true, false, DIR_FORWARD,
        {0, 0}, true, {0, 2}, 2},
};

// Needs no members, since the state under test lives in the editor's globals and each row sets it
// up afresh.
class ScanTable : public testing::TestWithParam<ScanCase> { };

TEST_P(ScanTable, FindsTheMatch) {
    const ScanCase& c = GetParam();
    start_editor();
    load_buffer(curbp, split_lines(c.text));
    // Dot is placed after the load because it names a line of the new text.
    set_dot(c.start);
    bool got = run_scan(c.pattern, c.magic, c.exact, c.dir, DOT_AT_BEGIN);
    // An ASSERT ends the case here, so match_pos and matchlen are not compared after a scan with
    // the wrong outcome.
    ASSERT_EQ(got, c.found) << c.what;
    if (!got) {
        // A failed scan must leave dot where it started, which lets a command report failure
        // without moving the user.
        EXPECT_EQ(dot(), c.start) << c.what << ": dot moved";
        return;
    }
    EXPECT_EQ(match_pos(), c.match) << c.what;
    EXPECT_EQ(matchlen, c.len) << c.what;
    // With DOT_AT_BEGIN dot lands on the match's first byte in buffer order, so forward and
    // reverse rows need just one expected position.
    EXPECT_EQ(dot(), c.match) << c.what;
}

// Each row becomes a test of its own. Copying rows is cheap and sound because their strings are
// literals that live as long as the program.
INSTANTIATE_TEST_SUITE_P(Engine, ScanTable, testing::ValuesIn(scan_cases));

// --- MAGIC in UTF-8 mode: ".", a class and its negation take whole characters ---

// Sets utf8mode for one test and puts it back.
struct Utf8Mode {
    // The initializer runs before the constructor body, so it captures the old value before the
    // body overwrites it.
    int saved = utf8mode;
    explicit Utf8Mode(int on) { utf8mode = on; }
    // The destructor also runs when a failed ASSERT returns early, so one failing test does not
    // change the mode for the next.
    ~Utf8Mode() { utf8mode = saved; }
};

struct CharScanCase {
    const char* what;
    bool utf8;
    const char* text;
    const char* pattern;  // MAGIC
    int dir;
    Pos start;
    bool found;
    Pos match;
    int len;
};

// The test library finds this overload through the argument's namespace, so it must stay in the
// same namespace as the struct.
void PrintTo(const CharScanCase& c, std::ostream* os) { *os << c.what; }

// Bytes: 中 (U+4E2D) and 文 (U+6587) take three, é, à and ü two, 😀 four.
const CharScanCase char_scan_cases[] = {
    {". takes a character", true, "ab\u4e2dcd", ".", DIR_FORWARD, {0, 2}, true, {0, 2}, 3},
    {"outside UTF-8 mode . takes a byte", false, "ab\u4e2dcd", ".", DIR_FORWARD, {0, 2}, true, {0, 2}, 1},
    {". backward takes a character", true, "ab\u4e2dcd", ".", DIR_REVERSE, {0, 5}, true, {0, 2}, 3},
    {". takes four bytes", true, "x\U0001f600", "x.", DIR_FORWARD, {0, 0}, true, {0, 0}, 5},
    {"a.b around a character", true, "a\u4e2db", "a.b", DIR_FORWARD, {0, 0}, true, {0, 0}, 5},
    {"a.b never cuts a character", true, "a\u00e9\u00e9b", "a.b", DIR_FORWARD, {0, 0}, false, {}, 0},
    {"a class of characters", true, "x\u6587", "[\u4e2d\u6587]", DIR_FORWARD, {0, 0}, true, {0, 1}, 3},
    {"a class never takes a byte of one", true, "\u4e2d", "[\u4e2da]", DIR_FORWARD, {0, 0}, true, {0, 0}, 3},
    {"outside UTF-8 mode a class holds bytes", false, "x\u4e2d", "[\u4e2d]", DIR_FORWARD, {0, 0}, true,
        {0, 1}, 1},
    {"a range of characters", true, "ab\u4e2d", "[\u4e00-\u9fa5]", DIR_FORWARD, {0, 0}, true, {0, 2}, 3},
    {"a range from ASCII into characters", true, "~\u00e0", "[a-\u00e9][a-\u00e9]", DIR_FORWARD, {0, 0}, true,
        {0, 0}, 3},
    {"a character past the range", true, "\u00fc", "[a-\u00e9]", DIR_FORWARD, {0, 0}, false, {}, 0},
    {"a reversed range holds its first end", true, "\u00e0\u00e9", "[\u00e9-\u00e0]", DIR_FORWARD, {0, 0},
        true, {0, 2}, 2},
    {"a negated class takes the character", true, "\u4e2d\u6587", "[^\u4e2d]", DIR_FORWARD, {0, 0}, true,
        {0, 3}, 3},
    {"a negated ASCII class takes a character", true, "a\u4e2d", "[^a]", DIR_FORWARD, {0, 0}, true, {0, 1},
        3},
    {"a byte that is no character is one of its own", true, "\xffz", ".z", DIR_FORWARD, {0, 0}, true, {0, 0},
        2},
    {"a class holds a byte that is no character", true, "a\xb8\u4e2d", "[\xb8]", DIR_FORWARD, {0, 0}, true,
        {0, 1}, 1},
    {"such a byte never matches inside a character", true, "\u4e2d", "[\xb8]", DIR_FORWARD, {0, 0}, false, {},
        0},
    {"a closure steps by characters", true, "\u4e2d\u6587x", ".*x", DIR_FORWARD, {0, 0}, true, {0, 0}, 7},
    {"a closure backtracks by characters", true, "\u4e2d\u6587\u4e2dx", "[^x]*\u4e2d", DIR_FORWARD, {0, 0},
        true, {0, 0}, 9},
    {"a closure backward", true, "x\u4e2d\u6587", "x.*", DIR_REVERSE, {0, 7}, true, {0, 0}, 7},
    {"a reverse closure backtracks by characters", true, "x\u4e2d\u6587\u4e2d", "x[^x]*\u6587", DIR_REVERSE,
        {0, 10}, true, {0, 0}, 7},
    {"a forward scan never starts inside a character", true, "\u4e2da", ".", DIR_FORWARD, {0, 1}, true,
        {0, 3}, 1},
    {"a reverse scan never starts inside a character", true, "a\u4e2d", ".", DIR_REVERSE, {0, 2}, true,
        {0, 0}, 1},
    {"a match never ends inside a character", true, "\u4e2d", "x*\xe4", DIR_FORWARD, {0, 0}, false, {}, 0},
    {"outside UTF-8 mode it may", false, "\u4e2d", "x*\xe4", DIR_FORWARD, {0, 0}, true, {0, 0}, 1},
    {"whole literal characters match", true, "a\u4e2d", "a*\u4e2d", DIR_FORWARD, {0, 0}, true, {0, 0}, 4},
    {"ASCII letters still fold", true, "\u4e2dB", "[a-c]", DIR_FORWARD, {0, 0}, true, {0, 3}, 1},
    {"a class with a character and a line end", true, "\u4e2d\nx", "[^\u4e2d]", DIR_FORWARD, {0, 0}, true,
        {0, 3}, 1},
};

class CharScanTable : public testing::TestWithParam<CharScanCase> { };

TEST_P(CharScanTable, FindsTheMatch) {
    const CharScanCase& c = GetParam();
    // Declared first so that loading and scanning both happen in the row's mode, and the old mode
    // returns when the test body ends.
    Utf8Mode mode(c.utf8);
    start_editor();
    load_buffer(curbp, split_lines(c.text));
    set_dot(c.start);
    // EXACT is off, which the row that finds "B" with "[a-c]" depends on.
    bool got = run_scan(c.pattern, true, false, c.dir, DOT_AT_BEGIN);
    ASSERT_EQ(got, c.found) << c.what;
    if (!got) return;
    EXPECT_EQ(match_pos(), c.match) << c.what;
    EXPECT_EQ(matchlen, c.len) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Utf8, CharScanTable, testing::ValuesIn(char_scan_cases));

// DOT_AT_END means the end in buffer order, not the end the scan reaches last, so a reverse scan
// also leaves dot to the right of the match.
TEST(Engine, PlacementPutsDotAfterTheMatchInBufferOrder) {
    start_editor();
    load_buffer(curbp, {"abc", "c"});
    ASSERT_TRUE(run_scan("c$", true, false, DIR_FORWARD, DOT_AT_END));
    EXPECT_EQ(dot(), (Pos {0, 3}));  // ")$" leaves dot at the end of the line
    set_dot({0, 0});
    ASSERT_TRUE(run_scan("c\n", false, false, DIR_FORWARD, DOT_AT_END));
    EXPECT_EQ(dot(), (Pos {1, 0}));  // a newline in the pattern moves onto the next line
    set_dot({1, 1});
    ASSERT_TRUE(run_scan("bc", false, false, DIR_REVERSE, DOT_AT_END));
    EXPECT_EQ(dot(), (Pos {0, 3}));
    EXPECT_EQ(match_pos(), (Pos {0, 1}));
}

TEST(Engine, EmptyBufferNeverMatches) {
    start_editor();
    load_buffer(curbp, {});
    EXPECT_FALSE(run_scan("a", false, false, DIR_FORWARD, DOT_AT_BEGIN));
    EXPECT_FALSE(run_scan("a", false, false, DIR_REVERSE, DOT_AT_BEGIN));
    // "x*" can match nothing at all and elsewhere succeeds at dot, but an empty buffer offers no
    // position to start from, so even this pattern fails.
    EXPECT_FALSE(run_scan("x*", true, false, DIR_FORWARD, DOT_AT_BEGIN));
}

// --- compiling ---

std::string kinds(const PatternElement* pe) {
    std::string s;
    // The low byte of type holds the element's kind and the closure flag lies outside it, so the
    // mask is needed before comparing with PAT_END.
    for (; (pe->type & 0xff) != PAT_END; pe++) {
        // The kind indexes the string directly, so this line depends on the numeric order of the
        // PAT_ constants. Renumbering them or adding one in the middle means changing the string
        // as well. "[ab]*c" gives "c*L": a class with its star, then a literal.
        s += "ELAcnBE"[pe->type & 0xff];
        if (pe->type & PAT_CLOSURE) s += '*';
    }
    return s;
}

TEST(Compile, WhereMetacharactersAreSpecial) {
    start_editor();
    struct {
        const char* pattern;
        const char* kinds;  // L literal, A any, c class, n negated class, B/E anchors, * closure
        bool magical;
    } cases[] = {
        {"abc", "LLL", false},
        {"a^b", "LLL", false},
        {"a$b", "LLL", false},
        {"*a", "LL", false},
        {"a**", "L*L", true},
        {"^*", "BL", true},
        {"\n*", "LL", false},
        {"x$", "LE", true},
        {"^$", "BE", true},
        {".*", "A*", true},
        {"[ab]*c", "c*L", true},
        {"[^a]", "n", true},
        {"\\x", "L", true},
        {"a\\", "LL", false},
        {"\\**", "L*", true},
    };
    for (auto& c : cases) {
        set_pattern(c.pattern);
        ASSERT_EQ(mcstr(), STATUS_TRUE) << c.pattern;
        EXPECT_EQ(kinds(mcpat), c.kinds) << c.pattern;
        // "\\x" counts as magical although it compiles to a single literal, since the plain
        // scanner reads the raw pattern and would look for the backslash too. "a\\" does not,
        // because its final backslash is itself part of the text to find.
        EXPECT_EQ(magical != 0, c.magical) << c.pattern;
        std::string rev = kinds(tapcm), fwd = kinds(mcpat);
        // Only the element count of the reversed pattern is compared here; a separate test
        // compares the elements one by one.
        EXPECT_EQ(rev.size(), fwd.size()) << c.pattern;
    }
    set_pattern("\\**");
    mcstr();
    // The kinds string shows "L" for any literal, so the value is read to prove that the escaped
    // star is the literal and the second star its closure.
    EXPECT_EQ(mcpat[0].value, '*');
}

TEST(Compile, StarAfterAnEndAnchorIsLiteralOnlyWhenNotLast) {
    // "$" is an anchor only as the last byte, so "$*" is a literal dollar
    // with a closure.
    start_editor();
    set_pattern("$*");
    ASSERT_EQ(mcstr(), STATUS_TRUE);
    EXPECT_EQ(kinds(mcpat), "L*");
}

TEST(Compile, ClassErrorsEmptyTheCompiledPattern) {
    struct {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"[]", "%No characters in character class"},
        {"a[abc", "%Character class not ended"},
        {"[a-", "%Character class not ended"},
        {"[^", "%Character class not ended"},
    };
    start_editor();
    for (auto& c : cases) {
        // Three of the cases expect the same message, so the line is blanked first; otherwise the
        // text left by the previous case could satisfy the check.
        mlwrite("");
        // A valid MAGIC pattern is compiled before each bad one, so the arrays and magical hold
        // something that the failing compile has to clear.
        set_pattern("[ab]x");
        ASSERT_EQ(mcstr(), STATUS_TRUE);
        set_pattern(c.pattern);
        EXPECT_EQ(mcstr(), STATUS_FALSE) << c.pattern;
        EXPECT_EQ(mcpat[0].type, PAT_END) << c.pattern;
        EXPECT_EQ(tapcm[0].type, PAT_END) << c.pattern;
        EXPECT_FALSE(magical);
        EXPECT_NE(message_line().find(c.message), std::string::npos) << c.pattern << ": " << message_line();
        // The failure empties the compiled forms but keeps the pattern text as it was given.
        EXPECT_STREQ(pat, c.pattern);
    }
}

TEST(Compile, TheReversedPatternHoldsTheSameElementsBackwards) {
    start_editor();
    set_pattern("^a[bc]*.\\$$");
    ASSERT_EQ(mcstr(), STATUS_TRUE);
    int n = 0;
    while (mcpat[n].type != PAT_END) n++;
    ASSERT_EQ(n, 6);  // ^ a [bc]* . \$ $
    for (int i = 0; i < n; i++) {
        // The whole type is compared, closure flag included, so a star must stay with its element
        // when the order is turned round. With n = 6, "[bc]*" at index 2 of mcpat has to appear at
        // index 3 of tapcm.
        EXPECT_EQ(tapcm[i].type, mcpat[n - 1 - i].type);
        EXPECT_EQ(tapcm[i].bits, mcpat[n - 1 - i].bits);
    }
    // The end marker is not reversed with the rest; it has to follow the last element for a scan
    // to stop there.
    EXPECT_EQ(tapcm[n].type, PAT_END);
}

// --- replacement compiler ---

std::string pieces() {
    std::string s;
    // Literal runs are put in square brackets and a ditto is shown as {&}, so the result also
    // shows where one piece ends and the next begins. For "x\\yz&" it is "[xy][z]{&}": the run
    // closes after the escaped byte and a new one starts at "z".
    for (int i = 0; rmcpat[i].type != PAT_END; i++) {
        if (rmcpat[i].type == PAT_DITTO)
            s += "{&}";
        else
            s += std::string("[") + rmcpat[i].text + "]";
    }
    return s;
}

TEST(Compile, Replacements) {
    start_editor();
    struct {
        const char* rpat;
        const char* pieces;
        bool rmagical;
    } cases[] = {
        {"<&>", "[<]{&}[>]", true},
        {"\\&", "[&]", true},
        {"&&", "{&}{&}", true},
        {"x\\yz&", "[xy][z]{&}", true},
        {"a\\", "[a\\]", true},
        {"plain", "", false},
        {"", "", false},
        {"&b", "{&}[b]", true},
    };
    for (auto& c : cases) {
        // The replacement text is written straight into the global, and rmcstr compiles from
        // there.
        strcpy(rpat, c.rpat);
        rmcstr();
        EXPECT_EQ(pieces(), c.pieces) << c.rpat;
        // "\\&" holds no ditto but still counts as magical, because the text to insert, "&",
        // differs from the raw replacement. For "plain" and the empty text no pieces are built and
        // the flag stays off.
        EXPECT_EQ(rmagical != 0, c.rmagical) << c.rpat;
    }
    // The last row left "{&}[b]" compiled, so there is something for the clear to remove.
    rmcclear();
    EXPECT_EQ(rmcpat[0].type, PAT_END);
    EXPECT_FALSE(rmagical);
}

TEST(Compile, ALongReplacementOfDittosFitsTheArray) {
    start_editor();
    // Each "&" becomes an element of its own, which makes this the replacement with the most
    // elements for its length: NPAT - 1 dittos and then the end marker.
    std::string r(NPAT - 1, '&');
    strcpy(rpat, r.c_str());
    rmcstr();
    int n = 0;
    while (rmcpat[n].type != PAT_END) n++;
    EXPECT_EQ(n, NPAT - 1);
}

// --- expandp ---

TEST(Expand, PrintableFormsAndBudgets) {
    // The budget is charged for the printable form, so a newline costs 4 bytes and a control
    // character 2. The rows agree with a cut as soon as fewer than 4 bytes remain: 60 letters out
    // of 64 leave 4 and pass, 61 leave 3 and get "$". Three newlines with a budget of 12 are
    // written in full, leave 0, and still count as cut.
    struct {
        std::string source;
        int budget;
        std::string out;
        bool whole;
    } cases[] = {
        {"foo", 64, "foo", true},
        {"a\nb", 64, "a<NL>b", true},
        {"\x01\x7f", 64, "^A^?", true},
        {"50%", 64, "50%%", true},
        {std::string(60, 'a'), 64, std::string(60, 'a'), true},
        {std::string(61, 'a'), 64, std::string(61, 'a') + "$", false},  // cut even when used up
        {std::string(80, 'a'), 64, std::string(61, 'a') + "$", false},
        {std::string(39, 'b'), 42, std::string(39, 'b') + "$", false},
        {"\n\n\n", 12, "<NL><NL><NL>$", false},
        {"\n\n\n", 16, "<NL><NL><NL>", true},
        {"\xe9", 64, "\xe9", true},
    };
    for (auto& c : cases) {
        // The longest expected result is 61 letters, a "$" and the terminator, so 200 bytes leave
        // ample room.
        char out[200];
        EXPECT_EQ(expandp(c.source.c_str(), out, c.budget) != 0, c.whole) << c.source;
        EXPECT_EQ(std::string(out), c.out) << c.source;
    }
}

TEST(Engine, RvstrcpyReverses) {
    char out[NPAT];
    // The newline is reversed like any other byte and comes out first, as a reverse scan needs
    // when a pattern spans lines.
    rvstrcpy(out, "abc\n");
    EXPECT_STREQ(out, "\ncba");
    rvstrcpy(out, "");
    EXPECT_STREQ(out, "");
}

TEST(Engine, NextchAndBoundryWalkLineEndsAndTheHeader) {
    start_editor();
    load_buffer(curbp, {"ab", "c"});
    LineRef lp = line_no(0);
    int off = 0;
    std::string fwd;
    while (!boundry(lp, off, DIR_FORWARD)) fwd += (char)nextch(&lp, &off, DIR_FORWARD);
    // The forward walk stops at the end of the last line, before its newline, so the text ends in
    // "c" and not in a line end.
    EXPECT_EQ(fwd, "ab\nc");
    std::string back;
    while (!boundry(lp, off, DIR_REVERSE)) back += (char)nextch(&lp, &off, DIR_REVERSE);
    EXPECT_EQ(back, "c\nba");
    // Past the last line the cursor moves onto the header, then wraps.
    lp = line_no(1), off = 1;
    EXPECT_EQ(nextch(&lp, &off, DIR_FORWARD), '\n');
    EXPECT_TRUE(lisheader(curbp, lp));
    EXPECT_EQ(nextch(&lp, &off, DIR_FORWARD), '\n');
    EXPECT_TRUE(lp == line_no(0));
}

// --- bounded backtracking ---

TEST(Backtracking, StackedClosuresOnALongLineFinishWithTheSameAnswer) {
    start_editor();
    // The "c" stands at offset 30000 and the "b" at 30001. Each start among the letters lets the
    // closures run up to the "c" and then fail, and trying every way to share 30000 letters among
    // three closures would take practically forever.
    std::string line(30000, 'a');
    load_buffer(curbp, {line + "cb", line});
    ASSERT_TRUE(run_scan("a*a*a*b", true, false, DIR_FORWARD, DOT_AT_BEGIN));
    EXPECT_EQ(match_pos(), (Pos {0, 30001}));
    // All three closures match nothing here, which leaves just the "b".
    EXPECT_EQ(matchlen, 1);
    set_dot({1, 0});
    // The second line has no "b", so the scan must exhaust its starts there before it can fail.
    EXPECT_FALSE(run_scan("a*a*a*b", true, false, DIR_FORWARD, DOT_AT_BEGIN));
    set_dot({2, 0});
    ASSERT_TRUE(run_scan("ba*a*a*", true, false, DIR_REVERSE, DOT_AT_BEGIN));
    EXPECT_EQ(match_pos(), (Pos {0, 30001}));
    EXPECT_EQ(matchlen, 1);
    set_dot({0, 0});
    ASSERT_TRUE(run_scan("a*a*c", true, false, DIR_FORWARD, DOT_AT_BEGIN));
    EXPECT_EQ(match_pos(), (Pos {0, 0}));
    // This time the closures do succeed: 30000 letters plus the "c" make 30001 bytes.
    EXPECT_EQ(matchlen, 30001);
}

TEST(Backtracking, ClosuresOverCharactersOnALongLineFinishWithTheSameAnswer) {
    Utf8Mode mode(1);
    start_editor();
    std::string line;
    // Each character takes three bytes, so 20000 of them fill offsets 0 to 59999, the "c" is at
    // 60000 and the "b" at 60001.
    for (int i = 0; i < 20000; i++) line += "\u4e2d";
    load_buffer(curbp, {line + "cb", line});
    // The closures are a class of one character, a negated class and a range of single bytes. The
    // character's first byte is \xe4, which falls in that range, so this also mixes byte members
    // with whole characters.
    const char* p = "[\u4e2d]*[^bc]*[\xe4-\xe5]*b";
    ASSERT_TRUE(run_scan(p, true, false, DIR_FORWARD, DOT_AT_BEGIN));
    EXPECT_EQ(match_pos(), (Pos {0, 60001}));
    EXPECT_EQ(matchlen, 1);
    set_dot({1, 0});
    EXPECT_FALSE(run_scan(p, true, false, DIR_FORWARD, DOT_AT_BEGIN));
    set_dot({2, 0});
    ASSERT_TRUE(run_scan("b[\xe4-\xe5]*[^bc]*[\u4e2d]*", true, false, DIR_REVERSE, DOT_AT_BEGIN));
    EXPECT_EQ(match_pos(), (Pos {0, 60001}));
    EXPECT_EQ(matchlen, 1);
}

// --- the fast scans against a plain step-by-step reference scan ---

bool ref_mceq(int c, const PatternElement* e, bool fold) {
    // Gives the other case of an ASCII letter, or -1 when folding is off or x is no letter.
    // Setting bit 0x20 tests both cases at once: 'B' is 0x42, becomes 0x62 and is in range, and
    // flipping the same bit yields 'b'.
    auto other = [&](int x) { return fold && ((x | 0x20) >= 'a' && (x | 0x20) <= 'z') ? x ^ 0x20 : -1; };
    // The class is a set of 256 bits, so 'a' (97) is bit 1 of byte 12. The range test turns away
    // the -1 that other returns.
    auto in = [&](int x) { return x >= 0 && x < 256 && (e->bits[x / 8] >> (x % 8) & 1); };
    switch (e->type & 0xff) {
    case PAT_LITERAL: {
        auto f = [&](int x) { return fold && x >= 'a' && x <= 'z' ? x - 32 : x; };
        return f(c) == f(e->value);
    }
    case PAT_ANY: return c != '\n';
    case PAT_CLASS: return in(c) || in(other(c));
    // Both cases must be absent, so with folding "[^a]" refuses "A" as well.
    case PAT_NOT_CLASS: return !in(c) && !in(other(c));
    }
    return false;
}

// Used to undo a step: nextch in one direction followed by nextch in the other restores the
// cursor.
int back_dir(int dir) { return dir == DIR_FORWARD ? DIR_REVERSE : DIR_FORWARD; }

// A byte read between the header and the first line is no byte of the text.
bool ref_wraps(LineRef lp, int off, int dir) {
    // Going forward the false newline is read from the header; going back it is read from the
    // start of the first line. Reading backward from the header is allowed, since that yields the
    // last line's real newline.
    return dir == DIR_FORWARD ? lisheader(curbp, lp) : off == 0 && lisheader(curbp, lprev(curbp, lp));
}

bool ref_rest(
    const PatternElement* pe, int dir, bool fold, LineRef lp, int off, LineRef* el, int* eo, int* len) {
    // Matches the remaining elements from the given position and reports the end through el and
    // eo. The length is changed even when the match fails, so a caller that tries again must pass
    // a fresh counter.
    for (; (pe->type & 0xff) != PAT_END; pe++) {
        // The position is saved before reading because the anchors and the wrap check below ask
        // where the byte was read from, not where the cursor is now.
        int before = off;
        LineRef before_line = lp;
        int c = nextch(&lp, &off, dir);
        ++*len;
        if (pe->type & PAT_CLOSURE) {
            int n = 0;
            // A newline ends the closure for every kind of element, so "[^x]*" stays on its line
            // although "[^x]" alone matches a line end. This also keeps closures from running
            // through the header.
            while (c != '\n' && ref_mceq(c, pe, fold)) {
                n++;
                c = nextch(&lp, &off, dir);
                ++*len;
            }
            // The loop has read one byte too many, the one that stopped it. For "a*" on "aab"
            // three bytes were read, and this step back leaves the length at 2 with n = 2.
            nextch(&lp, &off, back_dir(dir));
            --*len;
            for (;;) {
                int sub = 0;
                // The longest run is tried first and one byte is given back after each failure.
                // The separate counter keeps the length of a failed attempt out of the total.
                if (ref_rest(pe + 1, dir, fold, lp, off, el, eo, &sub)) {
                    *len += sub;
                    return true;
                }
                // Testing before decrementing lets the attempt with no repetitions happen: n = 2
                // gives three attempts, with 2, 1 and 0 bytes.
                if (n-- == 0) return false;
                nextch(&lp, &off, back_dir(dir));
                --*len;
            }
        }
        int kind = pe->type & 0xff;
        if (kind == PAT_BOL || kind == PAT_EOL) {
            // Only the anchor that ends the pattern in scan order can succeed here, "$" going
            // forward and "^" going back. The one that comes first in scan order is tested by the
            // caller against the starting position.
            bool crossed = kind == PAT_BOL ? (dir == DIR_REVERSE && before == 0)
                                           : (dir == DIR_FORWARD && before == llength(curbp, before_line));
            if (!crossed) return false;
            // An anchor takes no byte, so the read made above is undone in both the cursor and the
            // length.
            lp = before_line, off = before;
            --*len;
            continue;
        }
        if (ref_wraps(before_line, before, dir) || !ref_mceq(c, pe, fold)) return false;
    }
    *el = lp;
    *eo = off;
    return true;
}

struct RefResult {
    bool found;
    Pos match;
    int len;
    Pos dot;
};

// Tries each start in turn with local cursors and does not move dot. It reads the pattern globals,
// so the pattern must already be set and, for a compiled scan, compiled.
RefResult reference_scan(bool compiled, int dir, bool fold) {
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    const PatternElement* pe = dir == DIR_FORWARD ? mcpat : tapcm;
    const char* text = dir == DIR_FORWARD ? pat : tap;
    // The boundary is tested before each attempt, so even an empty match cannot start at the
    // buffer end going forward or at the buffer start going back.
    while (!boundry(lp, off, dir)) {
        LineRef el = lp;
        int eo = off;
        int len = 0;
        bool ok;
        if (compiled) {
            const PatternElement* p = pe;
            ok = true;
            // The element is skipped whether or not the test holds, and ok carries the result. For
            // "^$" going forward both tests apply in turn, so an empty line is needed.
            if ((p->type & 0xff) == PAT_BOL) ok = off == 0, p++;
            if (ok && (p->type & 0xff) == PAT_EOL) ok = off == llength(curbp, lp), p++;
            ok = ok && ref_rest(p, dir, fold, lp, off, &el, &eo, &len);
        } else {
            ok = true;
            for (const char* t = text; *t && ok; t++) {
                if (ref_wraps(el, eo, dir)) {
                    ok = false;
                    break;
                }
                int c = nextch(&el, &eo, dir);
                auto f = [&](int x) { return fold && x >= 'a' && x <= 'z' ? x - 32 : x; };
                // The cast keeps pattern bytes of 0x80 and above from turning negative where char
                // is signed.
                ok = f(c) == f((unsigned char)*t);
                len++;
            }
        }
        if (ok) {
            // A reverse match is read right to left, so its first byte in buffer order is where
            // the reading ended.
            Pos start = dir == DIR_FORWARD ? Pos {number_of(lp), off} : Pos {number_of(el), eo};
            return {true, start, len, start};
        }
        nextch(&lp, &off, dir);
    }
    return {false, {}, 0, dot()};
}

TEST(Differential, FastScansAgreeWithTheStepByStepAlgorithm) {
    start_editor();
    // The fixed seed gives the same rounds on each run, so a failing one can be repeated.
    std::mt19937 rng(12345);
    // The repeats act as weights: two of the nine bytes are newlines and two are "a", which makes
    // short lines and repeated letters common.
    const char* text_bytes = "aaAbbx.\n\n";
    const char* pieces[]
        = {"a", "A", "b", ".", "[ab]", "[^a]", "*", "^", "$", "\\.", "\n", "x", "[a-b]*", "a*", ".*"};
    for (int round = 0; round < 40000; round++) {
        std::string text;
        int n = rng() % 24;
        for (int i = 0; i < n; i++) text += text_bytes[rng() % strlen(text_bytes)];
        load_buffer(curbp, split_lines(text));
        std::string p;
        int m = 1 + rng() % 5;
        bool magic = rng() % 2;
        for (int i = 0; i < m; i++) {
            // Plain patterns are drawn from the first three pieces, the letters "a", "A" and "b",
            // so the order of that array matters.
            const char* piece = magic ? pieces[rng() % std::size(pieces)] : pieces[rng() % 3];
            p += piece;
        }
        bool exact = rng() % 3 == 0;
        int dir = rng() % 2 ? DIR_FORWARD : DIR_REVERSE;
        int lines = (int)split_lines(text).size();
        int sl = rng() % (lines + 1);  // the header too
        LineRef lp = line_no(sl);
        // The header has no text, so a start there gets offset 0; elsewhere the offset may also be
        // the line's end.
        Pos start {sl, lisheader(curbp, lp) ? 0 : (int)(rng() % (llength(curbp, lp) + 1))};

        curbp->modes = (magic ? MODE_MAGIC : 0) | (exact ? MODE_EXACT : 0);
        set_pattern(p);
        if (magic && mcstr() != STATUS_TRUE) continue;
        bool compiled = magic && magical;
        set_dot(start);
        // The reference runs first because it starts from dot, and a successful scan by the engine
        // moves dot.
        RefResult want = reference_scan(compiled, dir, !exact);
        bool got = compiled ? mcscanner(dir == DIR_FORWARD ? mcpat : tapcm, dir, DOT_AT_BEGIN)
                            : scanner(dir == DIR_FORWARD ? pat : tap, dir, DOT_AT_BEGIN);
        std::string label = "text '" + text + "' pattern '" + p + "' dir " + std::to_string(dir) + " start "
            + std::to_string(start.line) + "," + std::to_string(start.off);
        ASSERT_EQ(got, want.found) << label;
        if (got) {
            ASSERT_EQ(match_pos(), want.match) << label;
            ASSERT_EQ(matchlen, want.len) << label;
        }
        ASSERT_EQ(dot(), want.dot) << label;
    }
}

// In UTF-8 mode a MAGIC scan over characters finds what a byte scan finds
// when each character of several bytes stands for one byte of 0x80 and up,
// given in the order of their code points (so ranges keep their members).
TEST(Differential, Utf8ScansOfCharactersAgreeWithByteScansOfStandIns) {
    struct Sym {
        const char* utf8;
        const char* byte;
    };
    const Sym syms[] = {{"a", "a"}, {"A", "A"}, {"b", "b"}, {"\u00e9", "\x80"}, {"\u4e2d", "\x81"},
        {"\u6587", "\x82"}, {"\U0001f600", "\x83"}};
    const Sym pieces[] = {{"a", "a"}, {"b", "b"}, {".", "."}, {"\u4e2d", "\x81"}, {"\u00e9", "\x80"},
        {"[a\u4e2d]", "[a\x81]"}, {"[^\u4e2d]", "[^\x81]"}, {"[\u00e9-\u6587]", "[\x80-\x82]"},
        {"[A-\u4e2d]", "[A-\x81]"}, {"[\U0001f600]", "[\x83]"}, {"^", "^"}, {"$", "$"}, {"\n", "\n"},
        {".*", ".*"}, {"[^a]*", "[^a]*"}, {"[\u4e2d\u6587]*", "[\x81\x82]*"}, {"a*", "a*"},
        {"[^\u00e9]*", "[^\x80]*"}};
    start_editor();
    std::mt19937 rng(2024);
    for (int round = 0; round < 20000; round++) {
        // Lines are kept as lists of indexes into syms, from which both texts are built, so
        // character k of a line is the same symbol in each. One draw in eight starts a new line.
        std::vector<std::vector<int>> lines(1);
        int n = rng() % 16;
        for (int i = 0; i < n; i++) {
            int k = rng() % (std::size(syms) + 1);
            if (k == (int)std::size(syms))
                lines.emplace_back();
            else
                lines.back().push_back(k);
        }
        std::string utext, btext;
        for (size_t l = 0; l < lines.size(); l++) {
            if (l) utext += '\n', btext += '\n';
            for (int k : lines[l]) utext += syms[k].utf8, btext += syms[k].byte;
        }
        std::string up, bp;
        int m = 1 + rng() % 4;
        for (int i = 0; i < m; i++) {
            const Sym& piece = pieces[rng() % std::size(pieces)];
            up += piece.utf8, bp += piece.byte;
        }
        bool exact = rng() % 3 == 0;
        int dir = rng() % 2 ? DIR_FORWARD : DIR_REVERSE;
        int sl = rng() % (lines.size() + 1);  // the header too
        int sk = sl == (int)lines.size() ? 0 : rng() % (lines[sl].size() + 1);
        // The byte offset in the UTF-8 text of character k of line l.
        auto uoff = [&](int l, int k) {
            int o = 0;
            for (int i = 0; i < k; i++) o += (int)strlen(syms[lines[l][i]].utf8);
            return o;
        };
        std::string label = "pattern '" + bp + "' text '" + btext + "' dir " + std::to_string(dir) + " start "
            + std::to_string(sl) + "," + std::to_string(sk);

        utf8mode = 0;
        load_buffer(curbp, split_lines(btext));
        set_dot({sl, sk});
        bool want = run_scan(bp, true, exact, dir, DOT_AT_BEGIN);
        // Position and length are copied out now because the UTF-8 scan below overwrites them.
        Pos bmatch = want ? match_pos() : Pos {};
        int blen = want ? matchlen : 0;

        utf8mode = 1;
        load_buffer(curbp, split_lines(utext));
        set_dot({sl, sl == (int)lines.size() ? 0 : uoff(sl, sk)});
        bool got = run_scan(up, true, exact, dir, DOT_AT_BEGIN);
        // The mode is put back before the assertions, since a failing one returns from the test at
        // once.
        utf8mode = 0;
        ASSERT_EQ(got, want) << label;
        if (!got) continue;
        int l = bmatch.line, k = bmatch.off;
        // An empty reverse match can lie on the header, the line after the last, which has no
        // entry in lines, so its offset is taken as 0.
        ASSERT_EQ(match_pos(), (Pos {l, l == (int)lines.size() ? 0 : uoff(l, k)})) << label;
        int ulen = 0;
        for (int i = 0; i < blen; i++) {  // the matched characters and line ends in bytes
            if (k < (int)lines[l].size()) {
                ulen += (int)strlen(syms[lines[l][k++]].utf8);
            } else {
                ulen++;
                l++, k = 0;
            }
        }
        ASSERT_EQ(matchlen, ulen) << label;
    }
}

}  // namespace
