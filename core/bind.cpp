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
#include "core/bind.h"
#include "commands/basic.h"
#include "commands/random.h"
#include "commands/region.h"
#include "commands/word.h"
#include "core/edef.h"
#include "core/input.h"
#include "core/main.h"
#include "display/display.h"
#include "files/crypt.h"
#include "files/file.h"
#include "files/fileio.h"
#include "macro/eval.h"
#include "macro/exec.h"
#include "search/isearch.h"
#include "search/search.h"
#include "shell/spawn.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>

// ---------------------------------------------------------------------------
// Lookups

CommandFn getbind(int code) {
    for (KeyBinding* ktp = &keytab[0]; ktp->fn; ++ktp)
        if (ktp->code == code) return ktp->fn;
    return nullptr;
}

const char* getfname(CommandFn fn) {
    if (!fn) return nullptr;
    for (const NameBinding* nptr = &names[0]; nptr->fn; ++nptr)
        if (nptr->fn == fn) return nptr->name;
    return nullptr;
}

CommandFn fncmatch(const char* name) {
    for (const NameBinding* nptr = &names[0]; nptr->fn; ++nptr)
        if (std::strcmp(name, nptr->name) == 0) return nptr->fn;
    return nullptr;
}

// Echoes one character of a command name being typed.
static void echoname(int c) { echobyte(c); }

// Whether names[i] begins with the `len` characters of `text`.
static bool begins(int i, const char* text, int len) { return std::strncmp(names[i].name, text, len) == 0; }

CommandFn getname() {
    char buf[NSTRING];

    if (clexec) {
        if (macarg(buf) != STATUS_TRUE) return nullptr;
        return fncmatch(buf);
    }

    int cpos = 0;
    for (;;) {
        int c = tgetc();

        if (c == 0x0D) {
            buf[cpos] = 0;
            return fncmatch(buf);
        }
        if (c == ectoc(abortc)) {
            ctrlg(false, 0);
            term.flush();
            return nullptr;
        }
        if (c == 0x7F || c == 0x08) {
            if (cpos > 0) {
                unechocols(1);
                --cpos;
                term.flush();
            }
            continue;
        }
        if (c == 0x15) {
            for (; cpos > 0; --cpos) unechocols(1);
            term.flush();
            continue;
        }
        if (c == ' ') {
            // Complete: find the first name that begins with the text.
            int first = 0;
            while (names[first].fn && !begins(first, buf, cpos)) ++first;
            if (!names[first].fn) {
                term.beep();
                continue;
            }
            if (!names[first + 1].fn || !begins(first + 1, buf, cpos)) {
                // Unique (judged by the next entry): finish the name.
                for (const char* p = names[first].name + cpos; *p; ++p) echoname(*p);
                term.flush();
                return names[first].fn;
            }
            // Several: extend the text while the adjacent run agrees.
            int last = first + 1;
            while (names[last + 1].fn && begins(last + 1, buf, cpos)) ++last;
            while (cpos < NSTRING - 1) {
                char next = names[first].name[cpos];
                if (next == 0) break;
                bool agree = true;
                for (int i = first + 1; i <= last && agree; ++i) agree = names[i].name[cpos] == next;
                if (!agree) break;
                buf[cpos++] = next;
                echoname(next);
            }
            term.flush();
            continue;
        }
        if (c > ' ' && cpos < NSTRING - 1) {
            buf[cpos++] = static_cast<char>(c);
            echoname(c);
            term.flush();
        }
    }
}

// ---------------------------------------------------------------------------
// Key spelling

void cmdstr(int code, char* out) {
    char* p = out;
    if (code & KEY_META) *p++ = 'M', *p++ = '-';
    if (code & KEY_CTLX) *p++ = '^', *p++ = 'X';
    if (code & KEY_SPEC) *p++ = 'F', *p++ = 'N';
    if (code & KEY_CTRL) *p++ = '^';
    *p++ = static_cast<char>(code & 0xFF);
    *p = 0;
}

int stock(char* text) {
    char* p = text;
    int c = 0;

    if (p[0] == 'M' && p[1] == '-') {
        c |= KEY_META;
        p += 2;
    }
    if (p[0] == 'F' && p[1] == 'N') {
        c |= KEY_SPEC;
        p += 2;
    }
    if (p[0] == '^') {
        if (p[1] == 'X' && !(c & KEY_SPEC)) {
            c |= KEY_CTLX;
            p += 2;
        }
        if (p[0] == '^' && p[1] != 0) {
            c |= KEY_CTRL;
            ++p;
        }
    }

    int ch = static_cast<unsigned char>(*p);
    if (ch < 0x20) {
        // A literal control byte reads as its ^ form. The terminator of a
        // spelling that ends after "^X" reads as ^@, but is left in place.
        c |= KEY_CTRL;
        ch += 0x40;
        if (*p) *p = static_cast<char>(ch);
    }
    if (ch >= 'a' && ch <= 'z' && !(c & KEY_SPEC)) {
        ch -= 'a' - 'A';
        *p = static_cast<char>(ch);
    }
    return c | ch;
}

const char* transbind(char* text) {
    const char* name = getfname(getbind(stock(text)));
    return name ? name : "ERROR";
}

int getckey(int single) {
    if (clexec) {
        char tok[NSTRING];
        tok[0] = 0;
        macarg(tok);
        return stock(tok);
    }
    return single ? get1key() : getcmd();
}

// ---------------------------------------------------------------------------
// Binding and unbinding

int unbindchar(int code) {
    KeyBinding* ktp = &keytab[0];
    while (ktp->fn && ktp->code != code) ++ktp;
    if (!ktp->fn) return STATUS_FALSE;

    KeyBinding* last = ktp;
    while (last[1].fn) ++last;
    *ktp = *last;
    last->code = 0;
    last->fn = nullptr;
    return STATUS_TRUE;
}

// The commands whose key is held in a global, and that global.
static int* keyglobal(CommandFn fn) {
    if (fn == meta) return &metac;
    if (fn == cex) return &ctlxc;
    if (fn == unarg) return &reptc;
    if (fn == ctrlg) return &abortc;
    return nullptr;
}

int bindtokey(int, int) {
    char outseq[16];

    mlwrite(": bind-to-key ");
    CommandFn kfunc = getname();
    if (!kfunc) {
        mlwrite("[No such function]");
        return STATUS_FALSE;
    }
    ostring(" ");

    int* global = keyglobal(kfunc);
    int c = getckey(global != nullptr);
    cmdstr(c, outseq);
    ostring(outseq);

    if (global) {
        // The old key stops naming the command, and the new key takes over
        // its role at once.
        for (;;) {
            KeyBinding* ktp = &keytab[0];
            while (ktp->fn && ktp->fn != kfunc) ++ktp;
            if (!ktp->fn) break;
            unbindchar(ktp->code);
        }
        *global = c;
    }

    KeyBinding* ktp = &keytab[0];
    while (ktp->fn && ktp->code != c) ++ktp;
    if (ktp->fn) {
        ktp->fn = kfunc;
        return STATUS_TRUE;
    }
    if (ktp >= &keytab[NBINDS - 1]) {
        mlwrite("Binding table FULL!");
        return STATUS_FALSE;
    }
    ktp->code = c;
    ktp->fn = kfunc;
    ++ktp;
    ktp->code = 0;
    ktp->fn = nullptr;
    return STATUS_TRUE;
}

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
// Startup and help files

// File names the search knows, and the fixed directories tried last.
static const char* const pathname[] = {".tovikrc", "tovik.hlp", "/usr/local/", "/usr/lib/", ""};
constexpr int NPATHNAME = sizeof pathname / sizeof pathname[0];

// Candidate paths are built here; flook may return a pointer into it.
static char fspec[128];

// Whether the file layer can open `fn` for reading (closing it again).
static bool readable(const char* fn) {
    if (ffropen(fn) != FIO_SUCCESS) return false;
    ffclose();
    return true;
}

// Builds dir + sep + name in fspec; false when it does not fit.
static bool buildpath(const char* dir, int dirlen, const char* sep, const char* name) {
    int n = std::snprintf(fspec, sizeof fspec, "%.*s%s%s", dirlen, dir, sep, name);
    return n >= 0 && n < static_cast<int>(sizeof fspec);
}

const char* flook(const char* name, int use_home) {
    if (use_home) {
        const char* home = std::getenv("HOME");
        if (home && buildpath(home, static_cast<int>(std::strlen(home)), "/", name) && readable(fspec))
            return fspec;
    }

    if (readable(name)) return name;

    if (const char* path = std::getenv("PATH")) {
        const char* sp = path;
        while (*sp) {
            const char* colon = std::strchr(sp, ':');
            int len = colon ? static_cast<int>(colon - sp) : static_cast<int>(std::strlen(sp));
            // an empty element stands for the current directory
            if (buildpath(sp, len, len ? "/" : "", name) && readable(fspec)) return fspec;
            if (!colon) break;
            sp = colon + 1;
        }
    }

    for (int i = 2; i < NPATHNAME; ++i) {
        if (buildpath(pathname[i], static_cast<int>(std::strlen(pathname[i])), "", name) && readable(fspec))
            return fspec;
    }
    return nullptr;
}

int startup(const char* name) {
    if (!name || !*name) name = pathname[0];
    const char* fname = flook(name, true);
    if (!fname) return STATUS_TRUE;
    return dofile(fname);
}

int help(int, int) {
    Buffer* bp = bfind(pathname[1], false, 0);
    const char* fname = nullptr;
    char path[sizeof fspec];
    if (!bp) {
        fname = flook(pathname[1], false);
        if (!fname) {
            mlwrite("[Help file is not online]");
            return STATUS_FALSE;
        }
        std::snprintf(path, sizeof path, "%s", fname);  // fspec is reused by later searches
    }

    if (splitwind(false, 1) != STATUS_TRUE) return STATUS_FALSE;

    if (bp) {
        if (swbuffer(bp) != STATUS_TRUE) return STATUS_FALSE;
    } else if (getfile(path, false) != STATUS_TRUE) {
        return STATUS_FALSE;
    }

    curbp->modes |= MODE_VIEW;
    curbp->flags |= BUF_INVISIBLE;
    upmode();
    return STATUS_TRUE;
}

// ---------------------------------------------------------------------------
// The binding list

int strinc(const char* source, const char* text) {
    std::size_t len = std::strlen(text);
    for (; *source; ++source)
        if (std::strncmp(source, text, len) == 0) return true;
    return false;
}

int desbind(int, int) { return buildlist(true, ""); }

int apro(int, int) {
    char mstring[NSTRING];
    int status = mlreply("Apropos string: ", mstring, NSTRING - 1);
    if (status != STATUS_TRUE) return status;
    return buildlist(false, mstring);
}

int buildlist(int all, const char* text) {
    constexpr int KEYCOL = 25;  // column where the key spellings start

    if (splitwind(false, 1) != STATUS_TRUE) return STATUS_FALSE;

    Buffer* bp = bfind("Binding list", true, 0);
    if (!bp || bclear(bp) != STATUS_TRUE) {
        mlwrite("Can not display binding list");
        return STATUS_FALSE;
    }

    mlwrite("[Building binding list]");

    // Take the current window off its buffer and give it the list.
    Window* wp = curwp;
    if (--curbp->windows == 0) {
        curbp->dot_line = wp->dot_line;
        curbp->dot_offset = wp->dot_offset;
        curbp->mark_line = wp->mark_line;
        curbp->mark_offset = wp->mark_offset;
    }
    curbp = bp;
    bp->modes = 0;
    bp->windows++;
    wp->buffer = bp;
    wp->top_line = bp->header;
    wp->dot_line = bp->dot_line;
    wp->dot_offset = bp->dot_offset;
    wp->mark_line = nullptr;
    wp->mark_offset = 0;
    wp->flags = WIN_HARD | WIN_FORCE;

    // a name, blanks up to the key column, a spelling and a newline
    char line[NSTRING + 32];
    char outseq[16];
    for (const NameBinding* nptr = &names[0]; nptr->fn; ++nptr) {
        if (!all && !strinc(nptr->name, text)) continue;

        int len = std::snprintf(line, sizeof line, "%s", nptr->name);
        bool bound = false;
        for (KeyBinding* ktp = &keytab[0]; ktp->fn; ++ktp) {
            if (ktp->fn != nptr->fn) continue;
            while (len < KEYCOL) line[len++] = ' ';
            cmdstr(ktp->code, outseq);
            std::snprintf(line + len, sizeof line - len, "%s\n", outseq);
            if (linstr(line) != STATUS_TRUE) return STATUS_FALSE;
            len = 0;
            bound = true;
        }
        if (!bound) {
            std::snprintf(line + len, sizeof line - len, "\n");
            if (linstr(line) != STATUS_TRUE) return STATUS_FALSE;
        }
    }

    bp->modes |= MODE_VIEW;
    bp->flags &= ~BUF_CHANGED;
    wp->dot_line = bp->header->next;
    wp->dot_offset = 0;
    upmode();
    mlwrite("");
    return STATUS_TRUE;
}

// The command name table, in its fixed order (command-name completion relies
// on it), ended by an entry without a function.
const NameBinding names[] = {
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
    {nullptr, nullptr},
};

// The default key bindings, then the terminating entry; they fill `keytab`
// (core/globals.cpp) before main runs.
static const KeyBinding defbinds[] = {
    {0x0141, gotobol},      // beginning-of-line
    {0x0142, backchar},     // backward-character
    {0x0143, insspace},     // insert-space
    {0x0144, forwdel},      // delete-next-character
    {0x0145, gotoeol},      // end-of-line
    {0x0146, forwchar},     // forward-character
    {0x0147, ctrlg},        // abort-command
    {0x0148, backdel},      // delete-previous-character
    {0x0149, tab},          // handle-tab
    {0x014A, indent},       // newline-and-indent
    {0x014B, killtext},     // kill-to-end-of-line
    {0x014C, refresh},      // clear-and-redraw
    {0x014D, newline},      // newline
    {0x014E, forwline},     // next-line
    {0x014F, openline},     // open-line
    {0x0150, backline},     // previous-line
    {0x0151, quote},        // quote-character
    {0x0152, backsearch},   // search-reverse
    {0x0153, forwsearch},   // search-forward
    {0x0154, twiddle},      // transpose-characters
    {0x0155, unarg},        // universal-argument
    {0x0156, forwpage},     // next-page
    {0x0157, killregion},   // kill-region
    {0x0158, cex},          // ctlx-prefix
    {0x0159, yank},         // yank
    {0x015A, backpage},     // previous-page
    {0x015D, meta},         // meta-prefix
    {0x0542, listbuffers},  // list-buffers
    {0x0543, quit},         // exit-tovik
    {0x0544, detab},        // detab-line
    {0x0545, entab},        // entab-line
    {0x0546, filefind},     // find-file
    {0x0549, insfile},      // insert-file
    {0x054C, lowerregion},  // case-region-lower
    {0x054D, delmode},      // delete-mode
    {0x054E, mvdnwind},     // move-window-down
    {0x054F, deblank},      // delete-blank-lines
    {0x0550, mvupwind},     // move-window-up
    {0x0552, fileread},     // read-file
    {0x0553, filesave},     // save-file
    {0x0554, trim},         // trim-line
    {0x0555, upperregion},  // case-region-upper
    {0x0556, viewfile},     // view-file
    {0x0557, filewrite},    // write-file
    {0x0558, swapmark},     // exchange-point-and-mark
    {0x055A, shrinkwind},   // shrink-window
    {0x043F, deskey},       // describe-key
    {0x0421, spawn},        // shell-command
    {0x0440, pipecmd},      // pipe-command
    {0x0423, filter},       // filter-buffer
    {0x0424, execprg},      // execute-program
    {0x043D, showcpos},     // buffer-position
    {0x0428, ctlxlp},       // begin-macro
    {0x0429, ctlxrp},       // end-macro
    {0x045E, enlargewind},  // grow-window
    {0x0430, delwind},      // delete-window
    {0x0431, onlywind},     // delete-other-windows
    {0x0432, splitwind},    // split-current-window
    {0x0441, setvar},       // set
    {0x0442, usebuffer},    // select-buffer
    {0x0443, spawncli},     // i-shell
    {0x0444, bktoshell},    // suspend-tovik
    {0x0445, ctlxe},        // execute-macro
    {0x0446, setfillcol},   // set-fill-column
    {0x044B, killbuffer},   // delete-buffer
    {0x044D, setmode},      // add-mode
    {0x044E, filename},     // change-file-name
    {0x044F, nextwind},     // next-window
    {0x0450, prevwind},     // previous-window
    {0x0452, risearch},     // reverse-incremental-search
    {0x0453, fisearch},     // incremental-search
    {0x0457, resize},       // resize-window
    {0x0458, nextbuffer},   // next-buffer
    {0x045A, enlargewind},  // grow-window
    {0x0343, wordcount},    // count-words
    {0x0345, execproc},     // execute-procedure
    {0x0346, getfence},     // goto-matching-fence
    {0x0348, delbword},     // delete-previous-word
    {0x034B, unbindkey},    // unbind-key
    {0x034C, reposition},   // redraw-display
    {0x034D, delgmode},     // delete-global-mode
    {0x034E, namebuffer},   // name-buffer
    {0x0352, qreplace},     // query-replace-string
    {0x0353, newsize},      // change-screen-size
    {0x0354, newwidth},     // change-screen-width
    {0x0356, scrnextdw},    // scroll-next-down
    {0x0357, killpara},     // kill-paragraph
    {0x035A, scrnextup},    // scroll-next-up
    {0x0220, setmark},      // set-mark
    {0x023F, help},         // help
    {0x0221, reposition},   // redraw-display
    {0x022E, setmark},      // set-mark
    {0x023E, gotoeob},      // end-of-file
    {0x023C, gotobob},      // beginning-of-file
    {0x027E, unmark},       // unmark-buffer
    {0x0241, apro},         // apropos
    {0x0242, backword},     // previous-word
    {0x0243, capword},      // case-word-capitalize
    {0x0244, delfword},     // delete-next-word
    {0x0245, setkey},       // set-encryption-key
    {0x0246, forwword},     // next-word
    {0x0247, gotoline},     // goto-line
    {0x024B, bindtokey},    // bind-to-key
    {0x024C, lowerword},    // case-word-lower
    {0x024D, setgmode},     // add-global-mode
    {0x024E, gotoeop},      // next-paragraph
    {0x0250, gotobop},      // previous-paragraph
    {0x0251, fillpara},     // fill-paragraph
    {0x0252, sreplace},     // replace-string
    {0x0253, bktoshell},    // suspend-tovik
    {0x0255, upperword},    // case-word-upper
    {0x0256, backpage},     // previous-page
    {0x0257, copyregion},   // copy-region
    {0x0258, namedcmd},     // execute-named-command
    {0x025A, quickexit},    // quick-exit
    {0x027F, delbword},     // delete-previous-word
    {0x007F, backdel},      // delete-previous-character
    {0x0A57, wrapword},     // wrap-word
    {0x0A43, nullproc},     // nop
    {0x0A52, nullproc},     // nop
    {0, nullptr},
};
static_assert(sizeof defbinds / sizeof defbinds[0] <= NBINDS);

[[maybe_unused]] static const bool defbinds_copied
    = (std::copy(std::begin(defbinds), std::end(defbinds), keytab), true);
