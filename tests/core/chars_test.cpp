// The character rules: where characters begin, how wide they show, which
// are word characters and how their case changes, in UTF-8 mode and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "state/chars.h"
#include "state/edef.h"

namespace {

// Runs a test in UTF-8 mode under the C.UTF-8 locale, then puts both back.
class Utf8Rules : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        utf8mode = 1;
        chwidths();
    }
    void TearDown() override {
        utf8mode = 0;
        std::fill(std::begin(widthblocks), std::end(widthblocks), 0);
        setlocale(LC_CTYPE, saved_.c_str());
    }
    std::string saved_;
};

// The offsets where characters start, walking forward with chlen.
std::vector<int> starts(const std::string& s) {
    std::vector<int> v;
    for (int i = 0; i < static_cast<int>(s.size()); i += chlen(s.data() + i, static_cast<int>(s.size()) - i))
        v.push_back(i);
    return v;
}

struct Case {
    const char* what;
    std::string bytes;
    int cols;                 // display columns of the whole string
    std::vector<int> starts;  // where its characters begin
};

void check(const Case& c) {
    SCOPED_TRACE(c.what);
    int n = static_cast<int>(c.bytes.size());
    EXPECT_EQ(strcols(c.bytes.data(), n), c.cols);
    EXPECT_EQ(starts(c.bytes), c.starts);
    // Walking back from the end meets the same boundaries.
    std::vector<int> back;
    for (int off = n; off > 0;) back.insert(back.begin(), off = chback(c.bytes.data(), off));
    EXPECT_EQ(back, c.starts);
    // Every offset inside a character snaps to that character's start.
    for (int off = 0; off <= n; off++) {
        int want = off;
        for (int s : c.starts)
            if (s <= off && off < n) want = s;
        EXPECT_EQ(chsnap(c.bytes.data(), n, off), off == n ? n : want) << "offset " << off;
    }
}

TEST_F(Utf8Rules, WidthsAndBoundaries) {
    const Case cases[] = {
        {"ASCII", "abc", 3, {0, 1, 2}},
        {"2-byte letter", "\xc3\xa9", 1, {0}},
        {"3-byte wide CJK", "\xe4\xb8\xad", 2, {0}},
        {"4-byte wide emoji", "\xf0\x9f\x98\x80", 2, {0}},
        {"combining mark joins, width 0", "e\xcc\x81", 1, {0, 1}},
        {"tab and a wide character", "\t\xe4\xb8\xad", 10, {0, 1}},
        {"control byte in caret form", "\x01", 2, {0}},
        {"lone lead byte", "\xe9", 4, {0}},
        {"lone continuation byte", "\x80", 4, {0}},
        {"C1 byte alone", "\x9b", 4, {0}},
        {"truncated 2-byte", "\xc3", 4, {0}},
        {"truncated 3-byte", "\xe4\xb8", 8, {0, 1}},
        {"truncated 4-byte", "\xf0\x9f\x98", 12, {0, 1, 2}},
        {"overlong 2-byte", "\xc0\xaf", 8, {0, 1}},
        {"overlong 3-byte", "\xe0\x80\xaf", 12, {0, 1, 2}},
        {"overlong 4-byte", "\xf0\x80\x80\xaf", 16, {0, 1, 2, 3}},
        {"surrogate", "\xed\xa0\x80", 12, {0, 1, 2}},
        {"above U+10FFFF", "\xf4\x90\x80\x80", 16, {0, 1, 2, 3}},
        {"F5 and FF never start one", "\xf5\xff", 8, {0, 1}},
        {"encoded C1 control is not printable", "\xc2\x85", 8, {0}},
        {"stray continuation between characters",
            "a\xe4\xb8\xad\xad"
            "b",
            8, {0, 1, 4, 5}},
        {"bad lead before a good character", "\xe6\xe6\x97\xa5", 6, {0, 1}},
        {"lead cut short by ASCII", "\xe4z", 5, {0, 1}},
    };
    for (const auto& c : cases) check(c);
}

TEST(ByteRules, OutsideUtf8ModeEveryByteIsACharacter) {
    const Case cases[] = {
        {"two bytes of an accent", "\xc3\xa9", 2, {0, 1}},
        {"C1 byte keeps one column", "\x9b", 1, {0}},
        {"control byte", "\x01", 2, {0}},
        {"tab", "a\t", 8, {0, 1}},
    };
    for (const auto& c : cases) check(c);
    EXPECT_EQ(chinfo("\x9b", 1).form, FORM_SUBST);
    EXPECT_EQ(chinfo("\xe9", 1).form, FORM_TEXT);
    EXPECT_FALSE(chword("\xc3\xa9", 2));
    char s[] = "\xc3\xa9";
    EXPECT_FALSE(chcase(s, 1, true));
}

TEST_F(Utf8Rules, WordCharactersAndCase) {
    EXPECT_TRUE(chword("\xc3\xa9", 2));      // é
    EXPECT_TRUE(chword("\xe4\xb8\xad", 3));  // 中
    EXPECT_TRUE(chword("7", 1));
    EXPECT_FALSE(chword("\xe2\x80\x94", 3));  // em dash
    EXPECT_FALSE(chword("\xe9", 1));          // an invalid byte
    struct CaseChange {
        std::string from;
        bool up;
        std::string to;
    } cases[] = {
        {"\xc3\xa9", true, "\xc3\x89"},          // é -> É
        {"\xc3\x85", false, "\xc3\xa5"},         // Å -> å
        {"\xd0\xb4", true, "\xd0\x94"},          // д -> Д
        {"\xc4\xb1", true, "\xc4\xb1"},          // ı would become the 1-byte I: left alone
        {"\xc3\x9f", true, "\xc3\x9f"},          // ß has no single upper case
        {"\xe4\xb8\xad", true, "\xe4\xb8\xad"},  // 中 has no case
        {"q", true, "Q"},
    };
    for (const auto& c : cases) {
        std::string s = c.from;
        bool changed = chcase(s.data(), chlen(s.data(), static_cast<int>(s.size())), c.up);
        EXPECT_EQ(s, c.to) << c.from;
        EXPECT_EQ(changed, c.to != c.from) << c.from;
    }
}

// The table of block widths gives what wcwidth gives, for every character
// of the BMP.
TEST_F(Utf8Rules, BlockWidthsAgreeWithTheLocale) {
    for (int cp = 0xA0; cp < 0x10000; cp++) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char b[4];
        int n = utf8_put(cp, b);
        CharInfo ci = chinfo(b, n);
        int w = wcwidth(static_cast<wchar_t>(cp));
        ASSERT_EQ(ci.form == FORM_TEXT ? ci.width : -1, w < 0 ? -1 : w) << std::hex << cp;
    }
}

TEST_F(Utf8Rules, EncodeAndDecodeAgree) {
    for (int cp : {0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFD, 0x10000, 0x10FFFF}) {
        char b[4];
        int n = utf8_put(cp, b);
        int back = -1;
        EXPECT_EQ(utf8_seq(b, n, &back), n) << cp;
        EXPECT_EQ(back, cp);
    }
}

}  // namespace
