// The keys of today's terminals: cursor, editing and function keys decoded
// from what xterm, tmux, screen, rxvt and the Linux console send and from
// the terminal description; 8-bit input, bracketed paste, resizing, the
// alternate screen and the informational options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

// A terminal description whose key strings differ from what xterm sends:
// Up outside the control-sequence grammar, Down and F2 as sequences that
// no built-in form names.
const char* const kOddEntry = "brindle-oddkeys|xterm with other key strings,\n"
                              "\tkcuu1=\\E!a, kcud1=\\E[92~, kf2=\\E[31~, use=xterm,\n";

std::string file_text(int n) {
    std::string t;
    for (int i = 1; i <= n; i++) t += "l" + std::to_string(i) + " alpha beta gamma\n";
    return t;
}

// An editor on a 60-line file, on terminal `term` (a name, or "odd" for the
// compiled entry above), at line 30 column 6.
ScreenOptions on_lines(const std::string& term) {
    ScreenOptions o = fresh({{"f", file_text(60)}}, {"+30", "f"});
    if (term == "odd") {
        o.terminfo_dir = compile_terminfo(kOddEntry);
        o.term = "brindle-oddkeys";
    } else {
        o.term = term;
    }
    return o;
}

struct Seen {
    std::vector<std::string> rows;
    int row, col;
};

// What the screen shows after `bytes` are sent to an editor from on_lines.
Seen after(const std::string& term, const std::string& bytes) {
    Screen s(on_lines(term));
    s.key("^F ^F ^F ^F ^F ^F");
    s.send(bytes);
    return {s.rows(), s.cursor_row(), s.cursor_col()};
}

struct KeyCase {
    const char* key;
    std::vector<std::string> sent;  // every form a terminal sends for it
    const char* control;            // the control key bound to the same command
};

const std::vector<KeyCase> kKeys = {
    {"Up", {"\x1b[A", "\x1bOA"}, "^P"},
    {"Down", {"\x1b[B", "\x1bOB"}, "^N"},
    {"Right", {"\x1b[C", "\x1bOC"}, "^F"},
    {"Left", {"\x1b[D", "\x1bOD"}, "^B"},
    {"Home", {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}, "^A"},
    {"End", {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}, "^E"},
    {"PgUp", {"\x1b[5~"}, "^Z"},
    {"PgDn", {"\x1b[6~"}, "^V"},
    {"Delete", {"\x1b[3~"}, "^D"},
    {"Ctrl-Left", {"\x1b[1;5D", "\x1bOd"}, "M-B"},
    {"Ctrl-Right", {"\x1b[1;5C", "\x1bOc"}, "M-F"},
    {"Ctrl-Home", {"\x1b[1;5H", "\x1b[1;5~", "\x1b[7^"}, "M-<"},
    {"Ctrl-End", {"\x1b[1;5F", "\x1b[4;5~", "\x1b[8^"}, "M->"},
    {"F1", {"\x1bOP", "\x1b[11~", "\x1b[[A"}, "M-?"},
};

TEST(DecodedKeys, EveryKeyOfTheTableInBothCursorModes) {
    for (const char* term : {"xterm-256color", "tmux-256color", "odd"}) {
        for (const KeyCase& k : kKeys) {
            Seen want = after(term, keys(k.control));
            for (const std::string& form : k.sent) {
                SCOPED_TRACE(std::string(term) + " " + k.key + " as ESC" + form.substr(1));
                Seen got = after(term, form);
                EXPECT_EQ(got.rows, want.rows);
                EXPECT_EQ(got.row, want.row);
                EXPECT_EQ(got.col, want.col);
            }
        }
    }
}

TEST(DecodedKeys, TheDescriptionsOwnKeyStrings) {
    struct Case {
        const char* sent;
        const char* control;
    } cases[] = {{"\x1b!a", "^P"}, {"\x1b[92~", "^N"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.control);
        Seen want = after("odd", keys(c.control));
        Seen got = after("odd", c.sent);
        EXPECT_EQ(got.rows, want.rows);
        EXPECT_EQ(got.col, want.col);
        EXPECT_EQ(got.row, want.row);
    }
    // ESC ! with nothing after it is still the meta prefix and "!"
    // (redraw-display); the next key is typed as ever.
    Screen s(on_lines("odd"));
    s.key("M-!");
    s.type("x");
    EXPECT_EQ(s.row(s.cursor_row()), "xl30 alpha beta gamma");
}

TEST(DecodedKeys, UnknownAndModifiedSequencesInsertNothingAndRing) {
    const char* sequences[] = {
        "\x1b[24~",    // F12
        "\x1b[15;2~",  // Shift-F5
        "\x1b[1;2A",   // Shift-Up
        "\x1b[99z",    // no key at all
        "\x1bOz",      // an SS3 of no key
        "\x1b[2~",     // Insert: a key, unbound
    };
    for (const char* seq : sequences) {
        SCOPED_TRACE(std::string("ESC") + (seq + 1));
        Screen s(on_lines("xterm-256color"));
        std::vector<std::string> before = s.rows();
        size_t mark = s.output().size();
        s.send(seq);
        EXPECT_EQ(s.message_line(), "[Key not bound]");
        EXPECT_NE(s.output_since(mark).find('\a'), std::string::npos);
        std::vector<std::string> now = s.rows();
        now.back() = before.back();
        EXPECT_EQ(now, before);  // no text, and the mode line still unchanged
    }
}

TEST(DecodedKeys, EscapeTypedByHandIsTheMetaPrefix) {
    ScreenOptions o = on_lines("xterm-256color");
    o.env.push_back({"ESCDELAY", "25"});
    Screen s(o);
    s.key("ESC");
    s.wait_untimed();
    s.type("f");  // after the editor waited: still next-word
    EXPECT_EQ(s.cursor_col(), 4);
    s.key("ESC");
    s.wait_untimed();
    s.type("[");  // ESC [ typed slowly is M-[
    s.wait_untimed();
    EXPECT_EQ(s.message_line(), "[Key not bound]");
    s.type("A");
    EXPECT_EQ(s.row(s.cursor_row()).substr(0, 5), "l30 A");
}

TEST(DecodedKeys, ACountMacrosAndDescribeKey) {
    Screen s(on_lines("xterm-256color"));
    int row = s.cursor_row();
    s.key("M-5");
    s.send("\x1b[B");  // ESC 5 Down
    EXPECT_EQ(s.cursor_row(), row + 5);

    s.key("^X(");
    s.send("\x1b[B\x1b[B\x1bOC");
    s.key("^X)");
    EXPECT_EQ(s.cursor_row(), row + 7);
    EXPECT_EQ(s.cursor_col(), 1);
    s.key("^XE");
    EXPECT_EQ(s.cursor_row(), row + 9);
    EXPECT_EQ(s.cursor_col(), 2);

    s.key("^X?");
    s.send("\x1b[A");
    EXPECT_EQ(s.message_line(), ": describe-key FNP previous-line");
    s.key("^X?");
    s.send("\x1b[1;5D");
    EXPECT_EQ(s.message_line(), ": describe-key FN^B previous-word");
}

TEST(DecodedKeys, BindToKeyOfF2) {
    for (auto [term, f2] :
        {std::pair<const char*, const char*> {"xterm-256color", "\x1bOQ"}, {"odd", "\x1b[31~"}}) {
        SCOPED_TRACE(term);
        Screen s(on_lines(term));
        s.send(f2);
        EXPECT_EQ(s.message_line(), "[Key not bound]");
        s.key("M-K");
        s.type("end-of-line\r");
        s.send(f2);
        EXPECT_EQ(s.message_line(), ": bind-to-key end-of-line FN2");
        s.key("^A");
        s.send(f2);
        EXPECT_EQ(s.cursor_col(), 20);
        s.key("M-^K");
        s.send(f2);
        s.send(f2);
        EXPECT_EQ(s.message_line(), "[Key not bound]");
    }
}

TEST(EightBitInput, ATypedByteIsSavedAsItself) {
    ScreenOptions o = fresh({{"f", "x\n"}}, {"f"});
    Screen s(o);
    s.send("\xe9");
    s.send("\x97");  // a byte of a typed UTF-8 character, not ^W
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f"), "\xe9\x97x\n");
}

TEST(BracketedPaste, TurnedOnAtOpenAndOffWhenLeaving) {
    Screen s(fresh());
    EXPECT_NE(s.output().find("\x1b[?2004h"), std::string::npos);
    size_t mark = s.output().size();
    s.key("^X^C");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_NE(s.output_since(mark).find("\x1b[?2004l"), std::string::npos);

    ScreenOptions o = fresh();
    o.term = "vt100";
    Screen v(o);
    EXPECT_EQ(v.output().find("\x1b[?2004h"), std::string::npos);
}

TEST(BracketedPaste, CTextArrivesUnchangedInCMode) {
    const std::string code
        = "int f(int x) {\n\tif (x) {\n\t\treturn 1; /* } */\n\t}\n#if 0\n  }\n#endif\n}\n";
    ScreenOptions o = fresh({{"f.c", "// end\n"}}, {"f.c"});
    Screen s(o);
    s.key("^XM");
    s.type("cmode\r");
    s.key("^XM");
    s.type("wrap\r");
    std::string pasted = code;
    for (char& c : pasted)
        if (c == '\n') c = '\r';  // a terminal sends line ends as CR
    size_t mark = s.output().size();
    s.send("\x1b[200~" + pasted + "\x1b[201~");
    EXPECT_EQ(s.message_line(), "");
    EXPECT_EQ(s.output_since(mark).find('\a'), std::string::npos);
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.c"), code + "// end\n");
    s.key("^_");  // one undo takes the whole paste back
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f.c"), "// end\n");
}

TEST(BracketedPaste, RefusedInViewModeAndMarkersNeverReachTheText) {
    ScreenOptions o = fresh({{"f", "kept\n"}}, {"-v", "f"});
    Screen s(o);
    s.send("\x1b[200~new\rtext\x1b[201~");
    EXPECT_EQ(s.message_line(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(s.row(0), "kept");
    EXPECT_EQ(s.row(1), "");

    Screen e(fresh());
    e.send("\x1b[201~a\x1b[200~b\x1b[20c\x1b[201~");  // a stray end; a partial marker inside
    EXPECT_EQ(e.row(0), "ab^[[20c");
}

TEST(BracketedPaste, AKeyboardMacroReplaysTheTextsPastedWhileItRecorded) {
    auto pasted = [](const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; };
    ScreenOptions o = fresh({{"f", "end\n"}}, {"f"});
    Screen s(o);
    s.key("^X(");
    s.send(pasted("one "));
    s.type("+");
    s.send(pasted("two\r"));
    s.key("^X)");
    s.send(pasted("new "));  // a later paste leaves the macro's texts alone
    s.key("^U 2 ^XE");
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f"), "one +two\nnew one +two\none +two\nend\n");
    s.key("^_");  // each paste played is a step of undo of its own
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f"), "one +two\nnew one +two\none +end\n");
}

TEST(BracketedPaste, PastesTypedDuringLongWorkGoInEachWithItsOwnText) {
    auto pasted = [](const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; };
    const char* spin = "store-procedure spin\n!while TRUE\n!endwhile\n!endm\n";
    ScreenOptions o = fresh({{"f", "end\n"}, {"spin.cmd", spin}}, {"@spin.cmd", "f"});
    Screen s(o);
    s.key("M-x");
    s.type("execute-procedure\rspin");
    s.send_nowait("\r");
    s.wait_busy();
    // The loop never ends by itself: all that comes before the abort key is
    // read while it runs and kept for after it.
    s.send(pasted("one ") + "x" + pasted("two\r") + "y" + keys("^G"));
    s.key("^X^S");
    EXPECT_EQ(read_file(o.cwd + "/f"), "one xtwo\nyend\n");
}
// The rows of a screen that hold a mode line.
std::vector<int> mode_rows(const Screen& s) {
    std::vector<int> r;
    auto rows = s.rows();
    for (int i = 0; i < static_cast<int>(rows.size()); i++)
        if (rows[i].find(" Brindlepad 3.9e (") != std::string::npos) r.push_back(i);
    return r;
}

TEST(Resize, TheScreenIsRedrawnAtTheNewSizeWithTheTextKept) {
    Screen s(on_lines("xterm-256color"));
    s.key("^X2");
    int line = s.cursor_row();
    std::string current = s.row(line);
    s.resize(30, 100);
    s.wait_idle();
    ASSERT_EQ(mode_rows(s).size(), 2u);
    EXPECT_EQ(mode_rows(s).back(), 28);
    EXPECT_EQ(s.row_full(28).size(), 100u);
    EXPECT_EQ(s.row_full(28).back(), '=');
    EXPECT_EQ(s.row(s.cursor_row()), current);

    s.resize(10, 40);
    s.wait_idle();
    // The lower window's rows are gone: the upper one takes the screen, as
    // change-screen-size leaves it.
    EXPECT_EQ(mode_rows(s), (std::vector<int> {8}));
    EXPECT_EQ(s.row_full(8).size(), 40u);
    EXPECT_EQ(s.row(s.cursor_row()), current);
    s.key("^N");
    EXPECT_EQ(s.row(s.cursor_row()).substr(0, 3), "l31");
}

TEST(Resize, DuringAPromptThePromptIsRedrawn) {
    Screen s(on_lines("xterm-256color"));
    s.key("^X^F");
    s.type("ab");
    s.resize(30, 100);
    s.wait_idle();
    EXPECT_EQ(mode_rows(s), (std::vector<int> {28}));
    EXPECT_EQ(s.message_line(), "Find file: ab");
    s.resize(3, 20);  // the smallest screen the editor draws
    s.wait_idle();
    EXPECT_EQ(s.message_line(), "Find file: ab");
    EXPECT_EQ(s.row(1).substr(0, 3), "== ");
    s.resize(2, 20);  // smaller still: drawn as 3 rows, never past them
    s.wait_idle();
    s.resize(5, 1);  // one column
    s.wait_idle();
    s.resize(24, 80);
    s.wait_idle();
    s.key("^G");
    EXPECT_EQ(mode_rows(s), (std::vector<int> {22}));
    EXPECT_EQ(s.row(s.cursor_row()).substr(0, 3), "l30");
}

TEST(AlternateScreen, TheShellsScreenComesBackAfterLeaving) {
    ScreenOptions o = fresh();
    o.term = "xterm-256color";
    o.program = "/bin/sh";
    o.args = {"-c", std::string("echo the shell was here; exec ") + BRINDLEPAD_BIN};
    Screen s(o);
    EXPECT_EQ(s.row(0), "");  // the editor's screen
    s.key("^X^C");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.row(0), "the shell was here");
}

TEST(CommandLine, HelpAndVersionAnswerAndExit) {
    for (auto [arg, first] : {std::pair<const char*, const char*> {"--help", "Usage: brindlepad"},
             {"--version", "Brindlepad 3.9e"}}) {
        SCOPED_TRACE(arg);
        ScreenOptions o = fresh({}, {arg});
        o.wait_for_start = false;
        Screen s(o);
        EXPECT_EQ(s.wait_exit(), 0);
        EXPECT_EQ(s.row(0).substr(0, std::string(first).size()), first);
        EXPECT_EQ(s.output().find('\x1b'), std::string::npos);  // no terminal mode touched
    }
    ScreenOptions o = fresh({}, {"--help"});
    o.wait_for_start = false;
    Screen s(o);
    s.wait_exit();
    std::string all;
    for (auto& r : s.rows()) all += r + "\n";
    for (const char* part : {"@FILE", "+N", "-gN", "tovik.hlp", "--version"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
}

TEST(CommandLine, PlusNGoesToLineN) {
    Screen s(fresh({{"f", file_text(10)}}, {"+5", "f"}));
    EXPECT_EQ(s.row(s.cursor_row()), "l5 alpha beta gamma");
    EXPECT_NE(s.row(22).find("== f =="), std::string::npos);
}

}  // namespace
