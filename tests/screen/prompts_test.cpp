// The prompts as a user of today's editors meets them: Up and Down walk the
// replies given before ($history), Tab completes a file or buffer name
// ($complete). Off, both keys do what they always did.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

// Escape sequences for the cursor keys. They start with the ESC byte, which typed alone ends a
// search pattern, so the tests send each sequence whole.
const std::string UP = "\x1b[A", DOWN = "\x1b[B";

// An editor under xterm-256color and a UTF-8 locale in a fresh directory
// holding `files`, editing the first of them.
ScreenOptions prompts(const std::vector<std::pair<std::string, std::string>>& files) {
    // The first entry is the file opened at startup, so `files` must not be empty: at(0) throws if
    // it is.
    ScreenOptions o = fresh(files, {files.at(0).first});
    o.term = "xterm-256color";
    o.env.push_back({"LANG", "C.UTF-8"});
    return o;
}

// Sets an environment variable with the command a user types for it.
void set(Screen& s, const std::string& var, const std::string& value) {
    // One command name and two arguments, each ended by Return. The name "set" is thereby a reply
    // at the M-X prompt, which the history test recalls later.
    s.key("M-X");
    s.type("set\r" + var + "\r" + value + "\r");
}

// `mark` is the output size noted before the keys, so earlier bells don't count.
bool rang_bell(const Screen& s, size_t mark) { return s.output_since(mark).find('\a') != std::string::npos; }

TEST(PromptScreen, HistoryAcrossThreeSearches) {
    Screen s(prompts({{"f.txt", "one two three two one\n"}}));
    set(s, "$history", "TRUE");
    for (const char* pattern : {"one", "two", "three"}) {
        // Back to the top, so that each search finds the first match. The last one leaves the
        // point after "three", at column 13.
        s.key("M-<");
        s.key("^S");
        s.type(pattern);
        s.key("ESC");
    }
    s.key("^S");
    // Left unfinished: walking down past the newest reply has to bring this text back.
    s.type("tw");
    struct Step {
        std::string keys;
        std::string shown;
        bool bell;
    } steps[] = {
        {UP, "Search [three]<META>: three", false},
        {UP, "Search [three]<META>: two", false},
        {UP, "Search [three]<META>: one", false},
        {UP, "Search [three]<META>: one", true},  // past the oldest: it stays
        {DOWN, "Search [three]<META>: two", false},
        {DOWN, "Search [three]<META>: three", false},
        {DOWN, "Search [three]<META>: tw", false},  // the text being typed
        {DOWN, "Search [three]<META>: tw", true},
        {UP + UP, "Search [three]<META>: two", false},
    };
    // The steps share one open prompt, and each starts from the reply the step before it left. The
    // last begins at "tw", so two Ups pass "three" and reach "two".
    for (const auto& step : steps) {
        size_t mark = s.output().size();
        s.send(step.keys);
        EXPECT_EQ(s.message_line(), step.shown);
        EXPECT_EQ(s.cursor_col(), static_cast<int>(step.shown.size()));
        EXPECT_EQ(rang_bell(s, mark), step.bell) << step.shown;
    }
    s.key("ESC");  // searches for the recalled "two", after the "three" found last
    // From column 13 the next "two" covers columns 14 to 16, which puts the point at 17.
    EXPECT_EQ(s.cursor_col(), 17);
    s.key("^S");
    s.send(UP);
    EXPECT_EQ(s.message_line(), "Search [two]<META>: two") << "the recalled reply is the newest";
    s.key("^G M-<");
    s.key("^S ESC");  // an empty reply still repeats the last pattern
    // From column 0 the first "two" ends before column 7. Repeating "three" would give 13 instead.
    EXPECT_EQ(s.cursor_col(), 7);
    s.key("^X^F");
    size_t mark = s.output().size();
    // f.txt was named on the command line, not at this prompt, so there is nothing to recall.
    s.send(UP);
    EXPECT_EQ(s.message_line(), "Find file:") << "file names have a history of their own";
    EXPECT_TRUE(rang_bell(s, mark));
    s.key("^G M-X");
    s.send(UP);
    // That "set" was given before $history became TRUE, so replies must be kept even while the
    // variable is off.
    EXPECT_EQ(s.message_line(), ": set") << "and so have command names";
}

struct Tree {
    // main.txt comes first because prompts() opens the first entry. The pairs differ in their last
    // character, so completion has a common part to stop at.
    std::vector<std::pair<std::string, std::string>> files = {
        {"main.txt", "text\n"},
        {"alpha.txt", "alpha\n"},
        {"beta1", ""},
        {"beta2", ""},
        {"caf\xc3\xa9-1", ""},
        {"caf\xc3\xa9-2", ""},
    };
};

TEST(PromptScreen, TabCompletesFileNames) {
    Tree t;
    ScreenOptions o = prompts(t.files);
    // Made after fresh() has supplied the directory and before the editor starts in it.
    mkdir((o.cwd + "/sub").c_str(), 0700);
    write_file(o.cwd + "/sub/inner.c", "int x;\n");
    Screen s(o);
    set(s, "$complete", "TRUE");
    struct Case {
        const char* what;
        std::string typed;
        std::string shown;
        bool bell;
    } cases[] = {
        {"one candidate", "al\t", "Find file: alpha.txt", false},
        {"several: the common part", "b\t", "Find file: beta", false},
        {"a second Tab lists them", "b\t\t", "beta1  beta2", false},
        {"a third: the prompt again", "b\t\t\t", "Find file: beta", false},
        {"a key after the list", "b\t\t1", "Find file: beta1", false},
        {"none", "zz\t", "Find file: zz", true},
        {"a directory", "su\t", "Find file: sub/", false},
        {"a file in it", "su\t\t", "Find file: sub/inner.c", false},
        {"characters of several bytes", "c\t", "Find file: caf\xc3\xa9-", false},
        {"^Q Tab is a tab", "al\x11\t", "Find file: al^I", false},
    };
    // Each case opens its own prompt and aborts it with ^G, so no case depends on another.
    for (const auto& c : cases) {
        s.key("^X^F");
        size_t mark = s.output().size();
        s.type(c.typed);
        EXPECT_EQ(s.message_line(), c.shown) << c.what;
        EXPECT_EQ(rang_bell(s, mark), c.bell) << c.what;
        s.key("^G");
    }
    s.key("^X^F");
    // The first Tab gives "sub/", the second its single file, and Return opens it.
    s.type("su\t\t\r");
    EXPECT_EQ(s.row(0), "int x;");
    EXPECT_NE(s.row(22).find("inner.c"), std::string::npos);
}

TEST(PromptScreen, TabCompletesBufferNamesAndListsManyAPartAtATime) {
    Tree t;
    // Numbers 10 to 39 keep each name 17 characters wide. Four names with two blanks between them
    // and " ..." take 78 columns; a fifth would not fit in 79.
    for (int i = 0; i < 30; i++) t.files.push_back({"long-file-name-" + std::to_string(10 + i), ""});
    Screen s(prompts(t.files));
    set(s, "$complete", "TRUE");
    // Creates buffers with no files behind them. The files beta1 and beta2 are in no buffer, so
    // they must not show up in the list.
    for (const char* name : {"beta-one", "beta-two"}) {
        s.key("^XB");
        s.type(std::string(name) + "\r");
    }
    s.key("^XB");
    s.type("m\t");
    EXPECT_EQ(s.message_line(), "Use buffer: main.txt");
    s.key("^G ^XB");
    s.type("b\t\t");
    EXPECT_EQ(s.message_line(), "beta-one  beta-two");
    s.key("^G ^X^F");
    s.type("long\t\t");
    std::string first = s.message_line();
    EXPECT_EQ(first.rfind("long-file-name-10  long-file-name-11  ", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), " ...");
    EXPECT_LE(first.size(), 79u);
    s.type("\t");
    EXPECT_NE(s.message_line(), first) << "the next part";
    // Thirty names at four a part make eight parts, so ten more Tabs are enough. The bound ends
    // the loop if the prompt never returns.
    for (int i = 0; i < 10 && s.message_line().rfind("Find file:", 0) != 0; i++) s.type("\t");
    EXPECT_EQ(s.message_line(), "Find file: long-file-name-") << "after the last part the prompt comes back";
}

TEST(PromptScreen, OffBothKeysDoWhatTheyDid) {
    Tree t;
    Screen s(prompts(t.files));
    s.key("^X^F");
    s.type("al\t");
    EXPECT_EQ(s.message_line(), "Find file: al^I");
    s.key("^G ^S");
    s.type("one");
    s.key("ESC ^S");
    // Taken once the prompt is open, so a bell from the search before it is not counted.
    size_t mark = s.output().size();
    s.send(UP);
    // The reply stays empty: Up recalls nothing, and no byte of its sequence is taken as text or
    // as the end of the pattern.
    EXPECT_EQ(s.message_line(), "Search [one]<META>:");
    EXPECT_TRUE(rang_bell(s, mark));
}

}  // namespace
