// The binding tables and what works on them: key spelling and reading,
// describing, binding and unbinding keys; the binding list, help and the
// search for startup and help files.
//
// `names` maps command names to functions in a fixed, nearly alphabetical
// order (command-name completion relies on it). `keytab` maps key codes to
// functions; it is unordered and has no gaps:
//
//   keytab: [binding 0] ... [binding n-1] [0, null] [unused ...]
//
// A new binding goes where the terminator stands and the terminator moves
// one slot on; removing a binding moves the last one into its place.
#include "editor/loop/bind.h"
#include "editor/commands/basic.h"
#include "editor/commands/names.h"
#include "editor/commands/random.h"
#include "editor/commands/region.h"
#include "editor/commands/word.h"
#include "editor/files/crypt.h"
#include "editor/files/file.h"
#include "editor/loop/main.h"
#include "editor/loop/startup.h"
#include "editor/macro/eval.h"
#include "editor/macro/exec.h"
#include "editor/search/isearch.h"
#include "editor/search/search.h"
#include "editor/shell/spawn.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Reading keys

int getckey(int single) {
    // While a command line is being executed, the key comes from its next argument rather than the
    // keyboard: macarg fetches the word and stock turns the spelling into a key code, the reverse
    // of cmdstr. `single` has no effect here.
    if (clexec) {
        char tok[NSTRING];
        tok[0] = 0;
        macarg(tok);
        return stock(tok);
    }
    // get1key gives one key by itself, for commands that must own a plain key; getcmd gives a
    // whole command key, so a code such as CTLX('B') arrives as one value.
    return single ? get1key() : getcmd();
}

// ---------------------------------------------------------------------------
// Binding and unbinding

int unbindchar(int code) {
    // The scan needs no count, because the entry with a null function ends the table; each walk
    // over keytab in these functions relies on that terminator being there.
    KeyBinding* ktp = &keytab[0];
    while (ktp->fn && ktp->code != code) ++ktp;
    // A code that is not in the table leaves it untouched, and STATUS_FALSE lets unbindkey tell
    // the user so.
    if (!ktp->fn) return STATUS_FALSE;

    // The table may have no gaps, or later scans would stop early, so the last binding fills the
    // hole. Removing A from [A, B, C, end] gives [C, B, end, end]. When the entry removed is
    // itself the last, it is copied onto itself and then cleared. The order of bindings therefore
    // changes, which is why nothing may depend on it or keep a pointer into the table across a
    // removal.
    KeyBinding* last = ktp;
    while (last[1].fn) ++last;
    *ktp = *last;
    // Clearing comes after the copy, since the slot's contents are still needed until then; the
    // emptied slot is the new terminator.
    last->code = 0;
    last->fn = nullptr;
    return STATUS_TRUE;
}

// The commands whose key is held in a global, and that global.
static int* keyglobal(CommandFn fn) {
    // These four keys are held in variables as well as in keytab, so a rebinding has to change
    // both. The null result for other commands tells bindtokey that the table alone is enough.
    if (fn == meta) return &metac;
    if (fn == cex) return &ctlxc;
    if (fn == unarg) return &reptc;
    if (fn == ctrlg) return &abortc;
    return nullptr;
}

// Binds a key in three stages: the command is read by name, then the key, and then the table is
// changed. A code already present has its function replaced, and a new one is appended at the
// terminator. The unnamed parameters are there because a command function takes two ints.
int bindtokey(int, int) {
    char outseq[16];

    mlwrite(": bind-to-key ");
    CommandFn kfunc = getname();
    // An unknown name ends the command before a key is asked for, with the table unchanged.
    if (!kfunc) {
        mlwrite("[No such function]");
        return STATUS_FALSE;
    }
    ostring(" ");

    // Looked up before the key is read, because it decides how the key is read as well as what is
    // updated afterwards.
    int* global = keyglobal(kfunc);
    // A command with a global gets a single key from the keyboard; the others may be put on a
    // prefixed key, so getckey reads a whole command key for them.
    int c = getckey(global != nullptr);
    cmdstr(c, outseq);
    ostring(outseq);

    if (global) {
        // The old key stops naming the command, and the new key takes over
        // its role at once.
        for (;;) {
            // The search starts again from the first slot after each removal, because unbindchar
            // moves the last binding into the freed slot; a scan that simply went on could step
            // over a moved entry that also names kfunc.
            KeyBinding* ktp = &keytab[0];
            while (ktp->fn && ktp->fn != kfunc) ++ktp;
            // Reaching the terminator means that no key names the command any more; the code below
            // then enters the new one like an ordinary binding.
            if (!ktp->fn) break;
            unbindchar(ktp->code);
        }
        *global = c;
    }

    // Stops either at the slot that already holds code c or at the terminator, so the same pointer
    // serves both for replacing and for appending.
    KeyBinding* ktp = &keytab[0];
    while (ktp->fn && ktp->code != c) ++ktp;
    // Replacing in place takes no new slot, so it works even when the table is full, and it keeps
    // a second entry for the same code from being added.
    if (ktp->fn) {
        ktp->fn = kfunc;
        return STATUS_TRUE;
    }
    // Appending needs two slots, the terminator's and the one after it. With the terminator in
    // slot NBINDS - 1 there is no room to move it on, so the table holds at most NBINDS - 1
    // bindings.
    if (ktp >= &keytab[NBINDS - 1]) {
        mlwrite("Binding table FULL!");
        return STATUS_FALSE;
    }
    ktp->code = c;
    ktp->fn = kfunc;
    ++ktp;
    // The terminator is written explicitly, so scans end here whatever the slot held before.
    ktp->code = 0;
    ktp->fn = nullptr;
    return STATUS_TRUE;
}

// Reads the key as bindtokey does for an ordinary command, prefix included, and leaves the removal
// and the closing of the gap to unbindchar.
int unbindkey(int, int) {
    char outseq[16];

    mlwrite(": unbind-key ");
    int c = getckey(false);
    cmdstr(c, outseq);
    ostring(outseq);
    if (unbindchar(c) != STATUS_TRUE) {
        mlwrite("[Key not bound]");
        return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

// Looks the key up in two steps, from code to function with getbind and from function to command
// name with getfname; a null name is shown as "Not Bound". The key is described, not run.
int deskey(int, int) {
    char outseq[16];

    mlwrite(": describe-key ");
    int c = getckey(false);
    cmdstr(c, outseq);
    ostring(outseq);
    ostring(" ");
    const char* name = getfname(getbind(c));
    ostring(name ? name : "Not Bound");
    return STATUS_TRUE;
}

// ---------------------------------------------------------------------------
// The binding list

int strinc(const char* source, const char* text) {
    // Compares at each position of source, with case counting. An empty text matches any source
    // that is not empty, while an empty source matches nothing.
    std::size_t len = std::strlen(text);
    for (; *source; ++source)
        if (std::strncmp(source, text, len) == 0) return true;
    return false;
}

// With `all` true the filter is skipped, so the empty text is never compared.
int desbind(int, int) { return buildlist(true, ""); }

int apro(int, int) {
    char mstring[NSTRING];
    // An aborted or empty reply is handed back as its status before any window or buffer is
    // touched.
    int status = mlreply("Apropos string: ", mstring, NSTRING - 1);
    if (status != STATUS_TRUE) return status;
    return buildlist(false, mstring);
}

int buildlist(int all, const char* text) {
    constexpr int KEYCOL = 25;  // column where the key spellings start

    // A list already shown is filled again where it is; otherwise the list
    // takes a new window split from the current one.
    Window* shown = nullptr;
    // The false argument asks bfind not to create the buffer: here the question is just whether a
    // list exists and which window shows it, the first such window being taken.
    if (Buffer* old = bfind("Binding list", false, 0))
        for (Window* wp = wheadp; wp && !shown; wp = wp->next)
            if (wp->buffer == old) shown = wp;
    // Either way the window meant for the list is the current one afterwards, which the code below
    // counts on when it takes curwp.
    if (shown)
        setcur(shown);
    else if (splitwind(false, 1) != STATUS_TRUE)
        return STATUS_FALSE;

    // Now the buffer is created if need be, and emptied, so an earlier list does not stay in front
    // of the new one.
    Buffer* bp = bfind("Binding list", true, 0);
    if (!bp || bclear(bp) != STATUS_TRUE) {
        mlwrite("Can not display binding list");
        return STATUS_FALSE;
    }

    mlwrite("[Building binding list]");

    // Take the current window off its buffer and give it the list.
    Window* wp = curwp;
    // linstr is given neither buffer nor window, so the list has to be in the current window
    // before the first line is inserted.
    showbuffer(wp, bp);
    // An earlier run left the buffer in MODE_VIEW; the modes are cleared so that the list can be
    // written again.
    bp->modes = 0;
    // The window's mark belonged to the text it showed before and would mean nothing in the list.
    wp->mark_line = NOLINE;
    wp->mark_offset = 0;
    wp->flags = WIN_HARD | WIN_FORCE;

    // a name, blanks up to the key column, a spelling and a newline
    char line[NSTRING + 32];
    char outseq[16];
    // The outer walk follows the name table and the inner one the whole of keytab, so the list
    // comes out in name order although the bindings are unordered. A function with two names, such
    // as execproc, has its keys listed under both.
    for (const NameBinding* nptr = &names[0]; nptr->fn; ++nptr) {
        if (!all && !strinc(nptr->name, text)) continue;

        // `len` is the length of what the line holds so far, and the padding and the spelling are
        // added from there.
        int len = std::snprintf(line, sizeof line, "%s", nptr->name);
        bool bound = false;
        for (KeyBinding* ktp = &keytab[0]; ktp->fn; ++ktp) {
            if (ktp->fn != nptr->fn) continue;
            while (len < KEYCOL) line[len++] = ' ';
            cmdstr(ktp->code, outseq);
            std::snprintf(line + len, sizeof line - len, "%s\n", outseq);
            if (linstr(line) != STATUS_TRUE) return STATUS_FALSE;
            // Further keys of the command get lines with a blank name column: "backward-character"
            // fills 18 columns and 7 blanks lead to its first key, while its second key follows 25
            // blanks.
            len = 0;
            bound = true;
        }
        // A command without a key still gets a line. `len` is the name's length here, since no key
        // line has reset it, so the newline directly follows the name.
        if (!bound) {
            std::snprintf(line + len, sizeof line - len, "\n");
            if (linstr(line) != STATUS_TRUE) return STATUS_FALSE;
        }
    }

    // Set after the last insertion, so that the finished list is for viewing; clearing BUF_CHANGED
    // then keeps it from counting as edited text.
    bp->modes |= MODE_VIEW;
    bp->flags &= ~BUF_CHANGED;
    wp->dot_line = lfirst(bp);
    wp->dot_offset = 0;
    upmode();
    // Takes the "[Building binding list]" message away again.
    mlwrite("");
    return STATUS_TRUE;
}

// The command name table, in its fixed order (command-name completion relies
// on it), ended by an entry without a function.
const NameBinding command_names[] = {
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
// clang-format off
#define CBUF_NAME(n) {"execute-macro-" #n, cbuf##n},
    CBUF_NUMBERS(CBUF_NAME)
#undef CBUF_NAME
    // clang-format on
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
    {"mouse-event", mouseevent},
    {"move-window-down", mvdnwind},
    {"move-window-up", mvupwind},
    {"name-buffer", namebuffer},
    {"newline", newline},
    {"newline-and-indent", indent},
    {"next-buffer", nextbuffer},
    {"next-line", forwline},
    {"next-page", forwpage},
    {"next-paragraph", gotoeop},
    {"next-screen-line", forwrow},
    {"next-window", nextwind},
    {"next-word", forwword},
    {"nop", nullproc},
    {"open-line", openline},
    {"overwrite-string", ovstring},
    {"pipe-command", pipecmd},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"previous-screen-line", backrow},
    {"previous-window", prevwind},
    {"previous-word", backword},
    {"query-replace-string", qreplace},
    {"quick-exit", quickexit},
    {"quote-character", quote},
    {"read-file", fileread},
    {"redo", redo},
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
    {"undo", undo},
    {"universal-argument", unarg},
    {"unmark-buffer", unmark},
    {"update-screen", upscreen},
    {"view-file", viewfile},
    {"wrap-word", wrapword},
    {"write-file", filewrite},
    {"write-message", writemsg},
    {"yank", yank},
    {nullptr, nullptr},
};

// The default key bindings, each written with its key's spelling (see CTL,
// META, CTLX), then the terminating entry; they fill `keytab`
// (state/globals.cpp) before main runs.
static const KeyBinding defbinds[] = {
    {CTL('A'), gotobol},
    {CTL('B'), backchar},
    {CTL('C'), insspace},
    {CTL('D'), forwdel},
    {CTL('E'), gotoeol},
    {CTL('F'), forwchar},
    {CTL('G'), ctrlg},
    {CTL('H'), backdel},
    {CTL('I'), tab},
    {CTL('J'), indent},
    {CTL('K'), killtext},
    {CTL('L'), refresh},
    {CTL('M'), newline},
    {CTL('N'), forwline},
    {CTL('O'), openline},
    {CTL('P'), backline},
    {CTL('Q'), quote},
    {CTL('R'), backsearch},
    {CTL('S'), forwsearch},
    {CTL('T'), twiddle},
    {CTL('U'), unarg},
    {CTL('V'), forwpage},
    {CTL('W'), killregion},
    {CTL('X'), cex},
    {CTL('Y'), yank},
    {CTL('Z'), backpage},
    {CTL(']'), meta},
    {CTLX(CTL('B')), listbuffers},
    {CTLX(CTL('C')), quit},
    {CTLX(CTL('D')), detab},
    {CTLX(CTL('E')), entab},
    {CTLX(CTL('F')), filefind},
    {CTLX(CTL('I')), insfile},
    {CTLX(CTL('L')), lowerregion},
    {CTLX(CTL('M')), delmode},
    {CTLX(CTL('N')), mvdnwind},
    {CTLX(CTL('O')), deblank},
    {CTLX(CTL('P')), mvupwind},
    {CTLX(CTL('R')), fileread},
    {CTLX(CTL('S')), filesave},
    {CTLX(CTL('T')), trim},
    {CTLX(CTL('U')), upperregion},
    {CTLX(CTL('V')), viewfile},
    {CTLX(CTL('W')), filewrite},
    {CTLX(CTL('X')), swapmark},
    {CTLX(CTL('Z')), shrinkwind},
    {CTLX('?'), deskey},
    {CTLX('!'), spawn},
    {CTLX('@'), pipecmd},
    {CTLX('#'), filter},
    {CTLX('$'), execprg},
    {CTLX('='), showcpos},
    {CTLX('('), ctlxlp},
    {CTLX(')'), ctlxrp},
    {CTLX('^'), enlargewind},
    {CTLX('0'), delwind},
    {CTLX('1'), onlywind},
    {CTLX('2'), splitwind},
    {CTLX('A'), setvar},
    {CTLX('B'), usebuffer},
    {CTLX('C'), spawncli},
    {CTLX('D'), bktoshell},
    {CTLX('E'), ctlxe},
    {CTLX('F'), setfillcol},
    {CTLX('K'), killbuffer},
    {CTLX('M'), setmode},
    {CTLX('N'), filename},
    {CTLX('O'), nextwind},
    {CTLX('P'), prevwind},
    {CTLX('R'), risearch},
    {CTLX('S'), fisearch},
    {CTLX('W'), resize},
    {CTLX('X'), nextbuffer},
    {CTLX('Z'), enlargewind},
    {META(CTL('C')), wordcount},
    {META(CTL('E')), execproc},
    {META(CTL('F')), getfence},
    {META(CTL('H')), delbword},
    {META(CTL('K')), unbindkey},
    {META(CTL('L')), reposition},
    {META(CTL('M')), delgmode},
    {META(CTL('N')), namebuffer},
    {META(CTL('R')), qreplace},
    {META(CTL('S')), newsize},
    {META(CTL('T')), newwidth},
    {META(CTL('V')), scrnextdw},
    {META(CTL('W')), killpara},
    {META(CTL('Z')), scrnextup},
    {META(' '), setmark},
    {META('?'), help},
    {META('!'), reposition},
    {META('.'), setmark},
    {META('>'), gotoeob},
    {META('<'), gotobob},
    {META('~'), unmark},
    {META('A'), apro},
    {META('B'), backword},
    {META('C'), capword},
    {META('D'), delfword},
    {META('E'), setkey},
    {META('F'), forwword},
    {META('G'), gotoline},
    {META('K'), bindtokey},
    {META('L'), lowerword},
    {META('M'), setgmode},
    {META('N'), gotoeop},
    {META('P'), gotobop},
    {META('Q'), fillpara},
    {META('R'), sreplace},
    {META('S'), bktoshell},
    {META('U'), upperword},
    {META('V'), backpage},
    {META('W'), copyregion},
    {META('X'), namedcmd},
    {META('Z'), quickexit},
    {META(0x7F), delbword},
    {0x7F, backdel},
    {FN('P'), backline},
    {FN('N'), forwline},
    {FN('B'), backchar},
    {FN('F'), forwchar},
    {FN('<'), gotobol},
    {FN('>'), gotoeol},
    {FN('Z'), backpage},
    {FN('V'), forwpage},
    {FN('D'), forwdel},
    {FN(CTL('B')), backword},
    {FN(CTL('F')), forwword},
    {FN(CTL('A')), gotobob},
    {FN(CTL('E')), gotoeob},
    {FN('1'), help},
    {HOOK_WRAP, wrapword},
    {HOOK_COMMAND, nullproc},
    {HOOK_READ, nullproc},
    // Added beside the bindings above.
    {CTL('_'), undo},
    {CTLX('U'), undo},
    {META('_'), redo},
    {CTLX('Y'), redo},
    {KEY_MOUSE, mouseevent},
    {0, nullptr},
};
// The count includes the terminating entry, so passing the check means that the copy below fits
// into keytab together with its terminator.
static_assert(sizeof defbinds / sizeof defbinds[0] <= NBINDS);

// Copies the defaults over the start of keytab. Slots beyond them are left as they are, which does
// no harm because scans stop at the copied terminator.
void default_bindings() { std::copy(std::begin(defbinds), std::end(defbinds), keytab); }

// The initializer is run for its side effect, and the comma expression gives the constant a value.
// It runs during static initialization, whose order between source files is not fixed, so keytab
// must not get a run-time initializer of its own that could overwrite the copy.
[[maybe_unused]] static const bool defbinds_copied = (default_bindings(), true);
