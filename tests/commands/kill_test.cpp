// Commands on the kill buffer and insertion: killing lines, the rule that
// consecutive kills build one piece, and insert-space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/basic.h"
#include "editor/commands/random.h"
#include "state/edef.h"
#include "text/line.h"
#include "text/line_fixture.h"

using namespace linefix;

namespace {

// The first kill leaves an empty line with dot at its end, so the second takes the line end and
// joins. Yank puts back "one\n", which leaves dot at the start of "two".
TEST(Yank, AKilledLineComesBackAsALineOfItsOwn) {
    load({"one", "two"});
    EXPECT_EQ(run(killtext), STATUS_TRUE);  // "one"
    EXPECT_EQ(run(killtext), STATUS_TRUE);  // its line end
    EXPECT_EQ(killed(), "one\n");
    EXPECT_EQ(text(), Lines({"two"}));
    EXPECT_EQ(run(yank), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"one", "two"}));
    EXPECT_EQ(dotpos(), Pos(1, 0));
}

TEST(AppendRule, ConsecutiveKillsBuildOnePiece) {
    // A yank between leaves dot after the restored "one", so the next kill is a new piece holding
    // the line end alone. The plain delete removes that line end instead, so "two" is killed.
    struct {
        const char* what;
        std::vector<CommandFn> commands;
        std::string killed;
    } cases[] = {
        {"two kills in a row", {killtext, killtext}, "one\n"},
        {"a move between", {killtext, forwchar, killtext}, "two"},
        {"a yank between", {killtext, yank, killtext}, "\n"},
        {"a plain delete between", {killtext, forwdel, killtext}, "two"},
    };
    for (auto& c : cases) {
        load({"one", "two"});
        for (CommandFn fn : c.commands) run(fn);
        EXPECT_EQ(killed(), c.killed) << c.what;
    }
}

TEST(Insspace, InsertsSpacesAndLeavesDotBeforeThem) {
    load({"ab"});
    dot(0, 1);
    EXPECT_EQ(insspace(true, 3), STATUS_TRUE);
    EXPECT_EQ(text(), Lines({"a   b"}));
    EXPECT_EQ(dotpos(), Pos(0, 1));
}

TEST(Insspace, ARefusedInsertionDoesNotMoveDot) {
    load({"ab"});
    dot(0, 2);
    curbp->modes |= MODE_VIEW;
    // Dot has to stay put on failure: stepping back by the count regardless would leave it at 0,
    // not 2.
    EXPECT_EQ(insspace(true, 2), STATUS_FALSE);
    EXPECT_EQ(dotpos(), Pos(0, 2));
    EXPECT_EQ(insspace(true, -2), STATUS_FALSE);
    EXPECT_EQ(dotpos(), Pos(0, 2));
}

TEST(Insspace, IsRefusedInViewMode) {
    load({"ab", "cd"});
    // Puts a known byte in the kill buffer, so the last check can tell that the refused command
    // left it alone.
    ASSERT_EQ(kinsert('k'), STATUS_TRUE);
    dot(0, 1);
    curbp->modes |= MODE_VIEW;
    int beeps = rec().beeps;
    EXPECT_EQ(insspace(false, 1), STATUS_FALSE);
    EXPECT_EQ(text(), Lines({"ab", "cd"}));
    EXPECT_EQ(dotpos(), Pos(0, 1));
    EXPECT_GT(rec().beeps, beeps);
    EXPECT_EQ(message_line(), "[Key illegal in VIEW mode]");
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    EXPECT_EQ(killed(), "k");
}

}  // namespace
