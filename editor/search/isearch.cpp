// Incremental search: dot follows the pattern as it is typed.
//
// Every key read during one search is recorded in cmd_buff. Taking back a
// key does not undo anything: it drops the last two keys of the record
// (the erase key and the key before it), puts dot, direction and pat back
// as they were at the start, and replays the rest of the record through the
// same loop, which rebuilds the state as it stood before the dropped key.
//
// The places dot goes back to (the start of the search, the place before
// it when it fails) are kept as byte positions: a line is named only until
// lines are added or removed.
#include <cstring>

#include "editor/search/isearch.h"
#include "editor/commands/basic.h"
#include "editor/search/search.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/chars.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/window.h"

namespace {

// The control character typed with c (not CTRL: <termios.h> defines a macro of that name).
constexpr int CONTROL(int c) { return c & 0x1f; }

// The text of the prompt as the message line shows it ("%%" shows as one
// "%"), so the echo column can be counted.
int shown_width(const char* s) {
    int n = 0;
    while (*s) {
        int c = static_cast<unsigned char>(*s);
        if (!utf8mode || c < 0x80) {
            s += s[0] == '%' && s[1] == '%' ? 2 : 1;
            n++;
            continue;
        }
        // UTF-8 mode: a character by its columns, other bytes as \xHH.
        int len = 1;
        while (len < 4 && s[len]) len++;
        CharInfo ci = chinfo(s, len);
        n += ci.form == FORM_TEXT ? ci.width : 4 * ci.len;
        s += ci.len;
    }
    return n;
}

// Echoes the n bytes at s from column col and returns the column after them:
// in UTF-8 mode a character whole, by its columns, and a byte that is no
// character as \xHH; otherwise each byte through echochar.
int echobytes(const char* s, int n, int col) {
    for (int i = 0; i < n;) {
        int c = static_cast<unsigned char>(s[i]);
        if (!utf8mode || c < 0x80) {
            col = echochar(c, col);
            i++;
            continue;
        }
        CharInfo ci = chinfo(s + i, n - i);
        movecursor(term.rows, col);
        if (ci.form == FORM_TEXT) {
            for (int k = 0; k < ci.len; k++) term.put_char(static_cast<unsigned char>(s[i + k]));
            col += ci.width;
        } else {
            for (int k = 0; k < ci.len; k++) {
                char shown[5];
                col += hexform(static_cast<unsigned char>(s[i + k]), shown);
                for (const char* p = shown; *p; ++p) term.put_char(*p);
            }
        }
        ttcol = col;
        term.flush();
        i += ci.len;
    }
    return col;
}

// Rings the bell by sending the BEL byte.
void bell() {
    term.put_char(0x07);
    term.flush();
}

// Sets pat, keeping tap and the compiled pattern consistent with it.
void pattern_changed() {
    rvstrcpy(tap, pat);
    mcclear();
}

}  // namespace

int promptpattern(const char* prompt) {
    char text[NPAT + 20];
    strcpy(text, prompt);
    strcat(text, " [");
    expandp(pat, text + strlen(text), NPAT / 2);
    strcat(text, "]<META>: ");
    if (!clexec) mlwrite(text);
    return shown_width(text);
}

int echochar(int character, int column) {
    movecursor(term.rows, column);
    auto put = [](const char* s) {
        for (; *s; s++) term.put_char(static_cast<unsigned char>(*s));
    };
    int c = character & 0xff;
    if (c == '\n') {
        put("<NL>");
        column += 4;
    } else if (c == '\t') {
        put("<TAB>");
        column += 5;
    } else if (c == 0x7f) {
        put("^?");
        column += 2;
    } else if (c < 0x20) {
        term.put_char('^');
        term.put_char(c + 0x40);
        column += 2;
    } else {
        term.put_char(c);
        column += 1;
    }
    term.flush();
    ttcol = column;
    mpresf = true;
    return column;
}

int match_pat(const char* pattern) {
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern); *p; p++) {
        int c = nextch(&lp, &off, DIR_FORWARD);
        if (lisheader(curbp, lp) || !eq(c, *p)) return false;
    }
    return true;
}

int checknext(int character, const char* pattern, int direction) {
    if (direction < 0) return match_pat(pattern);
    LineRef lp = curwp->dot_line;
    int off = curwp->dot_offset;
    int c = nextch(&lp, &off, DIR_FORWARD);
    if (lisheader(curbp, lp) || !eq(c, character)) return false;
    curwp->dot_line = lp;
    curwp->dot_offset = off;
    curwp->flags |= WIN_MOVE;
    return true;
}

int scanmore(const char* pattern, int direction) {
    int status;
    if (direction < 0) {
        rvstrcpy(tap, pattern);
        status = scanner(tap, DIR_REVERSE, DOT_AT_BEGIN);
    } else {
        status = scanner(pattern, DIR_FORWARD, DOT_AT_END);
    }
    if (!status) bell();
    return status;
}

int get_char() {
    if (cmd_reexecute >= 0) {
        int c = cmd_buff[cmd_reexecute++];
        if (c != 0) return c;
    }
    cmd_reexecute = -1;
    update(false);
    if (cmd_offset > 254) {
        mlwrite("? command too long");
        own_message = true;
        return metac;
    }
    int c = get1key();
    cmd_buff[cmd_offset++] = c;
    cmd_buff[cmd_offset] = 0;
    return c;
}

int isearch(int, int direction) {
    own_message = false;
    cmd_reexecute = -1;
    cmd_offset = 0;
    cmd_buff[0] = 0;
    char pat_save[NPAT];
    memcpy(pat_save, pat, NPAT);
    const long long start = lbyte(curbp, curwp->dot_line, curwp->dot_offset);
    const int start_dir = direction;

    for (;;) {  // start, and restart after a key is taken back
        int col = promptpattern("ISearch: ");
        int cpos = 0;
        int echoed = 0;  // bytes of pat echoed so far
        bool status = true;
        int expc = get_char();
        int c = ectoc(expc);

        if (!(expc & KEY_SPEC) && (c == CONTROL('R') || c == CONTROL('S') || c == CONTROL('X'))) {
            // Search again for the previous pattern, extended by later bytes.
            cpos = static_cast<int>(strlen(pat));
            col = echobytes(pat, cpos, col);
            echoed = cpos;
            if (c == CONTROL('R')) {
                direction = -1;
                backchar(true, 1);
            } else {
                direction = 1;
            }
            status = scanmore(pat, direction);
            c = ectoc(expc = get_char());
        }

        bool restart = false;
        while (expc != metac) {
            // A decoded key (cursor, function key, paste) is no search byte:
            // it ends the search and runs as a command.
            switch (expc & KEY_SPEC ? -1 : c) {
            case CONTROL('G'): return STATUS_FALSE;
            case CONTROL('S'):
            case CONTROL('X'):
                direction = 1;
                status = scanmore(pat, direction);
                c = ectoc(expc = get_char());
                continue;
            case CONTROL('R'):
                direction = -1;
                status = scanmore(pat, direction);
                c = ectoc(expc = get_char());
                continue;
            case CONTROL('H'):
            case 0x7f:
                if (cmd_offset <= 1) return STATUS_TRUE;
                cmd_offset -= 2;
                cmd_buff[cmd_offset] = 0;
                lat_byte(curbp, start, &curwp->dot_line, &curwp->dot_offset);
                curwp->flags |= WIN_MOVE;
                direction = start_dir;
                memcpy(pat, pat_save, NPAT);
                pattern_changed();
                cmd_reexecute = 0;
                restart = true;
                break;
            case CONTROL('Q'):
            case CONTROL('V'): c = ectoc(expc = get_char()); break;
            case CONTROL('M'): c = '\n'; break;
            case CONTROL('I'):
            case CONTROL('J'): break;
            default:
                if (c < 0x20 || (expc & KEY_SPEC)) {
                    reeat(expc & KEY_SPEC ? expc : c);
                    return STATUS_TRUE;
                }
                break;
            }
            if (restart) break;

            // Append the byte to the pattern.
            if (cpos >= NPAT - 1) {
                pat[NPAT - 1] = 0;
                pattern_changed();
                mlwrite("? Search string too long");
                own_message = true;
                return STATUS_TRUE;
            }
            pat[cpos++] = (char)c;
            pat[cpos] = 0;
            pattern_changed();
            // A character of several bytes is echoed once it is whole.
            if (!utf8_unfinished(pat + echoed, cpos - echoed)) {
                col = echobytes(pat + echoed, cpos - echoed, col);
                echoed = cpos;
            }
            if (!status) {
                bell();
            } else if (!(status = checknext(c, pat, direction))) {
                status = scanmore(pat, direction);
            }
            c = ectoc(expc = get_char());
        }
        if (!restart) return STATUS_TRUE;
    }
}

namespace {
// Runs isearch; when it fails, dot goes back to byte position `before`.
int run_isearch(int has_arg, int direction, long long before) {
    int status = isearch(has_arg, direction);
    // The pattern grows a byte at a time: dot never ends inside a character.
    LineRef dl = curwp->dot_line;
    curwp->dot_offset = chsnap(ltext(curbp, dl), llength(curbp, dl), curwp->dot_offset);
    if (status == STATUS_TRUE) {
        if (!own_message) mlerase();
        return STATUS_TRUE;
    }
    lat_byte(curbp, before, &curwp->dot_line, &curwp->dot_offset);
    curwp->flags |= WIN_MOVE;
    update(false);
    mlwrite("[search failed]");
    return STATUS_FALSE;
}
}  // namespace

int fisearch(int has_arg, int count) {
    return run_isearch(has_arg, count, lbyte(curbp, curwp->dot_line, curwp->dot_offset));
}

int risearch(int has_arg, int count) {
    long long before = lbyte(curbp, curwp->dot_line, curwp->dot_offset);
    backchar(true, 1);
    return run_isearch(has_arg, opposite(count), before);
}
