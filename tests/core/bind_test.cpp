// Binding commands (bind-to-key, unbind-key, describe-key), the binding
// list, the startup-file search and the command-line tokenizer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core_support.h"
#include "state/lines.h"
#include "editor/commands/basic.h"
#include "editor/commands/names.h"
#include "editor/commands/word.h"
#include "editor/files/file.h"
#include "editor/files/flook.h"
#include "editor/loop/bind.h"
#include "editor/loop/main.h"
#include "editor/loop/startup.h"
#include "editor/macro/exec.h"
#include "screen/input.h"
#include "state/edef.h"
#include "support/files.h"
#include "support/screen.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/window.h"

namespace {

// Whether any binding names `fn`.
bool bound_to(CommandFn fn) {
    // The table has no stored length: the first entry with a null fn ends it.
    for (int i = 0; keytab[i].fn; i++)
        if (keytab[i].fn == fn) return true;
    return false;
}

TEST(DescribeKey, BoundAndUnbound) {
    start_editor();
    // The first key runs describe-key and the second is the key it asks about, which is described
    // and not executed.
    run_loop(keys("^X? ^X^F"));
    EXPECT_EQ(message_line(), ": describe-key ^X^F find-file");
    run_loop(keys("^X? ^XQ"));
    EXPECT_EQ(message_line(), ": describe-key ^XQ Not Bound");
    run_loop(keys("^X? M-^E"));
    EXPECT_EQ(message_line(), ": describe-key M-^E execute-procedure") << "the first of two names";
}

TEST(BindToKey, AbortKeyMovesToTheNewKey) {
    start_editor();
    int before = binding_count();
    // The command name is typed as plain text ended by a carriage return, while keys() turns key
    // names into input bytes.
    run_loop(keys("M-K") + "abort-command\r" + keys("^C"));
    EXPECT_EQ(abortc, KEY_CTRL | 'C');
    EXPECT_EQ(getbind(KEY_CTRL | 'C'), ctrlg);
    EXPECT_EQ(getbind(KEY_CTRL | 'G'), nullptr);
    // Two things happen to the table: the old abort key loses its entry, and the entry that ^C
    // already had is overwritten. The sum is one entry less.
    EXPECT_EQ(binding_count(), before - 1) << "^G unbound, ^C replaced";
    EXPECT_EQ(message_line(), ": bind-to-key abort-command ^C");

    // ^C now aborts a prompt; ^G is an ordinary character there
    feed("a\x07"
         "b\x03");
    // The input is "a", ^G, "b", ^C. The prompt must read past ^G and give up only at ^C.
    char buf[NSTRING];
    EXPECT_EQ(getstring("P: ", buf, NSTRING, ctoec('\n')), STATUS_ABORT);
}

TEST(BindToKey, MetaPrefixMoves) {
    start_editor();
    run_loop(keys("M-K") + "meta-prefix\r" + keys("^A"));
    EXPECT_EQ(metac, KEY_CTRL | 'A');
    EXPECT_EQ(getbind(KEY_CTRL | ']'), nullptr);
    EXPECT_EQ(getbind(KEY_CTRL | 'A'), meta);
    // The literal is split because "\x01f" would be read as the single byte 0x1f. The letter comes
    // back as a capital in the key code.
    feed("\x01"
         "f");
    EXPECT_EQ(getcmd(), KEY_META | 'F');
    // A single byte is fed, so getcmd has to return it as a key of its own without needing a
    // second one.
    feed("\x1b");
    EXPECT_EQ(getcmd(), KEY_CTRL | '[') << "escape is no prefix any more";
}

TEST(BindToKey, PrefixKeyIsReadAsOneKey) {
    start_editor();
    // For a prefix command the key to bind is read as one raw key. Read as a full command key, ESC
    // would start a meta sequence and wait for more input.
    run_loop(keys("M-K") + "ctlx-prefix\r" + keys("ESC"));  // escape itself, not a meta key
    EXPECT_EQ(ctlxc, KEY_CTRL | '[');
    EXPECT_FALSE(getbind(KEY_CTRL | 'X') == cex);
}

TEST(BindToKey, FullCommandKeyAndReplacement) {
    start_editor();
    int before = binding_count();
    // ^XQ has no binding at first, so this adds an entry. The second binding of the same key must
    // find that entry and overwrite it, leaving the count at before + 1.
    run_loop(keys("M-K") + "yank\r" + keys("^XQ"));
    EXPECT_EQ(getbind(KEY_CTLX | 'Q'), yank);
    EXPECT_EQ(binding_count(), before + 1);
    run_loop(keys("M-K") + "set-mark\r" + keys("^XQ"));
    EXPECT_EQ(getbind(KEY_CTLX | 'Q'), setmark);
    EXPECT_EQ(binding_count(), before + 1) << "replacing does not grow the table";
}

TEST(BindToKey, UnknownCommand) {
    start_editor();
    int before = binding_count();
    run_loop(keys("M-K") + "no-such-thing\r");
    EXPECT_EQ(message_line(), "[No such function]");
    EXPECT_EQ(binding_count(), before);
}

TEST(BindToKey, TableFull) {
    start_editor();
    // fill the table with bindings of otherwise unused keys
    for (int c = 0x0860; binding_count() < NBINDS - 1; c++) add_binding(c, nullproc);
    EXPECT_EQ(binding_count(), 255);
    run_loop(keys("M-K") + "yank\r" + keys("^XQ"));
    EXPECT_EQ(message_line(), "Binding table FULL!");
    EXPECT_EQ(binding_count(), 255);
    EXPECT_EQ(getbind(KEY_CTLX | 'Q'), nullptr);
    // A refused binding must not touch the terminator, or loops that walk the table until a null
    // fn would run off its end.
    EXPECT_EQ(keytab[NBINDS - 1].fn, nullptr);
    // an existing key can still be rebound
    run_loop(keys("M-K") + "yank\r" + keys("^XF"));
    EXPECT_EQ(getbind(KEY_CTLX | 'F'), yank);
    EXPECT_EQ(binding_count(), 255);
}

TEST(UnbindKey, MovesTheLastBindingIntoTheSlot) {
    start_editor();
    int before = binding_count();
    int slot = 0;
    while (keytab[slot].code != (KEY_CTLX | KEY_CTRL | 'F')) slot++;
    // A copy, not a reference: unbinding moves this entry and clears its old place. The table has
    // no gaps, so the last entry sits at index count - 1.
    KeyBinding last = keytab[before - 1];
    run_loop(keys("M-^K ^X^F"));
    EXPECT_EQ(getbind(KEY_CTLX | KEY_CTRL | 'F'), nullptr);
    EXPECT_EQ(binding_count(), before - 1);
    // The hole is filled with the last entry instead of shifting the rest down, so the order of
    // the table is not kept.
    EXPECT_EQ(keytab[slot].code, last.code);
    EXPECT_EQ(keytab[slot].fn, last.fn);
    run_loop(keys("M-^K ^X^F"));
    EXPECT_EQ(message_line(), "[Key not bound]");
    EXPECT_EQ(binding_count(), before - 1);
}

TEST(UnbindKey, PrefixKeyKeepsActingAsPrefix) {
    start_editor();
    EXPECT_EQ(unbindchar(KEY_CTRL | 'X'), STATUS_TRUE);
    // Reading keys depends on ctlxc and not on the table entry, so ^X still joins with the next
    // key after its binding is gone.
    EXPECT_EQ(ctlxc, KEY_CTRL | 'X');
    feed(keys("^X^F"));
    // The code is KEY_CTLX | KEY_CTRL | 'F', where 'F' is 0x46.
    EXPECT_EQ(getcmd(), 0x0546);
}

TEST(UnbindKey, LastBindingItself) {
    start_editor();
    int n = binding_count();
    // Read before unbinding, since the slot is cleared by it. Here the slot to fill and the last
    // entry are the same one, and the entry must not survive its own move; the second unbindchar
    // returning STATUS_FALSE confirms it is gone.
    int code = keytab[n - 1].code;
    EXPECT_EQ(unbindchar(code), STATUS_TRUE);
    EXPECT_EQ(binding_count(), n - 1);
    EXPECT_EQ(getbind(code), nullptr);
    EXPECT_EQ(unbindchar(code), STATUS_FALSE);
}

TEST(Tables, Lookups) {
    EXPECT_EQ(fncmatch("find-file"), filefind);
    // Names must match in full and in case; a shortened name finds nothing.
    EXPECT_EQ(fncmatch("Find-file"), nullptr);
    EXPECT_EQ(fncmatch("find-fil"), nullptr);
    EXPECT_EQ(fncmatch("run"), execproc);
    // Two names share this function. Either one finds it, but looking up the name gives the first
    // in the table.
    EXPECT_STREQ(getfname(execproc), "execute-procedure");
    EXPECT_EQ(getfname(nullptr), nullptr);
    EXPECT_EQ(getbind(0x0A57), wrapword);
    EXPECT_EQ(getbind(0), nullptr) << "the terminator is no binding";
}

// An empty text is found in any source that has at least one character, but not in an empty
// source. In "aab" the text "ab" fails at the first "a" and matches from the second, so a failed
// try must resume one character on.
TEST(Strinc, Table) {
    struct Case {
        const char* source;
        const char* text;
        int found;
    } cases[] = {
        {"next-window", "window", true},
        {"next-window", "Window", false},
        {"abc", "", true},
        {"", "", false},
        {"", "a", false},
        {"ab", "abc", false},
        {"aab", "ab", true},
        {"window", "window", true},
    };
    for (const auto& c : cases) EXPECT_EQ(strinc(c.source, c.text), c.found) << c.source << "/" << c.text;
}

// A fresh directory holding the named empty files.
std::string dir_with(std::initializer_list<const char*> files) {
    // Names may hold one directory level, as "sub/x.cmd" does. For a plain name the parent is the
    // new directory itself, so mkdir fails and its result is ignored. Each file holds "x\n", the
    // text that the help test later reads back.
    std::string dir = make_temp_dir();
    for (const char* f : files) {
        std::string path = dir + "/" + f;
        std::string parent = path.substr(0, path.rfind('/'));
        mkdir(parent.c_str(), 0755);
        write_file(path, "x\n");
    }
    return dir;
}

TEST(Flook, HomeBeforeCurrentDirectory) {
    std::string home = dir_with({".tovikrc"});
    std::string cwd = dir_with({".tovikrc"});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    setenv("HOME", home.c_str(), 1);
    setenv("PATH", "", 1);
    // Both directories hold the file and PATH is empty, so the flag alone decides: with true the
    // home directory is tried first, with false it is left out.
    const char* found = flook(".tovikrc", true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), home + "/.tovikrc");
    found = flook(".tovikrc", false);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, ".tovikrc") << "the name itself";
}

TEST(Flook, PathElementsInOrderWithEmptyElementAsTheName) {
    std::string a = dir_with({});
    std::string b = dir_with({"only.cmd", "both.cmd"});
    std::string cwd = dir_with({"both.cmd", "here.cmd"});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    unsetenv("HOME");
    // The list reads a, empty, b, empty. Directory a holds nothing, so "only.cmd" is found in b
    // after the search has passed over an empty element.
    setenv("PATH", (a + "::" + b + ":").c_str(), 1);
    const char* found = flook("only.cmd", true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), b + "/only.cmd");
    // "both.cmd" in the current directory is the name itself, found first
    found = flook("both.cmd", true);
    ASSERT_NE(found, nullptr);
    // Directory b has this file too, but the bare name is tried before the elements of PATH.
    EXPECT_STREQ(found, "both.cmd");
    EXPECT_EQ(flook("missing.cmd", true), nullptr);
}

TEST(Flook, EmptyPathElementFindsTheNameAgain) {
    std::string a = dir_with({"sub/x.cmd"});
    ASSERT_EQ(chdir(a.c_str()), 0);
    unsetenv("HOME");
    // An empty element stands between two directories that do not have the file. The result must
    // be the relative name as given, without a slash or directory put before it.
    setenv("PATH", "/nonexistent::/also-not", 1);
    const char* found = flook("sub/x.cmd", false);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "sub/x.cmd");
}

TEST(Startup, MissingFileIsNoError) {
    std::string cwd = dir_with({});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    unsetenv("HOME");
    // With HOME unset, PATH empty and nothing in the current directory, the search has no place
    // left in which to find a file.
    setenv("PATH", "", 1);
    start_editor();
    EXPECT_EQ(startup(""), STATUS_TRUE);
    EXPECT_EQ(startup("nothing-here.cmd"), STATUS_TRUE);
    EXPECT_EQ(message_line(), "");
}

TEST(BindingList, LinesForOneCommand) {
    start_editor();
    ASSERT_EQ(buildlist(false, "previous-word"), STATUS_TRUE);
    EXPECT_STREQ(curbp->buf_name, "Binding list");
    EXPECT_TRUE(curbp->modes & MODE_VIEW);
    EXPECT_FALSE(curbp->flags & BUF_CHANGED);
    // The argument is matched as a substring, so "delete-previous-word" is listed as well. Names
    // are padded to 25 columns: 20 characters and 5 blanks in the first line. A further key of the
    // same command gets a line with 25 blanks in place of the name.
    EXPECT_EQ(buffer_text(),
        "delete-previous-word     M-^H\n"
        "                         M-\x7f\n"
        "previous-word            M-B\n"
        "                         FN^B\n"
        "\n");  // the point's empty line after the last newline
}

TEST(BindingList, PaddingAndCommandsWithoutKeys) {
    start_editor();
    ASSERT_EQ(buildlist(true, ""), STATUS_TRUE);
    std::string text = buffer_text();
    EXPECT_EQ(text.substr(0, text.find('\n')), "abort-command            ^G");
    // This name has 26 characters, one more than the padded width, so its key follows with no
    // blank between. A command without a key gets no padding at all.
    EXPECT_NE(text.find("\nreverse-incremental-search^XR\n"), std::string::npos);
    EXPECT_NE(text.find("\ndescribe-bindings\n"), std::string::npos);
    EXPECT_NE(text.find("\nrun                      M-^E\n"), std::string::npos);
    EXPECT_EQ(curwp->dot_line, lfirst(curbp));
    // every command heads one line of its own; more keys of it go on
    // lines that start with blanks
    int named = 0, headed = 0;
    while (names[named].fn) named++;
    // Jumps from line start to line start. The loop ends only because the text ends in a newline:
    // without one, find would give npos, npos + 1 would wrap to 0 and the walk would begin again.
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        headed += text[at] != ' ' && text[at] != '\n';
    EXPECT_EQ(headed, named);
    // a second listing reuses and empties the same buffer
    ASSERT_EQ(buildlist(true, ""), STATUS_TRUE);
    // Equal text shows that the old lines were cleared; otherwise the list would appear twice.
    EXPECT_EQ(buffer_text(), text);
}

TEST(BindingList, AproposMatchesCaseSensitively) {
    start_editor();
    // The answer to the prompt is queued before the call. No command name has a capital W, so the
    // list comes out empty, which still counts as success.
    feed("Window\r");
    ASSERT_EQ(apro(false, 1), STATUS_TRUE);
    EXPECT_EQ(buffer_text(), "");
}

TEST(Token, Table) {
    struct Case {
        const char* what;
        const char* src;
        // The size includes the closing null: with 4, "abcdef" is cut to "abc". The surplus "def"
        // is read and dropped, so the rest begins at "gh".
        int size;
        const char* tok;
        // After a plain token the blank that ended it is skipped, leaving "3". After a quoted
        // token the rest begins right behind the closing quote, so " x" keeps its blank and "def"
        // may follow directly.
        const char* rest;
    } cases[] = {
        {"blanks only", "   \t ", NSTRING, "", ""},
        {"word and rest", "  next-line 3", NSTRING, "next-line", "3"},
        {"tilde t is a tab", "~t", NSTRING, "\t", ""},
        {"tilde blank stays in the token", "a~ b c", NSTRING, "a b", "c"},
        {"two tildes", "~~x", NSTRING, "~x", ""},
        {"tilde at the end", "ab~", NSTRING, "ab", ""},
        {"quoted keeps its opening quote", "\"hello world\" x", NSTRING, "\"hello world", " x"},
        {"closing quote ends the token", "\"abc\"def", NSTRING, "\"abc", "def"},
        {"escaped quote", "a~\"b c", NSTRING, "a\"b", "c"},
        {"unterminated quote", "\"a b", NSTRING, "\"a b", ""},
        {"cut to size - 1", "abcdef gh", 4, "abc", "gh"},
    };
    for (const auto& c : cases) {
        char dst[NSTRING];
        const char* rest = token(c.src, dst, c.size);
        EXPECT_STREQ(dst, c.tok) << c.what;
        EXPECT_STREQ(rest, c.rest) << c.what;
    }
}

TEST(CommandLineReplies, PromptsReadTokensWhileClexec) {
    start_editor();
    // While clexec is set the prompts take their answers from here, one token each and in order:
    // the name, then the key in its written form, and nothing for the third.
    execstr = "find-file M-^F";
    clexec = true;
    EXPECT_EQ(getname(), filefind);
    // M-^F, that is KEY_META | KEY_CTRL | 'F'.
    EXPECT_EQ(getckey(false), 0x0346);
    char buf[NSTRING];
    EXPECT_EQ(mlreply("ignored: ", buf, NSTRING), STATUS_TRUE);
    EXPECT_STREQ(buf, "") << "a missing reply is empty, still TRUE";
    // A global that has to be reset, or later prompts would go on reading from execstr instead of
    // the keyboard.
    clexec = false;
    EXPECT_TRUE(bound_to(filefind));
}

}  // namespace

namespace {

TEST(Help, NotOnline) {
    std::string cwd = dir_with({});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    std::string home = dir_with({"tovik.hlp"});  // never searched for help
    setenv("HOME", home.c_str(), 1);
    setenv("PATH", "", 1);
    // A null first entry makes the list of data directories empty, so only the ordinary file
    // search remains.
    helpdirs[0] = nullptr;  // nothing installed either
    start_editor();
    EXPECT_EQ(help(false, 1), STATUS_FALSE);
    EXPECT_EQ(message_line(), "[Help file is not online]");
    EXPECT_EQ(wheadp->next, nullptr) << "no window was split";
}

TEST(Help, ShownReadOnlyAndInvisibleInASplitWindow) {
    std::string cwd = dir_with({"tovik.hlp"});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    unsetenv("HOME");
    setenv("PATH", "", 1);
    start_editor();
    ASSERT_EQ(help(false, 1), STATUS_TRUE);
    EXPECT_NE(wheadp->next, nullptr);
    EXPECT_STREQ(curbp->buf_name, "tovik.hlp");
    EXPECT_TRUE(curbp->modes & MODE_VIEW);
    EXPECT_TRUE(curbp->flags & BUF_INVISIBLE);
    // The content that dir_with wrote into the file.
    EXPECT_EQ(buffer_text(), "x\n");
    // a second help reuses the buffer
    Buffer* first = curbp;
    ASSERT_EQ(help(false, 1), STATUS_TRUE);
    EXPECT_EQ(curbp, first);
}

TEST(Help, FoundInTheInstalledDataDirectoriesAfterTheSearch) {
    // The test program lies in <build>/tests: "../share/brindlepad/" beside
    // it is the build tree's data directory, which holds the help file.
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    // readlink writes no closing null. Asking for one byte less than the array holds leaves room
    // for it.
    exe[n] = 0;
    std::string top = exe;
    // The first cut removes the program's name and the second its directory: <build>/tests/program
    // becomes <build>/tests and then <build>.
    top = top.substr(0, top.rfind('/'));
    top = top.substr(0, top.rfind('/'));
    std::string installed = dir_with({"tovik.hlp"});
    std::string cwd = dir_with({});
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    unsetenv("HOME");
    setenv("PATH", "", 1);
    struct Case {
        const char* what;
        std::vector<const char*> dirs;  // at most two, as helpdirs holds
        std::string found;              // the help buffer's file name, "" for none
    };
    // A named string, because the cases below keep only the pointer from c_str() and it must stay
    // valid through the loop.
    std::string inst = installed + "/";
    // A relative entry is taken from the program's directory and not from the current one, which
    // is an empty directory elsewhere. The expected name has the ".." already resolved:
    // <build>/tests/../share becomes <build>/share.
    const Case cases[] = {
        {"beside the program", {"../share/brindlepad/"}, top + "/share/brindlepad/tovik.hlp"},
        {"the installed prefix", {"/nonexistent/", inst.c_str()}, installed + "/tovik.hlp"},
        {"the first that has it", {inst.c_str(), "../share/brindlepad/"}, installed + "/tovik.hlp"},
        {"neither", {"../nothing/", "/nonexistent/"}, ""},
    };
    start_editor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int i = 0;
        for (const char* d : c.dirs) helpdirs[i++] = d;
        // Ends the list after this case's entries. Without it a one-entry case would still see the
        // second directory of an earlier case.
        helpdirs[i] = nullptr;
        if (c.found.empty()) {
            EXPECT_EQ(help(false, 1), STATUS_FALSE);
            EXPECT_EQ(message_line(), "[Help file is not online]");
        } else {
            ASSERT_EQ(help(false, 1), STATUS_TRUE);
            EXPECT_EQ(std::string(curbp->file_name), c.found);
            EXPECT_TRUE(curbp->flags & BUF_INVISIBLE);
        }
        // Looks the buffer up without creating it, so the result is null after a case that found
        // no file.
        Buffer* hb = bfind("tovik.hlp", false, 0);
        if (hb) {  // the next case searches again
            // The order matters: first a single window is left, then that window is moved to
            // "main" if it shows the help buffer, and only then is the buffer deleted, when it is
            // no longer on display. Were it kept, the next help would reuse it and not search.
            onlywind(false, 1);
            if (curbp == hb) swbuffer(bfind("main", false, 0));
            zotbuf(hb);
        }
    }
    // A current directory holding the file comes first, as for any search.
    write_file(cwd + "/tovik.hlp", "here\n");
    // The build tree's copy could be found through this entry too, so getting the bare name back
    // shows that the current directory was tried first.
    helpdirs[0] = "../share/brindlepad/";
    helpdirs[1] = nullptr;
    ASSERT_EQ(help(false, 1), STATUS_TRUE);
    EXPECT_STREQ(curbp->file_name, "tovik.hlp");
    unlink((cwd + "/tovik.hlp").c_str());
    unlink((installed + "/tovik.hlp").c_str());
    rmdir(installed.c_str());
    // Leaves the temporary directory before removing it, so that the process does not stay in a
    // directory that no longer exists.
    ASSERT_EQ(chdir("/"), 0);
    rmdir(cwd.c_str());
}

}  // namespace
