// The shell interface: shell escapes, suspension, running programs, and
// pipes and filters through private temporary files in $TMPDIR or /tmp.
#include "editor/shell/spawn.h"
#include "editor/files/file.h"
#include "editor/files/fileio.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Name of pipe-command's output buffer.
constexpr const char* PIPEBUF = "command";

// Leaves the terminal for a command: a new line (the cursor is on the message
// line after the prompt, so the screen scrolls up one row), flush, close.
// Raw output maps nothing, so the carriage return is sent too: the command's
// output then starts at the left margin.
void leaveterm() {
    term.put_char('\r');
    term.put_char('\n');
    term.flush();
    term.close();
}

// Takes the terminal back after a command and redraws the whole screen at
// once, so that a question or a message that follows is seen on a clean
// screen and not wiped by the next full redraw.
void backterm() {
    term.open();
    term.flush();
    sgarbf = 1;
    update(1);
}

// True when `system` ran the command and it exited with status 0.
bool succeeded(int rc) { return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0; }

// Asks `prompt` for a command line; STATUS_TRUE with the reply in cmd.
int askcmd(const char* prompt, std::string& cmd) {
    char line[NLINE];
    int s = mlreply(prompt, line, NLINE, PROMPT_SHELL);
    if (s == STATUS_TRUE) cmd = line;
    return s;
}

// shell-command and execute-program: run a command, show "[End]" and wait
// for return or a blank.
int runwait() {
    if (restflag) return resterr();
    std::string cmd;
    int s = askcmd("!", cmd);
    if (s != STATUS_TRUE) return s;
    leaveterm();
    (void)system(cmd.c_str());  // the command's own output tells how it went
    term.open();
    mlputs("[End]");
    term.flush();
    for (int c = tgetc(); c != '\r' && c != ' '; c = tgetc()) { }
    sgarbf = 1;
    return STATUS_TRUE;
}

// The bytes of the lines of bp, each counting a newline, and (with `text`)
// those bytes: the text as the edit history counts it.
size_t text_of(Buffer* bp, std::string* text) {
    size_t n = 0;
    for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r))
        n += static_cast<size_t>(llength(bp, r)) + 1;
    if (text) {
        text->reserve(n);
        for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r)) {
            text->append(ltext(bp, r), static_cast<size_t>(llength(bp, r)));
            text->push_back('\n');
        }
    }
    return n;
}

// Writes the read summary as readin does: "[Read 3 lines]", "[Read 0 line]",
// "[Read 2 lines, 5 bytes after NUL dropped]".
void readsummary(int nline, long dropped) {
    if (dropped > 0)
        mlwrite("[Read %d line%s, %D byte%s after NUL dropped]", nline, nline > 1 ? "s" : "", dropped,
            dropped > 1 ? "s" : "");
    else
        mlwrite("[Read %d line%s]", nline, nline > 1 ? "s" : "");
}

}  // namespace

bool tmpmake(char* tmpl) {
    int fd = mkstemp(tmpl);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool tmppath(const char* prefix, char* out, int size) {
    const char* dir = getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    int n = snprintf(out, static_cast<size_t>(size), "%s/%sXXXXXX", dir, prefix);
    if (n < 0 || n >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    return tmpmake(out);
}

void tmpremove() {
    for (char* name : shell_tmp) {
        if (name[0] != '\0') unlink(name);
        name[0] = '\0';
    }
}

std::string shquote(const char* text) {
    std::string q = "'";
    for (const char* p = text; *p; ++p) {
        if (*p == '\'')
            q += "'\\''";
        else
            q += *p;
    }
    return q + "'";
}

namespace {

// Makes the temporary file slot `i` of shell_tmp for `prefix`; false when
// it cannot be made.
bool tmpslot(int i, const char* prefix) {
    if (tmppath(prefix, shell_tmp[i], NFILEN)) return true;
    shell_tmp[i][0] = '\0';
    return false;
}

}  // namespace

int rdfilter(Buffer* bp, const char* fname) {
    // The output is plain text whatever the buffer's modes.
    cryptflag = 0;
    term.key_close();
    if (ffropen(fname) != FIO_SUCCESS) {
        term.key_open();
        return STATUS_FALSE;
    }
    // Read everything first, into a buffer of its own that no list holds.
    Buffer* sb = bscratch();
    if (sb == nullptr) {
        ffclose();
        term.key_open();
        return STATUS_FALSE;
    }
    LineRef after = lheader(sb);
    int nline = 0;
    long dropped = 0;
    int s = readlines(sb, &after, &nline, &dropped);
    ffclose();
    term.key_open();
    if (s != FIO_EOF) {
        bscratch_free(sb);
        return STATUS_FALSE;
    }

    // Only now may the old text go. The history is kept through the
    // emptying and told of the whole replacement, so filtering can be undone.
    bool keep = bp == curbp && undo_wanted();
    long long at = keep ? undo_pos(lfirst(bp), 0) : -1;
    std::string old = keep ? undo_text(bp, lfirst(bp), lheader(bp)) : std::string();
    UndoHistory* history = undo_take(bp);
    s = bclear(bp);
    undo_give(bp, history);
    if (s != STATUS_TRUE) {
        bscratch_free(sb);
        return s;
    }
    if (at >= 0) {
        undo_record(at, old.data(), old.size(), nullptr, 0);
    } else if (bp->undo) {
        undo_reset(bp);
    }
    std::string().swap(old);
    bp->flags &= ~(BUF_INVISIBLE | BUF_CHANGED);
    if (dropped > 0) bp->flags |= BUF_TRUNCATED;
    run_hook(HOOK_READ);
    if (keep) {
        at = undo_pos(lheader(bp), 0);
        std::string text;
        size_t n = text_of(sb, undo_followed(bp) && at >= 0 ? &text : nullptr);
        undo_record(at, nullptr, 0, text.empty() ? nullptr : text.data(), n);
    }
    // The output goes in after what the read hook may have put in.
    lmove_all(bp, sb);
    bscratch_free(sb);
    readsummary(nline, dropped);
    bp->active = 1;
    show_from_top(bp);
    return STATUS_TRUE;
}

int spawncli(int, int) {
    if (restflag) return resterr();
    movecursor(term.rows, 0);
    term.flush();
    term.close();
    const char* sh = getenv("SHELL");
    (void)system(sh != nullptr && *sh != '\0' ? sh : "exec /bin/sh");
    sgarbf = 1;
    sleep(2);
    term.open();
    return STATUS_TRUE;
}

int bktoshell(int, int) {
    vttidy();
    kill(getpid(), SIGTSTP);
    // Running again: the shell may have changed the screen and the tty.
    term.open();
    curwp->flags = WIN_HARD;
    sgarbf = 1;
    return STATUS_TRUE;
}

int spawn(int, int) { return runwait(); }

int execprg(int, int) { return runwait(); }

int pipecmd(int, int) {
    if (restflag) return resterr();
    std::string cmd;
    int s = askcmd("@", cmd);
    if (s != STATUS_TRUE) return s;

    if (!tmpslot(0, "command")) {
        mlwrite("Cannot create temporary file: %s", strerror(errno));
        return STATUS_FALSE;
    }
    const char* tmp = shell_tmp[0];

    // The previous output goes first, with any window showing it.
    Buffer* bp = bfind(PIPEBUF, 0, 0);
    if (bp != nullptr) {
        for (Window* wp = wheadp; wp != nullptr; wp = wp->next) {
            if (wp->buffer == bp) {
                onlywind(0, 1);
                break;
            }
        }
        if (zotbuf(bp) != STATUS_TRUE) {
            tmpremove();
            return STATUS_FALSE;
        }
    }

    leaveterm();
    (void)system((cmd + " >" + shquote(tmp)).c_str());  // whatever it printed is shown
    backterm();

    s = splitwind(0, 1);
    if (s == STATUS_TRUE) {
        if ((bp = bfind(PIPEBUF, 1, 0)) == nullptr) {
            mlwrite("Cannot create buffer");
            s = STATUS_FALSE;
        } else {
            bp->modes &= ~MODE_CRYPT;  // a command's output is plain text
            swbuffer(bp);
            s = readin(tmp, 0);
            snprintf(bp->file_name, sizeof bp->file_name, "%s", PIPEBUF);
        }
    }
    tmpremove();
    if (s != STATUS_TRUE) return STATUS_FALSE;
    curwp->buffer->modes |= MODE_VIEW;
    upmode();
    return STATUS_TRUE;
}

int filter(int, int) {
    if (restflag) return resterr();
    if (curbp->modes & MODE_VIEW) return rdonly();
    std::string cmd;
    int s = askcmd("#", cmd);
    if (s != STATUS_TRUE) return s;

    Buffer* bp = curbp;
    if (!tmpslot(0, "fltinp") || !tmpslot(1, "fltout")) {
        tmpremove();
        mlwrite("[Cannot write filter file]");
        return STATUS_FALSE;
    }
    const char* inp = shell_tmp[0];
    const char* out = shell_tmp[1];

    // The command gets the text itself, not its enciphered form.
    std::string oldname = bp->file_name;
    int crypt = bp->modes & MODE_CRYPT;
    snprintf(bp->file_name, sizeof bp->file_name, "%s", inp);
    bp->modes &= ~MODE_CRYPT;
    s = writeout(inp);
    bp->modes |= crypt;
    if (s != STATUS_TRUE) {
        snprintf(bp->file_name, sizeof bp->file_name, "%s", oldname.c_str());
        tmpremove();
        mlwrite("[Cannot write filter file]");
        return STATUS_FALSE;
    }

    leaveterm();
    int rc = system((cmd + " <" + shquote(inp) + " >" + shquote(out)).c_str());
    backterm();

    // A command that failed leaves the text as it was: its output may be
    // partial or empty.
    s = succeeded(rc) ? rdfilter(bp, out) : STATUS_FALSE;
    snprintf(bp->file_name, sizeof bp->file_name, "%s", oldname.c_str());
    tmpremove();
    if (s != STATUS_TRUE) {
        mlwrite("[Execution failed]");
        return STATUS_FALSE;
    }
    bp->flags |= BUF_CHANGED;
    return STATUS_TRUE;
}
