// Command lines and macro buffers.
//
// A command line is an optional numeric argument, a command name and the
// replies to the command's prompts, as blank-separated tokens. While clexec
// is on, a prompt does not read the keyboard: nextarg cuts the next token
// off execstr, the rest of the command line being executed, and hands back
// its value.
//
// A macro is a buffer of command lines and directives (!if, !while, ...),
// run from its first line to its last by dobuf.
#include "editor/macro/exec.h"
#include "editor/commands/basic.h"
#include "editor/commands/names.h"
#include "editor/files/file.h"
#include "editor/files/flook.h"
#include "editor/macro/eval.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The directives: X(index, name after "!"), matched by prefix in this order.
// clang-format off
#define DIRECTIVES(X) \
    X(DIR_IF, "if") \
    X(DIR_ELSE, "else") \
    X(DIR_ENDIF, "endif") \
    X(DIR_GOTO, "goto") \
    X(DIR_RETURN, "return") \
    X(DIR_ENDM, "endm") \
    X(DIR_WHILE, "while") \
    X(DIR_ENDWHILE, "endwhile") \
    X(DIR_BREAK, "break") \
    X(DIR_FORCE, "force")
// clang-format on

enum {
#define DIR_INDEX(index, name) index,
    DIRECTIVES(DIR_INDEX)
#undef DIR_INDEX
        NUMDIRS
};
const char* const dname[NUMDIRS] = {
#define DIR_NAME(index, name) name,
    DIRECTIVES(DIR_NAME)
#undef DIR_NAME
};

// Copies at most size - 1 characters of src and a terminator.
void copyn(char* dst, const char* src, int size) {
    std::snprintf(dst, static_cast<std::size_t>(size), "%s", src);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tokens and command lines

const char* token(const char* src, char* dst, int size) {
    int n = 0;
    bool quoted = false;

    while (*src == ' ' || *src == '\t') ++src;
    while (*src) {
        char c = *src;
        if (c == '~') {
            ++src;
            if (!*src) break;  // a tilde at the end of the line stores nothing
            switch (*src) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            default: c = *src; break;
            }
            ++src;
        } else if (quoted && c == '"') {
            ++src;  // the closing quote ends the token and is consumed
            break;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            ++src;
            break;
        } else {
            if (c == '"') quoted = true;  // kept: it marks a string literal
            ++src;
        }
        if (n < size - 1) dst[n++] = c;  // the excess is dropped
    }
    if (size > 0) dst[n] = 0;
    return src;
}

int nextarg(const char* prompt, char* buffer, int size, int terminator) {
    if (!clexec) return getstring(prompt, buffer, size, terminator);

    char tok[NSTRING];
    execstr = token(execstr ? execstr : "", tok, NSTRING);
    if (size < 1) return STATUS_TRUE;
    copyn(buffer, getval(tok), size);
    return STATUS_TRUE;
}

int macarg(char* buf) {
    int saved = clexec;
    clexec = true;
    int status = nextarg("", buf, NSTRING, ctoec('\n'));
    clexec = saved;
    return status;
}

// Deepest nesting of running buffers (a macro that runs a macro ...) and,
// separately, of command lines run from command lines (a variable holding
// "execute-command-line" and its own name): a macro that runs itself without
// end stops here instead of overflowing the stack.
constexpr int MAXNEST = 256;

static int docmd1(const char* line);

int docmd(const char* line) {
    if (execlevel) return STATUS_TRUE;
    if (cmddepth >= MAXNEST) {
        mlwrite("%%Macros nested too deeply");
        return STATUS_FALSE;
    }
    ++cmddepth;
    int status = docmd1(line);
    --cmddepth;
    return status;
}

static int docmd1(const char* line) {

    const char* oldestr = execstr;
    execstr = line;
    int has_arg = false;
    int count = 1;
    lastflag = thisflag;
    thisflag = 0;

    char tkn[NSTRING];
    int status = macarg(tkn);
    if (status != STATUS_TRUE) {
        execstr = oldestr;
        return status;
    }
    if (gettyp(tkn) != TOKEN_WORD) {
        // A numeric argument; its value is resolved once more.
        char value[NSTRING];
        copyn(value, getval(tkn), NSTRING);
        count = matoi(value);
        has_arg = true;
        if ((status = macarg(tkn)) != STATUS_TRUE) {
            execstr = oldestr;
            return status;
        }
    }

    CommandFn fn = fncmatch(tkn);
    if (!fn) {
        mlwrite("[No such Function]");
        execstr = oldestr;
        return STATUS_FALSE;
    }

    int oldcle = clexec;
    clexec = true;
    status = fn(has_arg, count);
    cmdstatus = status;
    clexec = oldcle;
    execstr = oldestr;
    return status;
}

// Echoes one character of a command name being typed.
static void echoname(int c) { echobyte(c); }

// Whether names[i] begins with the `len` characters of `text`.
static bool name_begins(int i, const char* text, int len) {
    return std::strncmp(names[i].name, text, len) == 0;
}

CommandFn getname() {
    char buf[NSTRING];

    if (clexec) {
        if (macarg(buf) != STATUS_TRUE) return nullptr;
        return fncmatch(buf);
    }

    int cpos = 0;
    int hpos = -1;      // the history entry shown, -1 while the name is the typed one
    std::string typed;  // the typed name, kept while history entries are shown
    for (;;) {
        int c = tgetc();

        if (c == 0x0D) {
            buf[cpos] = 0;
            CommandFn fn = fncmatch(buf);
            if (fn) remember(PROMPT_COMMAND, buf, cpos);
            return fn;
        }
        if ((c == FN('P') || c == FN('N')) && histflag) {
            // Up and Down walk the names given before, as at other prompts.
            const ReplyHistory& h = histories[PROMPT_COMMAND];
            int to = c == FN('P') ? hpos + 1 : hpos - 1;
            if (to >= h.count || to < -1) {
                term.beep();
                continue;
            }
            if (hpos == -1) typed.assign(buf, static_cast<size_t>(cpos));
            hpos = to;
            const std::string& name = hpos == -1 ? typed : h.replies[hpos];
            for (; cpos > 0; --cpos) unechocols(1);
            for (size_t i = 0; i < name.size() && cpos < NSTRING - 1; ++i) {
                buf[cpos++] = name[i];
                echoname(static_cast<unsigned char>(name[i]));
            }
            term.flush();
            continue;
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
            while (names[first].fn && !name_begins(first, buf, cpos)) ++first;
            if (!names[first].fn) {
                term.beep();
                continue;
            }
            if (!names[first + 1].fn || !name_begins(first + 1, buf, cpos)) {
                // Unique (judged by the next entry): finish the name.
                for (const char* p = names[first].name + cpos; *p; ++p) echoname(*p);
                term.flush();
                remember(PROMPT_COMMAND, names[first].name, static_cast<int>(std::strlen(names[first].name)));
                return names[first].fn;
            }
            // Several: extend the text while the adjacent run agrees.
            int last = first + 1;
            while (names[last + 1].fn && name_begins(last + 1, buf, cpos)) ++last;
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
        if (c > ' ' && c <= 0xFF && cpos < NSTRING - 1) {
            buf[cpos++] = static_cast<char>(c);
            echoname(c);
            term.flush();
        }
    }
}

int namedcmd(int has_arg, int count) {
    mlwrite(": ");
    CommandFn kfunc = getname();
    if (!kfunc) {
        // An abort at the prompt has said "[Aborted]" already.
        if (!clexec && lastkey == ectoc(abortc)) return STATUS_ABORT;
        mlwrite("[No such function]");
        return STATUS_FALSE;
    }
    return kfunc(has_arg, count);
}

int execcmd(int, int) {
    char cmdline[NSTRING];
    int status = mlreply(": ", cmdline, NSTRING, PROMPT_LINE);
    if (status != STATUS_TRUE) return status;
    execlevel = 0;
    return docmd(cmdline);
}

// ---------------------------------------------------------------------------
// Storing and running macro buffers

namespace {

// The buffer name of numbered macro n: "[Macro nn]".
void macroname(char* bname, int number) { std::snprintf(bname, NBUFN, "[Macro %02d]", number % 100); }

// Empties a macro buffer and starts storing into it.
int startstore(const char* bname) {
    Buffer* bp = bfind(bname, true, BUF_INVISIBLE);
    if (!bp) {
        mlwrite("Can not create macro");
        return STATUS_FALSE;
    }
    int s = bclear(bp);
    if (s != STATUS_TRUE) return s;
    mstore = true;
    bstore = bp;
    return STATUS_TRUE;
}

// Runs a buffer count times, stopping at the first status that is not TRUE.
int runcount(Buffer* bp, int count) {
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        int s = dobuf(bp);
        if (s != STATUS_TRUE) return s;
    }
    return STATUS_TRUE;
}

}  // namespace

int storemac(int has_arg, int count) {
    if (!has_arg) {
        mlwrite("No macro specified");
        return STATUS_FALSE;
    }
    if (count < 1 || count > 40) {
        mlwrite("Macro number out of range");
        return STATUS_FALSE;
    }
    char bname[NBUFN];
    macroname(bname, count);
    return startstore(bname);
}

int storeproc(int has_arg, int count) {
    if (has_arg) return storemac(has_arg, count);
    char name[NBUFN - 2];
    int s = mlreply("Procedure name: ", name, NBUFN - 2);
    if (s != STATUS_TRUE) return s;
    char bname[NBUFN];
    std::snprintf(bname, sizeof bname, "[%s]", name);
    return startstore(bname);
}

int execproc(int, int count) {
    char name[NBUFN];
    int s = mlreply("Execute procedure: ", name, NBUFN);
    if (s != STATUS_TRUE) return s;
    char bname[NBUFN + 2];
    std::snprintf(bname, sizeof bname, "[%s]", name);
    Buffer* bp = bfind(bname, false, 0);
    if (!bp) {
        mlwrite("No such procedure");
        return STATUS_FALSE;
    }
    return runcount(bp, count);
}

int execbuf(int, int count) {
    char bname[NBUFN];
    int s = mlreply("Execute buffer: ", bname, NBUFN, PROMPT_BUFFER);
    if (s != STATUS_TRUE) return s;
    Buffer* bp = bfind(bname, false, 0);
    if (!bp) {
        mlwrite("No such buffer");
        return STATUS_FALSE;
    }
    return runcount(bp, count);
}

int cbuf(int, int count, int number) {
    char bname[NBUFN];
    macroname(bname, number);
    Buffer* bp = bfind(bname, false, 0);
    if (!bp) {
        mlwrite("Macro not defined");
        return STATUS_FALSE;
    }
    return runcount(bp, count);
}

int execfile(int, int count) {
    if (restflag) return resterr();  // it reads any file into a buffer
    char fname[NSTRING - 1];
    int s = mlreply("File to execute: ", fname, NSTRING - 1, PROMPT_FILE);
    if (s != STATUS_TRUE) return s;
    const char* path = flook(fname, true);
    if (!path) return STATUS_FALSE;
    char found[NFILEN];
    copyn(found, path, NFILEN);  // flook's buffer is reused by later searches
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        s = dofile(found);
        if (s != STATUS_TRUE) return s;
    }
    return STATUS_TRUE;
}

int readcmdfile(const char* fname, Buffer** out) {
    *out = nullptr;
    char name[NFILEN];
    copyn(name, fname, NFILEN);  // fname may point into a buffer reused while running

    char bname[NBUFN];
    makename(bname, name);
    unqname(bname);
    Buffer* bp = bfind(bname, true, 0);
    if (!bp) return STATUS_FALSE;
    bp->modes = MODE_VIEW;

    // Shown for the moment in the current window, so that a read hook finds
    // the window on the buffer it reads into.
    WindowLoan loan = lend_window(bp);
    int s = readin(name, false, true);  // a FIFO or a device could hold the editor
    return_window(loan);
    if (s == STATUS_TRUE) *out = bp;
    return s;
}

int runcmdfile(Buffer* bp) {
    int s = dobuf(bp);
    if (s != STATUS_TRUE) return s;
    dropcmdfile(bp);
    return STATUS_TRUE;
}

void dropcmdfile(Buffer* bp) {
    // The run may have deleted the buffer itself; only a buffer still listed
    // and shown nowhere is removed.
    for (Buffer* b = bheadp; b; b = b->next)
        if (b == bp) {
            if (bp->windows == 0) zotbuf(bp);
            break;
        }
}

int dofile(const char* fname) {
    Buffer* bp;
    int s = readcmdfile(fname, &bp);
    if (s != STATUS_TRUE) return s;
    return runcmdfile(bp);
}

void freewhile(WhileBlock* wp) {
    while (wp) {
        WhileBlock* next = wp->next;
        std::free(wp);
        wp = next;
    }
}

int macbug_show(const char* text) {
    // Every "%" doubled, so that the message writer shows it as it is.
    char shown[2 * NSTRING];
    int n = 0;
    for (const char* p = text; *p && n < static_cast<int>(sizeof shown) - 2; ++p) {
        if (*p == '%') shown[n++] = '%';
        shown[n++] = *p;
    }
    shown[n] = 0;
    // A screen still to be cleared (before the first redisplay) would take
    // the trace with it: draw it first.
    if (sgarbf) update(true);
    mlforce(shown);
    update(true);
    return get1key();
}

namespace {

// True when the n bytes at p begin with word.
bool begins(const char* p, int n, const char* word) {
    int len = static_cast<int>(std::strlen(word));
    return n >= len && std::memcmp(p, word, static_cast<std::size_t>(len)) == 0;
}

// A copy of a macro buffer's lines as a run last knew them, with the lines
// themselves: refs[i] is line number i + 1, for as long as the buffer has
// not changed (ledits) since the copy was taken.
struct MacroText {
    std::string bytes;               // the lines' bytes, one line after another
    std::vector<std::size_t> start;  // where each line begins in bytes, and one entry more for the end
    std::vector<LineRef> refs;       // the lines

    long count() const { return static_cast<long>(refs.size()); }
    // The bytes of line i (0 for the first).
    std::string_view line(long i) const {
        std::size_t at = start[static_cast<std::size_t>(i)];
        return {bytes.data() + at, start[static_cast<std::size_t>(i) + 1] - at};
    }
};

// The bytes of line r of bp.
std::string_view linetext(Buffer* bp, LineRef r) {
    return {ltext(bp, r), static_cast<std::size_t>(llength(bp, r))};
}

// Copies the lines of bp into t.
void takelines(Buffer* bp, MacroText& t) {
    t.bytes.clear();
    t.start.clear();
    t.refs.clear();
    for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r)) {
        t.start.push_back(t.bytes.size());
        t.bytes.append(linetext(bp, r));
        t.refs.push_back(r);
    }
    t.start.push_back(t.bytes.size());
}

// Pass 1 of dobuf: a record for every !while and !break line of t (the
// lines of bp), with the !endwhile closing its loop. Null with *ok false
// (and a message) on an unmatched loop line.
WhileBlock* whilescan(Buffer* bp, const MacroText& t, bool* ok) {
    WhileBlock* scanstack = nullptr;
    WhileBlock* finished = nullptr;
    *ok = false;
    for (long num = 1; num <= t.count(); ++num) {
        std::string_view s = t.line(num - 1);
        std::size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const char* p = s.data() + i;
        int n = static_cast<int>(s.size() - i);
        if (n < 2 || p[0] != '!') continue;

        int kind = 0;
        if (begins(p + 1, n - 1, "wh")) {
            kind = BLOCK_WHILE;
        } else if (begins(p + 1, n - 1, "br")) {
            if (!scanstack) {
                mlwrite("%%!BREAK outside of any !WHILE loop");
                goto failed;
            }
            kind = BLOCK_BREAK;
        } else if (begins(p + 1, n - 1, "endw")) {
            if (!scanstack) {
                mlwrite("%%!ENDWHILE with no preceding !WHILE in '%s'", bp->buf_name);
                goto failed;
            }
            // Close the innermost loop and the !breaks inside it.
            for (;;) {
                WhileBlock* wb = scanstack;
                scanstack = wb->next;
                wb->end_line = num;
                wb->next = finished;
                finished = wb;
                if (wb->kind == BLOCK_WHILE || !scanstack) break;
            }
            continue;
        } else {
            continue;
        }

        auto* wb = static_cast<WhileBlock*>(std::malloc(sizeof(WhileBlock)));
        if (!wb) {
            mlwrite("%%Out of memory during while scan");
            goto failed;
        }
        wb->begin_line = num;
        wb->end_line = 0;
        wb->kind = kind;
        wb->next = scanstack;
        scanstack = wb;
    }
    if (scanstack) {
        mlwrite("%%!WHILE with no matching !ENDWHILE in '%s'", bp->buf_name);
        goto failed;
    }
    *ok = true;
    return finished;

failed:
    freewhile(scanstack);
    freewhile(finished);
    return nullptr;
}

// True when bp is still in the buffer list.
bool listed(Buffer* bp) {
    for (Buffer* b = bheadp; b; b = b->next)
        if (b == bp) return true;
    return false;
}

// One run of a buffer's lines. Every line the run holds is named by its
// number; text.refs turns a number into the line while the buffer's ledits
// is `seen`, and keep brings numbers and refs up to date when it is not.
struct MacroRun {
    Buffer* bp;          // the buffer being run
    WhileBlock* whlist;  // its loops (whilescan)
    long num;            // the number of the line being run
    long next;           // the number of the line to go on with; 0: the one after num
    unsigned long seen;  // ledits of bp when text was taken
    MacroText text;      // bp's lines then
    int status;          // status of the run so far
};

// After the buffer's text changed (its ledits moved on), while
// bp is still listed: true when the run still knows which lines its numbers
// name, and then the numbers, the loops' numbers and the copy are brought up
// to date. The buffer's lines are compared with the copy: the lines before
// the first one that differs keep their numbers, the lines after the last
// one that differs move by the lines added or removed between them. The line
// being run, the loops' lines and the next line chosen must all be among
// those, or the run cannot go on.
bool keep(MacroRun& run) {
    if (ledits(run.bp) == run.seen) return true;
    Buffer* bp = run.bp;
    MacroText& was = run.text;
    long n0 = was.count();

    // Most often the macro's own buffer did not change at all: a pass that
    // takes the lines again on the way.
    long same = 0;
    LineRef r = lfirst(bp);
    for (; same < n0 && !lisheader(bp, r); ++same, r = lnext(bp, r)) {
        if (linetext(bp, r) != was.line(same)) break;
        was.refs[static_cast<std::size_t>(same)] = r;
    }
    if (same == n0 && lisheader(bp, r)) {
        run.seen = ledits(bp);
        return true;
    }

    MacroText now;
    takelines(bp, now);
    long n1 = now.count();
    long tail = 0;  // lines alike at the end, not counting those alike at the start
    while (tail < n0 - same && tail < n1 - same && was.line(n0 - 1 - tail) == now.line(n1 - 1 - tail)) ++tail;
    // The number now of line k as the copy had it (n0 + 1, the end, is n1 + 1);
    // 0 when that line is among those that changed.
    auto moved = [&](long k) -> long {
        if (k <= same) return k;
        if (k > n0 - tail) return k + n1 - n0;
        return 0;
    };

    long num = moved(run.num);
    long next = run.next ? moved(run.next) : -1;
    if (!num || !next) return false;
    for (WhileBlock* wb = run.whlist; wb; wb = wb->next) {
        wb->begin_line = moved(wb->begin_line);
        wb->end_line = moved(wb->end_line);
        if (!wb->begin_line || !wb->end_line) return false;
    }
    run.num = num;
    if (run.next) run.next = next;
    run.text = std::move(now);
    run.seen = ledits(bp);
    return true;
}

// The checks after the text may have changed under the run (a command ran,
// or a line was stored): the buffer may be gone, or lines of it, even
// changed by a command that showed the buffer only for a while. True when
// the run can go on; else a message, and the run stops.
bool still_known(MacroRun& run) {
    if (listed(run.bp) && keep(run)) return true;
    mlwrite("%%Macro buffer changed while running");
    run.status = STATUS_FALSE;
    return false;
}

// True while store-macro or store-procedure fills a buffer; a buffer deleted
// meanwhile ends the storing (zotbuf forgets it: its address may be a new
// buffer's by now).
bool storing() {
    if (mstore && (!bstore || !listed(bstore))) {
        mstore = false;
        bstore = nullptr;
    }
    return mstore && bstore;
}

// Stores a line of text at the end of the buffer being filled; false (with
// a message) when there is no room.
bool storeline(const char* text) {
    if (lappend(bstore, text, static_cast<int>(std::strlen(text))) != NOLINE) return true;
    mlwrite("Out of memory while storing macro");
    return false;
}

// The directive that text (after the "!") begins with, or -1.
int finddirective(const char* text) {
    for (int i = 0; i < NUMDIRS; ++i)
        if (std::strncmp(text, dname[i], std::strlen(dname[i])) == 0) return i;
    return -1;
}

// The while record that starts at line number num.
WhileBlock* blockat(WhileBlock* whlist, long num) {
    WhileBlock* wb = whlist;
    while (wb && wb->begin_line != num) wb = wb->next;
    return wb;
}

// A loop the while scan should have recorded is missing: the run stops.
bool whileerror(MacroRun& run) {
    mlwrite("%%Internal While loop error");
    run.status = STATUS_FALSE;
    return false;
}

// Runs a directive other than !endm and !force, its arguments in execstr.
// False when the run stops.
bool rundirective(MacroRun& run, int dirnum) {
    char tkn[NSTRING];
    switch (dirnum) {
    case DIR_IF:
        if (execlevel == 0) {
            if (macarg(tkn) != STATUS_TRUE) return false;
            if (!stol(tkn)) ++execlevel;
        } else {
            ++execlevel;
        }
        return true;
    case DIR_ELSE:
        if (execlevel == 1)
            execlevel = 0;
        else if (execlevel == 0)
            execlevel = 1;
        return true;
    case DIR_ENDIF:
        if (execlevel) --execlevel;
        return true;
    case DIR_GOTO: {
        if (execlevel) return true;
        token(execstr, golabel, NSTRING);
        std::size_t len = std::strlen(golabel);
        Buffer* bp = run.bp;
        LineRef glp = lfirst(bp);
        long num = 1;
        for (; !lisheader(bp, glp); glp = lnext(bp, glp), ++num) {
            std::string_view s = linetext(bp, glp);
            if (!s.empty() && s[0] == '*' && s.size() - 1 >= len
                && std::memcmp(s.data() + 1, golabel, len) == 0)
                break;
        }
        if (lisheader(bp, glp)) {
            mlwrite("%%No such label");
            run.status = STATUS_FALSE;
            return false;
        }
        run.next = num + 1;
        return true;
    }
    case DIR_RETURN: return execlevel != 0;
    case DIR_WHILE: {
        if (execlevel == 0) {
            if (macarg(tkn) != STATUS_TRUE) return false;
            if (stol(tkn)) return true;  // into the loop body
        }
        WhileBlock* wb = blockat(run.whlist, run.num);
        if (!wb) return whileerror(run);
        run.next = wb->end_line + 1;
        return true;
    }
    case DIR_ENDWHILE: {
        if (execlevel) {
            --execlevel;
            return true;
        }
        WhileBlock* wb = run.whlist;
        while (wb && !(wb->kind == BLOCK_WHILE && wb->end_line == run.num)) wb = wb->next;
        if (!wb) return whileerror(run);
        run.next = wb->begin_line;
        return true;
    }
    case DIR_BREAK: {
        if (execlevel) return true;
        WhileBlock* wb = blockat(run.whlist, run.num);
        if (!wb) return whileerror(run);
        run.next = wb->end_line + 1;
        return true;
    }
    default: return true;
    }
}

// The checks after a command ran from line run.num (still_known); a failing
// command marks its line as the buffer's point. False when the run stops.
bool aftercommand(MacroRun& run) {
    if (!still_known(run)) return false;
    if (run.status != STATUS_TRUE) {
        Buffer* bp = run.bp;
        LineRef lp = run.text.refs[static_cast<std::size_t>(run.num - 1)];
        for (Window* wp = wheadp; wp; wp = wp->next) {
            if (wp->buffer != bp) continue;
            wp->dot_line = lp;
            wp->dot_offset = 0;
            wp->flags |= WIN_HARD;
        }
        bp->dot_line = lp;
        bp->dot_offset = 0;
        return false;
    }
    return true;
}

// Runs one line: text is a copy of line run.num's text, which directives
// cut their arguments from. False when the run stops.
bool runline(MacroRun& run, char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == 0 || *text == ';') return true;

    if (macbug) {
        std::string trace
            = std::string("<<<") + run.bp->buf_name + ":" + std::to_string(execlevel) + ":" + text + ">>>";
        copyn(outline, trace.c_str(), sizeof outline);
        int c = macbug_show(outline);
        if (c == abortc) {
            mlforce("[Macro aborted]");
            run.status = STATUS_FALSE;
            return false;
        }
        if (c == metac) macbug = false;
    }

    int dirnum = -1;
    char* arg = nullptr;
    if (*text == '!') {
        dirnum = finddirective(text + 1);
        if (dirnum == -1) {
            mlwrite("%%Unknown Directive");
            run.status = STATUS_FALSE;
            return false;
        }
        if (dirnum == DIR_ENDM) {
            mstore = false;
            bstore = nullptr;
            return true;
        }
        arg = text + 1;
        while (*arg && *arg != ' ' && *arg != '\t') ++arg;
    }

    if (storing()) {
        if (storeline(text)) return true;
        run.status = STATUS_FALSE;
        return false;
    }
    if (*text == '*') return true;  // a label

    if (dirnum != -1) {
        execstr = arg;
        if (dirnum != DIR_FORCE) return rundirective(run, dirnum);
    }
    if (dirnum == DIR_FORCE) {
        docmd(arg);  // its failure does not stop the run
        run.status = STATUS_TRUE;
    } else {
        run.status = docmd(text);
    }
    return aftercommand(run);
}

}  // namespace

static int dobuf1(Buffer* bp);

int dobuf(Buffer* bp) {
    if (nesting >= MAXNEST) {
        mlwrite("%%Macros nested too deeply");
        return STATUS_FALSE;
    }
    ++nesting;
    int status = dobuf1(bp);
    --nesting;
    return status;
}

static int dobuf1(Buffer* bp) {
    execlevel = 0;
    MacroRun run {bp, nullptr, 1, 0, ledits(bp), {}, STATUS_TRUE};
    takelines(bp, run.text);
    bool ok;
    run.whlist = whilescan(bp, run.text, &ok);
    if (!ok) return STATUS_FALSE;

    const char* oldestr = execstr;  // directives point it into line copies
    thisflag = lastflag;
    while (run.num <= run.text.count()) {
        if (work_stopped()) {
            run.status = STATUS_ABORT;
            break;
        }
        LineRef lp = run.text.refs[static_cast<std::size_t>(run.num - 1)];
        int used = llength(bp, lp);
        char* eline = static_cast<char*>(std::malloc(static_cast<std::size_t>(used) + 1));
        if (!eline) {
            mlwrite("%%Out of Memory during macro execution");
            run.status = STATUS_FALSE;
            break;
        }
        std::memcpy(eline, ltext(bp, lp), static_cast<std::size_t>(used));
        eline[used] = 0;
        run.next = 0;
        bool go_on = runline(run, eline);
        std::free(eline);
        if (!go_on) break;
        // A stored line is a line added to a buffer, maybe to this one: the
        // numbers are checked again as after a command.
        if (!still_known(run)) break;
        run.num = run.next ? run.next : run.num + 1;
    }

    execlevel = 0;
    freewhile(run.whlist);
    execstr = oldestr;
    return run.status;
}

#define CBUF_DEFINE(n)                                                                                       \
    int cbuf##n(int has_arg, int count) { return cbuf(has_arg, count, n); }
CBUF_NUMBERS(CBUF_DEFINE)
#undef CBUF_DEFINE
