// The file cipher: self-inverse, printable to printable, one stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor/files/crypt.h"

namespace {

std::string run(std::string s) {
    myencrypt(s.data(), static_cast<unsigned>(s.size()));
    return s;
}

std::string fresh(const std::string& s) {
    myencrypt(nullptr, CRYPT_START);
    return run(s);
}

}  // namespace

TEST(Crypt, Mod95) {
    const int cases[][2] = {{0, 0}, {94, 94}, {95, 0}, {96, 1}, {-1, 94}, {-95, 0}, {-96, 94}, {190, 0},
        {2147483647, 2}, {-2147483647 - 1, 92}};
    for (auto& c : cases) EXPECT_EQ(mod95(c[0]), c[1]) << c[0];
}

TEST(Crypt, TwiceFromTheSameStateGivesTheTextBack) {
    const std::string text = "The quick brown fox ~ jumps over { the } lazy dog 0123456789";
    std::string e = fresh(text);
    EXPECT_NE(e, text);
    EXPECT_EQ(fresh(e), text);
}

TEST(Crypt, OnlyPrintableBytesChangeAndOthersLeaveTheStateAlone) {
    std::string text = "ab\tc\n\x01\x7f\x80\xff d";
    std::string e = fresh(text);
    ASSERT_EQ(e.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char x = static_cast<unsigned char>(e[i]);
        if (c < 32 || c > 126)
            EXPECT_EQ(x, c) << i;
        else
            EXPECT_TRUE(x >= 32 && x <= 126) << i;
    }
    // Removing the non-printable bytes does not change the printable output.
    EXPECT_EQ(fresh("abc d"), std::string() + e[0] + e[1] + e[3] + e[9] + e[10]);
}

TEST(Crypt, ByteByByteEqualsWhole) {
    const std::string text = "Enciphered one byte at a time, or all at once!";
    std::string whole = fresh(text);
    myencrypt(nullptr, CRYPT_START);
    std::string bytes;
    for (char c : text) bytes += run(std::string(1, c));
    EXPECT_EQ(bytes, whole);
}

TEST(Crypt, LongTextStaysInverse) {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += static_cast<char>(32 + (i * 7919) % 95);
    EXPECT_EQ(fresh(fresh(text)), text);
}

namespace {

// The cipher written out step by step from its definition, in 64-bit
// arithmetic reduced to 32 bits by hand, to compare the real one against.
std::string model(const std::string& text) {
    uint64_t key = static_cast<uint32_t>(CRYPT_START);
    int64_t salt = CRYPT_START;
    std::string out = text;
    for (char& ch : out) {
        int64_t c = static_cast<signed char>(ch);
        if (c < 32 || c > 126) continue;
        key &= 0x1FFFFFFF;
        if (key & 0x10000000) key ^= static_cast<uint64_t>(CRYPT_MASK);
        int64_t e = ((static_cast<int64_t>(key % 95) + 32 - c) % 95 + 95) % 95 + 32;
        salt = salt + 1 > CRYPT_SALT_LIMIT ? 0 : salt + 1;
        key = (static_cast<uint64_t>(c) + 2 * key + static_cast<uint64_t>(e) + static_cast<uint64_t>(salt))
            & 0xFFFFFFFFu;
        ch = static_cast<char>(e);
    }
    return out;
}

}  // namespace

// Files enciphered by one version must be read by the next: a fixed key and
// text give a fixed ciphertext.
TEST(Crypt, FixedTextGivesAFixedCiphertext) {
    const char* const cases[][2] = {{"sesame", "kyl#$T"}, {"Hello, world", "7ysw\".TL%T3&"}};
    for (auto& c : cases) {
        EXPECT_EQ(fresh(c[0]), c[1]) << c[0];
        EXPECT_EQ(model(c[0]), c[1]) << c[0];
        EXPECT_EQ(fresh(c[1]), c[0]) << c[1];
    }
}

// Long enough for the salt to wrap twice (its limit is under 1000).
TEST(Crypt, LongTextFollowsTheDefinitionThroughTheSaltWrap) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += static_cast<char>(i % 7 == 6 ? '\t' : 32 + (i * 37) % 95);
    EXPECT_EQ(fresh(text), model(text));
    // and one call equals one call per byte
    myencrypt(nullptr, CRYPT_START);
    std::string bytewise;
    for (char c : text) bytewise += run(std::string(1, c));
    EXPECT_EQ(bytewise, model(text));
}
