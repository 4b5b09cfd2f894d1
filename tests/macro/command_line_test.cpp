// The tokenizer, command lines run by docmd, and prompts answered from them.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/loop/bind.h"
#include "editor/commands/names.h"
#include "editor/macro/exec.h"
#include "macro_support.h"
#include "screen/input.h"
#include "state/edef.h"

namespace {

// One row of the table: the source handed to token, the size it is told dst has, the text it must
// leave there and the part of the source its returned pointer must still show.
struct TokenCase {
    std::string src;
    // Counts the terminating NUL: with 4, "abcdef" gives "abc", yet the scan still goes past the
    // whole word.
    int size;
    std::string token;  // expected token
    std::string rest;   // where scanning stopped
};

TEST(Token, Table) {
    // One blank after a token is consumed and no more, so "a  b" leaves " b". An opening quote
    // stays in the token as the mark of a string, while the closing one is dropped and the blank
    // after it is left in the rest.
    const TokenCase cases[] = {
        {"", 128, "", ""},
        {"   \t ", 128, "", ""},
        {"  abc def", 128, "abc", "def"},
        {"abc\tdef", 128, "abc", "def"},
        {"a  b", 128, "a", " b"},
        {"~t", 128, "\t", ""},
        {"a~ b c", 128, "a b", "c"},
        {"~n~r~b~f~~~\"x", 128, "\n\r\b\f~\"x", ""},
        {"ab~", 128, "ab", ""},
        {"\"hello world\" next", 128, "\"hello world", " next"},
        {"\"abc\"def", 128, "\"abc", "def"},
        {"ab\"c d\" e", 128, "ab\"c d", " e"},
        {"\"unterminated  quote", 128, "\"unterminated  quote", ""},
        {"\"a~\"b\" c", 128, "\"a\"b", " c"},
        {"abcdef gh", 4, "abc", "gh"},
    };
    for (const TokenCase& c : cases) {
        char dst[NSTRING];
        // The filler makes an unwritten dst visible: for an empty source, token must still store a
        // NUL.
        std::memset(dst, 'Z', sizeof dst);
        const char* rest = token(c.src.c_str(), dst, c.size);
        EXPECT_EQ(std::string(dst), c.token) << "source: " << c.src;
        EXPECT_EQ(std::string(rest), c.rest) << "source: " << c.src;
    }
}

TEST(Token, OverlongWordIsCutAndSkippedWhole) {
    // Longer than dst: 127 characters and the NUL are stored, and the other 73 are passed over
    // rather than returned as the next token.
    std::string word(200, 'w');
    std::string line = word + " next";
    char dst[NSTRING];
    const char* rest = token(line.c_str(), dst, NSTRING);
    EXPECT_EQ(std::strlen(dst), 127u);
    EXPECT_EQ(std::string(rest), "next");
}

// A command that records its arguments and the replies to two prompts.
struct Probe {
    // The -1 values mean "not recorded", so a false has_arg or a zero count can be told from a
    // probe that never ran.
    int calls = 0, has_arg = -1, count = -1;
    std::string first, second;
    int clexec_seen = -1;
};
Probe probe_seen;
// Results go to a global because a command has only its two arguments and its status. The second
// prompt has room for 4 bytes, so its reply is cut to three characters.
int probe(int has_arg, int count) {
    probe_seen.calls++;
    probe_seen.has_arg = has_arg;
    probe_seen.count = count;
    probe_seen.clexec_seen = clexec;
    char buf[NSTRING];
    mlreply("First: ", buf, NSTRING);
    probe_seen.first = buf;
    mlreply("Second: ", buf, 4);
    probe_seen.second = buf;
    return STATUS_TRUE;
}

class DocmdTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_editor();
        // The global outlives a test, so it is cleared before each one.
        probe_seen = {};
    }
};

TEST_F(DocmdTest, CountAndArgumentsReachTheCommand) {
    // Dot goes 0, 3, 4, 5 along a line of six characters. From 5, the buffer's only line has too
    // little left for four more moves, so the last command fails.
    make_buffer("main", {"abcdef"});
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    ASSERT_EQ(docmd("3 forward-character"), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 3);
    ASSERT_EQ(docmd("forward-character"), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 4);
    // tokens left over are ignored
    ASSERT_EQ(docmd("forward-character extra words"), STATUS_TRUE);
    EXPECT_EQ(curwp->dot_offset, 5);
    EXPECT_EQ(cmdstatus, STATUS_TRUE);
    // a failing command keeps its status in cmdstatus
    EXPECT_EQ(docmd("4 forward-character"), STATUS_FALSE);
    EXPECT_EQ(cmdstatus, STATUS_FALSE);
    EXPECT_EQ(clexec, 0) << "restored after the command";
    EXPECT_EQ(execstr, nullptr) << "restored after the command";
}

TEST_F(DocmdTest, InsertStringWithQuotedAndMissingArgument) {
    ASSERT_EQ(docmd("insert-string \"a b\""), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "a b\n");
    ASSERT_EQ(docmd("insert-string"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "a b\n");
    // The arguments nest: &add gives 5, &cat joins it to "Total=", and the single result is
    // inserted at dot, behind the earlier text.
    ASSERT_EQ(docmd("insert-string &cat Total= &add 2 3"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "a bTotal=5\n");
    ASSERT_EQ(docmd("2 insert-string xy"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "a bTotal=5xyxy\n");
}

TEST_F(DocmdTest, UnknownOrEmptyCommandName) {
    // Set to the opposite of what docmd returns, so a failed look-up that stored its status would
    // show.
    cmdstatus = STATUS_TRUE;
    EXPECT_EQ(docmd("no-such-command"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such Function]");
    EXPECT_EQ(cmdstatus, STATUS_TRUE) << "left unchanged";
    EXPECT_EQ(docmd(""), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such Function]");
    // a command name is matched exactly, case and all
    EXPECT_EQ(docmd("Forward-Character"), STATUS_FALSE);
}

TEST_F(DocmdTest, NumberWithJunkCountsZeroAndNegativeIsAName) {
    // "12x" is a number token whose value is 0: has_arg with count 0.
    ASSERT_EQ(docmd("set %cmd next-line"), STATUS_TRUE);
    make_buffer("main", {"one", "two", "three"});
    curwp->dot_line = lfirst(curbp);
    curwp->dot_offset = 0;
    ASSERT_EQ(docmd("12x %cmd"), STATUS_TRUE);  // 0 lines down, through a variable
    EXPECT_EQ(lnumber(curbp, curwp->dot_line), 1);
    ASSERT_EQ(docmd("2 %cmd"), STATUS_TRUE);
    EXPECT_EQ(line_text(curbp, curwp->dot_line), "three");
    // A token starting with a minus sign is not taken as a count, so "-1" itself is looked up as
    // the command and fails.
    EXPECT_EQ(docmd("-1 next-line"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such Function]");
    // a count from a variable is evaluated a second time
    ASSERT_EQ(docmd("set %n 2"), STATUS_TRUE);
    // The opening quote makes the value a string, so %m holds the text "%n" and not 2. As a count,
    // %m gives "%n", which gives 2: two lines up from "three" is "one".
    ASSERT_EQ(docmd("set %m \"%n"), STATUS_TRUE);
    EXPECT_EQ(value_of("%m"), "%n");
    ASSERT_EQ(docmd("%m previous-line"), STATUS_TRUE);
    EXPECT_EQ(line_text(curbp, curwp->dot_line), "one");
}

TEST_F(DocmdTest, SkippedWhileExeclevelIsSet) {
    // With a nonzero level docmd reports success without running the line. The values given to
    // thisflag and cmdstatus must come through untouched.
    execlevel = 1;
    thisflag = 0x40;
    cmdstatus = STATUS_FALSE;
    EXPECT_EQ(docmd("insert-string x"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "");
    EXPECT_EQ(thisflag, 0x40);
    EXPECT_EQ(cmdstatus, STATUS_FALSE);
    execlevel = 0;
}

TEST_F(DocmdTest, PromptsTakeEvaluatedRepliesAndEmptyOnesAtTheEnd) {
    // the probe asks twice; it runs as docmd would run it
    const char* line = "%v \"quoted text\"";
    docmd("set %v hello");
    execstr = line;
    clexec = true;
    probe(false, 1);
    clexec = false;
    execstr = nullptr;
    EXPECT_EQ(probe_seen.first, "hello");
    EXPECT_EQ(probe_seen.second, "quo") << "cut to size - 1";
    // at the end of the line the replies are empty, with TRUE
    execstr = "";
    clexec = true;
    // Old content shows that an empty reply is really written to buf.
    char buf[NSTRING] = "junk";
    EXPECT_EQ(nextarg("P: ", buf, NSTRING, ctoec('\n')), STATUS_TRUE);
    EXPECT_EQ(std::string(buf), "");
    clexec = false;
    execstr = nullptr;
}

TEST_F(DocmdTest, TypedRepliesAreTakenLiterally) {
    // If the typed text were evaluated, the reply would be "5".
    docmd("set %x 5");
    feed("%x\r");
    char buf[NSTRING];
    EXPECT_EQ(nextarg("Reply: ", buf, NSTRING, ctoec('\n')), STATUS_TRUE);
    EXPECT_EQ(std::string(buf), "%x");
}

TEST_F(DocmdTest, BindToKeyFromACommandLine) {
    ASSERT_EQ(docmd("bind-to-key beginning-of-line ^XA"), STATUS_TRUE);
    EXPECT_EQ(getbind(KEY_CTLX | 'A'), fncmatch("beginning-of-line"));
    ASSERT_EQ(docmd("unbind-key ^XA"), STATUS_TRUE);
    EXPECT_EQ(getbind(KEY_CTLX | 'A'), nullptr);
}

TEST_F(DocmdTest, ExecuteCommandLineRunsTheValueOfItsToken) {
    // The quotes keep both words in one token; without them %c would hold only the command's name.
    ASSERT_EQ(docmd("set %c \"insert-string abc\""), STATUS_TRUE);
    execlevel = 0;
    ASSERT_EQ(docmd("execute-command-line %c"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "abc\n");
    // with nothing after it the line is empty: an empty count and name
    EXPECT_EQ(docmd("execute-command-line"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such Function]");
}

TEST_F(DocmdTest, CommandLineThatRunsItselfStops) {
    // %c runs %e, which runs %f, which runs %c again.
    ASSERT_EQ(docmd("set %c \"execute-command-line %e\""), STATUS_TRUE);
    // Inside the quotes %f is plain text, looked up only when the line runs, so it need not be set
    // yet.
    ASSERT_EQ(docmd("set %e \"execute-command-line %f\""), STATUS_TRUE);
    ASSERT_EQ(docmd("set %f \"execute-command-line %c\""), STATUS_TRUE);
    EXPECT_EQ(docmd("execute-command-line %c"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "%Macros nested too deeply");
    EXPECT_EQ(cmddepth, 0) << "every level unwound";
    // and the next command line runs as before
    EXPECT_EQ(docmd("insert-string x"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "x\n");
}

TEST_F(DocmdTest, ExecuteCommandLineTyped) {
    // The count comes from the typed line, not from the arguments of execcmd, hence "ok" twice.
    feed("2 insert-string ok\r");
    ASSERT_EQ(execcmd(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "okok\n");
}

TEST_F(DocmdTest, ExecuteNamedCommandAbortedAtThePrompt) {
    // ^G at the prompt gives STATUS_ABORT, while a complete but unknown name gives STATUS_FALSE.
    feed("ins\x07");
    EXPECT_EQ(namedcmd(false, 1), STATUS_ABORT);
    EXPECT_EQ(message_line(), "[Aborted]");
    feed("zz\r");
    EXPECT_EQ(namedcmd(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such function]");
}

TEST_F(DocmdTest, ExecuteNamedCommand) {
    // The count 3 is passed on to the named command, which takes its name and then its argument
    // "q" from the same line.
    ASSERT_EQ(docmd("3 execute-named-command insert-string q"), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "qqq\n");
    EXPECT_EQ(docmd("execute-named-command nonsense"), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[No such function]");
}

}  // namespace
