// The dot line as text, for $line: reading it (cut at 127 bytes) and
// replacing it.
#include <gtest/gtest.h>

#include <string>

#include "editor/macro/eval.h"
#include "text/line_fixture.h"

using namespace linefix;

namespace {

TEST(Getctext, CutsALongLineAt127Bytes) {
    std::string longline(200, 'x');
    longline[126] = 'y';
    longline[127] = 'z';
    load({longline, "ab"});
    EXPECT_EQ(std::string(getctext()), longline.substr(0, 127));
    dot(1, 0);
    EXPECT_EQ(std::string(getctext()), "ab");
    dot(-1, 0);
    EXPECT_EQ(std::string(getctext()), "");
}

TEST(Putctext, ReplacesTheDotLineAndKillsTheOldText) {
    load({"one", "two", "three"});
    dot(1, 2);
    EXPECT_EQ(putctext("TWO"), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"one", "TWO", "three"}));
    EXPECT_EQ(dotpos().first, 1);
    EXPECT_EQ(killed(), "two\n");
}

}  // namespace
