// The termcap terminal driver: reads the terminal's description and sends
// its control strings.
#include "screen/tcap.h"
#include "screen/display.h"
#include "screen/keymap.h"
#include "screen/termio.h"
#include "state/edef.h"

#include <sys/ioctl.h>
#include <termcap.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sends bytes as they are, not through the padding routine.
void sendraw(const char* s) {
    while (*s) ttputc(static_cast<unsigned char>(*s++));
}

// Whether the terminal understands ESC[?2004h: xterm and the terminals
// that share its name, tmux and screen, or a description that says so.
bool haspaste(const char* tv) {
    static const char* const prefixes[] = {"xterm", "rxvt", "tmux", "screen"};
    for (const char* p : prefixes)
        if (strncmp(tv, p, strlen(p)) == 0) return true;
    for (const char* id : {"BE", "BD", "PS", "PE"})
        if (tgetstr(id, nullptr) != nullptr) return true;
    return false;
}

// Whether the terminal reports the mouse in the SGR form (ESC[?1006h):
// xterm and the terminals that share its name, tmux and screen, or a
// description with a mouse key ("Km").
bool hasmouse(const char* tv) {
    static const char* const prefixes[] = {"xterm", "rxvt", "tmux", "screen"};
    for (const char* p : prefixes)
        if (strncmp(tv, p, strlen(p)) == 0) return true;
    return tgetstr("Km", nullptr) != nullptr;
}

// Whether the terminal takes text for its clipboard (OSC 52): xterm and the
// terminals that share its name, tmux (also under the names of screen), or
// a description that says how ("Ms").
bool hasclipboard(const char* tv) {
    static const char* const prefixes[] = {"xterm", "tmux", "screen"};
    for (const char* p : prefixes)
        if (strncmp(tv, p, strlen(p)) == 0) return true;
    return tgetstr("Ms", nullptr) != nullptr;
}

// The switches of the mouse reports: presses and releases, moves while a
// button is held, the SGR form; and the same off again, the other way round.
constexpr char MOUSE_ON[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// Sends the switch that turns the reports on or off when the terminal is
// not that way already.
void mousesend(bool on) {
    if (tcap.mouseon == on) return;
    sendraw(on ? MOUSE_ON : MOUSE_OFF);
    tcap.mouseon = on;
}

void tcapmouse(int on) {
    tcap.mousewant = on != 0;
    if (ttystate.ttisopen) mousesend(tcap.mousewant);
}

// The bytes of base64, three bytes of text in four characters.
void base64(const char* text, size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n; i += 3) {
        unsigned v = p[i] << 16;
        if (i + 1 < n) v |= p[i + 1] << 8;
        if (i + 2 < n) v |= p[i + 2];
        ttputc(digits[(v >> 18) & 63]);
        ttputc(digits[(v >> 12) & 63]);
        ttputc(i + 1 < n ? digits[(v >> 6) & 63] : '=');
        ttputc(i + 2 < n ? digits[v & 63] : '=');
    }
}

// OSC 52 with the clipboard ("c") as its target, the text in base64, ended
// by BEL; it goes out with the next flush of the terminal's output.
void tcapclipboard(const char* text, size_t n) {
    sendraw("\x1b]52;c;");
    base64(text, n);
    ttputc(7);
}

// The alternate screen is entered before the first drawing, not at open:
// a shell command's output, shown at once after it with "[End]", stays on
// the screen where it was written.
void enterscreen() {
    if (!tcap.tipending) return;
    tcap.tipending = false;
    putpad(tcap.TI.c_str());
    tcap.inalt = true;
}

// Ends the program on an unusable terminal description: at start-up the
// message is printed and the program exits with status 1. When the terminal is
// opened again later (after a shell escape) the description already in use
// stays, so that no text is lost.
bool tcapfail(const char* msg) {
    if (tcap.tcapread) return false;
    fatal_exit(1, msg);
}

int tcapputc(int c) {
    ttputc(c);
    return c;
}

size_t plen(const char* s) { return s ? strlen(s) : 0; }

// The cheapest way to insert n characters: 0 by "IC", 1 in insert mode, 2
// by "ic" before each, -1 when there is none.
int insertway(int n, size_t* cost) {
    const size_t none = static_cast<size_t>(-1);
    size_t by_n = tcap.ICN ? strlen(tgoto(tcap.ICN, 0, n)) : none;
    size_t by_mode = tcap.IM && tcap.EI
        ? strlen(tcap.IM) + strlen(tcap.EI) + n * (plen(tcap.IC1) + plen(tcap.IP))
        : none;
    size_t by_one = tcap.IC1 && !tcap.IM ? n * (strlen(tcap.IC1) + plen(tcap.IP)) : none;
    size_t best = std::min({by_n, by_mode, by_one});
    *cost = best;
    if (best == none) return -1;
    return best == by_n ? 0 : best == by_mode ? 1 : 2;
}

void tcapinsert(const char* s, int n) {
    size_t cost;
    int way = insertway(n, &cost);
    if (way == 0) {
        putpad(tgoto(tcap.ICN, 0, n));
        for (int i = 0; i < n; i++) ttputc(static_cast<unsigned char>(s[i]));
        return;
    }
    if (way == 1) putpad(tcap.IM);
    for (int i = 0; i < n; i++) {
        putpad(tcap.IC1);
        ttputc(static_cast<unsigned char>(s[i]));
        putpad(tcap.IP);
    }
    if (way == 1) putpad(tcap.EI);
}

void tcapdelete(int n) {
    putpad(tcap.DM);
    if (tcap.DCN && (!tcap.DC1 || strlen(tgoto(tcap.DCN, 0, n)) < n * strlen(tcap.DC1)))
        putpad(tgoto(tcap.DCN, 0, n));
    else
        for (int i = 0; i < n; i++) putpad(tcap.DC1);
    putpad(tcap.ED);
}

// Copies the description's strings named by ids[0..n) into the store buf of
// `size` bytes, setting *into[i] to each copy; a string the description
// lacks, or one that no longer fits, is null.
void loadstrings(const char* const ids[], char** const into[], size_t n, char* buf, size_t size) {
    char* p = buf;
    for (size_t i = 0; i < n; i++) {
        *into[i] = nullptr;
        const char* got = tgetstr(ids[i], nullptr);
        size_t len = plen(got) + 1;
        if (got == nullptr || len > static_cast<size_t>(buf + size - p)) continue;
        memcpy(p, got, len);
        *into[i] = p;
        p += len;
    }
}

// Loads the strings for inserting and deleting characters and installs the
// driver's operations for those the terminal has.
void loadedit() {
    static const char* const ids[] = {"IC", "ic", "im", "ei", "ip", "DC", "dc", "dm", "ed"};
    char** const into[]
        = {&tcap.ICN, &tcap.IC1, &tcap.IM, &tcap.EI, &tcap.IP, &tcap.DCN, &tcap.DC1, &tcap.DM, &tcap.ED};
    loadstrings(ids, into, sizeof ids / sizeof ids[0], tcap.editbuf, sizeof tcap.editbuf);
    // Insert mode must be left again, and delete mode too.
    if (!tcap.EI) tcap.IM = nullptr;
    if (!tcap.ED) tcap.DM = nullptr;
    size_t cost;
    term.insert_text = insertway(1, &cost) >= 0 ? tcapinsert : nullptr;
    term.delete_chars = tcap.DCN || tcap.DC1 ? tcapdelete : nullptr;
}

// The strings that do something n times: by the parameterised string or
// by repeating the single one, whichever is shorter; empty when there is
// neither.
std::string ntimes(const char* by_n, const char* one, int n) {
    std::string rep;
    if (one)
        for (int i = 0; i < n; i++) rep += one;
    if (by_n) {
        std::string once = tgoto(by_n, 0, n);
        if (!one || once.size() < rep.size()) return once;
    }
    return rep;
}

std::string motion(int row) { return tgoto(tcap.CM, 0, row); }

void tcapnextrow() {
    enterscreen();
    putpad(tcap.CR);
    putpad(tcap.DO);
}

// The strings that scroll top..bottom by n, the cheapest of the ways the
// terminal has: within a scrolling region, or by deleting rows at one end
// and inserting as many at the other. Empty when it has none.
std::vector<std::string> scrollway(int top, int bottom, int n) {
    int k = n > 0 ? n : -n;
    std::vector<std::string> best;
    size_t cost = static_cast<size_t>(-1);
    auto consider = [&](std::vector<std::string> way) {
        size_t c = 0;
        for (const std::string& s : way) {
            if (s.empty()) return;
            c += s.size();
        }
        if (c < cost) cost = c, best = std::move(way);
    };
    if (tcap.CS) {
        std::string region = tgoto(tcap.CS, bottom, top);
        std::string whole = tgoto(tcap.CS, term.max_rows, 0);
        if (n > 0)
            consider({region, motion(bottom), ntimes(tcap.SFN, tcap.SF1, k), whole});
        else
            consider({region, motion(top), ntimes(tcap.SRN, tcap.SR1, k), whole});
    }
    std::string del = ntimes(tcap.DLN, tcap.DL1, k), ins = ntimes(tcap.ALN, tcap.AL1, k);
    if (n > 0)
        consider({motion(top), del, motion(bottom - k + 1), ins});
    else
        consider({motion(bottom - k + 1), del, motion(top), ins});
    return best;
}

void tcapscroll(int top, int bottom, int n) {
    enterscreen();
    for (const std::string& s : scrollway(top, bottom, n)) putpad(s.c_str());
}

// Loads the strings for moving and scrolling and installs the driver's
// operations for those the terminal has.
void loadmoves() {
    static const char* const ids[] = {"ho", "cr", "do", "cs", "sf", "SF", "sr", "SR", "al", "AL", "dl", "DL"};
    char** const into[] = {&tcap.HO, &tcap.CR, &tcap.DO, &tcap.CS, &tcap.SF1, &tcap.SFN, &tcap.SR1, &tcap.SRN,
        &tcap.AL1, &tcap.ALN, &tcap.DL1, &tcap.DLN};
    loadstrings(ids, into, sizeof ids / sizeof ids[0], tcap.movebuf, sizeof tcap.movebuf);
    // Scrolling must work both ways for the region to be of use.
    if (!(tcap.SF1 || tcap.SFN) || !(tcap.SR1 || tcap.SRN)) tcap.CS = nullptr;
    if (!(tcap.AL1 || tcap.ALN) || !(tcap.DL1 || tcap.DLN))
        tcap.AL1 = tcap.ALN = tcap.DL1 = tcap.DLN = nullptr;
    // From just past the last column a terminal with automatic margins and
    // no newline glitch has already wrapped, so that the row would be skipped.
    bool wrapsafe = !tgetflag("am") || tgetflag("xn");
    term.next_row = tcap.CR && tcap.DO && wrapsafe ? tcapnextrow : nullptr;
    term.scroll = tcap.CS || tcap.AL1 || tcap.ALN ? tcapscroll : nullptr;
}

// What the terminal can show of face f: a colour it lacks is its own, an
// attribute it lacks is left out.
Face showable(Face f) {
    if (f.fg != COLOR_DEFAULT && f.fg >= tcap.colors) f.fg = COLOR_DEFAULT;
    if (f.bg != COLOR_DEFAULT && f.bg >= tcap.colors) f.bg = COLOR_DEFAULT;
    if (!tcap.MD) f.attrs &= ~FACE_BOLD;
    if (!tcap.US) f.attrs &= ~FACE_UNDERLINE;
    return f;
}

// The strings that change the colours from those of `from` to those of
// `to`. With `lost` the colours of `from` other than the terminal's own may
// have been reset (by "me" or "se") and are set again when wanted.
std::string colorstrings(Face from, Face to, bool lost) {
    constexpr int UNKNOWN = -1;
    int fg = lost && from.fg != COLOR_DEFAULT ? UNKNOWN : from.fg;
    int bg = lost && from.bg != COLOR_DEFAULT ? UNKNOWN : from.bg;
    std::string s;
    // Only "op" brings a colour back to the terminal's own, and it does both.
    if ((to.fg == COLOR_DEFAULT && fg != COLOR_DEFAULT) || (to.bg == COLOR_DEFAULT && bg != COLOR_DEFAULT)) {
        s += tcap.OP;
        fg = bg = COLOR_DEFAULT;
    }
    if (to.fg != fg) s += tgoto(tcap.AF, 0, to.fg);
    if (to.bg != bg) s += tgoto(tcap.AB, 0, to.bg);
    return s;
}

// The strings that show face `to` afresh, its attributes and colours set
// again after "me" (sent first when `reset`; stand-out goes back on after
// it) or after a "se" that may have turned them off.
std::string freshface(Face from, Face to, bool reset) {
    std::string s;
    if (reset) {
        s += tcap.ME;
        if (tcap.standout && tcap.SO) s += tcap.SO;
    }
    if (to.attrs & FACE_BOLD) s += tcap.MD;
    if (to.attrs & FACE_UNDERLINE) s += tcap.US;
    return s + colorstrings(from, to, true);
}

// The fewest bytes that change the face from `from` to `to` (both
// showable): switching on and off only what changes, or "me" and the new
// face afresh. Bold goes off only by "me", and underline by "me" when the
// terminal has no "ue".
std::string facestrings(Face from, Face to) {
    int on = to.attrs & ~from.attrs, off = from.attrs & ~to.attrs;
    bool direct = !(off & FACE_BOLD) && (!(off & FACE_UNDERLINE) || tcap.UE);
    std::string changes;
    if (direct) {
        if (off & FACE_UNDERLINE) changes += tcap.UE;
        if (on & FACE_BOLD) changes += tcap.MD;
        if (on & FACE_UNDERLINE) changes += tcap.US;
        changes += colorstrings(from, to, false);
        if (!tcap.ME) return changes;
    }
    std::string afresh = freshface(from, to, true);
    return direct && changes.size() <= afresh.size() ? changes : afresh;
}

void tcapface(Face face) {
    Face to = showable(face);
    if (to == tcap.face) return;
    putpad(facestrings(tcap.face, to).c_str());
    tcap.face = to;
}

// Loads the strings for faces and installs the driver's operation when the
// terminal can show colours, bold or underline. Colours need a way to set
// both and "op" to bring them back; bold needs "me" to end it, underline
// "ue" or "me".
void loadfaces() {
    char *sf, *sb;
    static const char* const ids[] = {"AF", "AB", "op", "me", "md", "us", "ue", "Sf", "Sb"};
    char** const into[] = {&tcap.AF, &tcap.AB, &tcap.OP, &tcap.ME, &tcap.MD, &tcap.US, &tcap.UE, &sf, &sb};
    loadstrings(ids, into, sizeof ids / sizeof ids[0], tcap.facebuf, sizeof tcap.facebuf);
    if (!tcap.AF || !tcap.AB) tcap.AF = sf, tcap.AB = sb;
    tcap.colors = tcap.AF && tcap.AB && tcap.OP ? std::max(tgetnum("Co"), 0) : 0;
    if (!tcap.ME) tcap.MD = nullptr;
    if (!tcap.UE && !tcap.ME) tcap.US = nullptr;
    term.set_face = tcap.colors > 0 || tcap.MD || tcap.US ? tcapface : nullptr;
    term.colors = tcap.colors;
}

// Reads the entry, checks it and fills tcapbuf; false when the description
// already in use must be kept.
bool tcapload() {
    const char* tv = getenv("TERM");
    if (tv == nullptr) return tcapfail("Environment variable TERM not defined!");

    if (tgetent(tcap.tcbuf, tv) != 1) {
        // The name comes from the environment; fatal_exit prints it in
        // caret form, so that it cannot drive the terminal it is shown on.
        std::string msg = std::string("Unknown terminal type ") + tv + "!";
        return tcapfail(msg.c_str());
    }

    int li = tgetnum("li");
    int co = tgetnum("co");
    if (tcap.tcapread) {
        // Opened again (after a shell command or a suspension): the library
        // answers from the entry it loaded first, with the size the terminal
        // had then. The terminal's own size, when it tells it, is the one now.
        winsize ws = {};
        if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            li = ws.ws_row;
            co = ws.ws_col;
        }
    }
    // A screen needs a text row, a mode line and the message line.
    if (li < 3) return tcapfail("termcap entry incomplete (lines)");
    if (co < 1) return tcapfail("Termcap entry incomplete (columns)");

    // Each string is fetched from the library's own copy of the entry and
    // measured; nothing is copied until the total is known to fit.
    static const char* const ids[] = {"pc", "cl", "cm", "ce", "up", "se", "so"};
    constexpr int NIDS = sizeof ids / sizeof ids[0];
    const char* got[NIDS];
    size_t total = 0;
    for (int i = 0; i < NIDS; i++) {
        got[i] = tgetstr(ids[i], nullptr);
        if (got[i] != nullptr) total += strlen(got[i]) + 1;
    }
    const char* pc = got[0];
    if (got[1] == nullptr || got[2] == nullptr || got[4] == nullptr)
        return tcapfail("Incomplete termcap entry\n");
    if (total > sizeof tcap.tcapbuf) return tcapfail("Terminal description too big!\n");

    char* copies[NIDS];
    char* p = tcap.tcapbuf;
    for (int i = 0; i < NIDS; i++) {
        copies[i] = nullptr;
        if (got[i] == nullptr) continue;
        size_t n = strlen(got[i]) + 1;
        memcpy(p, got[i], n);
        copies[i] = p;
        p += n;
    }
    PC = pc != nullptr ? pc[0] : 0;
    tcap.CL = copies[1];
    tcap.CM = copies[2];
    tcap.CE = copies[3];
    UP = copies[4];
    tcap.SE = copies[5];
    tcap.SO = copies[6];
    revexist = tcap.SO != nullptr;
    eolexist = tcap.CE != nullptr;

    loadedit();
    loadmoves();
    loadfaces();
    const char* ti = tgetstr("ti", nullptr);
    const char* te = tgetstr("te", nullptr);
    tcap.TI = ti != nullptr && te != nullptr ? ti : "";
    tcap.TE = ti != nullptr && te != nullptr ? te : "";
    tcap.pastemode = haspaste(tv);
    term.mouse = hasmouse(tv) ? tcapmouse : nullptr;
    term.clipboard = hasclipboard(tv) ? tcapclipboard : nullptr;
    kmload([](const char* id) -> const char* { return tgetstr(id, nullptr); });

    if (tcap.tcapread && (li - 1 != term.max_rows || co != term.max_cols)) vtsizechanged();
    term.rows = term.max_rows = li - 1;
    term.cols = term.max_cols = co;
    tcap.tcapread = true;
    return true;
}

}  // namespace

void tcapopen() {
    tcapload();
    tcap.face = Face {};
    tcap.standout = false;
    ttopen();
    if (tcap.pastemode) sendraw("\x1b[?2004h");
    if (tcap.mousewant) mousesend(true);
    tcap.tipending = !tcap.TI.empty();
}

void tcapclose() {
    if (term.set_face) tcapface(Face {});
    if (tcap.pastemode) sendraw("\x1b[?2004l");
    mousesend(false);  // wanted still: open turns the reports on again
    tcap.tipending = false;
    if (tcap.inalt) putpad(tcap.TE.c_str());
    tcap.inalt = false;
    ttflush();
    ttclose();
}

void tcapmouseoff() {
    if (tcap.mouseon) (void)!write(1, MOUSE_OFF, sizeof MOUSE_OFF - 1);
}

void tcapleavescreen() {
    if (!tcap.inalt) return;
    putpad(tcap.TE.c_str());
    tcap.inalt = false;
    ttflush();
}

int tcapgetc() {
    const KeySource src = {ttgetc, ttgetwithin};
    int c = kmread(src);
    if (c == KEY_RESIZE) tcapresize();
    return c;
}

void tcapresize() {
    int li, co;
    if (!ttgetsize(&li, &co)) return;
    // A screen needs a text row, a mode line and the message line, and one
    // column: a smaller terminal is drawn as if it had those.
    li = std::max(li, 3);
    co = std::max(co, 1);
    if (li - 1 == term.max_rows && co == term.max_cols && term.rows == li - 1 && term.cols == co) return;
    term.rows = term.max_rows = li - 1;
    term.cols = term.max_cols = co;
    term.margin = co / 10;
    term.scroll_size = co - 2 * term.margin;
    vtsizechanged();
}

void tcapkopen() { sres = "NORMAL"; }
void tcapkclose() { }

void tcapmove(int row, int col) {
    enterscreen();
    if (row >= 0 && col >= 0 && (row != 0 || col != 0 || !tcap.HO)
        && std::strcmp(tcap.CM, "\x1b[%i%p1%d;%p2%dH") == 0) {
        // The motion of nearly every terminal, written as tgoto would write
        // it but without its interpreter: the ruler moves the cursor to its
        // mode line and back on every key.
        auto number = [](int n) {
            char d[12];
            int k = 0;
            do d[k++] = static_cast<char>('0' + n % 10);
            while ((n /= 10) > 0 && k < 12);
            while (k > 0) ttputc(d[--k]);
        };
        ttputc(0x1b);
        ttputc('[');
        number(row + 1);
        ttputc(';');
        number(col + 1);
        ttputc('H');
        return;
    }
    const char* to = tgoto(tcap.CM, col, row);
    putpad(row == 0 && col == 0 && tcap.HO && strlen(tcap.HO) < strlen(to) ? tcap.HO : to);
}

void tcapeeol() {
    if (tcap.CE) putpad(tcap.CE);
}

void tcapeeop() {
    enterscreen();
    putpad(tcap.CL);
}

void tcapbeep() { ttputc(7); }

void tcaprev(int on) {
    tcap.standout = on != 0;
    if (on) {
        if (tcap.SO) putpad(tcap.SO);
    } else if (tcap.SE) {
        putpad(tcap.SE);
        // On many terminals "se" ends every attribute, as "me" does.
        if (tcap.face != Face {}) putpad(freshface(tcap.face, tcap.face, false).c_str());
    }
}

int tcapcres(int) { return STATUS_TRUE; }
void tcapfcol(int) { }
void tcapbcol(int) { }

void putpad(const char* str) {
    if (str) tputs(str, 1, tcapputc);
}

void spal(const char*) { }

const TerminalDriver tcapdriver = {
    0,
    0,
    0,
    0,
    8,
    64,
    10,
    tcapopen,
    tcapclose,
    tcapkopen,
    tcapkclose,
    tcapgetc,
    ttputc,
    ttflush,
    tcapmove,
    tcapeeol,
    tcapeeop,
    tcapbeep,
    tcaprev,
    tcapcres,
    tcapfcol,
    tcapbcol,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    0,
};
