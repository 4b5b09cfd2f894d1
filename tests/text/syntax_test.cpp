// Syntax colour in the text layer: the language a file gets, the faces of
// a C text, and trees kept up to date through the edit history that equal a
// fresh parse of the same text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "line_fixture.h"
#include "state/edef.h"
#include "state/lines.h"
#include "support/buffers.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/syntax.h"
#include "text/undo.h"

using linefix::line;
using linefix::Lines;
using linefix::load;

namespace {

TEST(SyntaxDetect, FileNameThenFirstLine) {
    const struct {
        const char* name;
        const char* first;
        const char* lang;
    } cases[] = {
        {"Makefile", "all:", "make"},
        {"src/x.py", "", "python"},
        {"run", "#!/usr/bin/env bash", "bash"},
        {"run", "#!/bin/sh -e", "bash"},
        {"tool", "#!/usr/bin/env -S python3.11 -u", "python"},
        {"/home/u/.bashrc", "", "bash"},
        {"notes.txt", "hello", ""},
        {"notes.txt", "", ""},
        {"x.c", "", "c"},
        {"x.h", "", "c"},
        {"x.hpp", "", "cpp"},
        {"lib.rs", "", "rust"},
        {"main.go", "", "go"},
        {"app.js", "", "javascript"},
        {"a.json", "", "json"},
        {"README.md", "", "markdown"},
        {"ci.yml", "", "yaml"},
        {"noext", "plain", ""},
    };
    for (const auto& c : cases) {
        int lang = syntax_detect(c.name, c.first, static_cast<int>(std::strlen(c.first)));
        EXPECT_STREQ(syntax_name(lang), c.lang) << c.name << " / " << c.first;
    }
}

#if BRINDLE_SYNTAX

// Shown in colour on a terminal of 8 colours, following every change.
struct Syntax : ::testing::Test {
    void SetUp() override {
        load({});
        term.colors = 8;
        syncolor = 1;
        syntax_start();
    }
};

// The face of the first byte of `word` in line `i`.
Face face_of(int i, const char* word) {
    LineRef lp = line(i);
    std::vector<Face> faces(static_cast<size_t>(llength(curbp, lp)));
    syntax_recolor(curbp);  // as the display does first
    syntax_line_faces(curbp, lp, faces.data());
    std::string text(ltext(curbp, lp), static_cast<size_t>(llength(curbp, lp)));
    size_t at = text.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    return at == std::string::npos ? Face {} : faces[at];
}

TEST_F(Syntax, CKeywordStringCommentNumber) {
    load({"/* note */", "int f(void) {", "    return puts(\"hi\") + 42;", "}", "/* end */"});
    ASSERT_TRUE(syntax_set(curbp, "c"));
    EXPECT_STREQ(syntax_name(syntax_language(curbp)), "c");
    EXPECT_EQ(face_of(0, "note"), syntax_faces[SF_COMMENT]);
    EXPECT_EQ(face_of(2, "return"), syntax_faces[SF_KEYWORD]);
    EXPECT_EQ(face_of(2, "hi"), syntax_faces[SF_STRING]);
    EXPECT_EQ(face_of(2, "42"), syntax_faces[SF_NUMBER]);
    EXPECT_EQ(face_of(1, "int"), syntax_faces[SF_TYPE]);
    EXPECT_EQ(face_of(1, "f("), syntax_faces[SF_FUNCTION]);
    EXPECT_EQ(face_of(2, "+"), Face {});
    // A comment opened on a line above runs on to the "*/" below; taken out
    // again, the code is code.
    curwp->dot_line = line(1);
    curwp->dot_offset = 0;
    linstr("/*");
    EXPECT_EQ(face_of(2, "return"), syntax_faces[SF_COMMENT]);
    EXPECT_EQ(face_of(3, "}"), syntax_faces[SF_COMMENT]);
    curwp->dot_offset = 0;
    ldelete(2, false);
    EXPECT_EQ(face_of(2, "return"), syntax_faces[SF_KEYWORD]);
}

TEST_F(Syntax, NoColourWithoutColoursOrWhenTurnedOff) {
    load({"int x = 1;"});
    syntax_set(curbp, "c");
    std::vector<Face> faces(10);
    syntax_recolor(curbp);
    EXPECT_TRUE(syntax_line_faces(curbp, line(0), faces.data()));
    syncolor = 0;
    EXPECT_FALSE(syntax_line_faces(curbp, line(0), faces.data()));
    syncolor = 1;
    term.colors = 0;
    EXPECT_FALSE(syntax_line_faces(curbp, line(0), faces.data()));
    term.colors = 8;
    syntax_set(curbp, "");
    EXPECT_FALSE(syntax_line_faces(curbp, line(0), faces.data()));
}

TEST_F(Syntax, IncrementalParseAfterEditsEqualsFreshParse) {
    const Lines start = {"#include <stdio.h>", "/* a comment", "   over lines */", "int main(void) {",
        "    char *s = \"text\";", "    for (int i = 0; i < 10; i++)", "        printf(\"%d\\n\", i);",
        "    return 0;", "}"};
    const char* pieces[] = {"/*", "*/", "\"", "x", "\n", "{", "}", "int y = 3;", "// c", "0x1F", " "};
    std::mt19937 rng(22);
    Buffer* fresh = bfind("fresh", 1, 0);
    for (int round = 0; round < 8; ++round) {
        load(start);
        syntax_set(curbp, "c");
        ASSERT_TRUE(syntax_parse_now(curbp));
        for (int step = 0; step < 40; ++step) {
            int n = static_cast<int>(lines_of().size());
            curwp->dot_line = line(static_cast<int>(rng() % static_cast<unsigned>(n)));
            curwp->dot_offset
                = static_cast<int>(rng() % static_cast<unsigned>(llength(curbp, curwp->dot_line) + 1));
            switch (rng() % 4) {
            case 0: linstr(pieces[rng() % (sizeof pieces / sizeof pieces[0])]); break;
            case 1: ldelete(static_cast<long>(rng() % 6 + 1), false); break;
            case 2: lnewline(); break;
            default: undo_boundary(); break;
            }
            // A parse now and then, as between keys; the edits in between
            // pile up on the tree.
            if (rng() % 3 == 0) {
                ASSERT_TRUE(syntax_parse_now(curbp));
            }
        }
        undo_boundary();
        if (round % 2) {
            undo(false, 3);
        }
        ASSERT_TRUE(syntax_parse_now(curbp));
        load_buffer(fresh, lines_of());
        syntax_set(fresh, "c");
        ASSERT_TRUE(syntax_parse_now(fresh));
        ASSERT_EQ(faces_and_tree(curbp), faces_and_tree(fresh)) << "round " << round;
    }
}

// A long parse runs in slices between keys. A change made between two
// slices does not start it again (typing into a big file as it is first
// parsed would otherwise keep it from ever ending): it goes on over the text
// as it was, its tree takes the changes made meanwhile, and the parse of
// those gives the tree of the text as it is.
TEST_F(Syntax, AParseGoesOnOverChangesMadeBetweenItsSlices) {
    Lines start;
    for (int f = 0; start.size() < 15000; ++f) {
        Lines fn = {"/* function " + std::to_string(f) + " */", "static int f" + std::to_string(f) + "(int n) {",
            "    int sum = 0;", "    for (int i = 0; i < n; i++) sum += i * 0x1F; // total",
            "    printf(\"%d\\n\", sum);", "    return sum;", "}", ""};
        start.insert(start.end(), fn.begin(), fn.end());
    }
    load(start);
    syntax_set(curbp, "c");
    const char* pieces[] = {"/*", "*/", "\"", "x", "{", "}", "int y = 3;", " "};
    std::mt19937 rng(7);
    auto coloured = [] {
        std::vector<Face> faces(6);
        return syntax_faces_of(curbp, line(1), 0, 6, faces.data());  // "static"
    };
    // A change before every slice until the first tree is there.
    int slices = 0;
    while (!coloured() && slices < 1000) {
        curwp->dot_line = line(static_cast<int>(rng() % start.size()));
        curwp->dot_offset = static_cast<int>(rng() % static_cast<unsigned>(llength(curbp, curwp->dot_line) + 1));
        switch (rng() % 3) {
        case 0: linstr(pieces[rng() % (sizeof pieces / sizeof pieces[0])]); break;
        case 1: ldelete(static_cast<long>(rng() % 4 + 1), false); break;
        default: lnewline(); break;
        }
        syntax_idle();
        ++slices;
    }
    EXPECT_GT(slices, 2);  // the first parse took several slices, a change before each
    EXPECT_LT(slices, 1000);
    while (syntax_idle() == 0) { }
    Buffer* fresh = bfind("fresh", 1, 0);
    load_buffer(fresh, lines_of());
    syntax_set(fresh, "c");
    ASSERT_TRUE(syntax_parse_now(fresh));
    EXPECT_EQ(faces_and_tree(curbp), faces_and_tree(fresh));
}

#endif

}  // namespace
