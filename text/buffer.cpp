// Buffers: the name-ordered list from bheadp, switching windows between
// buffers, and the buffer list shown in "[List]".
//
// Dot and mark live in two places.  While no window shows a buffer
// (windows == 0) its own dot_line/dot_offset/mark_line/mark_offset hold its
// position.  While windows >= 1 each window holds its own, and the buffer's
// copies are stale.  The hand-over happens only when the count goes 0 -> 1
// (buffer to window) or 1 -> 0 (window to buffer):
//
//   windows: 0 --swbuffer--> 1 --split--> 2 --delete--> 1 --swbuffer--> 0
//            buf->win                                      win->buf
#include "text/buffer.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "text/line.h"
#include "state/lines.h"
#include "text/store.h"
#include "text/syntax.h"
#include "text/undo.h"
#include "text/window.h"

#include <cstdlib>
#include <cstring>

namespace {

// Writes the letters of the listed modes of `modes` into cp[0 .. NLISTMODES-1],
// "." for clear bits.
void putmodes(char* cp, int modes) {
    for (int i = 0; i < NLISTMODES; i++) cp[i] = (modes & (1 << i)) ? modecode[i] : '.';
}

// Number of bytes in a buffer, each line counting one more for its newline.
long bufsize(Buffer* bp) { return static_cast<long>(bp->text.nbytes); }

// Writes a size into the 7 columns of the list; a size too large for the
// column is shown in kilobytes ("12345K") or megabytes ("12345M").
void putsize(char* cp, long size) {
    const int width = 7;
    const char* unit = "";
    long shown = size;
    if (shown > 9999999) {
        shown = (size + 1023) / 1024;
        unit = "K";
        if (shown > 999999) {
            shown = (shown + 1023) / 1024;
            unit = "M";
        }
    }
    if (*unit) {
        ltoa(cp, width - 1, static_cast<int>(shown));
        cp[width - 1] = *unit;
        cp[width] = '\0';
    } else {
        ltoa(cp, width, static_cast<int>(shown));
    }
}

// A new empty buffer named `name` (at most NBUFN - 1 bytes), on no list.
Buffer* bmake(const char* name, int bflag) {
    auto* bp = static_cast<Buffer*>(std::malloc(sizeof(Buffer)));
    if (!bp) return nullptr;
    if (!store_init(&bp->text)) {
        std::free(bp);
        return nullptr;
    }
    bp->next = nullptr;
    bp->asave_told = false;
    bp->active = 1;
    bp->dot_line = lheader(bp);
    bp->dot_offset = 0;
    bp->mark_line = NOLINE;
    bp->mark_offset = 0;
    bp->flags = bflag;
    bp->modes = gmode;
    bp->windows = 0;
    bp->file_name[0] = '\0';
    bp->crypt_key[0] = '\0';
    bp->unread_line = 0;
    bp->unread_bytes = 0;
    bp->undo = nullptr;
    bp->syntax = nullptr;
    bp->language = nullptr;
    undo_reset(bp);
    std::strcpy(bp->buf_name, name);
    return bp;
}

}  // namespace

Buffer* bfind(const char* bname, int cflag, int bflag) {
    // Names are held to 15 characters; a longer request means its first 15,
    // so that looking it up again finds the buffer made for it.
    char name[NBUFN];
    std::strncpy(name, bname, NBUFN - 1);
    name[NBUFN - 1] = '\0';

    for (Buffer* bp = bheadp; bp; bp = bp->next)
        if (std::strcmp(bp->buf_name, name) == 0) return bp;
    if (!cflag) return nullptr;

    Buffer* bp = bmake(name, bflag);
    if (!bp) return nullptr;

    // Link it before the first buffer whose name sorts after it.
    Buffer* prev = nullptr;
    Buffer* sb = bheadp;
    while (sb && std::strcmp(sb->buf_name, name) <= 0) {
        prev = sb;
        sb = sb->next;
    }
    bp->next = sb;
    if (prev)
        prev->next = bp;
    else
        bheadp = bp;
    return bp;
}

Buffer* bscratch() { return bmake("", 0); }

void bscratch_free(Buffer* bp) {
    store_free(&bp->text);
    undo_free(bp);
    syntax_free(bp);
    std::free(bp);
}

void unqname(char* name) {
    while (bfind(name, 0, 0) != nullptr) {
        size_t len = strlen(name);
        char last = len > 0 ? name[len - 1] : '\0';
        if (last >= '0' && last <= '8') {
            ++name[len - 1];
        } else if (len < static_cast<size_t>(NBUFN - 1)) {
            name[len] = '0';
            name[len + 1] = '\0';
        } else if (last != '9') {
            // No room to append: the last character gives way to the digit.
            name[len - 1] = '0';
        } else {
            // No room, and the last digit is 9: count on in the trailing
            // digits, a non-digit before them becoming the next digit.
            size_t i = len;
            while (i > 0 && name[i - 1] == '9') --i;
            if (i == 0) {
                // Fifteen nines: no larger name fits; count on from zeros.
                memset(name, '0', len);
                continue;
            }
            for (size_t j = i; j < len; ++j) name[j] = '0';
            if (name[i - 1] >= '0' && name[i - 1] <= '8')
                ++name[i - 1];
            else
                name[i - 1] = '1';
        }
    }
}

int bclear(Buffer* bp) {
    if ((bp->flags & BUF_CHANGED) && !(bp->flags & BUF_INVISIBLE)) {
        int s = mlyesno("Discard changes");
        if (s != STATUS_TRUE) return s;
    }
    bp->flags &= ~BUF_CHANGED;
    lclear(bp);
    undo_reset(bp);
    bp->dot_line = lheader(bp);
    bp->dot_offset = 0;
    bp->mark_line = NOLINE;
    bp->mark_offset = 0;
    return STATUS_TRUE;
}

int swbuffer(Buffer* bp) {
    // The window shows the buffer before its file is read, so that the read
    // hook finds the current window on the current buffer.
    showbuffer(curwp, bp);
    if (bp->active != 1) {
        // A buffer named at start-up: its file is read on first display,
        // and shown from its first line.
        activate(bp);
        bp->dot_line = lfirst(bp);
        bp->dot_offset = 0;
        bp->active = 1;
        if (curwp->buffer == bp) {
            curwp->dot_line = bp->dot_line;
            curwp->dot_offset = 0;
        }
    }
    return STATUS_TRUE;
}

void reading_begin(Reading* r, Buffer* bp) {
    *r = {bp, reading};
    reading = r;
}

void reading_end(Reading* r) { reading = r->outer; }

int being_read(Buffer* bp) {
    for (Reading* r = reading; r != nullptr; r = r->outer)
        if (r->bp == bp) return 1;
    return 0;
}

int zotbuf(Buffer* bp) {
    if (bp->windows != 0) {
        mlwrite("Buffer is being displayed");
        return STATUS_FALSE;
    }
    if (being_read(bp)) {
        // A read hook: the file is being read into it.
        mlwrite("Buffer is being read");
        return STATUS_FALSE;
    }
    int s = bclear(bp);
    if (s != STATUS_TRUE) return s;

    store_free(&bp->text);
    undo_free(bp);
    if (bstore == bp) bstore = nullptr;  // a macro being stored into it stops
    syntax_free(bp);
    if (bheadp == bp) {
        bheadp = bp->next;
    } else {
        Buffer* pp = bheadp;
        while (pp->next != bp) pp = pp->next;
        pp->next = bp->next;
    }
    std::free(bp);
    return STATUS_TRUE;
}

int anycb() {
    for (Buffer* bp = bheadp; bp; bp = bp->next)
        if ((bp->flags & BUF_CHANGED) && !(bp->flags & BUF_INVISIBLE)) return 1;
    return 0;
}

void ltoa(char* buf, int width, int num) {
    buf[width] = '\0';
    int i = width - 1;
    // Digits that do not fit are dropped from the left rather than written
    // before the start of the area.
    do {
        if (i < 0) return;
        buf[i--] = static_cast<char>('0' + num % 10);
        num /= 10;
    } while (num > 0);
    while (i >= 0) buf[i--] = ' ';
}

int addline(const char* text) {
    bool at_end = lisheader(blistp, blistp->dot_line);
    LineRef lp = lappend(blistp, text, static_cast<int>(std::strlen(text)));
    if (lp == NOLINE) return STATUS_FALSE;
    if (at_end) blistp->dot_line = lp;
    return STATUS_TRUE;
}

int makelist(int iflag) {
    blistp->flags &= ~BUF_CHANGED;
    int s = bclear(blistp);
    if (s != STATUS_TRUE) return s;
    blistp->file_name[0] = '\0';

    if (addline("ACT MODES        Size Buffer        File") != STATUS_TRUE
        || addline("--- -----        ---- ------        ----") != STATUS_TRUE)
        return STATUS_FALSE;

    char line[NSTRING];
    std::memset(line, ' ', 4);
    putmodes(line + 4, gmode);
    std::strcpy(line + 4 + NLISTMODES, "         Global Modes");
    if (addline(line) != STATUS_TRUE) return STATUS_FALSE;

    const int last = NSTRING - 1;  // the terminator's position
    for (Buffer* bp = bheadp; bp; bp = bp->next) {
        if ((bp->flags & BUF_INVISIBLE) && iflag != 1) continue;
        char* cp = line;
        *cp++ = bp->active == 1 ? '@' : ' ';
        *cp++ = (bp->flags & BUF_CHANGED) ? '*' : ' ';
        *cp++ = (bp->flags & BUF_TRUNCATED) ? '#' : ' ';
        *cp++ = ' ';
        putmodes(cp, bp->modes);
        cp += NLISTMODES;
        *cp++ = ' ';
        putsize(cp, bufsize(bp));
        cp += 7;
        *cp++ = ' ';
        for (const char* np = bp->buf_name; *np && cp < line + last;) *cp++ = *np++;
        if (bp->file_name[0]) {
            while (cp < line + 36) *cp++ = ' ';
            for (const char* fp = bp->file_name; *fp && cp < line + last;) *cp++ = *fp++;
        }
        *cp = '\0';
        if (addline(line) != STATUS_TRUE) return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

int usebuffer(int, int) {
    char bufn[NBUFN];
    int s = mlreply("Use buffer: ", bufn, NBUFN, PROMPT_BUFFER);
    if (s != STATUS_TRUE) return s;
    Buffer* bp = bfind(bufn, 1, 0);
    if (!bp) return STATUS_FALSE;
    return swbuffer(bp);
}

int nextbuffer(int has_arg, int count) {
    if (!has_arg) count = 1;
    if (count <= 0) return STATUS_FALSE;
    Buffer* bp = curbp;
    while (count-- > 0) {
        if (work_stopped()) return STATUS_ABORT;
        Buffer* start = bp;
        do {
            bp = bp->next ? bp->next : bheadp;
            if (bp == start) return STATUS_FALSE;
        } while (bp->flags & BUF_INVISIBLE);
    }
    return swbuffer(bp);
}

int killbuffer(int, int) {
    char bufn[NBUFN];
    int s = mlreply("Kill buffer: ", bufn, NBUFN, PROMPT_BUFFER);
    if (s != STATUS_TRUE) return s;
    Buffer* bp = bfind(bufn, 0, 0);
    // The list buffer lives for the whole run (blistp points at it), even
    // after a file read into it has made it visible.
    if (!bp || (bp->flags & BUF_INVISIBLE) || bp == blistp) return STATUS_TRUE;
    return zotbuf(bp);
}

int namebuffer(int, int) {
    char bufn[NBUFN];
    for (;;) {
        if (mlreply("Change buffer name to: ", bufn, NBUFN, PROMPT_BUFFER) != STATUS_TRUE)
            return STATUS_FALSE;
        bool taken = false;
        for (Buffer* bp = bheadp; bp; bp = bp->next)
            if (bp != curbp && std::strcmp(bp->buf_name, bufn) == 0) taken = true;
        if (!taken) break;
    }
    std::strcpy(curbp->buf_name, bufn);
    curwp->flags |= WIN_MODE;
    mlerase();
    return STATUS_TRUE;
}

int listbuffers(int has_arg, int) {
    int s = makelist(has_arg ? 1 : 0);
    if (s != STATUS_TRUE) return s;

    Window* wp = wheadp;
    while (wp && wp->buffer != blistp) wp = wp->next;
    if (!wp) {
        wp = wpopup();
        if (!wp) return STATUS_FALSE;
        unshow(wp);
        wp->buffer = blistp;
        blistp->windows++;
    }
    show_from_top(blistp);
    return STATUS_TRUE;
}

int unmark(int, int) {
    curbp->flags &= ~BUF_CHANGED;
    undo_saved(curbp);
    curwp->flags |= WIN_MODE;
    return STATUS_TRUE;
}
