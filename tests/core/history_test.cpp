// Prompt history and completion: the replies kept for each kind of prompt,
// walked with Up and Down, and the candidates Tab completes a file or
// buffer name from.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "core_support.h"
#include "screen/complete.h"
#include "screen/input.h"
#include "state/edef.h"
#include "support/files.h"
#include "support/screen.h"
#include "text/buffer.h"

namespace {

// Keys for reply_of: bytes and decoded keys, which the recording driver's
// seven-bit input cannot carry.
std::deque<int> keys_left;
// Replaces term.read_char while reply_of runs and hands out one int per call, so a decoded key
// such as FN('P') arrives whole. On an empty queue it throws NoMoreInput, which leaves getstring
// in the middle of a prompt instead of waiting for a key.
int next_key() {
    if (keys_left.empty()) throw NoMoreInput {};
    int c = keys_left.front();
    keys_left.pop_front();
    return c;
}

// Runs getstring of `kind` over `typed`, a list of keys and bytes; returns
// the status, with the reply in *reply and the message line in *shown.
int reply_of(int kind, const std::vector<int>& typed, std::string* reply, std::string* shown = nullptr) {
    // assign drops whatever an earlier call left unread, so each prompt starts with exactly its
    // own keys.
    keys_left.assign(typed.begin(), typed.end());
    int (*saved)() = term.read_char;
    term.read_char = next_key;
    char buf[NSTRING] = "";
    // This status stands when the keys run out before getstring returns; the tests that end a list
    // without RET look at the message line, not at the status.
    int s = STATUS_ABORT;
    try {
        // The terminator passed is the code of linefeed, while the key lists end in '\r'; the
        // checks for STATUS_TRUE below rely on return ending the reply too.
        s = getstring("P: ", buf, NSTRING, ctoec('\n'), kind);
    } catch (NoMoreInput&) { }
    // Reached after a normal return and after NoMoreInput alike, so the driver's own reader is
    // back before the next test types through it.
    term.read_char = saved;
    *reply = buf;
    if (shown) *shown = message_line();
    return s;
}

// Each char widens to one int key. The texts given here stay below 0x80, so the sign of char plays
// no part.
std::vector<int> bytes(const std::string& s) { return {s.begin(), s.end()}; }
// The left operand is taken by value, so chains such as UP + UP + DOWN leave the shared constants
// unchanged.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<int> UP = {FN('P')}, DOWN = {FN('N')}, RET = {'\r'};

// Four replies with "two" given twice in a row must leave three entries, the newest at index 0.
TEST(History, KeepsEachKindNewestFirstWithoutRepeats) {
    start_editor();
    std::string r;
    for (const char* typed : {"one", "two", "two", "three"}) reply_of(PROMPT_SEARCH, bytes(typed) + RET, &r);
    // A reference, not a copy: the later check of h.count sees what the plain, empty and aborted
    // prompts did to the live history.
    const ReplyHistory& h = histories[PROMPT_SEARCH];
    ASSERT_EQ(h.count, 3);
    EXPECT_EQ(h.replies[0], "three");
    EXPECT_EQ(h.replies[1], "two");
    EXPECT_EQ(h.replies[2], "one");
    EXPECT_EQ(histories[PROMPT_FILE].count, 0) << "a kind of its own";
    reply_of(PROMPT_PLAIN, bytes("x") + RET, &r);
    reply_of(PROMPT_SEARCH, RET, &r);
    reply_of(PROMPT_SEARCH, bytes("ab\x07"), &r);
    EXPECT_EQ(h.count, 3) << "plain prompts, empty and aborted replies are not kept";
    // The last argument is the length of the number's text: 7 gives 1, 12 gives 2, 100 gives 3.
    // The values run from 0 to NHISTORY + 4, five more than fit, so 0 to 4 drop out and 5 is the
    // oldest left.
    for (int i = 0; i < NHISTORY + 5; i++)
        remember(PROMPT_SHELL, std::to_string(i).c_str(), 1 + (i > 9) + (i > 99));
    EXPECT_EQ(histories[PROMPT_SHELL].count, NHISTORY);
    EXPECT_EQ(histories[PROMPT_SHELL].replies[0], std::to_string(NHISTORY + 4));
    EXPECT_EQ(histories[PROMPT_SHELL].replies[NHISTORY - 1], "5") << "the oldest went";
}

TEST(History, UpAndDownWalkTheRepliesAndComeBackToTheTypedText) {
    start_editor();
    // Recall depends on this flag; the end of the test clears it and expects Up to ring the bell
    // and add nothing.
    histflag = true;
    std::string r, shown;
    for (const char* typed : {"one", "two", "three"}) reply_of(PROMPT_SEARCH, bytes(typed) + RET, &r);
    // No row ends in RET, so each prompt stops for lack of keys and stores nothing. That keeps the
    // history at three, two, one for every row.
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::string reply;
        // With three replies stored, the fourth Up has nowhere to go: it rings once and "one"
        // stays on the line.
        int beeps;
    } cases[] = {
        {"Up: the newest", UP, "three", 0},
        {"Up twice", UP + UP, "two", 0},
        {"Up past the oldest stays there", UP + UP + UP + UP, "one", 1},
        {"Down comes back", UP + UP + DOWN, "three", 0},
        {"Down past the newest: the typed text", bytes("ab") + UP + UP + DOWN + DOWN, "ab", 0},
        {"Down with nothing recalled", DOWN, "", 1},
        {"a recalled reply can be edited",
            UP
                + bytes("\x7f"
                        "ee"),
            "threee", 0},
    };
    for (const auto& c : cases) {
        rec().beeps = 0;
        reply_of(PROMPT_SEARCH, c.keys, &r, &shown);
        // With an empty reply the message line reads back without the prompt's trailing blank, yet
        // the cursor is still expected after that blank, in column 3.
        EXPECT_EQ(shown, c.reply.empty() ? "P:" : "P: " + c.reply) << c.what;
        EXPECT_EQ(ttcol, 3 + static_cast<int>(c.reply.size())) << c.what;
        EXPECT_EQ(rec().beeps, c.beeps) << c.what;
    }
    // Here RET accepts the recalled text, which moves "two" to the front although it was already
    // stored behind "three".
    EXPECT_EQ(reply_of(PROMPT_SEARCH, UP + UP + RET, &r), STATUS_TRUE);
    EXPECT_EQ(r, "two");
    EXPECT_EQ(histories[PROMPT_SEARCH].replies[0], "two") << "a recalled reply is the newest again";
    histflag = false;
    rec().beeps = 0;
    reply_of(PROMPT_SEARCH, bytes("a") + UP + RET, &r, &shown);
    EXPECT_EQ(r, "a") << "off: Up is a key with no character, as before";
    EXPECT_EQ(rec().beeps, 1);
}

// A fresh directory with three plain names, a dot file and a subdirectory holding one file. dir is
// set before the constructor's body runs, so the body can build paths from it.
struct Tree {
    std::string dir = make_temp_dir();
    Tree() {
        for (const char* f : {"alpha.txt", "beta1", "beta2", ".hidden", "sub/inner.c"}) {
            std::string path = dir + "/" + f;
            // The subdirectory has to exist before write_file can create the file inside it.
            if (std::string(f).find('/') != std::string::npos) mkdir((dir + "/sub").c_str(), 0700);
            write_file(path, "");
        }
    }
};

// The lists are compared in order, so sorting counts too. A directory comes with a trailing slash,
// and the dot file turns up only when the typed name itself starts with a dot.
TEST(Completion, FileCandidates) {
    Tree t;
    start_editor();
    struct Case {
        std::string text;
        std::vector<std::string> found;
        // Offset at which the last path component starts. With a dir of 6 characters, "/al" gives
        // 7, "/sub/" gives 11 and "/nodir/x" gives 13.
        int shown;
    } cases[] = {
        {t.dir + "/al", {t.dir + "/alpha.txt"}, static_cast<int>(t.dir.size()) + 1},
        {t.dir + "/be", {t.dir + "/beta1", t.dir + "/beta2"}, static_cast<int>(t.dir.size()) + 1},
        {t.dir + "/", {t.dir + "/alpha.txt", t.dir + "/beta1", t.dir + "/beta2", t.dir + "/sub/"},
            static_cast<int>(t.dir.size()) + 1},
        {t.dir + "/.h", {t.dir + "/.hidden"}, static_cast<int>(t.dir.size()) + 1},
        {t.dir + "/s", {t.dir + "/sub/"}, static_cast<int>(t.dir.size()) + 1},
        {t.dir + "/sub/", {t.dir + "/sub/inner.c"}, static_cast<int>(t.dir.size()) + 5},
        {t.dir + "/zz", {}, static_cast<int>(t.dir.size()) + 1},
        {t.dir + "/nodir/x", {}, static_cast<int>(t.dir.size()) + 7},
    };
    for (const auto& c : cases) {
        // Starting at -1 makes a row fail if candidates leaves the offset unset, even where the
        // list is empty.
        int shown = -1;
        EXPECT_EQ(candidates(PROMPT_FILE, c.text.c_str(), static_cast<int>(c.text.size()), &shown), c.found)
            << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
    }
    // From here the process works inside the tree, so a bare "b" can match and the candidates come
    // back without a directory.
    ASSERT_EQ(chdir(t.dir.c_str()), 0);
    int shown = -1;
    EXPECT_EQ(candidates(PROMPT_FILE, "b", 1, &shown), (std::vector<std::string> {"beta1", "beta2"}));
    EXPECT_EQ(shown, 0) << "no directory part: the working directory";
}

// The expected "main" is not created here; it comes with start_editor. That makes three visible
// names, and "[macro]" must not show up even for empty text.
TEST(Completion, BufferCandidatesLeaveInternalBuffersOut) {
    start_editor();
    bfind("mail", 1, 0);
    bfind("makefile", 1, 0);
    bfind("[macro]", 1, BUF_INVISIBLE);
    int shown = -1;
    EXPECT_EQ(
        candidates(PROMPT_BUFFER, "ma", 2, &shown), (std::vector<std::string> {"mail", "main", "makefile"}));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(candidates(PROMPT_BUFFER, "", 0, &shown).size(), 3u);
    EXPECT_TRUE(candidates(PROMPT_BUFFER, "x", 1, &shown).empty());
    EXPECT_TRUE(candidates(PROMPT_SEARCH, "m", 1, &shown).empty()) << "other prompts have none";
}

// Lengths count bytes, but in UTF-8 mode the cut falls between characters. "café1" and "café2"
// share three letters and a two-byte é, hence 5.
TEST(Completion, CommonLengthTakesWholeCharacters) {
    start_editor();
    EXPECT_EQ(common_length({"beta1", "beta2"}), 4);
    EXPECT_EQ(common_length({"beta", "beta2"}), 4);
    EXPECT_EQ(common_length({"x"}), 1);
    utf8mode = false;
    // The two strings share "x" and the lead byte 0xc3, which makes 2; the same pair in UTF-8 mode
    // drops back to 1.
    EXPECT_EQ(common_length({"x\xc3\xa9", "x\xc3\xa8"}), 2) << "bytes outside UTF-8 mode";
    utf8mode = true;
    EXPECT_EQ(common_length({"x\xc3\xa9", "x\xc3\xa8"}), 1) << "é and è share a byte, not a character";
    EXPECT_EQ(common_length({"caf\xc3\xa9"
                             "1",
                  "caf\xc3\xa9"
                  "2"}),
        5);
    utf8mode = false;
}

// The rows stop without RET, so what is checked is the screen as the last key left it. A first Tab
// that adds nothing rings, while a Tab repeated after a completion lists the candidates silently.
TEST(Completion, TabAtAPrompt) {
    Tree t;
    start_editor();
    ASSERT_EQ(chdir(t.dir.c_str()), 0);
    compflag = true;
    const std::vector<int> TAB = {'\t'};
    struct Case {
        const char* what;
        int kind;
        std::vector<int> keys;
        std::string shown;
        int beeps;
    } cases[] = {
        {"one candidate", PROMPT_FILE, bytes("al") + TAB, "P: alpha.txt", 0},
        {"several: their common part", PROMPT_FILE, bytes("b") + TAB, "P: beta", 0},
        {"several, nothing to add: the bell", PROMPT_FILE, bytes("beta") + TAB, "P: beta", 1},
        {"a second Tab lists them", PROMPT_FILE, bytes("b") + TAB + TAB, "beta1  beta2", 0},
        {"a Tab after the list: the prompt again", PROMPT_FILE, bytes("b") + TAB + TAB + TAB, "P: beta", 0},
        {"another key after the list", PROMPT_FILE, bytes("b") + TAB + TAB + bytes("2"), "P: beta2", 0},
        {"none: the bell", PROMPT_FILE, bytes("zz") + TAB, "P: zz", 1},
        {"a directory gets its slash", PROMPT_FILE, bytes("s") + TAB, "P: sub/", 0},
        {"and then its entries", PROMPT_FILE, bytes("s") + TAB + TAB, "P: sub/inner.c", 0},
        {"^Q Tab is a tab", PROMPT_FILE, bytes("a\x11") + TAB, "P: a^I", 0},
        {"a buffer name", PROMPT_BUFFER, bytes("m") + TAB, "P: main", 0},
        {"other prompts take a tab", PROMPT_SEARCH, bytes("a") + TAB, "P: a^I", 0},
    };
    for (const auto& c : cases) {
        std::string r, shown;
        rec().beeps = 0;
        reply_of(c.kind, c.keys, &r, &shown);
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(rec().beeps, c.beeps) << c.what;
        // The candidate list takes the place of the prompt, so the cursor is checked only on rows
        // that still show "P: ". A tab counts as the two columns of "^I".
        if (c.shown.rfind("P: ", 0) == 0) {
            EXPECT_EQ(ttcol, static_cast<int>(c.shown.size())) << c.what;
        }
    }
    compflag = false;
    std::string r, shown;
    reply_of(PROMPT_FILE, bytes("al") + TAB, &r, &shown);
    EXPECT_EQ(shown, "P: al^I") << "off: Tab is a tab, as before";
}

}  // namespace
