// The file commands: reading a file into a buffer, inserting one, visiting
// files in buffers of their own, writing and saving, and the emergency
// copies made when the editor loses its terminal or is told to stop.
#include "editor/files/file.h"
#include "editor/files/crypt.h"
#include "editor/files/fileio.h"
#include "editor/files/journal.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/tcap.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/syntax.h"
#include "text/undo.h"
#include "text/window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The files named on the command line, as they were named.
std::vector<std::string> namedfiles;

// Adds `flag` to every window that shows `bp`.
void flag_windows(Buffer* bp, int flag) {
    for (Window* wp = wheadp; wp != nullptr; wp = wp->next)
        if (wp->buffer == bp) wp->flags |= flag;
}

// Copies a file name into a buffer's file_name, cut to fit.
void set_file_name(Buffer* bp, const char* fname) {
    snprintf(bp->file_name, sizeof bp->file_name, "%s", fname);
}

// Says something about a file just read that is worth seeing. At start-up
// the first screen, which clears the message line, would wipe it: it is kept
// as a notice then, shown again once that screen is drawn.
void tell(const char* msg) {
    mlwrite("%s", msg);
    if (starting) mlnotice(msg);
}

// Builds a read summary: "[Read 3 lines]", "[I/O ERROR, Read 2 lines]",
// "[Read 4 lines, 7 bytes after NUL dropped]", "[Read 1 line, read-only]".
void summary(const char* verb, int status, int nline, long dropped, bool readonly = false, bool dos = false) {
    char msg[NSTRING];
    const char* err = status == FIO_ERROR ? "I/O ERROR, " : status == FIO_NO_MEMORY ? "OUT OF MEMORY, " : "";
    int n = snprintf(msg, sizeof msg, "[%s%s %d line%s", err, verb, nline, nline > 1 ? "s" : "");
    if (dropped > 0 && n > 0 && static_cast<size_t>(n) < sizeof msg)
        n += snprintf(msg + n, sizeof msg - static_cast<size_t>(n), ", %ld byte%s after NUL dropped", dropped,
            dropped > 1 ? "s" : "");
    if (readonly && n > 0 && static_cast<size_t>(n) < sizeof msg)
        n += snprintf(msg + n, sizeof msg - static_cast<size_t>(n), ", read-only");
    if (dos && n > 0 && static_cast<size_t>(n) < sizeof msg)
        n += snprintf(msg + n, sizeof msg - static_cast<size_t>(n), ", DOS line ends");
    if (n > 0 && static_cast<size_t>(n) < sizeof msg - 1)
        snprintf(msg + n, sizeof msg - static_cast<size_t>(n), "]");
    // A plain count is all a read says when it went well; the rest is news.
    if (*err || dropped > 0 || readonly || dos)
        tell(msg);
    else
        mlwrite("%s", msg);
}

// After a read that ended at a line too long for a line record: says so,
// and marks the buffer so that a save asks first, naming what it would
// lose. `line` is the number of the refused line in the file.
void refuse_long_line(Buffer* bp, long line) {
    bp->flags |= BUF_TRUNCATED;
    if (bp->unread_line == 0) {
        bp->unread_line = line;
        bp->unread_bytes = ffr.long_line;
    }
    char msg[NSTRING];
    snprintf(msg, sizeof msg, "[Line too long: %lld bytes, the limit is %d]", ffr.long_line, fio_line_limit);
    tell(msg);
}

// After a read: when an in-place save of the file was cut short, says where
// the whole copy of its old text is (in place of the read summary).
void tell_unfinished(const char* fname) {
    char copy[NFILEN + 32];
    if (!fio_unfinished(fname, copy, sizeof copy)) return;
    char msg[NFILEN + 96];
    snprintf(msg, sizeof msg, "[An unfinished save left %s: the old text is there]", copy);
    tell(msg);
}

// Tells why an existing file could not be opened for reading.
void cannot_read() {
    char msg[NSTRING];
    snprintf(msg, sizeof msg, "Cannot read file: %s", strerror(ffrerrno));
    tell(msg);
}

// True when something exists under the name (readable or not).
bool exists(const char* fname) {
    struct stat st;
    return lstat(fname, &st) == 0;
}

// True when the directory a file name lies in exists ("." for a bare name).
bool directory_exists(const char* fname) {
    char dir[NFILEN];
    snprintf(dir, sizeof dir, "%s", fname);
    char* slash = strrchr(dir, '/');
    if (slash == nullptr) return true;
    slash[slash == dir ? 1 : 0] = '\0';
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// True when the file exists and the user may not write it.
bool write_refused(const char* fname) {
    return access(fname, W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

// A buffer whose existing file was not read must not silently replace it.
int confirm_unread(Buffer* bp) {
    if (!(bp->flags & BUF_UNREAD) || !exists(bp->file_name)) return STATUS_TRUE;
    int s = mlyesno("File was not read..write over it");
    if (s != STATUS_TRUE) {
        mlwrite("[Aborted]");
        return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

// A buffer read from a file the user may not write asks before a save tries
// it; once the file may be written the question is no longer asked.
int confirm_readonly(Buffer* bp) {
    if (!(bp->flags & BUF_READONLY)) return STATUS_TRUE;
    if (!write_refused(bp->file_name)) {
        bp->flags &= ~BUF_READONLY;
        return STATUS_TRUE;
    }
    if (mlyesno("File is read-only..write it anyway") != STATUS_TRUE) {
        mlwrite("[Aborted]");
        return STATUS_FALSE;
    }
    return STATUS_TRUE;
}

// Sets the cipher's state to follow the clear form of a stored key, working
// on a copy so that the key in the buffer never holds its clear form.
// Also used by the emergency copies, so no library call beyond memcpy.
void prime_cipher(const char* stored) {
    char key[NPAT];
    unsigned klen = 0;
    while (klen < NPAT - 1 && stored[klen] != '\0') ++klen;
    memcpy(key, stored, klen);
    key[klen] = '\0';
    myencrypt(nullptr, CRYPT_START);
    myencrypt(key, klen);  // now the clear key
    myencrypt(nullptr, CRYPT_START);
    myencrypt(key, klen);  // stored form again; state follows the clear key
}

}  // namespace

namespace {

// The lines of the scratch buffer *sb, each put in without the CR that ended
// it, put in again with their CRs (the file is not a DOS file after all):
// into a new scratch buffer that takes *sb's place, *after moving to its
// last line. False, and *sb as it was, when memory runs out.
bool put_back_crs(Buffer** sb, LineRef* after) {
    Buffer* nb = bscratch();
    if (nb == nullptr) return false;
    Buffer* old = *sb;
    std::string line;
    LineRef to = lheader(nb);
    for (LineRef r = lfirst(old); !lisheader(old, r); r = lnext(old, r)) {
        line.assign(ltext(old, r), static_cast<size_t>(llength(old, r)));
        line.push_back('\r');
        to = lput_after(nb, to, line.data(), static_cast<int>(line.size()));
        if (to == NOLINE) {
            bscratch_free(nb);
            return false;
        }
    }
    bscratch_free(old);
    *sb = nb;
    *after = to;
    return true;
}

// readlines, and when `strip` is given, the DOS line ends: while *strip
// holds, every line read so far ended in a CR and went in without it; the
// first line that does not clears *strip and puts the CRs back on the lines
// before it. So each line of a DOS file is put in once, as it is kept, and
// only a file whose CR LF ends stop partway has lines copied again. With
// `strip`, *bp is a scratch buffer holding nothing but the lines read
// (put_back_crs may replace it). Putting the CRs back failing for memory
// ends the reading before that line, as a line that finds no memory does.
// Lines from this long on are taken over with the read block they are in.
constexpr int ADOPT_LINE = 1 << 20;

int read_lines(
    Buffer** bp, LineRef* after, bool* strip, int* nline, long* dropped, StreamHash* sum, long* crlf) {
    // Puts the n bytes at text in after *after, which moves to the new line.
    // A long line that starts the read block (`whole`) takes the block over
    // rather than being copied, so it is in memory once.
    auto put = [&](const char* text, int n, bool whole = false) {
        bool cr = n > 0 && text[n - 1] == '\r';
        if (strip && *strip) {
            if (cr)
                --n;
            else if (*nline > 0 && !put_back_crs(bp, after))
                return false;
            else
                *strip = false;
        }
        LineRef r = NOLINE;
        size_t size;
        char* block = whole && n >= ADOPT_LINE ? ffadopt(&size) : nullptr;
        if (block) {
            r = lput_after_owned(*bp, *after, block, n, size);
            if (r == NOLINE) free(block);
        } else {
            r = lput_after(*bp, *after, text, n);
        }
        if (r == NOLINE) return false;
        *after = r;
        if (crlf && cr) ++*crlf;
        ++*nline;
        return true;
    };
    for (;;) {
        // The whole lines waiting in the read block go in one sweep when
        // their bytes are the text as it is (no cipher, no NUL).
        const char* run;
        size_t len;
        if (!cryptflag && ffgetrun(&run, &len)) {
            const char* p = run;
            const char* end = run + len;
            while (p < end) {
                auto* nl = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
                if (!put(p, static_cast<int>(nl - p))) {
                    if (sum) stream_hash_add(sum, run, static_cast<size_t>(p - run));
                    return FIO_NO_MEMORY;
                }
                p = nl + 1;
            }
            if (sum) stream_hash_add(sum, run, len);
            continue;
        }
        int s = ffgetline();
        if (s != FIO_SUCCESS) return s;
        // Deciphered text may hold a NUL the file's bytes did not.
        const char* nul = ffr.nul || cryptflag
            ? static_cast<const char*>(memchr(fline, '\0', static_cast<size_t>(fline_len)))
            : nullptr;
        int n = nul != nullptr ? static_cast<int>(nul - fline) : fline_len;
        if (sum) {
            stream_hash_add(sum, fline, static_cast<size_t>(n));
            stream_hash_add(sum, "\n", 1);
        }
        if (!put(fline, n, nul == nullptr)) return FIO_NO_MEMORY;
        *dropped += fline_len - n;
    }
}

// True when a file read now may be a DOS file: in UTF-8 mode, or with the
// global mode DOS; otherwise (the C locale, as the editor always was) every
// byte of a line is its text.
bool dos_ends_read() { return utf8mode || (gmode & MODE_DOS); }

// Reads the open file into bp after *after as readlines does, for a DOS
// buffer: when every line read ends in a CR (the file's line ends being
// CR LF), the lines go in without them. That is known only at the end, so
// the lines are collected apart first and then put in.
int readlines_dos(Buffer* bp, LineRef* after, int* nline, long* dropped) {
    Buffer* sb = bscratch();
    if (sb == nullptr) return FIO_NO_MEMORY;
    LineRef end = lheader(sb);
    long crlf = 0;
    int s = readlines(sb, &end, nline, dropped, nullptr, &crlf);
    int cut = *nline > 0 && crlf == *nline ? 1 : 0;
    int put = 0;
    for (LineRef r = lfirst(sb); !lisheader(sb, r); r = lnext(sb, r)) {
        LineRef np = lput_after(bp, *after, ltext(sb, r), llength(sb, r) - cut);
        if (np == NOLINE) {
            s = FIO_NO_MEMORY;
            break;
        }
        *after = np;
        ++put;
    }
    *nline = put;
    bscratch_free(sb);
    return s;
}

}  // namespace

int readlines(Buffer* bp, LineRef* after, int* nline, long* dropped, StreamHash* sum, long* crlf) {
    return read_lines(&bp, after, nullptr, nline, dropped, sum, crlf);
}

int resetkey() {
    cryptflag = 0;
    if (!(curbp->modes & MODE_CRYPT)) return STATUS_TRUE;
    if (curbp->crypt_key[0] == '\0') {
        int s = setkey(0, 1);
        if (s != STATUS_TRUE) return s;
    }
    cryptflag = 1;
    prime_cipher(curbp->crypt_key);
    return STATUS_TRUE;
}

int readin(const char* fname, int, bool regular) {
    // The caller may just have handed the window to this buffer, its dot
    // still on the lines of the buffer shown before; when nothing is read
    // the windows must still be moved onto this buffer's own lines.
    int s = resetkey();
    if (s != STATUS_TRUE) {
        // A buffer named at start-up whose key was not given is shown
        // empty: a save must not silently replace the file it never read.
        if (curbp->active != 1) curbp->flags |= BUF_UNREAD;
        show_from_top(curbp);
        return s;
    }
    Buffer* bp = curbp;
    if ((s = bclear(bp)) != STATUS_TRUE) {
        show_from_top(bp);
        return s;
    }
    bp->flags &= ~(BUF_INVISIBLE | BUF_CHANGED);
    bp->unread_line = 0;  // what a new refusal names, if there is one
    // fname may be the buffer's own file_name.
    char name[NFILEN];
    snprintf(name, sizeof name, "%s", fname);
    set_file_name(bp, name);
    Reading guard;
    reading_begin(&guard, bp);
    run_hook(HOOK_READ);
    reading_end(&guard);

    term.key_close();
    int status = STATUS_TRUE;
    StreamHash sum;      // of the text read, for the journal
    bool summed = true;  // sum is of the buffer's whole text
    stream_hash_start(&sum);
    if (ffropen(name, regular) != FIO_SUCCESS) {
        if (ffrerrno == ENOENT) {
            tell(directory_exists(name) ? "[New file]" : "[New file, directory does not exist]");
            bp->flags &= ~(BUF_UNREAD | BUF_READONLY);
        } else {
            cannot_read();
            bp->flags |= BUF_UNREAD;
            bp->flags &= ~BUF_READONLY;
        }
        status = STATUS_FALSE;
    } else {
        mlwrite("[Reading file]");
        summed = lempty(bp);  // the read hook may have put text in
        // The lines are collected in a buffer of their own and go in after
        // the text at the end.
        Buffer* sb = bscratch();
        LineRef after = sb != nullptr ? lheader(sb) : NOLINE;
        int nline = 0;
        long dropped = 0;
        // Lines that all end in CR LF are a DOS file's: the CRs come off, and
        // go back on when it is saved. A file with other line ends, or mixed
        // ones, is read as it is. One whose last line has no CR (most often a
        // DOS file without a final line end) is read as it is from the start.
        bool strip = dos_ends_read() && fflast_cr();
        s = sb != nullptr ? read_lines(&sb, &after, &strip, &nline, &dropped, &sum, nullptr) : FIO_NO_MEMORY;
        if (sb != nullptr) {
            lmove_all(bp, sb);
            bscratch_free(sb);
        }
        ffclose();
        bool dos = strip && nline > 0;
        if (dos)
            bp->modes |= MODE_DOS;
        else if (nline > 0 && dos_ends_read())
            bp->modes &= ~MODE_DOS;
        if (s == FIO_ERROR || s == FIO_NO_MEMORY || dropped > 0) bp->flags |= BUF_TRUNCATED;
        bp->flags &= ~(BUF_UNREAD | BUF_READONLY);
        bool readonly = write_refused(name);
        if (readonly) bp->flags |= BUF_READONLY;
        if (s == FIO_LONG_LINE) {
            refuse_long_line(bp, nline + 1);
            status = STATUS_FALSE;
        } else {
            summary("Read", s, nline, dropped, readonly, dos);
        }
        tell_unfinished(name);
        if (s == FIO_ERROR) status = STATUS_FALSE;
    }
    term.key_open();
    // A text read from a file starts its history afresh, and is the saved one.
    undo_reset(bp);
    // Its language, from the file name and the first line.
    syntax_choose(bp);
    // The text is in memory now; a later first display must not read again.
    bp->active = 1;
    show_from_top(bp);
    // Unsaved changes of this file left by an editor that was killed.
    journal_read(bp, summed ? &sum : nullptr);
    return status;
}

void makename(char* bname, const char* fname) {
    const char* cp = strrchr(fname, '/');
    cp = cp != nullptr ? cp + 1 : fname;
    int n = 0;
    while (cp[n] != '\0' && cp[n] != ';' && n < NBUFN - 1) {
        bname[n] = cp[n];
        ++n;
    }
    bname[n] = '\0';
}

int getfile(const char* fname, int lockfl) {
    for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
        if ((bp->flags & BUF_INVISIBLE) || strcmp(bp->file_name, fname) != 0) continue;
        swbuffer(bp);
        LineRef lp = curwp->dot_line;
        for (int i = curwp->rows / 2; i > 0 && !lisheader(curbp, lprev(curbp, lp)); --i)
            lp = lprev(curbp, lp);
        curwp->top_line = lp;
        curwp->flags |= WIN_HARD | WIN_MODE;
        mlwrite("[Old buffer]");
        return STATUS_TRUE;
    }
    char bname[NBUFN];
    makename(bname, fname);
    Buffer* bp;
    while ((bp = bfind(bname, 0, 0)) != nullptr) {
        int s = mlreply("Buffer name: ", bname, NBUFN, PROMPT_BUFFER);
        if (s == STATUS_ABORT) return s;
        if (s == STATUS_FALSE) break;  // take over the buffer last found in use
    }
    if (bp == nullptr && (bp = bfind(bname, 1, 0)) == nullptr) {
        mlwrite("Cannot create buffer");
        return STATUS_FALSE;
    }
    showbuffer(curwp, bp);
    return readin(fname, lockfl);
}

int ifile(const char* fname) {
    Buffer* bp = curbp;
    bp->flags |= BUF_CHANGED;
    bp->flags &= ~BUF_INVISIBLE;
    if (ffropen(fname) != FIO_SUCCESS) {
        if (ffrerrno == ENOENT)
            mlwrite("[No such file]");
        else
            cannot_read();
        return STATUS_FALSE;
    }
    mlwrite("[Inserting file]");
    int s = resetkey();
    if (s != STATUS_TRUE) {
        ffclose();
        return s;
    }
    // The lines go in above the dot line: at the byte where it starts, after
    // the line before it (p), which keeps its place as they go in.
    long long at = undo_pos(curwp->dot_line, 0);
    LineRef p = lprev(curbp, curwp->dot_line);
    // The dot line's number is made known first: the line numbers kept
    // below then follow each new line at once, with no search a line.
    lnumber(curbp, curwp->dot_line);
    curwp->dot_line = p;
    curwp->dot_offset = 0;
    curwp->mark_line = p;
    curwp->mark_offset = 0;
    int nline = 0;
    long dropped = 0;
    LineRef after = p;
    // A DOS file inserted into a DOS buffer loses its CRs as it would when read.
    if ((curbp->modes & MODE_DOS) && dos_ends_read())
        s = readlines_dos(curbp, &after, &nline, &dropped);
    else
        s = readlines(curbp, &after, &nline, &dropped);
    ffclose();
    LineRef first = lnext(curbp, p);     // the first line put in (the old dot line when none)
    LineRef next = lnext(curbp, after);  // the old dot line
    if (at >= 0 && nline > 0) {
        size_t n = 0;
        for (LineRef r = p; r != after;) {
            r = lnext(curbp, r);
            n += static_cast<size_t>(llength(curbp, r)) + 1;
        }
        bool followed = undo_followed(curbp);
        std::string text = followed ? undo_text(curbp, first, next) : std::string();
        undo_record(at, nullptr, 0, followed ? text.data() : nullptr, n);
    }
    curwp->dot_line = after;
    curwp->mark_line = first;
    if (s == FIO_ERROR || s == FIO_NO_MEMORY || dropped > 0) bp->flags |= BUF_TRUNCATED;
    if (s == FIO_LONG_LINE)
        refuse_long_line(bp, nline + 1);
    else
        summary("Inserted", s, nline, dropped);
    tell_unfinished(fname);
    curwp->dot_line = next;
    curwp->dot_offset = 0;
    curwp->flags |= WIN_HARD | WIN_MODE;
    savepos(curwp);
    return s == FIO_ERROR || s == FIO_LONG_LINE ? STATUS_FALSE : STATUS_TRUE;
}

int writeout(const char* fn, StreamHash* sum) {
    int s = resetkey();
    if (s != STATUS_TRUE) return s;
    journal_saving(curbp, fn);  // before the file is touched
    term.key_close();
    if (ffwopen(fn) != FIO_SUCCESS) {
        term.key_open();
        return STATUS_FALSE;
    }
    ffw.crlf = (curbp->modes & MODE_DOS) != 0;
    mlwrite("[Writing...]");
    int nline = 0;
    s = FIO_SUCCESS;
    for (LineRef lp = lfirst(curbp); !lisheader(curbp, lp); lp = lnext(curbp, lp)) {
        if ((s = ffputline(ltext(curbp, lp), llength(curbp, lp))) != FIO_SUCCESS) break;
        ++nline;
    }
    if (s == FIO_SUCCESS) {
        s = ffclose();
        if (s == FIO_SUCCESS) {
            if (sum) *sum = ffw.sum;
            if (nline == 1)
                mlwrite("[Wrote 1 line]");
            else
                mlwrite("[Wrote %d lines]", nline);
        }
    } else {
        ffclose();
    }
    term.key_open();
    return s == FIO_SUCCESS ? STATUS_TRUE : STATUS_FALSE;
}

int fileread(int, int) {
    if (restflag) return resterr();
    char fname[NFILEN];
    int s = mlreply("Read file: ", fname, NFILEN, PROMPT_FILE);
    if (s != STATUS_TRUE) return s;
    return readin(fname, 1);
}

int insfile(int, int) {
    if (restflag) return resterr();
    if (curbp->modes & MODE_VIEW) return rdonly();
    char fname[NFILEN];
    int s = mlreply("Insert file: ", fname, NFILEN, PROMPT_FILE);
    if (s != STATUS_TRUE) return s;
    return ifile(fname);
}

int filefind(int, int) {
    if (restflag) return resterr();
    char fname[NFILEN];
    int s = mlreply("Find file: ", fname, NFILEN, PROMPT_FILE);
    if (s != STATUS_TRUE) return s;
    return getfile(fname, 1);
}

int viewfile(int, int) {
    if (restflag) return resterr();
    char fname[NFILEN];
    int s = mlreply("View file: ", fname, NFILEN, PROMPT_FILE);
    if (s != STATUS_TRUE) return s;
    s = getfile(fname, 1);
    if (s != STATUS_FALSE) {
        curwp->buffer->modes |= MODE_VIEW;
        for (Window* wp = wheadp; wp != nullptr; wp = wp->next) wp->flags |= WIN_MODE;
    }
    return s;
}

int filewrite(int, int) {
    if (restflag) return resterr();
    char fname[NFILEN];
    int s = mlreply("Write file: ", fname, NFILEN, PROMPT_FILE);
    if (s != STATUS_TRUE) return s;
    if (strcmp(fname, curbp->file_name) == 0
        && (confirm_unread(curbp) != STATUS_TRUE || confirm_readonly(curbp) != STATUS_TRUE))
        return STATUS_FALSE;
    StreamHash sum;
    if ((s = writeout(fname, &sum)) == STATUS_TRUE) {
        set_file_name(curbp, fname);
        curbp->flags &= ~(BUF_CHANGED | BUF_UNREAD | BUF_READONLY);
        undo_saved(curbp);
        journal_saved(curbp, sum);
        flag_windows(curbp, WIN_MODE);
    }
    return s;
}

void namefile(const char* fname) { namedfiles.emplace_back(fname); }

bool foreignfile(const Buffer* bp) {
    if (!restflag || bp->file_name[0] == '\0') return false;
    for (const std::string& f : namedfiles)
        if (f == bp->file_name) return false;
    return true;
}

namespace {

// Why a save of bp would have to ask the user first, or null when it would
// not: a file read cut short or not read, a file the user may not write, a
// cipher with no key yet.
const char* save_question(Buffer* bp) {
    if (bp->flags & BUF_TRUNCATED) return "the file was not read whole";
    if ((bp->flags & BUF_UNREAD) && exists(bp->file_name)) return "the file was not read";
    if ((bp->flags & BUF_READONLY) && write_refused(bp->file_name)) return "the file is read-only";
    if ((bp->modes & MODE_CRYPT) && bp->crypt_key[0] == '\0') return "no encryption key";
    return nullptr;
}

// Saves the current buffer to its file. Unless `ask`, a save that would
// have to ask is skipped instead, with the reason said once until the
// buffer is next saved.
int savecurrent(bool ask) {
    // In restricted mode only the files named on the command line are
    // saved; an automatic save passes the others by without a word.
    if (foreignfile(curbp)) return ask ? resterr() : STATUS_FALSE;
    if (curbp->modes & MODE_VIEW) return rdonly();
    if (!(curbp->flags & BUF_CHANGED)) return STATUS_TRUE;
    if (curbp->file_name[0] == '\0') {
        mlwrite("No file name");
        return STATUS_FALSE;
    }
    if (!ask) {
        if (const char* why = save_question(curbp)) {
            if (!curbp->asave_told) mlwrite("[Not saved automatically: %s]", why);
            curbp->asave_told = true;
            return STATUS_FALSE;
        }
    }
    if (curbp->flags & BUF_TRUNCATED) {
        // A file cut short by a line too long names what the save loses.
        char question[NSTRING];
        if (curbp->unread_line > 0)
            snprintf(question, sizeof question, "Not read: line %ld (%lld bytes) and after..write it out",
                curbp->unread_line, curbp->unread_bytes);
        else
            snprintf(question, sizeof question, "Truncated file..write it out");
        if (mlyesno(question) != STATUS_TRUE) {
            mlwrite("[Aborted]");
            return STATUS_FALSE;
        }
    }
    if (confirm_unread(curbp) != STATUS_TRUE || confirm_readonly(curbp) != STATUS_TRUE) return STATUS_FALSE;
    StreamHash sum;
    int s = writeout(curbp->file_name, &sum);
    if (s == STATUS_TRUE) {
        curbp->flags &= ~(BUF_CHANGED | BUF_UNREAD | BUF_READONLY);
        curbp->asave_told = false;
        undo_saved(curbp);
        journal_saved(curbp, sum);
        flag_windows(curbp, WIN_MODE);
    }
    return s;
}

}  // namespace

int filesave(int, int) { return savecurrent(true); }

int autosave() { return savecurrent(false); }

int filename(int, int) {
    if (restflag) return resterr();
    char fname[NFILEN];
    int s = mlreply("Name: ", fname, NFILEN, PROMPT_FILE);
    if (s == STATUS_ABORT) return s;
    if (s == STATUS_FALSE)
        curbp->file_name[0] = '\0';
    else
        set_file_name(curbp, fname);
    curbp->flags &= ~BUF_READONLY;  // it spoke of the file that was read
    flag_windows(curbp, WIN_MODE);
    curbp->modes &= ~MODE_VIEW;
    return STATUS_TRUE;
}

// --- emergency copies ---
//
// The copies are also written from the handler of a fatal signal (a crash),
// which may have stopped the editor anywhere, inside malloc or stdio
// included. So everything from here on is async-signal-safe: no allocation
// (the text goes out through the fixed block `emergency_block`), no stdio
// (names and messages are put together by hand and written with write(2)),
// only open, write, fsync, close and unlink on the file side, and the cipher,
// which is plain arithmetic on its own registers. getenv only reads environ;
// the editor never changes its environment.

namespace {

// A bounded string builder on a caller's array: add() appends, and ok()
// says whether everything fitted (the text is then NUL-terminated).
struct Text {
    char* p;
    size_t size;
    size_t n = 0;
    bool fits = true;
    Text(char* dst, size_t sz)
        : p(dst)
        , size(sz) {
        p[0] = '\0';
    }
    Text& add(const char* s) {
        for (; *s != '\0'; ++s) {
            if (n + 1 >= size) {
                fits = false;
                break;
            }
            p[n++] = *s;
        }
        p[n] = '\0';
        return *this;
    }
    Text& add(int v) {
        char digits[16];
        int k = 0;
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do digits[k++] = static_cast<char>('0' + u % 10);
        while ((u /= 10) != 0 && k < 15);
        if (v < 0) add("-");
        char one[2] = {0, 0};
        while (k > 0) {
            one[0] = digits[--k];
            add(one);
        }
        return *this;
    }
    // Appends s with every character in its shownchar form (which only
    // formats).
    Text& shown(const char* s) {
        int len = 0;
        while (s[len] != '\0') len++;
        for (int i = 0; i < len;) {
            char one[5];
            i += shownchar(s + i, len - i, one);
            add(one);
        }
        return *this;
    }
    bool ok() const { return fits; }
};

// Writes a message to standard error (the terminal may be gone). On a
// terminal still in raw mode each message starts at the left of a new row.
// The names in it come from outside (a file name, a buffer name): every
// part is written in caret form, so no byte of a name reaches the shell's
// terminal raw.
void report(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    // The report must stay on the user's screen after the editor is gone.
    // Leaving the alternate screen goes through the terminal's output
    // buffer, which a crash may have hit in the middle: a crash writes its
    // reports where the screen is.
    if (!crashing) tcapleavescreen();
    bool tty = isatty(2) != 0;
    char msg[4 * NFILEN];
    Text t(msg, sizeof msg);
    t.add(tty ? "\r\nbrindlepad: " : "brindlepad: ");
    for (const char* part : {a, b, c, d}) t.shown(part);
    if (!tty) {
        if (t.n + 1 >= sizeof msg) t.n = sizeof msg - 2;  // room for the newline
        msg[t.n++] = '\n';
    }
    for (size_t off = 0; off < t.n;) {
        ssize_t w = ::write(2, msg + off, t.n - off);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        off += static_cast<size_t>(w);
    }
}

// Writes the whole text of `bp` to `fd`, enciphered when the buffer is in
// CRYPT mode; false on any failure.
bool write_copy(int fd, Buffer* bp) {
    constexpr size_t CHUNK = sizeof emergency_block;
    char* out = emergency_block;
    bool crypt = (bp->modes & MODE_CRYPT) != 0;
    if (crypt) prime_cipher(bp->crypt_key);  // as resetkey does, without asking anything
    size_t used = 0;
    bool ok = true;
    auto flush = [&]() {
        size_t off = 0;
        while (ok && off < used) {
            ssize_t w = ::write(fd, out + off, used - off);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                off += static_cast<size_t>(w);
        }
        used = 0;
    };
    for (LineRef lp = lfirst(bp); ok && !lisheader(bp, lp); lp = lnext(bp, lp)) {
        const char* p = ltext(bp, lp);
        size_t n = static_cast<size_t>(llength(bp, lp));
        for (;;) {
            size_t take = cryptcopy(out + used, CHUNK - used, p, n, crypt);
            used += take;
            p += take;
            n -= take;
            if (used == CHUNK) flush();
            if (n == 0 || !ok) break;
        }
        if (!ok) break;
        if (bp->modes & MODE_DOS) {
            used += cryptcopy(out + used, CHUNK - used, "\r", 1, crypt);  // room: used < CHUNK here
            if (used == CHUNK) flush();
        }
        out[used++] = '\n';
        if (used == CHUNK) flush();
    }
    if (ok) flush();
    return ok && ::fsync(fd) == 0;
}

// Tries `base`, then base.1, base.2, ...: creates a new file (never
// overwriting one) and writes the buffer into it. Returns 1 when saved (the
// name in `where`), 0 when this place cannot take it.
int save_at(const char* base, Buffer* bp, char* where, size_t size) {
    for (int i = 0; i < 1000; ++i) {
        Text t(where, size);
        t.add(base);
        if (i > 0) t.add(".").add(i);
        if (!t.ok()) return 0;
        int fd = ::open(where, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return 0;
        }
        bool ok = write_copy(fd, bp);
        if (::close(fd) != 0) ok = false;
        if (ok) return 1;
        ::unlink(where);
        return 0;
    }
    return 0;
}

}  // namespace

void emergency_save_all() {
    fio_catch_write_signals();
    for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
        if ((bp->flags & (BUF_CHANGED | BUF_INVISIBLE)) != BUF_CHANGED) continue;
        if ((bp->modes & MODE_CRYPT) && bp->crypt_key[0] == '\0') {
            // Without a key the copy could only be written in clear.
            report("buffer ", bp->buf_name, " not saved: it is encrypted and has no key", "");
            continue;
        }
        // The copy's own name: the file's last component, or the buffer's
        // name with any "/" made harmless.
        char leaf[NFILEN + 8];
        if (bp->file_name[0] != '\0') {
            const char* slash = strrchr(bp->file_name, '/');
            Text(leaf, sizeof leaf).add(slash != nullptr ? slash + 1 : bp->file_name).add(".save");
        } else {
            Text(leaf, sizeof leaf).add(bp->buf_name).add(".save");
            for (char* c = leaf; *c != '\0'; ++c)
                if (*c == '/') *c = '_';
        }
        char first[NFILEN + 8];
        if (bp->file_name[0] != '\0')
            Text(first, sizeof first).add(bp->file_name).add(".save");
        else
            Text(first, sizeof first).add(leaf);
        char where[2 * NFILEN + 16];
        int saved = save_at(first, bp, where, sizeof where);
        const char* home = getenv("HOME");
        if (!saved && home != nullptr && home[0] != '\0') {
            char base[2 * NFILEN + 8];
            if (Text(base, sizeof base).add(home).add("/").add(leaf).ok())
                saved = save_at(base, bp, where, sizeof where);
        }
        // Then the temporary directory the user named, then /tmp.
        const char* tmpdirs[] = {getenv("TMPDIR"), "/tmp"};
        for (const char* tmp : tmpdirs) {
            if (saved || tmp == nullptr || tmp[0] == '\0') continue;
            char base[2 * NFILEN + 8];
            if (Text(base, sizeof base).add(tmp).add("/").add(leaf).ok())
                saved = save_at(base, bp, where, sizeof where);
        }
        if (saved)
            report("buffer ", bp->buf_name, " saved in ", where);
        else
            report("buffer ", bp->buf_name, " could not be saved anywhere", "");
    }
}
