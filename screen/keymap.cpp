// The key decoder. After ESC, a byte that follows at once as "[" (CSI) or
// "O" (SS3) starts a control sequence, read to its end by its grammar:
// parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte
// 0x40-0x7E. A complete sequence is looked up; one that names no key is
// still consumed whole, so none of its bytes becomes text.
#include "screen/keymap.h"
#include "state/edef.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int takeahead() {
    int c = keydec.ahead[0];
    std::memmove(keydec.ahead, keydec.ahead + 1, (--keydec.nahead) * sizeof keydec.ahead[0]);
    return c;
}

// Puts a byte back in front of those read ahead: it is the next one read.
void giveback(int c) {
    if (keydec.nahead == static_cast<int>(sizeof keydec.ahead / sizeof keydec.ahead[0])) return;
    std::memmove(keydec.ahead + 1, keydec.ahead, keydec.nahead * sizeof keydec.ahead[0]);
    keydec.ahead[0] = c;
    keydec.nahead++;
}

int nextwait(const KeySource& src) { return keydec.nahead ? takeahead() : src.wait(); }
int nextwithin(const KeySource& src, int ms) { return keydec.nahead ? takeahead() : src.within(ms); }

// Whether some description string begins with seq, and whether one is it.
bool descprefix(const std::string& seq) {
    for (auto& d : keydec.desc)
        if (d.first.compare(0, seq.size(), seq) == 0) return true;
    return false;
}

int descexact(const std::string& seq) {
    for (auto& d : keydec.desc)
        if (d.first == seq) return d.second;
    return 0;
}

// The Ctrl form of a decoded key: FN^ and its letter, Home and End as
// FN^A and FN^E.
int ctrlform(int code) {
    int ch = code & 0xFF;
    if (ch == '<') return KEY_SPEC | KEY_CTRL | 'A';
    if (ch == '>') return KEY_SPEC | KEY_CTRL | 'E';
    return KEY_SPEC | KEY_CTRL | ch;
}

// The key of a modifier parameter: 1 (none) the key itself, 5 (Ctrl) its
// Ctrl form for cursor and editing keys; any other is no key of ours.
int modified(int code, int mod, bool fkey) {
    if (mod == 1) return code;
    if (mod == 5 && !fkey) return ctrlform(code);
    return KEY_UNKNOWN;
}

// The keys of CSI n ~ (n from 1 to 24), 0 where none.
int tildekey(int n, bool* fkey) {
    static const int edit[] = {0, FN('<'), FN('C'), FN('D'), FN('>'), FN('Z'), FN('V'), FN('<'), FN('>')};
    *fkey = false;
    if (n >= 1 && n <= 8) return edit[n];
    *fkey = true;
    if (n >= 11 && n <= 15) return FN('1' + n - 11);                  // F1-F5
    if (n >= 17 && n <= 21) return FN(n == 21 ? '0' : '6' + n - 17);  // F6-F10
    return 0;
}

// The key of a final letter: the cursor keys, Home and End, F1-F4.
int letterkey(int f, bool* fkey) {
    *fkey = false;
    switch (f) {
    case 'A': return FN('P');
    case 'B': return FN('N');
    case 'C': return FN('F');
    case 'D': return FN('B');
    case 'H': return FN('<');
    case 'F': return FN('>');
    }
    *fkey = true;
    if (f >= 'P' && f <= 'S') return FN('1' + f - 'P');
    return 0;
}

// The key of a sequence by the built-in forms; KEY_UNKNOWN when none.
int builtin(const std::string& seq) {
    if (seq.size() < 3 || seq[0] != 0x1B) return KEY_UNKNOWN;
    char intro = seq[1];
    std::string body = seq.substr(2);
    // The Linux console's F1-F5: CSI [ A ... CSI [ E.
    if (intro == '[' && body.size() == 2 && body[0] == '[') {
        if (body[1] >= 'A' && body[1] <= 'E') return FN('1' + body[1] - 'A');
        return KEY_UNKNOWN;
    }
    int f = static_cast<unsigned char>(body.back());
    body.pop_back();
    // Parameters: numbers separated by ';' (empty numbers count as 1).
    std::vector<int> params;
    if (!body.empty()) {
        int n = 0;
        bool digits = false;
        for (char ch : body) {
            if (ch == ';') {
                params.push_back(digits ? n : 1);
                n = 0;
                digits = false;
            } else if (ch >= '0' && ch <= '9') {
                if (n < 10000) n = n * 10 + (ch - '0');
                digits = true;
            } else {
                return KEY_UNKNOWN;  // private markers or intermediates: no key of ours
            }
        }
        params.push_back(digits ? n : 1);
    }
    if (params.size() > 2) return KEY_UNKNOWN;
    int mod = params.size() == 2 ? params[1] : 1;
    bool fkey = false;

    if (intro == 'O' && params.empty()) {
        // rxvt's Ctrl and the cursor keys: SS3 a-d.
        switch (f) {
        case 'a': return ctrlform(FN('P'));
        case 'b': return ctrlform(FN('N'));
        case 'c': return ctrlform(FN('F'));
        case 'd': return ctrlform(FN('B'));
        }
    }
    if (f == '~' || f == '^') {
        if (params.empty()) return KEY_UNKNOWN;
        if (f == '~' && params.size() == 1 && params[0] == 200) return KM_PASTE_BEGIN;
        if (f == '~' && params.size() == 1 && params[0] == 201) return KM_PASTE_END;
        if (intro != '[') return KEY_UNKNOWN;
        int code = tildekey(params[0], &fkey);
        if (code == 0) return KEY_UNKNOWN;
        if (f == '^') {  // rxvt's Ctrl form of the editing keys
            if (params.size() != 1) return KEY_UNKNOWN;
            return modified(code, 5, fkey);
        }
        return modified(code, mod, fkey);
    }
    int code = letterkey(f, &fkey);
    if (code == 0) return KEY_UNKNOWN;
    // CSI 1;5C and its like: the first parameter is 1 (or left out).
    if (!params.empty() && params[0] != 1) return KEY_UNKNOWN;
    if (params.size() == 1) return KEY_UNKNOWN;
    return modified(code, mod, fkey);
}

// Whether seq is a mouse report in the SGR form, CSI < b ; x ; y M (a
// press or a move) or m (a release), and then the event it reports in ev.
bool sgrmouse(const std::string& seq, MouseEvent* ev) {
    if (seq.size() < 4 || seq[1] != '[' || seq[2] != '<') return false;
    char f = seq.back();
    if (f != 'M' && f != 'm') return false;
    int v[3] = {0, 0, 0};
    int n = 0;
    bool digits = false;
    for (size_t i = 3; i + 1 < seq.size(); i++) {
        char ch = seq[i];
        if (ch == ';') {
            if (!digits || ++n == 3) return false;
            digits = false;
        } else if (ch >= '0' && ch <= '9') {
            if (v[n] < 100000) v[n] = v[n] * 10 + (ch - '0');
            digits = true;
        } else {
            return false;
        }
    }
    if (n != 2 || !digits) return false;
    int b = v[0];
    ev->motion = (b & 32) != 0;
    ev->button = b & ~(4 | 8 | 16 | 32);  // without Shift, Meta, Ctrl and the move bit
    ev->press = f == 'M';
    ev->col = v[1] > 0 ? v[1] - 1 : 0;
    ev->row = v[2] > 0 ? v[2] - 1 : 0;
    return true;
}

// The older form of a mouse report, CSI M and three bytes (each a number
// plus 32), which a terminal that lacks the SGR form may send: the event in
// ev. The three bytes are taken as they come, so none of them becomes text.
void x10mouse(const KeySource& src, MouseEvent* ev) {
    int v[3];
    for (int& b : v) {
        b = nextwithin(src, escdelay);
        if (b < 0) b = 32;
        b -= 32;
    }
    int b = v[0] & ~(4 | 8 | 16 | 32);
    ev->motion = (v[0] & 32) != 0;
    ev->press = b != MOUSE_NONE;
    ev->button = b;
    ev->col = v[1] > 0 ? v[1] - 1 : 0;
    ev->row = v[2] > 0 ? v[2] - 1 : 0;
}

enum Read { COMPLETE, TIMEDOUT, BROKEN };

// The longest sequence kept; a longer one is still read to its end, and
// names no key.
constexpr size_t MAXSEQ = 32;

// Reads the rest of a control sequence whose introducer ends seq.
Read readsequence(const KeySource& src, std::string& seq) {
    bool intermediates = false;
    for (;;) {
        int b = nextwithin(src, escdelay);
        if (b < 0) return TIMEDOUT;
        if (b >= 0x30 && b <= 0x3F && !intermediates) {
            if (seq.size() < MAXSEQ) seq += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x2F) {
            if (seq.size() < MAXSEQ) seq += static_cast<char>(b);
            intermediates = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            seq += static_cast<char>(b);
            // CSI [ is the Linux console's prefix of F1-F5: one more byte.
            if (seq == "\x1b[[") continue;
            return COMPLETE;
        } else {
            giveback(b);  // not part of a sequence: it is the next key
            return BROKEN;
        }
    }
}

// Adds one byte to the paste text. When the text finds no more memory the
// paste is marked incomplete and the rest of it is dropped, so that what is
// kept is its start, without a gap, and its insertion can say so.
void pastebyte(int c) {
    if (paste.incomplete) return;
    if (paste.used == paste.cap) {
        size_t ncap = paste.cap ? paste.cap * 2 : 256;
        char* n = static_cast<char*>(std::realloc(paste.text, ncap));
        if (n == nullptr) {
            paste.incomplete = true;
            return;
        }
        paste.text = n;
        paste.cap = ncap;
    }
    paste.text[paste.used++] = static_cast<char>(c);
}

// Reads a paste up to its end marker, which is left out. A terminal that
// stops sending for KM_PASTE_GAP ends the paste where it is.
void readpaste(const KeySource& src) {
    static const char endmark[] = "\x1b[201~";
    constexpr size_t ENDLEN = sizeof endmark - 1;
    paste.used = 0;
    paste.incomplete = false;
    size_t matched = 0;  // bytes of the end marker seen, held out of the text
    for (;;) {
        int b = nextwithin(src, KM_PASTE_GAP);
        if (b < 0) break;
        if (b == static_cast<unsigned char>(endmark[matched])) {
            if (++matched == ENDLEN) return;
            continue;
        }
        // A partial marker was text after all.
        for (size_t i = 0; i < matched; i++) pastebyte(endmark[i]);
        matched = 0;
        if (b == endmark[0]) {
            matched = 1;
            continue;
        }
        pastebyte(b);
    }
    for (size_t i = 0; i < matched; i++) pastebyte(endmark[i]);
}

}  // namespace

void kmclear() {
    keydec.desc.clear();
    keydec.nahead = 0;
}

void kmadd(const char* seq, int code) {
    if (seq == nullptr || seq[0] != 0x1B || seq[1] == 0) return;
    keydec.desc.emplace_back(seq, code);
}

void kmsetdelay(const char* text) {
    escdelay = 25;
    if (text == nullptr || *text == 0) return;
    long v = 0;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') return;
        if (v < 100000) v = v * 10 + (*p - '0');
    }
    escdelay = static_cast<int>(v > 10000 ? 10000 : v);
}

void kmload(const char* (*getstr)(const char* id)) {
    static const struct {
        const char* id;
        int code;
    } caps[] = {
        {"ku", FN('P')},
        {"kd", FN('N')},
        {"kl", FN('B')},
        {"kr", FN('F')},
        {"kh", FN('<')},
        {"@7", FN('>')},
        {"kP", FN('Z')},
        {"kN", FN('V')},
        {"kD", FN('D')},
        {"kI", FN('C')},
        {"k1", FN('1')},
        {"k2", FN('2')},
        {"k3", FN('3')},
        {"k4", FN('4')},
        {"k5", FN('5')},
        {"k6", FN('6')},
        {"k7", FN('7')},
        {"k8", FN('8')},
        {"k9", FN('9')},
        {"k;", FN('0')},
    };
    kmclear();
    for (auto& c : caps) kmadd(getstr(c.id), c.code);
    kmsetdelay(std::getenv("ESCDELAY"));
}

int kmlookup(const std::string& seq) {
    if (int code = descexact(seq)) return code;
    return builtin(seq);
}

int kmread(const KeySource& src) {
    for (;;) {
        int c = nextwait(src);
        if (c != 0x1B) return c;
        int d = nextwithin(src, escdelay);
        if (d < 0) return 0x1B;
        std::string seq = "\x1b";
        seq += static_cast<char>(d);
        int code;
        if (d == '[' || d == 'O') {
            Read r = readsequence(src, seq);
            if (r == TIMEDOUT && seq.size() == 2) {
                giveback(d);  // ESC [ and nothing more: the meta prefix and "["
                return 0x1B;
            }
            if (r != COMPLETE) return KEY_UNKNOWN;
            if (sgrmouse(seq, &mouseev)) return KEY_MOUSE;
            code = kmlookup(seq);
            if (code == KEY_UNKNOWN && seq == "\x1b[M") {
                x10mouse(src, &mouseev);
                return KEY_MOUSE;
            }
        } else if (descprefix(seq)) {
            // A description string outside the grammar: read while it may
            // still be one.
            while (descprefix(seq) && !descexact(seq)) {
                int b = nextwithin(src, escdelay);
                if (b < 0) break;
                seq += static_cast<char>(b);
            }
            code = descexact(seq);
            if (code == 0) {
                for (size_t i = seq.size() - 1; i >= 1; i--) giveback(static_cast<unsigned char>(seq[i]));
                return 0x1B;
            }
        } else {
            giveback(d);
            return 0x1B;
        }
        if (code == KM_PASTE_BEGIN) {
            readpaste(src);
            return KEY_PASTE;
        }
        if (code == KM_PASTE_END) continue;  // an end marker with no paste: dropped
        return code;
    }
}
