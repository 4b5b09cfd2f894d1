/*
 * Decodes and encodes UTF-8, and derives character boundaries, screen columns, word membership and
 * case changes from it. Boundaries and display forms rest on utf8_seq: a byte it refuses counts as
 * a one-byte character, so a walk through malformed text still advances. Column counting goes from
 * strcols through chcol to chinfo, which looks in widthblocks, filled by chwidths, before asking
 * wcwidth. The global utf8mode decides whether bytes from 0x80 up are decoded or stand alone.
 */
#include "state/chars.h"
#include "state/edef.h"

#include <cwchar>
#include <cwctype>

void chwidths() {
    for (int b = 0; b < 0x10000 / 128; b++) {
        int w = wcwidth(static_cast<wchar_t>(b * 128));
        for (int cp = b * 128 + 1; cp < (b + 1) * 128 && w != -2; cp++)
            if (wcwidth(static_cast<wchar_t>(cp)) != w) w = -2;
        // Adding 2 turns the mixed mark -2 into 0, the value that sends chinfo to wcwidth. An
        // unprintable block (-1) is stored as 1, a two-column block as 4.
        widthblocks[b] = static_cast<signed char>(w + 2);
    }
}

int utf8_seq(const char* s, int n, int* code) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
    int c = u[0];
    int len;
    int cp;
    int min;
    if (c < 0x80) {
        *code = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;  // a continuation byte, C0, C1 or F5-FF: never a lead byte
    }
    // Refusing a cut-off sequence here keeps the loop from reading past the n bytes.
    if (n < len) return 0;
    for (int i = 1; i < len; i++) {
        if ((u[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (u[i] & 0x3F);
    }
    // Correct lead and continuation bits are not enough: E0 80 80 decodes to 0, below its minimum
    // 0x800, ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *code = cp;
    return len;
}

int utf8_put(int cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

bool utf8_unfinished(const char* s, int n) {
    int c = static_cast<unsigned char>(s[0]);
    // A byte that cannot lead a longer sequence gets length 1, so the next test reports it as
    // finished.
    int len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    if (!utf8mode || n <= 0 || n >= len) return false;
    for (int i = 1; i < n; i++)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    return true;
}

int chlen(const char* s, int n) {
    if (!utf8mode || static_cast<unsigned char>(s[0]) < 0x80) return 1;
    int cp;
    int len = utf8_seq(s, n, &cp);
    return len > 0 ? len : 1;
}

int chback(const char* s, int off) {
    if (!utf8mode || static_cast<unsigned char>(s[off - 1]) < 0x80) return off - 1;
    // A sequence ending at off starts at most 3 bytes before its last byte.
    for (int start = off - 2; start >= 0 && start >= off - 4; start--) {
        int cp;
        // The sequence must end exactly at off. With E2 82 AC and off 3, start 1 decodes to
        // nothing and start 0 gives 3, so 0 is returned.
        if (utf8_seq(s + start, off - start, &cp) == off - start) return start;
        if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;  // not a continuation: stop
    }
    return off - 1;
}

int chsnap(const char* s, int n, int off) {
    if (!utf8mode || off <= 0 || off >= n) return off;
    // Characters never start more than 3 bytes before a boundary inside them.
    for (int start = off - 1; start >= 0 && start >= off - 3; start--) {
        int cp;
        int len = utf8_seq(s + start, n - start, &cp);
        // Only a character reaching past off contains it: for E2 82 AC, off 1 moves back to 0.
        if (len > 0) return start + len > off ? start : off;
        if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) break;
    }
    return off;
}

CharInfo chinfo(const char* s, int n) {
    int c = static_cast<unsigned char>(s[0]);
    if (c == '\t') return {1, c, FORM_TAB, 0};
    if (c < 0x20 || c == 0x7F) return {1, c, FORM_CARET, 2};
    if (c < 0x80) return {1, c, FORM_TEXT, 1};
    if (!utf8mode) return {1, c, c <= 0x9F ? FORM_SUBST : FORM_TEXT, 1};
    int cp;
    int len = utf8_seq(s, n, &cp);
    if (len == 0) return {1, c, FORM_HEX, 4};
    int known = cp < 0x10000 ? widthblocks[cp >> 7] : 0;
    int w = known != 0 ? known - 2 : wcwidth(static_cast<wchar_t>(cp));
    // An unprintable character stays one unit of len bytes, so a two-byte one fills 8 columns.
    if (w < 0) return {len, cp, FORM_HEX, 4 * len};
    return {len, cp, FORM_TEXT, w};
}

int chcol(int col, const char* s, int n, int* len) {
    int c = static_cast<unsigned char>(s[0]);
    if (c >= 0x20 && c < 0x7F) {  // the common case first
        *len = 1;
        return col + 1;
    }
    CharInfo ci = chinfo(s, n);
    *len = ci.len;
    // Tab stops are 8 columns apart: columns 0 to 7 go to 8, column 8 to 16.
    if (ci.form == FORM_TAB) return (col | 7) + 1;
    return col + ci.width;
}

int strcols(const char* s, int n) {
    int col = 0;
    for (int i = 0; i < n;) {
        int len;
        // The running column is passed on because a tab's width depends on it: "a", tab, "b" gives
        // 1, 8, 9.
        col = chcol(col, s + i, n - i, &len);
        i += len;
    }
    return col;
}

bool chword(const char* s, int n) {
    int c = static_cast<unsigned char>(s[0]);
    if (c < 0x80 || !utf8mode)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    int cp;
    return utf8_seq(s, n, &cp) > 0 && iswalnum(static_cast<wint_t>(cp));
}

bool chcase(char* s, int len, bool up) {
    int c = static_cast<unsigned char>(s[0]);
    if (c < 0x80 || !utf8mode) {
        int want = c;
        if (up && c >= 'a' && c <= 'z') want = c - 0x20;
        if (!up && c >= 'A' && c <= 'Z') want = c + 0x20;
        s[0] = static_cast<char>(want);
        return want != c;
    }
    int cp;
    if (utf8_seq(s, len, &cp) != len) return false;
    int want = static_cast<int>(up ? towupper(static_cast<wint_t>(cp)) : towlower(static_cast<wint_t>(cp)));
    if (want == cp || want < 0 || want > 0x10FFFF || (want >= 0xD800 && want <= 0xDFFF)) return false;
    char out[4];
    // The change is made in place, so a different encoded length is refused, as when two-byte
    // U+0131 maps to the one-byte "I".
    if (utf8_put(want, out) != len) return false;
    for (int i = 0; i < len; i++) s[i] = out[i];
    return true;
}
