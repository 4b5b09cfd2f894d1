// Command lines: the tokenizer, the argument readers through which every
// prompt takes its reply, and execute-named-command.
//
// While clexec is on, a prompt does not read the keyboard: nextarg cuts the
// next token off execstr, the rest of the command line being executed.
#include "core/editor.h"

#include <cstring>

const char* execstr = nullptr;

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
    dst[n] = 0;
    return src;
}

int nextarg(const char* prompt, char* buffer, int size, int terminator) {
    if (!clexec) return getstring(prompt, buffer, size, terminator);

    // PLACEHOLDER: until expressions are evaluated, a token's value is the
    // token itself, with the leading quote of a string literal removed.
    char tok[NSTRING];
    execstr = token(execstr ? execstr : "", tok, NSTRING);
    const char* value = tok[0] == '"' ? tok + 1 : tok;
    std::size_t n = std::strlen(value);
    if (size < 1) return STATUS_TRUE;
    if (n > static_cast<std::size_t>(size - 1)) n = size - 1;
    std::memcpy(buffer, value, n);
    buffer[n] = 0;
    return STATUS_TRUE;
}

int macarg(char* buf) {
    int saved = clexec;
    clexec = true;
    int status = nextarg("", buf, NSTRING, ctoec('\n'));
    clexec = saved;
    return status;
}

// PLACEHOLDER: command files are not run yet; a startup file found is
// accepted as if it had run.
int dofile(const char*) { return STATUS_TRUE; }

int namedcmd(int has_arg, int count) {
    mlwrite(": ");
    CommandFn kfunc = getname();
    if (!kfunc) {
        mlwrite("[No such function]");
        return STATUS_FALSE;
    }
    return kfunc(has_arg, count);
}

// PLACEHOLDER: the commands below are not built yet.
int execbuf(int, int) { return notavail(); }
int execcmd(int, int) { return notavail(); }
int execfile(int, int) { return notavail(); }
int cbuf1(int, int) { return notavail(); }
int cbuf2(int, int) { return notavail(); }
int cbuf3(int, int) { return notavail(); }
int cbuf4(int, int) { return notavail(); }
int cbuf5(int, int) { return notavail(); }
int cbuf6(int, int) { return notavail(); }
int cbuf7(int, int) { return notavail(); }
int cbuf8(int, int) { return notavail(); }
int cbuf9(int, int) { return notavail(); }
int cbuf10(int, int) { return notavail(); }
int cbuf11(int, int) { return notavail(); }
int cbuf12(int, int) { return notavail(); }
int cbuf13(int, int) { return notavail(); }
int cbuf14(int, int) { return notavail(); }
int cbuf15(int, int) { return notavail(); }
int cbuf16(int, int) { return notavail(); }
int cbuf17(int, int) { return notavail(); }
int cbuf18(int, int) { return notavail(); }
int cbuf19(int, int) { return notavail(); }
int cbuf20(int, int) { return notavail(); }
int cbuf21(int, int) { return notavail(); }
int cbuf22(int, int) { return notavail(); }
int cbuf23(int, int) { return notavail(); }
int cbuf24(int, int) { return notavail(); }
int cbuf25(int, int) { return notavail(); }
int cbuf26(int, int) { return notavail(); }
int cbuf27(int, int) { return notavail(); }
int cbuf28(int, int) { return notavail(); }
int cbuf29(int, int) { return notavail(); }
int cbuf30(int, int) { return notavail(); }
int cbuf31(int, int) { return notavail(); }
int cbuf32(int, int) { return notavail(); }
int cbuf33(int, int) { return notavail(); }
int cbuf34(int, int) { return notavail(); }
int cbuf35(int, int) { return notavail(); }
int cbuf36(int, int) { return notavail(); }
int cbuf37(int, int) { return notavail(); }
int cbuf38(int, int) { return notavail(); }
int cbuf39(int, int) { return notavail(); }
int cbuf40(int, int) { return notavail(); }
int execproc(int, int) { return notavail(); }
int storemac(int, int) { return notavail(); }
int storeproc(int, int) { return notavail(); }
