// Incremental search: dot follows the pattern as it is typed.
//
// Every key read during one search is recorded in cmd_buff. Taking back a
// key does not undo anything: it drops the last two keys of the record
// (the erase key and the key before it), puts dot, direction and pat back
// as they were at the start, and replays the rest of the record through the
// same loop, which rebuilds the state as it stood before the dropped key.
#include <cstring>

#include "search/isearch.h"
#include "commands/basic.h"
#include "core/edef.h"
#include "core/input.h"
#include "display/display.h"
#include "search/search.h"
#include "text/window.h"

namespace {

constexpr int CTRL(int c) { return c & 0x1f; }

// The text of the prompt as the message line shows it ("%%" shows as one
// "%"), so the echo column can be counted.
int shown_width(const char* s) {
    int n = 0;
    for (; *s; s++, n++)
        if (s[0] == '%' && s[1] == '%') s++;
    return n;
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

bool own_message = false;  // isearch ended with a message of its own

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
    Line* lp = curwp->dot_line;
    int off = curwp->dot_offset;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern); *p; p++) {
        int c = nextch(&lp, &off, DIR_FORWARD);
        if (lp == curbp->header || !eq(c, *p)) return false;
    }
    return true;
}

int checknext(int character, const char* pattern, int direction) {
    if (direction < 0) return match_pat(pattern);
    Line* lp = curwp->dot_line;
    int off = curwp->dot_offset;
    int c = nextch(&lp, &off, DIR_FORWARD);
    if (lp == curbp->header || !eq(c, character)) return false;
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

int isearch(int, int direction) {
    own_message = false;
    cmd_reexecute = -1;
    cmd_offset = 0;
    cmd_buff[0] = 0;
    char pat_save[NPAT];
    memcpy(pat_save, pat, NPAT);
    Line* start_line = curwp->dot_line;
    int start_off = curwp->dot_offset;
    const int start_dir = direction;

    for (;;) {  // start, and restart after a key is taken back
        int col = promptpattern("ISearch: ");
        int cpos = 0;
        bool status = true;
        int expc = get_char();
        int c = ectoc(expc);

        if (c == CTRL('R') || c == CTRL('S') || c == CTRL('X')) {
            // Search again for the previous pattern, extended by later bytes.
            for (cpos = 0; pat[cpos]; cpos++) col = echochar(pat[cpos], col);
            if (c == CTRL('R')) {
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
            switch (c) {
            case CTRL('G'): return STATUS_FALSE;
            case CTRL('S'):
            case CTRL('X'):
                direction = 1;
                status = scanmore(pat, direction);
                c = ectoc(expc = get_char());
                continue;
            case CTRL('R'):
                direction = -1;
                status = scanmore(pat, direction);
                c = ectoc(expc = get_char());
                continue;
            case CTRL('H'):
            case 0x7f:
                if (cmd_offset <= 1) return STATUS_TRUE;
                cmd_offset -= 2;
                cmd_buff[cmd_offset] = 0;
                curwp->dot_line = start_line;
                curwp->dot_offset = start_off;
                curwp->flags |= WIN_MOVE;
                direction = start_dir;
                memcpy(pat, pat_save, NPAT);
                pattern_changed();
                cmd_reexecute = 0;
                restart = true;
                break;
            case CTRL('Q'):
            case CTRL('V'): c = ectoc(expc = get_char()); break;
            case CTRL('M'): c = '\n'; break;
            case CTRL('I'):
            case CTRL('J'): break;
            default:
                if (c < 0x20) {
                    reeat(c);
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
            col = echochar(c, col);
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
int run_isearch(int has_arg, int direction, Line* line, int offset) {
    int status = isearch(has_arg, direction);
    if (status == STATUS_TRUE) {
        if (!own_message) mlerase();
        return STATUS_TRUE;
    }
    curwp->dot_line = line;
    curwp->dot_offset = offset;
    curwp->flags |= WIN_MOVE;
    update(false);
    mlwrite("[search failed]");
    return STATUS_FALSE;
}
}  // namespace

int fisearch(int has_arg, int count) {
    Line* line = curwp->dot_line;
    int offset = curwp->dot_offset;
    return run_isearch(has_arg, count, line, offset);
}

int risearch(int has_arg, int count) {
    Line* line = curwp->dot_line;
    int offset = curwp->dot_offset;
    backchar(true, 1);
    return run_isearch(has_arg, opposite(count), line, offset);
}
