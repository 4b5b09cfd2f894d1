// The command names table and the default key bindings, row by row: the
// names in their fixed order (completion depends on it) with their
// functions, and the default bindings in table order with their commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/commands/basic.h"
#include "editor/commands/names.h"
#include "editor/commands/random.h"
#include "editor/commands/region.h"
#include "editor/commands/word.h"
#include "editor/files/crypt.h"
#include "editor/files/file.h"
#include "editor/loop/bind.h"
#include "editor/loop/startup.h"
#include "editor/loop/main.h"
#include "editor/macro/eval.h"
#include "editor/macro/exec.h"
#include "editor/search/isearch.h"
#include "editor/search/search.h"
#include "editor/shell/spawn.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

namespace {

// One expected row of the command names table, kept as a name and the function it must run. Both
// expected_names and added_names use it, so the names test can check a row the same way whichever
// table it comes from. The rows are written out by hand rather than taken from names, so a change
// to the real table shows up as a failure here until the matching row is changed too.
struct NameRow {
    const char* name;
    // Compared by address. Two names may share one function, as execute-procedure and run both do
    // with execproc, so a function alone doesn't tell which row is meant.
    CommandFn fn;
};

// The order is close to alphabetical but not quite, so don't sort it: add-mode stands before
// add-global-mode, hunt-forward before hunt-backward, restore-window before replace-string, and
// execute-macro-2 before execute-macro-10. The test walks this table in step with names, so moving
// a row here without moving it there fails. A command that is new to names goes into added_names
// instead if it should not count in this fixed order.
const NameRow expected_names[] = {
    {"abort-command", ctrlg},
    {"add-mode", setmode},
    {"add-global-mode", setgmode},
    {"apropos", apro},
    {"backward-character", backchar},
    {"begin-macro", ctlxlp},
    {"beginning-of-file", gotobob},
    {"beginning-of-line", gotobol},
    {"bind-to-key", bindtokey},
    {"buffer-position", showcpos},
    {"case-region-lower", lowerregion},
    {"case-region-upper", upperregion},
    {"case-word-capitalize", capword},
    {"case-word-lower", lowerword},
    {"case-word-upper", upperword},
    {"change-file-name", filename},
    {"change-screen-size", newsize},
    {"change-screen-width", newwidth},
    {"clear-and-redraw", refresh},
    {"clear-message-line", clrmes},
    {"copy-region", copyregion},
    {"count-words", wordcount},
    {"ctlx-prefix", cex},
    {"delete-blank-lines", deblank},
    {"delete-buffer", killbuffer},
    {"delete-mode", delmode},
    {"delete-global-mode", delgmode},
    {"delete-next-character", forwdel},
    {"delete-next-word", delfword},
    {"delete-other-windows", onlywind},
    {"delete-previous-character", backdel},
    {"delete-previous-word", delbword},
    {"delete-window", delwind},
    {"describe-bindings", desbind},
    {"describe-key", deskey},
    {"detab-line", detab},
    {"end-macro", ctlxrp},
    {"end-of-file", gotoeob},
    {"end-of-line", gotoeol},
    {"entab-line", entab},
    {"exchange-point-and-mark", swapmark},
    {"execute-buffer", execbuf},
    {"execute-command-line", execcmd},
    {"execute-file", execfile},
    {"execute-macro", ctlxe},
    {"execute-macro-1", cbuf1},
    {"execute-macro-2", cbuf2},
    {"execute-macro-3", cbuf3},
    {"execute-macro-4", cbuf4},
    {"execute-macro-5", cbuf5},
    {"execute-macro-6", cbuf6},
    {"execute-macro-7", cbuf7},
    {"execute-macro-8", cbuf8},
    {"execute-macro-9", cbuf9},
    {"execute-macro-10", cbuf10},
    {"execute-macro-11", cbuf11},
    {"execute-macro-12", cbuf12},
    {"execute-macro-13", cbuf13},
    {"execute-macro-14", cbuf14},
    {"execute-macro-15", cbuf15},
    {"execute-macro-16", cbuf16},
    {"execute-macro-17", cbuf17},
    {"execute-macro-18", cbuf18},
    {"execute-macro-19", cbuf19},
    {"execute-macro-20", cbuf20},
    {"execute-macro-21", cbuf21},
    {"execute-macro-22", cbuf22},
    {"execute-macro-23", cbuf23},
    {"execute-macro-24", cbuf24},
    {"execute-macro-25", cbuf25},
    {"execute-macro-26", cbuf26},
    {"execute-macro-27", cbuf27},
    {"execute-macro-28", cbuf28},
    {"execute-macro-29", cbuf29},
    {"execute-macro-30", cbuf30},
    {"execute-macro-31", cbuf31},
    {"execute-macro-32", cbuf32},
    {"execute-macro-33", cbuf33},
    {"execute-macro-34", cbuf34},
    {"execute-macro-35", cbuf35},
    {"execute-macro-36", cbuf36},
    {"execute-macro-37", cbuf37},
    {"execute-macro-38", cbuf38},
    {"execute-macro-39", cbuf39},
    {"execute-macro-40", cbuf40},
    {"execute-named-command", namedcmd},
    {"execute-procedure", execproc},
    {"execute-program", execprg},
    {"exit-tovik", quit},
    {"fill-paragraph", fillpara},
    {"filter-buffer", filter},
    {"find-file", filefind},
    {"forward-character", forwchar},
    {"goto-line", gotoline},
    {"goto-matching-fence", getfence},
    {"grow-window", enlargewind},
    {"handle-tab", tab},
    {"hunt-forward", forwhunt},
    {"hunt-backward", backhunt},
    {"help", help},
    {"i-shell", spawncli},
    {"incremental-search", fisearch},
    {"insert-file", insfile},
    {"insert-space", insspace},
    {"insert-string", istring},
    {"kill-paragraph", killpara},
    {"kill-region", killregion},
    {"kill-to-end-of-line", killtext},
    {"list-buffers", listbuffers},
    {"meta-prefix", meta},
    {"move-window-down", mvdnwind},
    {"move-window-up", mvupwind},
    {"name-buffer", namebuffer},
    {"newline", newline},
    {"newline-and-indent", indent},
    {"next-buffer", nextbuffer},
    {"next-line", forwline},
    {"next-page", forwpage},
    {"next-paragraph", gotoeop},
    {"next-window", nextwind},
    {"next-word", forwword},
    {"nop", nullproc},
    {"open-line", openline},
    {"overwrite-string", ovstring},
    {"pipe-command", pipecmd},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"previous-window", prevwind},
    {"previous-word", backword},
    {"query-replace-string", qreplace},
    {"quick-exit", quickexit},
    {"quote-character", quote},
    {"read-file", fileread},
    {"redraw-display", reposition},
    {"resize-window", resize},
    {"restore-window", restwnd},
    {"replace-string", sreplace},
    {"reverse-incremental-search", risearch},
    {"run", execproc},
    {"save-file", filesave},
    {"save-window", savewnd},
    {"scroll-next-up", scrnextup},
    {"scroll-next-down", scrnextdw},
    {"search-forward", forwsearch},
    {"search-reverse", backsearch},
    {"select-buffer", usebuffer},
    {"set", setvar},
    {"set-encryption-key", setkey},
    {"set-fill-column", setfillcol},
    {"set-mark", setmark},
    {"shell-command", spawn},
    {"shrink-window", shrinkwind},
    {"split-current-window", splitwind},
    {"store-macro", storemac},
    {"store-procedure", storeproc},
    {"suspend-tovik", bktoshell},
    {"transpose-characters", twiddle},
    {"trim-line", trim},
    {"unbind-key", unbindkey},
    {"universal-argument", unarg},
    {"unmark-buffer", unmark},
    {"update-screen", upscreen},
    {"view-file", viewfile},
    {"wrap-word", wrapword},
    {"write-file", filewrite},
    {"write-message", writemsg},
    {"yank", yank},
};

// One expected default binding. The code is what ties the other two fields together: the test
// compares it and fn with the keytab row, and separately turns the code into text to compare with
// the spelling.
struct KeyRow {
    int code;
    // The text is exact, including characters that are hard to see: "M- " ends in a space, and
    // "\x7f" is the raw delete character, which is expected to come out unchanged and not in caret
    // form.
    const char* spelling;  // as describe-key shows it
    CommandFn fn;
};

// The low byte of a code is the character and the high byte adds up the prefixes, as the spellings
// show: 0x01 for ^, 0x02 for M-, 0x04 for ^X and 0x08 for FN. So 0x0542 is 0x0400 + 0x0100 + 0x42
// ('B'), spelled ^X^B, and 0x0A57 is 0x0800 + 0x0200 + 0x57 ('W'), spelled M-FNW. Letters are
// stored in upper case. Several commands have more than one row, such as setmark and reposition,
// so rows are told apart by code and position.
const KeyRow expected_keys[] = {
    {0x0141, "^A", gotobol},        // beginning-of-line
    {0x0142, "^B", backchar},       // backward-character
    {0x0143, "^C", insspace},       // insert-space
    {0x0144, "^D", forwdel},        // delete-next-character
    {0x0145, "^E", gotoeol},        // end-of-line
    {0x0146, "^F", forwchar},       // forward-character
    {0x0147, "^G", ctrlg},          // abort-command
    {0x0148, "^H", backdel},        // delete-previous-character
    {0x0149, "^I", tab},            // handle-tab
    {0x014A, "^J", indent},         // newline-and-indent
    {0x014B, "^K", killtext},       // kill-to-end-of-line
    {0x014C, "^L", refresh},        // clear-and-redraw
    {0x014D, "^M", newline},        // newline
    {0x014E, "^N", forwline},       // next-line
    {0x014F, "^O", openline},       // open-line
    {0x0150, "^P", backline},       // previous-line
    {0x0151, "^Q", quote},          // quote-character
    {0x0152, "^R", backsearch},     // search-reverse
    {0x0153, "^S", forwsearch},     // search-forward
    {0x0154, "^T", twiddle},        // transpose-characters
    {0x0155, "^U", unarg},          // universal-argument
    {0x0156, "^V", forwpage},       // next-page
    {0x0157, "^W", killregion},     // kill-region
    {0x0158, "^X", cex},            // ctlx-prefix
    {0x0159, "^Y", yank},           // yank
    {0x015A, "^Z", backpage},       // previous-page
    {0x015D, "^]", meta},           // meta-prefix
    {0x0542, "^X^B", listbuffers},  // list-buffers
    {0x0543, "^X^C", quit},         // exit-tovik
    {0x0544, "^X^D", detab},        // detab-line
    {0x0545, "^X^E", entab},        // entab-line
    {0x0546, "^X^F", filefind},     // find-file
    {0x0549, "^X^I", insfile},      // insert-file
    {0x054C, "^X^L", lowerregion},  // case-region-lower
    {0x054D, "^X^M", delmode},      // delete-mode
    {0x054E, "^X^N", mvdnwind},     // move-window-down
    {0x054F, "^X^O", deblank},      // delete-blank-lines
    {0x0550, "^X^P", mvupwind},     // move-window-up
    {0x0552, "^X^R", fileread},     // read-file
    {0x0553, "^X^S", filesave},     // save-file
    {0x0554, "^X^T", trim},         // trim-line
    {0x0555, "^X^U", upperregion},  // case-region-upper
    {0x0556, "^X^V", viewfile},     // view-file
    {0x0557, "^X^W", filewrite},    // write-file
    {0x0558, "^X^X", swapmark},     // exchange-point-and-mark
    {0x055A, "^X^Z", shrinkwind},   // shrink-window
    {0x043F, "^X?", deskey},        // describe-key
    {0x0421, "^X!", spawn},         // shell-command
    {0x0440, "^X@", pipecmd},       // pipe-command
    {0x0423, "^X#", filter},        // filter-buffer
    {0x0424, "^X$", execprg},       // execute-program
    {0x043D, "^X=", showcpos},      // buffer-position
    {0x0428, "^X(", ctlxlp},        // begin-macro
    {0x0429, "^X)", ctlxrp},        // end-macro
    {0x045E, "^X^", enlargewind},   // grow-window
    {0x0430, "^X0", delwind},       // delete-window
    {0x0431, "^X1", onlywind},      // delete-other-windows
    {0x0432, "^X2", splitwind},     // split-current-window
    {0x0441, "^XA", setvar},        // set
    {0x0442, "^XB", usebuffer},     // select-buffer
    {0x0443, "^XC", spawncli},      // i-shell
    {0x0444, "^XD", bktoshell},     // suspend-tovik
    {0x0445, "^XE", ctlxe},         // execute-macro
    {0x0446, "^XF", setfillcol},    // set-fill-column
    {0x044B, "^XK", killbuffer},    // delete-buffer
    {0x044D, "^XM", setmode},       // add-mode
    {0x044E, "^XN", filename},      // change-file-name
    {0x044F, "^XO", nextwind},      // next-window
    {0x0450, "^XP", prevwind},      // previous-window
    {0x0452, "^XR", risearch},      // reverse-incremental-search
    {0x0453, "^XS", fisearch},      // incremental-search
    {0x0457, "^XW", resize},        // resize-window
    {0x0458, "^XX", nextbuffer},    // next-buffer
    {0x045A, "^XZ", enlargewind},   // grow-window
    {0x0343, "M-^C", wordcount},    // count-words
    {0x0345, "M-^E", execproc},     // execute-procedure
    {0x0346, "M-^F", getfence},     // goto-matching-fence
    {0x0348, "M-^H", delbword},     // delete-previous-word
    {0x034B, "M-^K", unbindkey},    // unbind-key
    {0x034C, "M-^L", reposition},   // redraw-display
    {0x034D, "M-^M", delgmode},     // delete-global-mode
    {0x034E, "M-^N", namebuffer},   // name-buffer
    {0x0352, "M-^R", qreplace},     // query-replace-string
    {0x0353, "M-^S", newsize},      // change-screen-size
    {0x0354, "M-^T", newwidth},     // change-screen-width
    {0x0356, "M-^V", scrnextdw},    // scroll-next-down
    {0x0357, "M-^W", killpara},     // kill-paragraph
    {0x035A, "M-^Z", scrnextup},    // scroll-next-up
    {0x0220, "M- ", setmark},       // set-mark
    {0x023F, "M-?", help},          // help
    {0x0221, "M-!", reposition},    // redraw-display
    {0x022E, "M-.", setmark},       // set-mark
    {0x023E, "M->", gotoeob},       // end-of-file
    {0x023C, "M-<", gotobob},       // beginning-of-file
    {0x027E, "M-~", unmark},        // unmark-buffer
    {0x0241, "M-A", apro},          // apropos
    {0x0242, "M-B", backword},      // previous-word
    {0x0243, "M-C", capword},       // case-word-capitalize
    {0x0244, "M-D", delfword},      // delete-next-word
    {0x0245, "M-E", setkey},        // set-encryption-key
    {0x0246, "M-F", forwword},      // next-word
    {0x0247, "M-G", gotoline},      // goto-line
    {0x024B, "M-K", bindtokey},     // bind-to-key
    {0x024C, "M-L", lowerword},     // case-word-lower
    {0x024D, "M-M", setgmode},      // add-global-mode
    {0x024E, "M-N", gotoeop},       // next-paragraph
    {0x0250, "M-P", gotobop},       // previous-paragraph
    {0x0251, "M-Q", fillpara},      // fill-paragraph
    {0x0252, "M-R", sreplace},      // replace-string
    {0x0253, "M-S", bktoshell},     // suspend-tovik
    {0x0255, "M-U", upperword},     // case-word-upper
    {0x0256, "M-V", backpage},      // previous-page
    {0x0257, "M-W", copyregion},    // copy-region
    {0x0258, "M-X", namedcmd},      // execute-named-command
    {0x025A, "M-Z", quickexit},     // quick-exit
    {0x027F, "M-\x7f", delbword},   // delete-previous-word
    {0x007F, "\x7f", backdel},      // delete-previous-character
    {0x0850, "FNP", backline},      // previous-line (Up)
    {0x084E, "FNN", forwline},      // next-line (Down)
    {0x0842, "FNB", backchar},      // backward-character (Left)
    {0x0846, "FNF", forwchar},      // forward-character (Right)
    {0x083C, "FN<", gotobol},       // beginning-of-line (Home)
    {0x083E, "FN>", gotoeol},       // end-of-line (End)
    {0x085A, "FNZ", backpage},      // previous-page (PgUp)
    {0x0856, "FNV", forwpage},      // next-page (PgDn)
    {0x0844, "FND", forwdel},       // delete-next-character (Delete)
    {0x0942, "FN^B", backword},     // previous-word (Ctrl-Left)
    {0x0946, "FN^F", forwword},     // next-word (Ctrl-Right)
    {0x0941, "FN^A", gotobob},      // beginning-of-file (Ctrl-Home)
    {0x0945, "FN^E", gotoeob},      // end-of-file (Ctrl-End)
    {0x0831, "FN1", help},          // help (F1)
    {0x0A57, "M-FNW", wrapword},    // wrap-word
    {0x0A43, "M-FNC", nullproc},    // nop
    {0x0A52, "M-FNR", nullproc},    // nop
};

// Commands added beside the ones above: each stands once in the names table,
// and the others keep their order around them.
const NameRow added_names[] = {
    {"mouse-event", mouseevent},
    {"next-screen-line", forwrow},
    {"previous-screen-line", backrow},
    {"redo", redo},
    {"undo", undo},
};

// Default bindings added after the ones above, in table order.
const KeyRow added_keys[] = {
    {CTL('_'), "^_", undo},
    {CTLX('U'), "^XU", undo},
    {META('_'), "M-_", redo},
    {CTLX('Y'), "^XY", redo},
    {KEY_MOUSE, "FNM", mouseevent},
};

// Looks a name up in added_names and returns its row, or null when the name isn't there. The null
// result is what sends a row of the names table to the ordered comparison with expected_names. The
// pointer refers to a constant table that lasts for the whole program, so the caller may keep it.
const NameRow* added_name(const char* name) {
    // The whole name has to match, so next-screen-line is found here while next-line is not and
    // stays in the fixed order.
    for (const NameRow& row : added_names)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

}  // namespace

// Walks names once with two positions: i moves on every row, while k moves only on rows that
// aren't in added_names. Added commands can therefore stand anywhere in the table without
// disturbing the order checked for the rest.
TEST(Tables, NamesTableRowByRow) {
    // n becomes the number of rows before the one with a null function, which ends the table. k is
    // the next row due in expected_names, and added counts the rows that were found in
    // added_names.
    int n = 0, added = 0, k = 0;
    while (names[n].fn) n++;
    for (int i = 0; i < n; i++) {
        if (const NameRow* row = added_name(names[i].name)) {
            EXPECT_EQ(names[i].fn, row->fn) << "row " << i << " " << row->name;
            added++;
            // Skips the ordered check and leaves k where it is, so the next ordinary row is still
            // compared with the expected row that was due before this one.
            continue;
        }
        // This has to be an ASSERT, which leaves the test at once: the lines below read
        // expected_names[k], and with a surplus row in names k would run past the end of the
        // array.
        ASSERT_LT(k, static_cast<int>(std::size(expected_names))) << "row " << i << " " << names[i].name;
        // Compares the characters, not the pointers, since the two strings come from different
        // tables. After a failure the walk goes on, so one unexpected row near the top makes the
        // rows after it fail as well. With a new row straight after abort-command, it is compared
        // with add-mode, then add-mode with add-global-mode, and so on. The first failure is the
        // one to look at.
        EXPECT_STREQ(names[i].name, expected_names[k].name) << "row " << i;
        // A failed comparison of functions prints only addresses, so the message adds the
        // command's name.
        EXPECT_EQ(names[i].fn, expected_names[k].fn) << "row " << i << " " << expected_names[k].name;
        k++;
    }
    // Catches a names table that ends too early. Rows that are missing at the end cause no
    // mismatch in the loop, they only leave k short of the full count.
    EXPECT_EQ(k, static_cast<int>(std::size(expected_names)));
    EXPECT_EQ(added, static_cast<int>(std::size(added_names))) << "each added command once";
}

// Expects keytab to hold just the default bindings. A binding left there by other code in the same
// process, for example through add_binding in core_support.h, raises n and fails the count below.
TEST(Tables, DefaultKeyTableRowByRow) {
    int n = 0;
    while (keytab[n].fn) n++;
    const int first = static_cast<int>(std::size(expected_keys));
    // Stops the test on a wrong count, because the loop picks its expected row from i alone. One
    // binding too many would read past the end of added_keys, and one too few would otherwise
    // leave the last expected row unchecked.
    ASSERT_EQ(n, first + static_cast<int>(std::size(added_keys)));
    for (int i = 0; i < n; i++) {
        // The two tables are read as one long list. expected_keys has 134 rows, so i = 133 takes
        // its last one, M-FNR, and i = 134 takes added_keys[0], ^_.
        const KeyRow& want = i < first ? expected_keys[i] : added_keys[i - first];
        EXPECT_EQ(keytab[i].code, want.code) << "row " << i << " " << want.spelling;
        EXPECT_EQ(keytab[i].fn, want.fn) << "row " << i << " " << want.spelling;
        char spelled[NSTRING];
        // Spells the expected code, not the one in keytab, so a wrong code in the table fails once
        // above and doesn't also show up as a wrong spelling.
        cmdstr(want.code, spelled);
        EXPECT_STREQ(spelled, want.spelling) << "row " << i;
    }
    // The loop that counted the rows looked only at fn, so the code of the closing row is checked
    // here. It must be 0 too, the same {0, nullptr} pair that add_binding writes after a new row.
    EXPECT_EQ(keytab[n].code, 0) << "the end of the table";
}
