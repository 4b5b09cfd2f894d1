// Random keys typed at the real editor: a fixed set of seeds drives a
// generator that mixes text, the default bindings, numeric arguments and
// answers to the prompts those bindings open. After every batch the editor
// must still be running and answer buffer-position with a sane position; at
// the end it must leave cleanly and have written nothing outside its
// directory.
//
// The generator never produces the keys that leave or stop the editor or
// run a program, never binds a key to such a command, and never types a
// slash, so every file name a prompt receives stays inside the working
// directory. The child also gets a PATH without programs and SHELL=false.
//
// More seeds can be run by hand: BRINDLE_FUZZ_SEEDS=first-last and
// BRINDLE_FUZZ_KEYS=n override the committed seeds and key count, and
// BRINDLE_FUZZ_SHOW=1 lists every action typed on standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/keys.h"
#include "support/screen.h"

namespace {

// A small deterministic generator (the same sequence on every platform).
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed)
        : s(seed * 0x9E3779B97F4A7C15ULL + 1) { }
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    size_t below(size_t n) { return next() % n; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[below(v.size())];
    }
};

// Key groups, as key spellings.
const std::vector<std::string> movement = {
    "^A",
    "^B",
    "^E",
    "^F",
    "^N",
    "^P",
    "^V",
    "^Z",
    "M-<",
    "M->",
    "M-B",
    "M-F",
    "M-N",
    "M-P",
    "M-V",
    "^X^N",
    "^X^P",
    "M-^F",
    "^XO",
    "^XP",
    "M-SPC",
    "M-.",
    "^X^X",
    "^L",
    "M-!",
};
const std::vector<std::string> editing = {
    "^C",
    "^D",
    "^H",
    "^I",
    "^J",
    "^K",
    "^M",
    "^O",
    "^T",
    "^W",
    "^Y",
    "DEL",
    "M-DEL",
    "M-^H",
    "M-D",
    "M-C",
    "M-L",
    "M-U",
    "M-W",
    "M-Q",
    "M-^W",
    "^X^O",
    "^X^T",
    "^X^D",
    "^X^E",
    "^X^L",
    "^X^U",
    "M-~",
    "M-^C",
    "^XF",
    "^_",
    "^_",
    "M-_",
    "^XU",
    "^XY",
};
const std::vector<std::string> windows = {
    "^X2",
    "^X2",
    "^X1",
    "^X0",
    "^XO",
    "^XP",
    "^XZ",
    "^X^",
    "^X^Z",
    "^X^N",
    "^X^P",
    "^XW",
    "M-^V",
    "M-^Z",
    "M-^L",
    "^XX",
};
// Every other default binding that does not leave, stop or run a program;
// bind-to-key, unbind-key and execute-named-command get their own generators.
const std::vector<std::string> others = {
    "^R",
    "^S",
    "^U",
    "^X^B",
    "^X^F",
    "^X^I",
    "^X^M",
    "^X^R",
    "^X^S",
    "^X^V",
    "^X^W",
    "^X?",
    "^X=",
    "^X(",
    "^X)",
    "^XA",
    "^XB",
    "^XE",
    "^XK",
    "^XM",
    "^XN",
    "^XR",
    "^XS",
    "M-^E",
    "M-^M",
    "M-^N",
    "M-^R",
    "M-^S",
    "M-^T",
    "M-?",
    "M-A",
    "M-E",
    "M-G",
    "M-M",
    "M-R",
    "^G",
    "^Q",
};
const std::vector<std::string> modes
    = {"wrap", "over", "cmode", "magic", "view", "exact", "crypt", "asave", "w", "zzz"};
const std::vector<std::string> files = {"a.txt", "b.txt", "c.txt", "new", "", "a.txt"};
const std::vector<std::string> bufs = {"main", "a.txt", "b.txt", "x", "[List]", ""};
const std::vector<std::string> vars = {"$fillcol", "$curcol", "$curline", "$pagelen", "$curwidth",
    "$cbufname", "$sres", "$cwline", "$asave", "$line", "%x", "$nope", "$cfname"};
// Keys bind-to-key and unbind-key may change: unbound by default, or
// harmless ones; never the keys the batch checks rely on.
const std::vector<std::string> rebind = {"^XG", "^XH", "^XJ", "^XY", "M-J", "M-Y", "^T", "M-C", "^XW"};
// Commands the random keys may run by name.
const std::vector<std::string> safe_names = {
    "abort-command",
    "add-mode",
    "apropos",
    "backward-character",
    "begin-macro",
    "beginning-of-file",
    "buffer-position",
    "case-region-lower",
    "case-region-upper",
    "case-word-capitalize",
    "change-file-name",
    "clear-and-redraw",
    "clear-message-line",
    "copy-region",
    "count-words",
    "delete-blank-lines",
    "delete-buffer",
    "delete-mode",
    "delete-next-word",
    "delete-other-windows",
    "delete-previous-word",
    "delete-window",
    "describe-bindings",
    "describe-key",
    "detab-line",
    "end-macro",
    "end-of-file",
    "entab-line",
    "exchange-point-and-mark",
    "execute-macro",
    "execute-macro-1",
    "fill-paragraph",
    "find-file",
    "goto-line",
    "goto-matching-fence",
    "grow-window",
    "hunt-forward",
    "hunt-backward",
    "help",
    "insert-file",
    "insert-space",
    "insert-string",
    "kill-paragraph",
    "kill-region",
    "list-buffers",
    "move-window-down",
    "name-buffer",
    "newline-and-indent",
    "next-buffer",
    "next-page",
    "next-paragraph",
    "next-word",
    "open-line",
    "overwrite-string",
    "previous-paragraph",
    "query-replace-string",
    "read-file",
    "redo",
    "redraw-display",
    "resize-window",
    "restore-window",
    "replace-string",
    "save-window",
    "scroll-next-up",
    "scroll-next-down",
    "search-forward",
    "search-reverse",
    "select-buffer",
    "set",
    "set-fill-column",
    "set-mark",
    "shrink-window",
    "split-current-window",
    "store-macro",
    "transpose-characters",
    "trim-line",
    "undo",
    "unmark-buffer",
    "update-screen",
    "view-file",
    "wrap-word",
    "write-file",
    "write-message",
    "yank",
    "nop",
    "ctlx-prefix",
    "meta-prefix",
    "no-such-command",
};

// Text drawn mostly from a small alphabet so that searches find something.
std::string text(Rng& r, size_t max) {
    static const std::string small = "abcab  ({})#%\t.x";
    std::string t;
    size_t n = 1 + r.below(max);
    for (size_t i = 0; i < n; i++) {
        if (r.below(8) == 0) {
            char c = static_cast<char>(0x20 + r.below(0x5F));
            t.push_back(c == '/' ? '_' : c);
        } else {
            t.push_back(small[r.below(small.size())]);
        }
    }
    return t;
}

// A search pattern: text with the characters MAGIC mode gives a meaning.
std::string pattern(Rng& r, size_t max) {
    static const std::string magic = "ab.*[]^$\\?x-";
    std::string t;
    size_t n = 1 + r.below(max);
    for (size_t i = 0; i < n; i++) t.push_back(magic[r.below(magic.size())]);
    return r.below(2) ? t : text(r, max);
}

std::string number(Rng& r) {
    std::string s;
    if (r.below(6) == 0) s += "-";
    s += std::to_string(r.below(13));
    return s;
}

// A macro command line: a harmless command with an expression argument.
std::string command_line(Rng& r) {
    static const std::vector<std::string> fns
        = {"&add", "&sub", "&tim", "&div", "&mod", "&neg", "&cat", "&lef", "&rig", "&mid", "&not", "&equ",
            "&les", "&gre", "&seq", "&sle", "&sgr", "&ind", "&and", "&or", "&len", "&upp", "&low", "&tru",
            "&asc", "&chr", "&gtk", "&rnd", "&abs", "&sin", "&env", "&bin", "&xla", "&xyz"};
    static const std::vector<std::string> args = {"0", "1", "-1", "7", "2147483647", "-2147483648", "abc",
        "\"a b\"", "\"\"", "$line", "$curcol", "%x", "$fillcol", "@\"Q\"", "~n"};
    static const std::vector<std::string> cmds = {"insert-string", "write-message", "goto-line", "set %x",
        "set $fillcol", "set $curcol", "overwrite-string"};
    std::string line = (r.below(3) ? "" : number(r) + " ") + r.pick(cmds);
    for (size_t i = 1 + r.below(2); i > 0; i--) {
        line += " " + r.pick(fns);
        for (size_t j = 1 + r.below(3); j > 0; j--) line += " " + r.pick(args);
    }
    return line;
}

// One random action: the bytes of a key or of a command with its replies.
std::string action(Rng& r) {
    const std::string RET = "\r";
    size_t w = r.below(100);
    if (w < 18) return text(r, 6);
    if (w < 22) return RET;
    if (w < 24) return "\t";
    if (w < 27) return "\x7f";
    if (w < 29) return keys("^G");
    if (w < 31) {  // a quoted byte, never a prefix key or a slash
        unsigned char c;
        do c = static_cast<unsigned char>(r.below(256));
        while (c == 0x18 || c == 0x1B || c == 0x1D || c == '/');
        return keys("^Q") + std::string(1, static_cast<char>(c));
    }
    if (w < 47) return keys(r.pick(movement));
    if (w < 59) return keys(r.pick(editing));
    if (w < 65) return keys(r.pick(windows));
    if (w < 73) return keys(r.pick(others));
    if (w < 78) {  // a numeric argument
        if (r.below(2)) return keys(r.below(3) ? "^U" : "^U ^U");
        std::string s = "\x1b" + number(r);
        return s;
    }
    if (w < 81) {
        static const std::vector<std::string> mk = {"^XM", "M-M", "^X^M", "M-^M"};
        return keys(r.pick(mk)) + r.pick(modes) + RET;
    }
    if (w < 84) return keys(r.below(2) ? "^S" : "^R") + pattern(r, 4) + RET;
    if (w < 86) {
        std::string s = keys(r.below(2) ? "M-R" : "M-^R") + pattern(r, 3) + RET + text(r, 3) + RET;
        static const std::string answers = "yyn!.u^G?";
        for (size_t i = r.below(5); i > 0; i--) s.push_back(answers[r.below(answers.size())]);
        return s;
    }
    if (w < 88) {  // incremental search
        std::string s = keys(r.below(2) ? "^XS" : "^XR") + text(r, 3);
        if (r.below(2)) s += keys(r.below(2) ? "^S" : "^R") + text(r, 1);
        return s + (r.below(3) ? RET : keys("^G"));
    }
    if (w < 90) {
        static const std::vector<std::string> fk = {"^X^F", "^X^V", "^X^I", "^X^R", "^X^W"};
        return keys(r.pick(fk)) + r.pick(files) + RET;
    }
    if (w < 92) {
        static const std::vector<std::string> bk = {"^XB", "^XK", "M-^N", "^XN"};
        return keys(r.pick(bk)) + r.pick(bufs) + RET;
    }
    if (w < 93) {  // a short keyboard macro, played back
        std::string s = keys("^X(");
        for (size_t i = 1 + r.below(4); i > 0; i--) s += keys(r.pick(r.below(2) ? movement : editing));
        return s + keys("^X)") + (r.below(2) ? "\x1b" + std::to_string(r.below(4)) : "") + keys("^XE");
    }
    if (w < 95) return keys("M-X") + r.pick(safe_names) + RET;
    if (w < 96) return keys("M-X") + "execute-command-line" + RET + command_line(r) + RET;
    if (w < 97) {  // never rebinds the prefix or abort keys the checks type
        std::string name;
        do name = r.pick(safe_names);
        while (name == "ctlx-prefix" || name == "meta-prefix" || name == "abort-command");
        return keys("M-K") + name + RET + keys(r.pick(rebind));
    }
    if (w < 98) return keys("M-^K") + keys(r.pick(rebind));
    if (w < 99) return keys("^XA") + r.pick(vars) + RET + number(r) + RET;
    return keys("M-G") + number(r) + RET;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> v;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") v.push_back(n);
        }
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Bytes shown with control and high bytes as <n>.
std::string shown(const std::string& bytes) {
    std::string t;
    for (unsigned char c : bytes)
        t += c < 0x20 || c > 0x7E ? "<" + std::to_string(c) + ">" : std::string(1, static_cast<char>(c));
    return t;
}

// Ends whatever prompt or search is open, puts the screen back to the
// terminal's size, and asks for the position; the answer must be coherent.
void check_position(Screen& s, uint64_t seed, int batch, int rows, int cols) {
    s.send(keys("^G ^G ^G") + "\x1b" + std::to_string(rows) + keys("M-^S") + "\x1b" + std::to_string(cols)
        + keys("M-^T") + keys("^G ^X="));
    ASSERT_FALSE(s.exited()) << "seed " << seed << " batch " << batch;
    std::string m = s.message_line();
    static const std::regex pos(
        R"(Line (\d+)/(\d+) Col (\d+)/(\d+) Char (\d+)/(\d+) \((\d+)%\) char = 0x[0-9A-Fa-f]+)");
    // On a narrow terminal the message is cut at the right margin; the
    // blank after the column total shows that number is whole.
    static const std::regex cut(R"(Line (\d+)/(\d+) Col (\d+)/(\d+) .*)");
    std::smatch g;
    bool whole = std::regex_match(m, g, pos);
    if (!whole && cols < 60 && std::regex_match(m, g, cut)) {
        EXPECT_GE(std::stol(g[1].str()), 1) << m;
        EXPECT_LE(std::stol(g[1].str()), std::stol(g[2].str())) << m;
        EXPECT_LE(std::stol(g[3].str()), std::stol(g[4].str())) << m;
        return;
    }
    if (!whole) {
        std::string screen;
        for (const std::string& row : s.rows()) screen += "  |" + row + "\n";
        FAIL() << "seed " << seed << " batch " << batch << " size " << rows << "x" << cols << ": " << m
               << "\n"
               << screen;
    }
    auto n = [&](int i) { return std::stol(g[i].str()); };
    EXPECT_GE(n(1), 1) << m;
    EXPECT_LE(n(1), n(2)) << m;
    EXPECT_LE(n(3), n(4)) << m;
    EXPECT_LE(n(5), n(6)) << m;
    EXPECT_LE(n(7), 100) << m;
}

void run_seed(uint64_t seed, int nkeys) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string outer = make_temp_dir();
    std::string dir = outer + "/work";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string sentinel = "left alone\n";
    write_file(outer + "/sentinel", sentinel);
    write_file(dir + "/a.txt",
        "int main(void)\n{\n\tif (x) {\n\t\treturn (a[1] + b);\n\t}\n}\n\n"
        "A paragraph of words that wrap\nand more words here.\n\n   indented  \t\n");
    std::string b = "second file\nab ab ab\n" + std::string(300, 'w') + "\n";
    for (int i = 0; i < 120; i++) b += "line " + std::to_string(i) + (i % 7 ? " ab\n" : "\t{(x)}\n");
    write_file(dir + "/b.txt", b);

    // Most seeds run on an ordinary terminal, some on a small or a large one.
    static const int sizes[][2] = {{24, 80}, {24, 80}, {7, 30}, {13, 45}, {50, 160}};
    const int rows = sizes[seed % 5][0], cols = sizes[seed % 5][1];
    ScreenOptions o;
    o.rows = rows;
    o.cols = cols;
    o.cwd = dir;
    o.env = {{"HOME", dir}, {"PATH", dir}, {"SHELL", "/bin/false"}};
    o.args = {"a.txt", "b.txt"};
    Screen s(o);

    Rng r(seed);
    const int per_batch = 50;
    int typed = 0;
    for (int batch = 0; typed < nkeys; batch++) {
        std::string bytes;
        for (int i = 0; i < per_batch && typed < nkeys; i++, typed++) {
            std::string a = action(r);
            if (std::getenv("BRINDLE_FUZZ_SHOW"))
                std::fprintf(stderr, "%d.%d: %s\n", batch, i, shown(a).c_str());
            bytes += a;
        }
        s.send(bytes);
        ASSERT_FALSE(s.exited()) << "seed " << seed << " batch " << batch;
        check_position(s, seed, batch, rows, cols);
        if (::testing::Test::HasFatalFailure()) return;
    }

    s.send(keys("^G ^G ^G ^X^C"));
    if (!s.exited()) s.send("y");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(names_in(outer), (std::vector<std::string> {"sentinel", "work"}));
    EXPECT_EQ(read_file(outer + "/sentinel"), sentinel);
}

std::vector<uint64_t> seeds() {
    if (const char* e = std::getenv("BRINDLE_FUZZ_SEEDS")) {
        unsigned long first = 0, last = 0;
        if (std::sscanf(e, "%lu-%lu", &first, &last) == 2 && first <= last) {
            std::vector<uint64_t> v;
            for (unsigned long i = first; i <= last; i++) v.push_back(i);
            return v;
        }
    }
    return {1, 2, 3, 4, 5, 6, 7, 8, 57, 78};
}

int key_count() {
    if (const char* e = std::getenv("BRINDLE_FUZZ_KEYS"))
        if (std::atoi(e) > 0) return std::atoi(e);
    return 1500;
}

}  // namespace

TEST(RandomKeys, EditorSurvivesAndLeavesCleanly) {
    for (uint64_t seed : seeds()) {
        run_seed(seed, key_count());
        if (::testing::Test::HasFailure()) break;
    }
}
