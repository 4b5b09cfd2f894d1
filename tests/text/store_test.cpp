// The text store against a plain string: random edits of every kind, on
// texts of 1-byte lines and of 1 MB lines, with blocks split and joined at
// every boundary, keep the store's invariants and its text, lines and bytes
// the string's.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "support/store_model.h"

namespace {

struct Shape {
    const char* name;
    int max_line;   // longest run of bytes between newlines an op puts in
    int lines_per;  // newlines an op puts in at most
    int ops;
};

void PrintTo(const Shape& sh, std::ostream* os) { *os << sh.name; }

std::string piece(std::mt19937& rng, const Shape& sh) {
    std::string s;
    int nl = static_cast<int>(rng() % (sh.lines_per + 1));
    for (int i = 0; i <= nl; ++i) {
        int len = static_cast<int>(rng() % (sh.max_line + 1));
        s.append(static_cast<size_t>(len), static_cast<char>('a' + rng() % 26));
        if (i < nl) s.push_back('\n');
    }
    return s;
}

class StoreRandom : public ::testing::TestWithParam<Shape> {};

TEST_P(StoreRandom, EditsKeepTheTextAndTheInvariants) {
    const Shape& sh = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        StoreModel m;
        for (int op = 0; op < sh.ops; ++op) {
            long line = static_cast<long>(rng() % 100000);
            int off = static_cast<int>(rng() % 2000000);
            std::string what;
            switch (rng() % 6) {
            case 0:
            case 1:
                what = "insert";
                ASSERT_TRUE(m.insert(line, off, piece(rng, sh)));
                break;
            case 2:
                what = "put_line";
                ASSERT_TRUE(m.put_line(line, piece(rng, sh)));
                break;
            case 3:
            case 4:
                what = "erase";
                ASSERT_TRUE(m.erase(line, off, static_cast<long>(rng() % (rng() % 8 == 0 ? 5000 : 4)),
                    static_cast<int>(rng() % 2000000)));
                break;
            default:
                what = "erase to the end";
                if (rng() % 8 == 0) {
                    ASSERT_TRUE(m.erase_to_end(line));
                }
                break;
            }
            std::string d = m.differs();
            ASSERT_EQ(d, "") << sh.name << " seed " << seed << " op " << op << " (" << what << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, StoreRandom,
    ::testing::Values(Shape {"one-byte lines", 1, 3000, 300}, Shape {"short lines", 80, 400, 300},
        Shape {"lines around a block", 70000, 6, 120}, Shape {"one-megabyte lines", 1 << 20, 1, 40}),
    [](const ::testing::TestParamInfo<Shape>& i) {
        std::string n;
        for (const char* c = i.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
        return n;
    });

TEST(Store, ReadingLineByLineFillsBlocksAndSplitsAndJoinsThemAtTheirBounds) {
    StoreModel m;
    // Appended lines fill blocks to their target and no further.
    std::string line(99, 'x');
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(m.append(line));
    ASSERT_EQ(m.differs(), "");
    EXPECT_GE(m.ts.nblocks, 7);
    for (int b = 0; b + 1 < m.ts.nblocks; ++b) EXPECT_LE(m.ts.blocks[b].bytes, STORE_TARGET) << b;
    // A line grown past the largest block stays whole in a block of its own.
    ASSERT_TRUE(m.insert(2500, 10, std::string(STORE_MAX + 10, 'y')));
    ASSERT_EQ(m.differs(), "");
    int b = store_block_of(&m.ts, 2500);
    EXPECT_EQ(m.ts.blocks[b].nlines, 1u);
    // Taking out everything but the first and the last line joins the blocks.
    ASSERT_TRUE(m.erase(0, 5, m.lines() - 1, 7));
    ASSERT_EQ(m.differs(), "");
    EXPECT_EQ(m.ts.nblocks, 1);
    EXPECT_EQ(m.ts.nlines, 1);
    ASSERT_TRUE(m.erase_to_end(0));
    ASSERT_EQ(m.differs(), "");
    EXPECT_EQ(m.ts.nlines, 0);
}

TEST(Store, MovingEveryLineAppendsThemAndEmptiesTheSource) {
    StoreModel a, b;
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(a.append("a" + std::to_string(i)));
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(b.append("b" + std::to_string(i)));
    ASSERT_TRUE(store_move_all(&a.ts, &b.ts));
    a.text += b.text;
    b.text.clear();
    EXPECT_EQ(a.differs(), "");
    EXPECT_EQ(b.differs(), "");
    // Into an empty store.
    ASSERT_TRUE(store_move_all(&b.ts, &a.ts));
    b.text.swap(a.text);
    EXPECT_EQ(a.differs(), "");
    EXPECT_EQ(b.differs(), "");
}

}  // namespace
