// Key input in three layers, keyboard macros, and the message-line prompts.
//
//   read_char (driver) --> tgetc --> get1key --> getcmd
//                          raw       key code    prefixes folded in
//
// tgetc plays back and records keyboard macros at the raw-character level,
// so a macro captures everything typed while it records: command keys,
// prefixes, arguments and the replies typed at prompts. A paste is one key
// there, and the macro keeps its text beside its keys.
#include "screen/input.h"
#include "screen/complete.h"
#include "screen/display.h"
#include "screen/termio.h"
#include "state/chars.h"
#include "state/edef.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Key reading

// The text of the paste just read, taken out of `paste` (which is left
// empty for the next paste) by a record that keeps it.
static PasteText takepaste() {
    PasteText t = paste;
    paste = {nullptr, 0, 0, false};
    return t;
}

// The next key: one kept by work_stopped, else one from the terminal. A
// kept paste's text goes back into `paste` (whose last text, used by now, is
// freed), so that it is where a paste just read would be.
static int heldorread() {
    if (nheld == 0) return term.read_char();
    int c = heldkeys[0];
    std::memmove(heldkeys, heldkeys + 1, sizeof heldkeys[0] * static_cast<std::size_t>(--nheld));
    if (c == KEY_PASTE && heldpastes.count > 0) {
        std::free(paste.text);
        paste = heldpastes.texts[0];
        std::memmove(heldpastes.texts, heldpastes.texts + 1,
            sizeof heldpastes.texts[0] * static_cast<std::size_t>(--heldpastes.count));
        heldpastes.texts[heldpastes.count] = {nullptr, 0, 0, false};
    }
    return c;
}

// A played KEY_PASTE stands for the next text the macro recorded.
static int played(int c) {
    if (c == KEY_PASTE) {
        static const PasteText none = {nullptr, 0, 0, false};
        pastein = kbdpastes.next < kbdpastes.count ? &kbdpastes.texts[kbdpastes.next++] : &none;
    }
    return c;
}

int uneat() {
    term.read_char = saved_get_char;
    int c = eaten_char;
    eaten_char = -1;
    return c;
}

void reeat(int character) {
    if (eaten_char != -1) return;
    eaten_char = character;
    saved_get_char = term.read_char;
    term.read_char = uneat;
}

int tgetc() {
    // A key an incremental search put back (reeat) is the next key, before
    // any key held, recorded or played. It was recorded, or played, when it
    // was first read, so it is neither recorded again nor taken from the
    // macro a second time; a paste keeps the text it stood for then.
    if (eaten_char != -1) {
        lastkey = term.read_char();  // uneat
        return lastkey;
    }
    // A macro played with a large count is long work: a typed abort key
    // stops the playback (work_stopped says "[Aborted]").
    if (kbdmode == KBD_PLAY && work_stopped()) kbdmode = KBD_STOP;
    if (kbdmode == KBD_PLAY) {
        if (kbdptr < kbdend) return played(*kbdptr++);
        // One playback has ended; start the next one, if any. A macro with
        // no keys at all has nothing to replay (kbdm[0] would be stale).
        if (--kbdrep > 0 && kbdend > &kbdm[0]) {
            kbdptr = &kbdm[1];
            kbdpastes.next = 0;
            return played(kbdm[0]);
        }
        kbdmode = KBD_STOP;
        update(false);  // nothing is drawn during playback; catch up now
    }

    int c = heldorread();
    while (c == KEY_RESIZE) {
        // The terminal changed size: draw everything again at the new size
        // (the driver has its geometry), the prompt being answered too, and
        // wait on for the key. A resize is no key: it is never recorded.
        update(true);
        redrawprompt();
        c = heldorread();
    }
    lastkey = c;
    if (c == KEY_PASTE) pastein = &paste;

    // A mouse report stands for a place on the screen as it is now, which a
    // playback would not find again: a macro never records one.
    if (kbdmode == KBD_RECORD && c != KEY_MOUSE) {
        if (c == KEY_PASTE) {
            // The macro keeps the text itself: a later paste must not
            // change what it inserts when played.
            PasteText& kept = kbdpastes.texts[kbdpastes.count++];
            kept = takepaste();
            pastein = &kept;
        }
        *kbdptr++ = c;
        kbdend = kbdptr;
        if (kbdptr == &kbdm[NKBDM - 1]) {  // 255 keys: the macro is full
            kbdmode = KBD_STOP;
            term.beep();
        }
    }
    return c;
}

// Long work calls this between its steps, so it must be cheap: the clock
// is read every time, the keyboard only every WORK_CHECK_NS.
constexpr long long WORK_CHECK_NS = 5 * 1000 * 1000;

int work_stopped() {
    // A hang-up or terminate signal: the emergency copies, then the end.
    if (pending_signal) terminal_lost();
    if (work_aborted) return true;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    long long now = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    if (now < next_work_check) return false;
    next_work_check = now + WORK_CHECK_NS;

    if (ttlost()) terminal_lost();
    // Keys typed meanwhile are kept for later, except the abort key, which
    // ends the work; the keys after it are kept as well.
    int abortchar = ectoc(abortc);
    while (nheld < NHELD && typahead() > 0) {
        int c = term.read_char();
        if (c == abortchar && !work_aborted) {
            work_aborted = true;
            continue;
        }
        if (c == KEY_MOUSE) continue;  // the mouse acts on the screen shown now, not later
        if (c == KEY_PASTE) {
            // The key keeps its own text: a paste read after it would
            // write over it in `paste`.
            heldpastes.texts[heldpastes.count++] = takepaste();
        }
        heldkeys[nheld++] = c;
    }
    if (!work_aborted) return false;
    ctrlg(false, 0);  // "[Aborted]", and any keyboard macro stops
    return true;
}

int tgetseq(int first, char* seq, int* left) {
    seq[0] = static_cast<char>(first);
    *left = -1;
    int need = 0;
    if (utf8mode && first >= 0xC2 && first <= 0xF4) need = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : 1;
    int n = 1;
    while (n <= need) {
        int c = tgetc();
        if (c < 0x80 || c > 0xBF) {
            *left = c;
            break;
        }
        seq[n++] = static_cast<char>(c);
    }
    return n;
}

int get1key() {
    int c = tgetc();
    if (c >= 0x00 && c <= 0x1F) return KEY_CTRL | (c + '@');
    return c;
}

// Applies a prefix bit to the key that follows a prefix key. A paste, a
// mouse report or an unknown sequence takes no prefix; nor does a decoded key whose prefixed
// code would be a hook key.
static int prefixed(int bit) {
    int c = get1key();
    if (c == KEY_PASTE || c == KEY_UNKNOWN || c == KEY_MOUSE) return c;
    if ((c & KEY_SPEC) && ((bit | c) == HOOK_COMMAND || (bit | c) == HOOK_READ || (bit | c) == HOOK_WRAP))
        return KEY_UNKNOWN;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 0x00 && c <= 0x1F) c = KEY_CTRL | (c + '@');
    return bit | c;
}

int getcmd() {
    int c = get1key();
    if (c == metac) return prefixed(KEY_META);
    if (c == ctlxc) return prefixed(KEY_CTLX);
    return c;
}

// ---------------------------------------------------------------------------
// Keyboard macros

int ctlxlp(int, int) {
    if (kbdmode != KBD_STOP) {
        mlwrite("%%Macro already active");
        return STATUS_FALSE;
    }
    mlwrite("[Start macro]");
    // The texts the last macro pasted go with it.
    for (int i = 0; i < kbdpastes.count; i++) {
        std::free(kbdpastes.texts[i].text);
        kbdpastes.texts[i] = {nullptr, 0, 0, false};
    }
    kbdpastes.count = 0;
    kbdptr = &kbdm[0];
    kbdend = kbdptr;
    kbdmode = KBD_RECORD;
    return STATUS_TRUE;
}

int ctlxrp(int, int) {
    if (kbdmode == KBD_STOP) {
        mlwrite("%%Macro not active");
        return STATUS_FALSE;
    }
    if (kbdmode == KBD_RECORD) {
        mlwrite("[End macro]");
        kbdmode = KBD_STOP;
    }
    return STATUS_TRUE;
}

int ctlxe(int, int count) {
    if (kbdmode != KBD_STOP) {
        mlwrite("%%Macro already active");
        return STATUS_FALSE;
    }
    if (count <= 0) return STATUS_TRUE;
    kbdrep = count;
    kbdmode = KBD_PLAY;
    kbdptr = &kbdm[0];
    kbdpastes.next = 0;
    return STATUS_TRUE;
}

// ---------------------------------------------------------------------------
// Conversions and raw output

int ectoc(int code) {
    if (code & KEY_CTRL) code &= ~(KEY_CTRL | 0x40);
    if (code & KEY_SPEC) code &= 0xFF;
    return code;
}

int ctoec(int c) {
    if (c >= 0x00 && c < 0x20) return KEY_CTRL | (c + '@');
    return c;
}

// Sends a string to the terminal without counting columns.
static void sendstr(const char* s) {
    while (*s) term.put_char(static_cast<unsigned char>(*s++));
}

// Text after a prompt goes through the message line's own writer: control
// bytes come out in caret form and the last column is never written (on the
// last screen row that would scroll the screen), and ttcol follows.
void outstring(const char* s) {
    if (disinp) mlputs(s);
}

void ostring(const char* s) {
    if (discmd) mlputs(s);
}

// ---------------------------------------------------------------------------
// Prompts

int ctrlg(int, int) {
    term.beep();
    kbdmode = KBD_STOP;
    mlwrite("[Aborted]");
    return STATUS_ABORT;
}

// Shows `prompt` with an empty reply as the prompt being answered, until
// the object goes out of scope; a prompt inside it is restored after.
namespace {
struct ShownPrompt {
    PromptShown saved;
    ShownPrompt(const char* prompt, const char* reply)
        : saved(prompt_shown) {
        prompt_shown = {prompt, reply, 0};
    }
    ~ShownPrompt() { prompt_shown = saved; }
    ShownPrompt(const ShownPrompt&) = delete;
    ShownPrompt& operator=(const ShownPrompt&) = delete;
};
}  // namespace

int mlyesno(const char* prompt) {
    char buf[NSTRING];
    std::snprintf(buf, sizeof buf, "%s [y/n]? ", prompt);
    ShownPrompt shown(buf, "");
    for (;;) {
        mlwrite("%s", buf);
        int c = tgetc();
        if (c == ectoc(abortc)) return STATUS_ABORT;
        if (c == 'y' || c == 'Y') return STATUS_TRUE;
        if (c == 'n' || c == 'N') return STATUS_FALSE;
    }
}

int mlreply(const char* prompt, char* buf, int size, int kind) {
    return mlreplyt(prompt, buf, size, ctoec('\n'), kind);
}

int mlreplyt(const char* prompt, char* buf, int size, int terminator, int kind) {
    if (clexec) return line_reply(prompt, buf, size, terminator);
    return getstring(prompt, buf, size, terminator, kind);
}

// The echo of a reply runs on past the last column of the message line
// without showing there: a byte is sent only while the cursor is left of the
// last column, and every column is counted in ttcol all the same. Erasing
// walks back the same columns, so screen and ttcol stay in step.
void echobyte(int c) {
    if (ttcol < term.cols - 1) term.put_char(c);
    ++ttcol;
}

// Erases the `width` columns before ttcol, those that were shown.
void unechocols(int width) {
    for (; width > 0; --width) {
        --ttcol;
        if (ttcol < term.cols - 1) sendstr("\b \b");
    }
}

// Echoes one reply character: a newline as "<NL>", another control
// character (DEL included) as "^" and a letter, a printable one as itself
// only while disinp is on (its column is counted all the same).
static void echo(int c) {
    if (c == '\n') {
        for (const char* p = "<NL>"; *p; ++p) echobyte(*p);
    } else if (c < 0x20 || c == 0x7F) {
        echobyte('^');
        echobyte(c ^ 0x40);
    } else if (disinp) {
        echobyte(c);
    } else {
        ++ttcol;
    }
}

// Removes the echo of one reply character: what was shown for it is exactly
// what is erased, and ttcol follows.
static void unecho(int c) {
    if (c == '\n') {
        unechocols(4);
    } else if (c < 0x20 || c == 0x7F) {
        unechocols(2);
    } else if (disinp) {
        unechocols(1);
    } else {
        --ttcol;  // counted, never shown
    }
}

// UTF-8 mode: echoes the n bytes at s that end a reply, a character of
// several bytes whole and by its columns, a byte that is no character as
// \xHH.
static void echochars(const char* s, int n) {
    for (int i = 0; i < n;) {
        CharInfo ci = chinfo(s + i, n - i);
        int c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            echo(c);
        } else if (ci.form == FORM_TEXT) {
            if (disinp && ttcol + ci.width <= term.cols - 1)
                for (int k = 0; k < ci.len; k++) term.put_char(static_cast<unsigned char>(s[i + k]));
            ttcol += ci.width;
        } else {
            for (int k = 0; k < ci.len; k++) {
                char shown[5];
                int w = hexform(static_cast<unsigned char>(s[i + k]), shown);
                if (!disinp) {
                    ttcol += w;
                    continue;
                }
                for (const char* p = shown; *p; ++p) echobyte(*p);
            }
        }
        i += ci.len;
    }
}

// UTF-8 mode: takes the last character off a reply of *cpos bytes, of
// which `echoed` are echoed, and erases its echo.
static void unechochar(const char* buf, int* cpos, int* echoed) {
    if (*echoed < *cpos) {  // an unfinished character, not shown yet
        --*cpos;
        return;
    }
    int start = chback(buf, *cpos);
    CharInfo ci = chinfo(buf + start, *cpos - start);
    int c = static_cast<unsigned char>(buf[start]);
    int width = ci.form == FORM_TEXT ? ci.width : 4 * ci.len;
    if (c < 0x80)
        unecho(c);
    else if (disinp)
        unechocols(width);
    else
        ttcol -= width;
    *cpos = *echoed = start;
}

void redrawprompt() {
    if (prompt_shown.prompt == nullptr || !discmd) return;
    mlwrite("%s", prompt_shown.prompt);
    if (utf8mode)
        echochars(prompt_shown.reply, prompt_shown.reply_len);
    else
        for (int i = 0; i < prompt_shown.reply_len; i++)
            echo(static_cast<unsigned char>(prompt_shown.reply[i]));
    term.flush();
}

// ---------------------------------------------------------------------------
// Reply history and completion

void remember(int kind, const char* reply, int len) {
    if (kind <= PROMPT_PLAIN || kind >= NPROMPTKINDS || len <= 0) return;
    ReplyHistory& h = histories[kind];
    std::string text(reply, static_cast<size_t>(len));
    if (h.count > 0 && h.replies[0] == text) return;  // the same as the last: kept once
    h.replies.insert(h.replies.begin(), std::move(text));
    if (h.replies.size() > static_cast<size_t>(NHISTORY)) h.replies.pop_back();
    h.count = static_cast<int>(h.replies.size());
}

// The reply being typed: its bytes, its size limit and how much of it is
// echoed (in UTF-8 mode a character is echoed once it is whole).
namespace {
struct Reply {
    char* buf;
    int size;
    int cpos;
    int echoed;
};
}  // namespace

// Adds the n bytes at `text` to the reply, as far as they fit, and echoes
// them; false when some did not fit.
static bool addreply(Reply& r, const char* text, int n) {
    int i = 0;
    for (; i < n && r.cpos < r.size - 1; i++) {
        int b = static_cast<unsigned char>(text[i]);
        r.buf[r.cpos++] = static_cast<char>(b);
        if (!utf8mode) echo(b);
    }
    if (utf8mode && r.cpos > r.echoed && !utf8_unfinished(r.buf + r.echoed, r.cpos - r.echoed)) {
        echochars(r.buf + r.echoed, r.cpos - r.echoed);
        r.echoed = r.cpos;
    }
    return i == n;
}

// Erases the whole reply and its echo.
static void clearreply(Reply& r) {
    while (r.cpos > 0 && utf8mode) unechochar(r.buf, &r.cpos, &r.echoed);
    while (r.cpos > 0) unecho(static_cast<unsigned char>(r.buf[--r.cpos]));
    r.echoed = 0;
}

// Shows on the message line as many of the candidates, from list[*from]
// on, as fit, each without its first `shown` bytes, and moves *from past
// them. " ..." ends a line that leaves some out.
static void showcands(const std::vector<std::string>& list, int shown, size_t* from) {
    std::string line;
    int room = term.cols - 1;
    int used = 0;
    size_t i = *from;
    for (; i < list.size(); ++i) {
        const std::string& c = list[i];
        const char* name = c.c_str() + shown;
        int n = static_cast<int>(c.size()) - shown;
        int w = strcols(name, n) + (line.empty() ? 0 : 2);
        int more = i + 1 < list.size() ? 4 : 0;  // room for " ..."
        if (!line.empty() && used + w + more > room) break;
        if (!line.empty()) line += "  ";
        line.append(name, static_cast<size_t>(n));
        used += w;
    }
    if (i < list.size()) line += " ...";
    *from = i;
    mlwrite("%s", line.c_str());
    term.flush();
}

// Tab at a file or buffer name prompt: the reply is completed as far as the
// candidates agree; with several and nothing to add, a Tab right after a Tab
// (`again`) lists them, another rings the bell. None rings the bell too.
// Returns true when a list is showing.
static bool complete(Reply& r, int kind, bool again, std::vector<std::string>& list, int* shown) {
    list = candidates(kind, r.buf, r.cpos, shown);
    if (list.empty()) {
        term.beep();
        return false;
    }
    int n = common_length(list);
    if (n > r.cpos) {
        if (!addreply(r, list[0].c_str() + r.cpos, n - r.cpos)) term.beep();
        return false;
    }
    if (list.size() == 1) return false;  // complete already
    if (!again) {
        term.beep();
        return false;
    }
    return true;
}

int getstring(const char* prompt, char* buf, int size, int terminator, int kind) {
    Reply r = {buf, size, 0, 0};
    int& cpos = r.cpos;
    int& echoed = r.echoed;  // bytes of the reply echoed so far (UTF-8 mode)
    bool quotef = false;
    int hpos = -1;                   // the history entry recalled, -1 while the reply is the typed one
    std::string typed;               // the typed reply, kept while history entries are shown
    bool tabbed = false;             // the last key was a completing Tab
    std::vector<std::string> cands;  // the candidates a list shows
    int candshown = 0;               // bytes of each candidate the list leaves out
    size_t candnext = 0;             // the first candidate not listed yet
    bool listing = false;            // candidates are showing instead of the prompt
    ShownPrompt shown(prompt, buf);
    bool completes = compflag && (kind == PROMPT_FILE || kind == PROMPT_BUFFER);

    mlwrite("%s", prompt);
    for (;;) {
        prompt_shown.reply_len = cpos;
        int key = get1key();
        if (key == (KEY_CTRL | 'M')) key = KEY_CTRL | 'J';
        bool aftertab = tabbed;
        tabbed = false;

        if (completes && key == (KEY_CTRL | 'I') && !quotef) {
            tabbed = true;
            if (listing && candnext < cands.size()) {
                showcands(cands, candshown, &candnext);  // the next part of the list
                continue;
            }
            if (listing) {
                listing = false;
                redrawprompt();
                continue;
            }
            listing = complete(r, kind, aftertab, cands, &candshown);
            if (listing) {
                candnext = 0;
                showcands(cands, candshown, &candnext);
            }
            term.flush();
            continue;
        }
        if (listing) {
            // Any other key puts the prompt back first.
            listing = false;
            redrawprompt();
        }

        if ((key == FN('P') || key == FN('N')) && histflag && kind > PROMPT_PLAIN && kind < NPROMPTKINDS
            && !quotef) {
            // Up: the reply before the one shown; Down: the one after,
            // and past the newest the text that was being typed.
            const ReplyHistory& h = histories[kind];
            int to = key == FN('P') ? hpos + 1 : hpos - 1;
            if (to >= h.count || to < -1) {
                term.beep();
            } else {
                if (hpos == -1) typed.assign(buf, static_cast<size_t>(cpos));
                hpos = to;
                const std::string& text = hpos == -1 ? typed : h.replies[hpos];
                clearreply(r);
                addreply(r, text.data(), static_cast<int>(text.size()));
            }
            term.flush();
            continue;
        }

        if (key == KEY_PASTE) {
            // Pasted text joins the reply as it is, as far as it fits; a
            // paste that memory could not hold whole rings the bell.
            if (pastein->incomplete) term.beep();
            for (size_t i = 0; i < pastein->used && cpos < size - 1; i++) {
                int b = static_cast<unsigned char>(pastein->text[i]);
                if (b == '\r') b = '\n';
                buf[cpos++] = static_cast<char>(b);
                if (!utf8mode) echo(b);
            }
            if (utf8mode && !utf8_unfinished(buf + echoed, cpos - echoed)) {
                echochars(buf + echoed, cpos - echoed);
                echoed = cpos;
            }
            quotef = false;
            term.flush();
            continue;
        }
        if (key == KEY_MOUSE) continue;  // the mouse has nothing to give a reply
        if ((key & KEY_SPEC) && key != terminator) {
            // A cursor or function key has no character for the reply.
            term.beep();
            term.flush();
            quotef = false;
            continue;
        }

        if (key == terminator && !quotef) {
            buf[cpos] = 0;
            remember(kind, buf, cpos);
            mlwrite("");
            term.flush();
            return cpos == 0 ? STATUS_FALSE : STATUS_TRUE;
        }

        int c = ectoc(key);

        if (!quotef) {
            if (c == ectoc(abortc)) {
                ctrlg(false, 0);
                term.flush();
                return STATUS_ABORT;
            }
            if (c == 0x7F || c == 0x08) {
                if (cpos > 0 && utf8mode)
                    unechochar(buf, &cpos, &echoed);
                else if (cpos > 0)
                    unecho(static_cast<unsigned char>(buf[--cpos]));
                term.flush();
                continue;
            }
            if (c == 0x15) {  // ^U: erase the whole reply
                while (cpos > 0 && utf8mode) unechochar(buf, &cpos, &echoed);
                while (cpos > 0) unecho(static_cast<unsigned char>(buf[--cpos]));
                term.flush();
                continue;
            }
            if (c == quotec) {
                quotef = true;
                continue;
            }
        }

        quotef = false;
        if (cpos >= size - 1) continue;  // full: dropped silently
        buf[cpos++] = static_cast<char>(c);
        if (utf8mode) {
            // A character of several bytes is echoed once it is whole.
            if (!utf8_unfinished(buf + echoed, cpos - echoed)) {
                echochars(buf + echoed, cpos - echoed);
                echoed = cpos;
            }
        } else {
            echo(c);
        }
        term.flush();
    }
}
