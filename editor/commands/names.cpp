// Finding commands by name and by key, and spelling keys: the lookups over
// the command name table `names` and the key bindings `keytab` that the
// command loop, the binding commands and the macro language share.
#include "editor/commands/names.h"
#include "state/edef.h"

#include <cstring>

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
