// Values of the macro language. Every token has a string value: literals
// stand for themselves, "%" and "$" names are variables, "&" names are
// functions that read their own arguments from the command line, "@" asks
// the user and "#" reads the next line of a buffer.
//
// Values live in buffers owned by this module until the next evaluation;
// every caller copies a value into its own buffer at once.
#include "editor/macro/eval.h"
#include "editor/commands/basic.h"
#include "editor/commands/names.h"
#include "editor/commands/random.h"
#include "editor/files/file.h"
#include "editor/files/fileio.h"
#include "editor/files/flook.h"
#include "editor/macro/exec.h"
#include "editor/search/search.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/tcap.h"
#include "screen/termio.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/syntax.h"
#include "text/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The environment variables: X(index, name without "$"), in the order of
// envars.
// clang-format off
#define ENV_VARIABLES(X) \
    X(EV_FILLCOL, "fillcol") \
    X(EV_PAGELEN, "pagelen") \
    X(EV_CURCOL, "curcol") \
    X(EV_CURLINE, "curline") \
    X(EV_RAM, "ram") \
    X(EV_FLICKER, "flicker") \
    X(EV_CURWIDTH, "curwidth") \
    X(EV_CBUFNAME, "cbufname") \
    X(EV_CFNAME, "cfname") \
    X(EV_SRES, "sres") \
    X(EV_DEBUG, "debug") \
    X(EV_STATUS, "status") \
    X(EV_PALETTE, "palette") \
    X(EV_ASAVE, "asave") \
    X(EV_ACOUNT, "acount") \
    X(EV_LASTKEY, "lastkey") \
    X(EV_CURCHAR, "curchar") \
    X(EV_DISCMD, "discmd") \
    X(EV_VERSION, "version") \
    X(EV_PROGNAME, "progname") \
    X(EV_SEED, "seed") \
    X(EV_DISINP, "disinp") \
    X(EV_WLINE, "wline") \
    X(EV_CWLINE, "cwline") \
    X(EV_TARGET, "target") \
    X(EV_SEARCH, "search") \
    X(EV_REPLACE, "replace") \
    X(EV_MATCH, "match") \
    X(EV_KILL, "kill") \
    X(EV_CMODE, "cmode") \
    X(EV_GMODE, "gmode") \
    X(EV_TPAUSE, "tpause") \
    X(EV_PENDING, "pending") \
    X(EV_LWIDTH, "lwidth") \
    X(EV_LINE, "line") \
    X(EV_GFLAGS, "gflags") \
    X(EV_RVAL, "rval") \
    X(EV_HISTORY, "history") \
    X(EV_COMPLETE, "complete") \
    X(EV_CLIPBOARD, "clipboard") \
    X(EV_SYNTAX, "syntax") \
    X(EV_COLOR, "color") \
    X(EV_FACES, "faces")
// clang-format on

// Indexes into envars.
enum {
// Each list row becomes one enumerator, numbered from 0, so a variable's index is simply its row's
// place in ENV_VARIABLES.
#define EV_INDEX(index, name) index,
    ENV_VARIABLES(EV_INDEX)
#undef EV_INDEX
        EV_COUNT
};
// NEVARS is defined apart from the list: adding or removing a row without changing it stops the
// build here.
static_assert(EV_COUNT == NEVARS, "envars holds every environment variable");

// Built from the same list as the enum, so envars[EV_X] is the name of EV_X whatever the order of
// the rows.
const char* const envars[NEVARS] = {
#define EV_NAME(index, name) name,
    ENV_VARIABLES(EV_NAME)
#undef EV_NAME
};

// The expression functions: X(index, three-letter name, arguments), in the
// order of funcs.
// clang-format off
#define EXPR_FUNCTIONS(X) \
    X(UF_ADD, "add", 2) \
    X(UF_SUB, "sub", 2) \
    X(UF_TIMES, "tim", 2) \
    X(UF_DIV, "div", 2) \
    X(UF_MOD, "mod", 2) \
    X(UF_NEG, "neg", 1) \
    X(UF_CAT, "cat", 2) \
    X(UF_LEFT, "lef", 2) \
    X(UF_RIGHT, "rig", 2) \
    X(UF_MID, "mid", 3) \
    X(UF_NOT, "not", 1) \
    X(UF_EQUAL, "equ", 2) \
    X(UF_LESS, "les", 2) \
    X(UF_GREATER, "gre", 2) \
    X(UF_SEQUAL, "seq", 2) \
    X(UF_SLESS, "sle", 2) \
    X(UF_SGREAT, "sgr", 2) \
    X(UF_IND, "ind", 1) \
    X(UF_AND, "and", 2) \
    X(UF_OR, "or", 2) \
    X(UF_LENGTH, "len", 1) \
    X(UF_UPPER, "upp", 1) \
    X(UF_LOWER, "low", 1) \
    X(UF_TRUTH, "tru", 1) \
    X(UF_ASCII, "asc", 1) \
    X(UF_CHR, "chr", 1) \
    X(UF_GTKEY, "gtk", 0) \
    X(UF_RND, "rnd", 1) \
    X(UF_ABS, "abs", 1) \
    X(UF_SINDEX, "sin", 2) \
    X(UF_ENV, "env", 1) \
    X(UF_BIND, "bin", 1) \
    X(UF_EXIST, "exi", 1) \
    X(UF_FIND, "fin", 1) \
    X(UF_BAND, "ban", 2) \
    X(UF_BOR, "bor", 2) \
    X(UF_BXOR, "bxo", 2) \
    X(UF_BNOT, "bno", 1) \
    X(UF_XLATE, "xla", 3)
// clang-format on

// Indexes into funcs.
enum {
#define UF_INDEX(index, name, arity) index,
    EXPR_FUNCTIONS(UF_INDEX)
#undef UF_INDEX
        UF_COUNT
};
static_assert(UF_COUNT == NFUNCS, "funcs holds every expression function");

// Name and argument count sit side by side: gtfun1 finds the row by name, then reads exactly that
// many arguments before it computes anything.
const ExprFunction funcs[NFUNCS] = {
#define UF_ROW(index, name, arity) {name, arity},
    EXPR_FUNCTIONS(UF_ROW)
#undef UF_ROW
};

// stol looks only at the first letter, so these two words must go on starting with T and F for a
// result of ltos to be read back as the same truth value.
const char truem[] = "TRUE";
const char falsem[] = "FALSE";
const char errorm[] = "ERROR";

namespace {

// Copies at most size - 1 characters of src and a terminator.
void copyn(char* dst, const char* src, int size) {
    // snprintf cuts a long text and still ends it with a zero byte. The two areas must not
    // overlap, which is why UF_IND tests for resbuf before it copies.
    std::snprintf(dst, static_cast<std::size_t>(size), "%s", src);
}

// 32-bit arithmetic that wraps on overflow.
int wrap(unsigned v) { return static_cast<int>(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Conversions and string helpers

const char* itoa(int n) {
    // All numbers share this one buffer, so a second call overwrites the first result; two numbers
    // are needed at once only as copies.
    std::snprintf(expr_results.numbuf, sizeof expr_results.numbuf, "%d", n);
    return expr_results.numbuf;
}

// Truth value of a text: the letter F or T decides first, otherwise any number but 0 is true.
// "TRUE" and "7" give true, "FALSE" and "0" give false.
int stol(const char* s) {
    if (*s == 'F') return false;
    if (*s == 'T') return true;
    return matoi(s) != 0;
}

const char* ltos(int b) { return b ? truem : falsem; }

// Changes the text in place and returns it. Only ASCII letters are touched, so the length stays
// the same and the bytes of multibyte UTF-8 characters pass through unchanged.
char* mkupper(char* s) {
    for (char* p = s; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return s;
}

char* mklower(char* s) {
    for (char* p = s; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return s;
}

// The subtraction is done unsigned because negating the most negative int would overflow; that one
// number has no positive counterpart and comes back as it is.
int mabs(int n) { return n >= 0 ? n : wrap(0u - static_cast<unsigned>(n)); }

// The new seed is also the result, so setting $seed to the same number repeats the same sequence.
// From seed 1 the next value is 1 * 1721 + 10007 = 11728.
int ernd() {
    seed = mabs(wrap(static_cast<unsigned>(seed) * 1721u + 10007u));
    return seed;
}

// Position of the first match counted from 1, with 0 for none: "na" in "banana" gives 3. An empty
// pattern matches at 1, except in an empty source, where the loop never runs and the result is 0.
int sindex(const char* source, const char* pattern) {
    for (int pos = 0; source[pos]; ++pos) {
        int i = 0;
        while (pattern[i] && source[pos + i]
            && eq(static_cast<unsigned char>(source[pos + i]), static_cast<unsigned char>(pattern[i])))
            ++i;
        // The inner loop also stops at the end of source; only a pattern used up completely
        // counts, so one that runs past the end is no match.
        if (!pattern[i]) return pos + 1;
    }
    return 0;
}

// Replaces each character found in lookup by the one at the same place in trans. With lookup "abc"
// and trans "xy", "cab" becomes "cxy": c has place 2, beyond the two characters of trans. If
// lookup repeats a character, its first place counts. A source longer than NSTRING - 1 is cut.
const char* xlat(const char* source, const char* lookup, const char* trans) {
    std::size_t tlen = std::strlen(trans);
    int n = 0;
    for (; source[n] && n < NSTRING - 1; ++n) {
        char c = source[n];
        const char* found = std::strchr(lookup, c);
        // A character whose place in lookup has no counterpart in trans
        // stays as it is.
        if (found && static_cast<std::size_t>(found - lookup) < tlen) c = trans[found - lookup];
        expr_results.xlatbuf[n] = c;
    }
    expr_results.xlatbuf[n] = 0;
    return expr_results.xlatbuf;
}

// ---------------------------------------------------------------------------
// Variables

void varinit() {
    // The value pointers are overwritten, not freed, so this is meant for a table that owns no
    // values; editor_reset frees them separately.
    for (UserVariable& v : uv) {
        v.name[0] = 0;
        v.value = nullptr;
    }
}

const char* gtusr(const char* name) {
    for (const UserVariable& v : uv) {
        // findvar puts a new name into the first free entry, so the used entries stand together at
        // the front and an empty name ends the search.
        if (!v.name[0]) break;
        // findvar creates a variable before svar gives it a value; until then its value is null
        // and it reads as "ERROR".
        if (std::strcmp(v.name, name) == 0) return v.value ? v.value : errorm;
    }
    return errorm;
}

const char* getkill() {
    int n = 0;
    for (KillChunk* kp = kbufh; kp && n < NSTRING - 1; kp = kp->next) {
        // Every chunk but the last is full; kused counts the bytes of the last one only. The
        // result is cut at NSTRING - 1 characters, however long the kill is.
        int used = kp->next ? KBLOCK : kused;
        for (int i = 0; i < used && n < NSTRING - 1; ++i) expr_results.killbuf[n++] = kp->text[i];
    }
    expr_results.killbuf[n] = 0;
    return expr_results.killbuf;
}

// Some results point into expr_results and others straight at live editor state such as
// curbp->file_name, so a result kept across a later change or evaluation must be copied first.
const char* gtenv(const char* name) {
    // An unknown name leaves index at NEVARS, which no case matches, so it ends in the default and
    // gives "ERROR".
    int index = 0;
    while (index < NEVARS && std::strcmp(name, envars[index]) != 0) ++index;
    switch (index) {
    case EV_FILLCOL: return itoa(fillcol);
    case EV_PAGELEN: return itoa(term.rows + 1);
    case EV_CURCOL: return itoa(getccol(false));
    case EV_CURLINE: return itoa(getcline());
    case EV_RAM: return itoa(envram / 1024);
    case EV_FLICKER: return ltos(flickcode);
    case EV_CURWIDTH: return itoa(term.cols);
    case EV_CBUFNAME: return curbp->buf_name;
    case EV_CFNAME: return curbp->file_name;
    case EV_SRES: return sres;
    case EV_DEBUG: return ltos(macbug);
    case EV_STATUS: return ltos(cmdstatus);
    case EV_PALETTE: return palstr;
    case EV_ASAVE: return itoa(gasave);
    case EV_ACOUNT: return itoa(gacount);
    case EV_LASTKEY: return itoa(lastkey);
    case EV_CURCHAR: {
        int used = llength(curbp, curwp->dot_line);
        // At the end of the line there is no character to decode, so the line break is reported as
        // 10. Elsewhere chinfo gets only the bytes left on the line and its code is the value.
        if (curwp->dot_offset >= used) return itoa('\n');
        return itoa(chinfo(ltext(curbp, curwp->dot_line) + curwp->dot_offset, used - curwp->dot_offset).code);
    }
    case EV_DISCMD: return ltos(discmd);
    case EV_VERSION: return VERSION;
    case EV_PROGNAME: return PROGNAME;
    case EV_SEED: return itoa(seed);
    case EV_DISINP: return ltos(disinp);
    case EV_HISTORY: return ltos(histflag);
    case EV_COMPLETE: return ltos(compflag);
    case EV_WLINE: return itoa(curwp->rows);
    case EV_CWLINE: return itoa(getwpos());
    // Reading has a side effect: lastflag is kept in saveflag, and a later assignment to $target
    // copies it to thisflag. A macro that restores the goal column therefore has to read $target
    // before it sets it.
    case EV_TARGET: saveflag = lastflag; return itoa(curgoal);
    case EV_SEARCH: return pat;
    case EV_REPLACE: return rpat;
    // patmatch is a null pointer while no match text is stored, and callers expect a string.
    case EV_MATCH: return patmatch ? patmatch : "";
    case EV_KILL: return getkill();
    case EV_CMODE: return itoa(curbp->modes);
    case EV_GMODE: return itoa(gmode);
    case EV_TPAUSE: return itoa(term.pause);
    case EV_PENDING: return ltos(typahead() > 0 || nheld > 0);
    case EV_LWIDTH: return itoa(llength(curbp, curwp->dot_line));
    case EV_LINE: return getctext();
    case EV_GFLAGS: return itoa(gflags);
    case EV_RVAL: return itoa(rval);
    case EV_CLIPBOARD: return ltos(clipboard);
    case EV_SYNTAX: return syntax_name(syntax_language(curbp));
    case EV_COLOR: return ltos(syncolor);
    case EV_FACES:
        std::snprintf(expr_results.resbuf, sizeof expr_results.resbuf, "%s", syntax_faces_text().c_str());
        return expr_results.resbuf;
    default: return errorm;
    }
}

// Turns a name into a reference that svar can assign to; kind stays -1 when there is nothing to
// assign. `name` is rewritten in place for an indirect name, so `size` must be the full size of
// the caller's array.
void findvar(char* name, VariableRef* ref, int size) {
    for (;;) {
        ref->kind = -1;
        switch (name[0]) {
        case '$':
            for (int i = 0; i < NEVARS; ++i) {
                if (std::strcmp(name + 1, envars[i]) == 0) {
                    ref->kind = TOKEN_ENVVAR;
                    ref->index = i;
                    // Leaves only the for loop; the return below serves both outcomes, with kind
                    // still -1 if no name matched.
                    break;
                }
            }
            return;
        case '%':
            // The whole table is searched for the name before an entry is taken, so a second
            // assignment reuses the variable instead of adding a duplicate.
            for (int i = 0; i < MAXVARS; ++i) {
                if (uv[i].name[0] && std::strcmp(name + 1, uv[i].name) == 0) {
                    ref->kind = TOKEN_USERVAR;
                    ref->index = i;
                    return;
                }
            }
            // A name not seen before is created here, just by being looked up for assignment. With
            // all MAXVARS entries in use the loop finds none and kind stays -1.
            for (int i = 0; i < MAXVARS; ++i) {
                if (!uv[i].name[0]) {
                    copyn(uv[i].name, name + 1, sizeof uv[i].name);
                    // An empty name would read as a free entry; such a
                    // variable is refused instead of half-created.
                    if (!uv[i].name[0]) return;
                    ref->kind = TOKEN_USERVAR;
                    ref->index = i;
                    return;
                }
            }
            return;
        case '&': {
            // Only three letters after the "&" count, so "&indirect" is cut to "&ind". Any other
            // function yields a value, not a place to store one, and is refused.
            if (std::strlen(name) > 4) name[4] = 0;
            if (std::strcmp(name + 1, "ind") != 0) return;
            // Indirect: the next token's value is the name.
            char tok[NSTRING];
            // execstr is moved past the token read, so the command's next argument starts after
            // it.
            execstr = token(execstr ? execstr : "", tok, NSTRING);
            // The loop then resolves the new name from the start. If %x holds "$fillcol", "&ind
            // %x" becomes "$fillcol" and the next pass finds that variable; the value may itself
            // be another "&ind".
            copyn(name, getval(tok), size);
            continue;
        }
        default: return;
        }
    }
}

int svar(VariableRef* ref, const char* value) {
    if (ref->kind == TOKEN_USERVAR) {
        UserVariable& v = uv[ref->index];
        // The old text is freed before the new one is copied, so `value` must not point into it;
        // setvar passes an array of its own. If the allocation then fails, the value is null and
        // the variable reads as "ERROR".
        std::free(v.value);
        v.value = static_cast<char*>(std::malloc(std::strlen(value) + 1));
        if (!v.value) return STATUS_FALSE;
        std::strcpy(v.value, value);
        return STATUS_TRUE;
    }
    if (ref->kind != TOKEN_ENVVAR) return STATUS_FALSE;

    // Converted once for all the numeric cases; cases that take text or a truth value use `value`
    // itself and ignore n.
    int n = matoi(value);
    switch (ref->index) {
    case EV_FILLCOL: fillcol = n; break;
    // Cases that hand the work to a command return that command's status; those that break out of
    // the switch report STATUS_TRUE.
    case EV_PAGELEN: return newsize(true, n);
    case EV_CURCOL: return setccol(n);
    case EV_CURLINE: return gotoline(true, n);
    case EV_FLICKER: flickcode = stol(value); break;
    case EV_CURWIDTH: return newwidth(true, n);
    case EV_CBUFNAME:
        copyn(curbp->buf_name, value, NBUFN);
        curwp->flags |= WIN_MODE;
        break;
    case EV_CFNAME:
        // In restricted mode a save writes only the file the buffer came
        // from: the name may be set only to what it already is.
        if (restflag && std::strcmp(value, curbp->file_name) != 0) return resterr();
        copyn(curbp->file_name, value, NFILEN);
        curwp->flags |= WIN_MODE;
        break;
    case EV_SRES: return term.set_resolution(n);
    case EV_DEBUG: macbug = stol(value); break;
    case EV_STATUS: cmdstatus = stol(value); break;
    case EV_PALETTE:
        copyn(palstr, value, sizeof palstr);
        spal(palstr);
        break;
    case EV_ASAVE: gasave = n; break;
    case EV_ACOUNT: gacount = n; break;
    case EV_LASTKEY: lastkey = n; break;
    case EV_CURCHAR:
        // Replaces the character at the point: the old one goes first, by its length in bytes, and
        // after the insertion backchar steps back over the new one.
        ldelete(charbytes(1), false);
        if (n == '\n') {
            lnewline();
        } else if (utf8mode && n >= 0x80 && n <= 0x10FFFF && (n < 0xD800 || n > 0xDFFF)) {
            // Four bytes are enough for any code point up to 0x10FFFF. In UTF-8 mode 233 goes in
            // as the two bytes C3 A9; surrogates and values out of range take the plain linsert
            // branch, as does ASCII.
            char b[4];
            linsertn(b, utf8_put(n, b));  // a code point goes in as its UTF-8 bytes
        } else {
            linsert(1, n);
        }
        backchar(false, 1);
        break;
    case EV_DISCMD: discmd = stol(value); break;
    case EV_SEED: seed = n; break;
    case EV_DISINP: disinp = stol(value); break;
    case EV_HISTORY: histflag = stol(value); break;
    case EV_COMPLETE: compflag = stol(value); break;
    case EV_WLINE: return resize(true, n);
    // forwline moves by a distance, so the wanted row is turned into one: from row 4, a value of
    // 10 gives 6 and a value of 2 gives -2. The unsigned subtraction keeps extreme values from
    // overflowing.
    case EV_CWLINE: return forwline(true, wrap(static_cast<unsigned>(n) - static_cast<unsigned>(getwpos())));
    case EV_TARGET:
        curgoal = n;
        // Puts back the flag kept by the last read of $target, so that the goal column just set
        // goes with the flag it was read with.
        thisflag = saveflag;
        break;
    case EV_SEARCH:
        copyn(pat, value, NPAT);
        // tap holds the pattern reversed and must be rebuilt whenever pat changes; it is made from
        // pat, not from `value`, so both are cut at the same length. mcclear then drops what was
        // compiled from the old pattern.
        rvstrcpy(tap, pat);
        mcclear();
        break;
    case EV_REPLACE: copyn(rpat, value, NPAT); break;
    case EV_CMODE:
        // In restricted mode a file not named on the command line stays
        // read-only.
        if ((curbp->modes & MODE_VIEW) && !(n & MODE_VIEW) && foreignfile(curbp)) return resterr();
        curbp->modes = n;
        curwp->flags |= WIN_MODE;
        break;
    case EV_GMODE: gmode = n; break;
    case EV_TPAUSE: term.pause = n; break;
    case EV_LINE: putctext(value); break;
    case EV_GFLAGS: gflags = n; break;
    case EV_CLIPBOARD:
        clipboard = stol(value);
        clipsent = kchanges;  // only kills from now on go to the clipboard
        break;
    case EV_SYNTAX:
        if (!syntax_set(curbp, value)) {
            mlwrite("[No such language]");
            return STATUS_FALSE;
        }
        break;
    case EV_COLOR:
        syncolor = stol(value);
        // The switch concerns text in all windows, not just the current one, so each is marked.
        for (Window* wp = wheadp; wp; wp = wp->next) wp->flags |= WIN_HARD;
        break;
    case EV_FACES:
        if (!syntax_set_faces(value)) {
            mlwrite("[Not a face]");
            return STATUS_FALSE;
        }
        break;
    default: break;  // read-only: $ram, $version, $progname, $match, $kill, $pending, $lwidth, $rval
    }
    return STATUS_TRUE;
}

int setvar(int has_arg, int count) {
    char var[NVSIZE + 1];
    if (clexec) {
        // The name is taken as a raw token and not evaluated: evaluating "%x" would give the
        // variable's value, where its name is needed.
        execstr = token(execstr ? execstr : "", var, NVSIZE + 1);
    } else {
        int s = mlreply("Variable to set: ", var, NVSIZE);
        if (s != STATUS_TRUE) return s;
    }

    VariableRef ref;
    // The size is that of the whole array, as findvar may write a longer, indirect name into it.
    findvar(var, &ref, NVSIZE + 1);
    if (ref.kind == -1) {
        mlwrite("%%No such variable as '%s'", var);
        return STATUS_FALSE;
    }

    char value[NSTRING];
    if (has_arg) {
        // A numeric argument is itself the value, and no value is read. The copy is needed because
        // itoa's buffer is reused.
        copyn(value, itoa(count), NSTRING);
    } else {
        int s = mlreply("Value: ", value, NSTRING);
        if (s != STATUS_TRUE) return s;
    }

    int status = svar(&ref, value);

    if (macbug) {
        // Debug trace of the assignment; the abort key stops the macro.
        std::string trace = std::string("(((") + ltos(status) + ":" + var + ":" + value + ")))";
        // The trace reads like "(((TRUE:%x:5)))" and is cut to the size of outline.
        copyn(outline, trace.c_str(), sizeof outline);
        // The assignment has already been made at this point; the abort key only turns the status
        // into a failure and does not undo it.
        if (macbug_show(outline) == abortc) {
            mlforce("[Macro aborted]");
            status = STATUS_FALSE;
        }
    }
    return status;
}

// ---------------------------------------------------------------------------
// Values

int gettyp(const char* token) {
    // The first character alone decides. "-5" therefore counts as a word, not a number, which
    // makes no difference to getval: it returns both as they stand.
    switch (token[0]) {
    case 0: return TOKEN_EMPTY;
    case '@': return TOKEN_PROMPT;
    case '#': return TOKEN_BUFFER;
    case '%': return TOKEN_USERVAR;
    case '$': return TOKEN_ENVVAR;
    case '&': return TOKEN_FUNCTION;
    case '!': return TOKEN_DIRECTIVE;
    case '*': return TOKEN_LABEL;
    case '"': return TOKEN_STRING;
    default:
        if (token[0] >= '0' && token[0] <= '9') return TOKEN_NUMBER;
        return TOKEN_WORD;
    }
}

namespace {

// The value of "@prompt": a reply typed at the keyboard, whatever clexec.
const char* askvalue(char* rest) {
    char prompt[NSTRING];
    // The prompt is a value too, so it can come from a variable or function. It is copied because
    // evaluating it may leave it in replybuf, the buffer the reply is about to fill.
    copyn(prompt, getval(rest), NSTRING);
    int saved = discmd;
    // discmd is forced on while the question is asked and restored before any return, so a macro
    // that turned it off finds it unchanged.
    discmd = true;
    int s = getstring(prompt, expr_results.replybuf, NSTRING, ctoec('\n'));
    discmd = saved;
    if (s == STATUS_ABORT) return errorm;
    if (s != STATUS_TRUE) expr_results.replybuf[0] = 0;  // an empty reply
    return expr_results.replybuf;
}

// The value of "#buffer": the rest of the line at the buffer's point, which
// then moves to the start of the next line.
const char* readbuffer(char* rest) {
    char bname[NSTRING];
    // Copied before use, since the name may have been produced in the same replybuf that receives
    // the line below.
    copyn(bname, getval(rest), NSTRING);
    Buffer* bp = bfind(bname, false, 0);
    if (!bp) return errorm;

    // A buffer on screen keeps its point in a window (the current one first);
    // its saved point is stale then.
    Window* wp = nullptr;
    if (bp == curbp) {
        wp = curwp;
    } else if (bp->windows > 0) {
        for (wp = wheadp; wp && wp->buffer != bp; wp = wp->next) { }
    }
    if (wp) {
        // From here on the buffer's own point is the working copy, brought up to date from the
        // window if there is one.
        bp->dot_line = wp->dot_line;
        bp->dot_offset = wp->dot_offset;
    }
    LineRef lp = bp->dot_line;
    // The header line stands after the last line of text, so a macro reading line by line gets
    // "ERROR" at the end of the buffer, and the point stays there.
    if (lisheader(bp, lp)) return errorm;

    int used = llength(bp, lp);
    int off = bp->dot_offset;
    if (off > used) off = used;
    int n = used - off;
    // A longer rest is cut to what replybuf holds. The point still goes on to the next line, so
    // the part cut off is not delivered by the next read.
    if (n > NSTRING - 1) n = NSTRING - 1;
    std::memcpy(expr_results.replybuf, ltext(bp, lp) + off, static_cast<std::size_t>(n));
    expr_results.replybuf[n] = 0;

    bp->dot_line = lnext(bp, lp);
    bp->dot_offset = 0;
    // The new point is written back to the window it came from; otherwise the next read would load
    // the old position again and return the same line.
    if (wp) {
        wp->dot_line = bp->dot_line;
        wp->dot_offset = 0;
        wp->flags |= WIN_MOVE;
    }
    return expr_results.replybuf;
}

// Copies at most n bytes of s (already bounded by the argument size).
const char* substring(const char* s, int start, int n) {
    // start is clamped before n because the limit for n depends on it: "abcdef" with start 2 and n
    // 10 leaves n at 4 and gives "cdef". Comparing with len - start avoids a sum that could
    // overflow. `s` must not be resbuf, as memcpy forbids overlap.
    int len = static_cast<int>(std::strlen(s));
    if (start < 0) start = 0;
    if (start > len) start = len;
    if (n < 0) n = 0;
    if (n > len - start) n = len - start;
    std::memcpy(expr_results.resbuf, s + start, static_cast<std::size_t>(n));
    expr_results.resbuf[n] = 0;
    return expr_results.resbuf;
}

}  // namespace

// Strings, numbers and words are returned as pointers into `token` itself, so the result lasts no
// longer than the caller's array.
const char* getval(char* token) {
    switch (gettyp(token)) {
    case TOKEN_EMPTY: return "";
    case TOKEN_PROMPT: return askvalue(token + 1);
    case TOKEN_BUFFER: return readbuffer(token + 1);
    case TOKEN_USERVAR: return gtusr(token + 1);
    case TOKEN_ENVVAR: return gtenv(token + 1);
    case TOKEN_FUNCTION: return gtfun(token + 1);
    case TOKEN_DIRECTIVE:
    case TOKEN_LABEL: return errorm;
    // A string token still carries its opening quote as the type mark; the value starts after it.
    case TOKEN_STRING: return token + 1;
    default: return token;  // TOKEN_NUMBER, TOKEN_WORD
    }
}

// Deepest nesting of function calls whose arguments are functions; a
// longer chain gives "ERROR" instead of overflowing the stack.
constexpr int MAXFDEPTH = 1000;

static const char* gtfun1(const char* fname);

// Counts the nesting around gtfun1, whose many returns all come back here, so fdepth is lowered on
// each of them. Every level keeps three NSTRING arrays on the stack, hence the limit.
const char* gtfun(const char* fname) {
    if (fdepth >= MAXFDEPTH) return errorm;
    ++fdepth;
    const char* value = gtfun1(fname);
    --fdepth;
    return value;
}

static const char* gtfun1(const char* fname) {
    char name[4];
    // The array holds three letters and a terminator, so longer spellings are cut and, once
    // lowered, "ADD" and "addition" both find "add".
    copyn(name, fname, sizeof name);
    mklower(name);

    int fnum = 0;
    while (fnum < NFUNCS && std::strcmp(name, funcs[fnum].name) != 0) ++fnum;
    if (fnum == NFUNCS) return errorm;

    // Each call keeps its arguments in arrays of its own, because evaluating the next one may call
    // functions that overwrite expr_results. In "&add &tim 2 3 4" the inner product "6" waits in
    // arg1 while "4" is read, giving "10".
    char arg1[NSTRING] = "", arg2[NSTRING] = "", arg3[NSTRING] = "";
    char* args[3] = {arg1, arg2, arg3};
    for (int i = 0; i < funcs[fnum].arity; ++i)
        if (macarg(args[i]) != STATUS_TRUE) return errorm;

    // Both are converted for every function, though the text functions ignore them. The unsigned
    // forms are for wrapping arithmetic, the signed ones for comparison and division.
    unsigned n1 = static_cast<unsigned>(matoi(arg1));
    unsigned n2 = static_cast<unsigned>(matoi(arg2));
    int i1 = static_cast<int>(n1), i2 = static_cast<int>(n2);

    switch (fnum) {
    // Unsigned sums are defined on overflow: 2147483647 plus 1 gives -2147483648.
    case UF_ADD: return itoa(wrap(n1 + n2));
    case UF_SUB: return itoa(wrap(n1 - n2));
    case UF_TIMES: return itoa(wrap(n1 * n2));
    case UF_DIV:
        if (i2 == 0) return errorm;
        if (i2 == -1) return itoa(wrap(0u - n1));  // INT_MIN / -1 wraps
        // C++ division drops the fraction toward zero, and the remainder takes the sign of the
        // first number: -7 by 2 gives -3 here and -1 in UF_MOD.
        return itoa(i1 / i2);
    case UF_MOD:
        if (i2 == 0) return errorm;
        // The remainder by -1 is 0 for every number; computing it would overflow for the most
        // negative one.
        if (i2 == -1) return itoa(0);
        return itoa(i1 % i2);
    case UF_NEG: return itoa(wrap(0u - n1));
    case UF_CAT:
        std::snprintf(expr_results.resbuf, sizeof expr_results.resbuf, "%s%s", arg1, arg2);
        return expr_results.resbuf;
    case UF_LEFT: return substring(arg1, 0, i2);
    case UF_RIGHT: {
        int len = static_cast<int>(std::strlen(arg1));
        // The count is held between 0 and the length, so the start len - n cannot be negative: the
        // right 2 of "abcdef" start at 4 and give "ef".
        int n = i2 < 0 ? 0 : (i2 > len ? len : i2);
        return substring(arg1, len - n, n);
    }
    case UF_MID: {
        // Macro positions count from 1, substring's from 0: "abcdef" with 2 and 3 gives "bcd". A
        // position below 1 means the start.
        int start = i2 < 1 ? 0 : i2 - 1;
        return substring(arg1, start, matoi(arg3));
    }
    case UF_NOT: return ltos(!stol(arg1));
    case UF_EQUAL: return ltos(i1 == i2);
    case UF_LESS: return ltos(i1 < i2);
    case UF_GREATER: return ltos(i1 > i2);
    case UF_SEQUAL: return ltos(std::strcmp(arg1, arg2) == 0);
    // Compares bytes as text, not numbers: "10" is less than "9" here, while UF_LESS says the
    // opposite.
    case UF_SLESS: return ltos(std::strcmp(arg1, arg2) < 0);
    case UF_SGREAT: return ltos(std::strcmp(arg1, arg2) > 0);
    case UF_IND: {
        // The value may point into arg1, which ends with this call.
        const char* v = getval(arg1);
        if (v != expr_results.resbuf) copyn(expr_results.resbuf, v, sizeof expr_results.resbuf);
        return expr_results.resbuf;
    }
    // Both arguments were already read above, so neither is skipped when the first decides the
    // result; its side effects, such as a question to the user, happen anyway.
    case UF_AND: return ltos(stol(arg1) && stol(arg2));
    case UF_OR: return ltos(stol(arg1) || stol(arg2));
    case UF_LENGTH: return itoa(static_cast<int>(std::strlen(arg1)));
    case UF_UPPER:
        copyn(expr_results.resbuf, mkupper(arg1), sizeof expr_results.resbuf);
        return expr_results.resbuf;
    case UF_LOWER:
        copyn(expr_results.resbuf, mklower(arg1), sizeof expr_results.resbuf);
        return expr_results.resbuf;
    case UF_TRUTH: return ltos(i1 == 42);
    // The byte is taken as signed, so values from 128 up come out negative: byte 233 gives -23. An
    // empty argument gives 0.
    case UF_ASCII: return itoa(static_cast<signed char>(arg1[0]));
    case UF_CHR:
        // Only the low eight bits are used, so 321 gives "A" like 65. A zero byte makes the result
        // an empty string.
        expr_results.resbuf[0] = static_cast<char>(n1 & 0xFF);
        expr_results.resbuf[1] = 0;
        return expr_results.resbuf;
    case UF_GTKEY:
        expr_results.resbuf[0] = static_cast<char>(tgetc() & 0xFF);
        expr_results.resbuf[1] = 0;
        return expr_results.resbuf;
    case UF_RND: {
        // abs(N1) in a wider type, so that the most negative number has a
        // divisor too; 0 has none.
        long long m = i1 < 0 ? -static_cast<long long>(i1) : i1;
        if (m == 0) return errorm;
        return itoa(static_cast<int>(ernd() % m + 1));
    }
    case UF_ABS: return itoa(mabs(i1));
    case UF_SINDEX: return itoa(sindex(arg1, arg2));
    case UF_ENV: {
        const char* e = std::getenv(arg1);
        // An unset variable gives an empty string, not "ERROR", and so cannot be told from one set
        // to nothing.
        copyn(expr_results.resbuf, e ? e : "", sizeof expr_results.resbuf);
        return expr_results.resbuf;
    }
    case UF_BIND: return transbind(arg1);
    case UF_EXIST: return ltos(fexist(arg1));
    case UF_FIND: {
        const char* path = flook(arg1, true);
        copyn(expr_results.resbuf, path ? path : "", sizeof expr_results.resbuf);
        return expr_results.resbuf;
    }
    case UF_BAND: return itoa(wrap(n1 & n2));
    case UF_BOR: return itoa(wrap(n1 | n2));
    case UF_BXOR: return itoa(wrap(n1 ^ n2));
    case UF_BNOT: return itoa(wrap(~n1));
    case UF_XLATE: return xlat(arg1, arg2, arg3);
    }
    return errorm;
}

char* getctext() {
    LineRef lp = curwp->dot_line;
    int used = llength(curbp, lp);
    // The line's length is kept apart from its text, so the copy is bounded by it and the
    // terminator added by hand. Longer lines are cut at NSTRING - 1 bytes.
    int n = used < NSTRING - 1 ? used : NSTRING - 1;
    std::memcpy(expr_results.rline, ltext(curbp, lp), n);
    expr_results.rline[n] = '\0';
    return expr_results.rline;
}

int putctext(const char* s) {
    // The kill runs from the point onward, so the point must be at the start for the whole line to
    // be replaced.
    curwp->dot_offset = 0;
    int status = killtext(STATUS_TRUE, 1);
    if (status != STATUS_TRUE) return status;
    status = linstr(s);
    if (status != STATUS_TRUE) return status;
    // The kill takes the line break along with the text, so a new one is added; that leaves the
    // point on the following line, and backline returns to the replaced one. The status reported
    // is that of the line break.
    status = lnewline();
    backline(STATUS_TRUE, 1);
    return status;
}
