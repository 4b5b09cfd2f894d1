// Start-up, the command loop and the commands that belong to it.
//
// Each turn of the loop: run the command hook, redisplay, read one command
// key, gather a numeric argument (meta digits or the ^U key) and execute the
// key. `execute` runs the bound command, or inserts an unbound printable key
// itself with the side rules of word wrap, overwrite, C mode and auto-save.
#include "editor/loop/main.h"
#include "editor/commands/basic.h"
#include "editor/commands/names.h"
#include "editor/commands/random.h"
#include "editor/files/crypt.h"
#include "editor/files/file.h"
#include "editor/files/flook.h"
#include "editor/files/journal.h"
#include "editor/loop/bind.h"
#include "editor/loop/startup.h"
#include "editor/macro/eval.h"
#include "editor/macro/exec.h"
#include "editor/search/search.h"
#include "editor/shell/spawn.h"
#include "screen/colcache.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/tcap.h"
#include "screen/termio.h"
#include "state/chars.h"
#include "state/edef.h"
#include "text/buffer.h"
#include "text/line.h"
#include "state/lines.h"
#include "text/syntax.h"
#include "text/undo.h"
#include "text/window.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

// ---------------------------------------------------------------------------
// Start-up

// Copies at most size - 1 characters of src and terminates.
static void copystr(char* dst, const char* src, std::size_t size) {
    std::size_t n = std::strlen(src);
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// The hook dispatcher: runs the command bound to a hook key (nop unless a
// macro was bound to it) the way the command loop runs any key.
static int runhook(int key) { return execute(key, false, 1); }

// Idle-time work while a key is awaited: the journal's writes, then a slice
// of the syntax parses. The key wait sleeps for the shorter of their waits.
static int idle_work() {
    int j = journal_idle();
    int s = syntax_idle();
    if (j < 0) return s;
    return s < 0 ? j : std::min(j, s);
}

void install_seams() {
    names = command_names;
    run_hook = runhook;
    line_reply = nextarg;
    activate = [](Buffer* bp) { return readin(bp->file_name, 1); };
    terminal_lost = emergency_exit;
    fit_windows = newsize;
    key_idle = idle_work;
    line_faces = syntax_faces_of;
    recolor = syntax_recolor;
    // The display's columns of long lines follow every change.
    undo_listen({colcache_changed, true});
}

// UTF-8 mode is on when the locale's character set is UTF-8. Otherwise the
// character type stays the C locale's, so no other character set changes
// what the editor takes for a letter or a printable byte.
static void setcharset() {
    if (setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
        utf8mode = 1;
        chwidths();
        return;
    }
    setlocale(LC_CTYPE, "C");
    utf8mode = 0;
}

// The usage summary of --help.
static const char usage[] = "Usage: brindlepad [options] [@startup-file] [+N] [file...]\n"
                            "\n"
                            "  -e          the files that follow are editable (undoes -v)\n"
                            "  -v          the files that follow are opened in VIEW mode\n"
                            "  -gN, +N     after start-up go to line N\n"
                            "  -sTEXT      after start-up search forward for TEXT\n"
                            "  -kKEY       the files that follow are enciphered with KEY\n"
                            "  -r          restricted mode: no file or shell commands\n"
                            "  -a          run the command file error.cmd after start-up\n"
                            "  @FILE       run FILE as the startup file instead of .tovikrc\n"
                            "  --recover   list the journals of unsaved changes and exit\n"
                            "  --recover FILE  open FILE and recover its unsaved changes\n"
                            "  --help      show this summary and exit\n"
                            "  --version   show the version and exit\n"
                            "\n"
                            "In the editor, F1 or M-? shows the help file tovik.hlp, ^X^C leaves;\n"
                            "see also brindlepad(1).\n";

// Whether s is "+" and one or more digits.
static bool isplusline(const char* s) {
    if (s[0] != '+' || s[1] == 0) return false;
    for (const char* p = s + 1; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

void brindlepad_main(int argc, char** argv) {
    // --help and --version answer on standard output before the terminal is
    // touched.
    for (int carg = 1; carg < argc; ++carg) {
        if (std::strcmp(argv[carg], "--help") == 0) {
            std::fputs(usage, stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        }
        if (std::strcmp(argv[carg], "--version") == 0) {
            std::fputs("Brindlepad 3.9e\n", stdout);
            std::exit(std::fflush(stdout) == 0 ? 0 : 1);
        }
    }

    bool viewflag = false;    // following files open in VIEW mode
    bool cryptfiles = false;  // following files are encrypted
    char ekey[NPAT];          // the encryption key, encrypted
    bool errflag = false;     // run "error.cmd" after the arguments
    bool gotoflag = false;    // go to line gline after start-up
    int gline = 0;
    bool searchflag = false;    // search for pat after start-up
    bool startflag = false;     // a startup file has run
    Buffer* firstbp = nullptr;  // the first file named
    bool recoverflag = false;   // the next file named is recovered without asking

    ekey[0] = 0;
    // "--recover" alone lists the journals of unsaved changes and ends.
    if (argc == 2 && std::strcmp(argv[1], "--recover") == 0) std::exit(journal_list());
    term = tcapdriver;
    install_seams();
    starting = true;
    setcharset();
    journal_start();
    syntax_start();
    // No colour when NO_COLOR is set and not empty (the no-color.org rule).
    if (const char* nc = getenv("NO_COLOR"); nc && *nc) syncolor = 0;
    install_fatal_signal_handlers();
    vtinit();
    if (!edinit("main")) fatal_exit(1);
    varinit();

    for (int carg = 1; carg < argc; ++carg) {
        const char* arg = argv[carg];
        if (std::strcmp(arg, "--recover") == 0) {
            recoverflag = true;  // --recover FILE
            continue;
        }
        if (arg[0] == '-') {
            switch (arg[1]) {
            case 'a':
            case 'A': errflag = true; break;
            case 'e':
            case 'E': viewflag = false; break;
            case 'g':
            case 'G':
                gotoflag = true;
                gline = matoi(arg + 2);
                break;
            case 'k':
            case 'K':
                cryptfiles = true;
                copystr(ekey, arg + 2, NPAT);
                myencrypt(nullptr, CRYPT_START);
                myencrypt(ekey, static_cast<unsigned>(std::strlen(ekey)));
                // The process's command line is readable by every user of
                // the machine: the key leaves it at once.
                std::memset(argv[carg] + 2, 0, std::strlen(argv[carg] + 2));
                break;
            case 'r':
            case 'R': restflag = true; break;
            case 's':
            case 'S':
                searchflag = true;
                copystr(pat, arg + 2, NPAT);
                rvstrcpy(tap, pat);  // keep the reversed and compiled forms in step
                mcclear();
                break;
            case 'v':
            case 'V': viewflag = true; break;
            default:  // unknown options, and a lone "-", are ignored
                break;
            }
        } else if (isplusline(arg)) {
            gotoflag = true;
            gline = matoi(arg + 1);
        } else if (arg[0] == '@') {
            if (startup(arg + 1) == STATUS_TRUE) startflag = true;
        } else {
            char bname[NBUFN];
            makename(bname, arg);
            unqname(bname);
            Buffer* bp = bfind(bname, true, 0);
            if (!bp) continue;  // bfind has reported the failure
            copystr(bp->file_name, arg, NFILEN);
            namefile(bp->file_name);
            bp->active = 0;
            if (recoverflag) {
                // Its journal is applied without asking when the file is read.
                copystr(journal_force, journal_abspath(arg).c_str(), NFILEN);
                recoverflag = false;
            }
            if (!firstbp) firstbp = bp;
            if (viewflag) bp->modes |= MODE_VIEW;
            if (cryptfiles) {
                bp->modes |= MODE_CRYPT;
                std::memcpy(bp->crypt_key, ekey, NPAT);
            }
        }
    }

    if (errflag && autostartup("error.cmd") == STATUS_TRUE) startflag = true;
    // A start with nothing named and no startup file of the user's is most
    // likely a first one: it says how to leave and where help is.
    bool firsthint = false;
    if (!startflag) {
        firsthint = !firstbp && !flook(".tovikrc", true);
        autostartup("");
    }

    Buffer* mainbp = bfind("main", false, 0);
    if (firstbp && (gflags & 0x01)) {
        swbuffer(firstbp);
        curbp->modes |= gmode;
        if (mainbp && mainbp != curbp) zotbuf(mainbp);
    } else if (mainbp) {
        mainbp->modes |= gmode;
    }

    if (firsthint) {
        update(false);  // the first redisplay clears the message line
        mlwrite("[^X^C leaves, M-? or F1 for help, ^G aborts]");
    }

    if (gotoflag && searchflag) {
        update(false);
        mlwrite("[Can not search and goto at the same time!]");
    } else if (gotoflag) {
        if (gotoline(true, gline) != STATUS_TRUE) {
            update(false);
            mlwrite("[Bogus goto argument]");
        }
    } else if (searchflag) {
        if (forwhunt(false, 0) != STATUS_TRUE) update(false);
    }

    lastflag = 0;
    starting = false;
    clipsent = kchanges;  // what the startup file killed stays out of the clipboard
    for (;;) command_loop_turn();
}

// ---------------------------------------------------------------------------
// The command loop

static bool isdigitkey(int c) { return c >= '0' && c <= '9'; }

// value * 10 + digit, or value unchanged when that would overflow.
static int adddigit(int value, int c) {
    int d = c - '0';
    if (value > (INT_MAX - d) / 10) return value;
    return value * 10 + d;
}

// The terminal reports the mouse while the current buffer or the global
// modes have MOUSE.
static void mousemode() {
    if (term.mouse) term.mouse(((curbp->modes | gmode) & MODE_MOUSE) != 0);
}

// The most text the clipboard is given (bytes, before base64).
constexpr std::size_t CLIP_MAX = 100 * 1024;

// With $clipboard, a command that changed the kill buffer gives its whole
// text, as the command left it, to the terminal's clipboard. A text over
// CLIP_MAX is not sent, and said so once for each kill begun afresh.
static void clipsend() {
    if (kchanges == clipsent) return;
    clipsent = kchanges;
    if (!clipboard || !term.clipboard || !kbufh) return;
    std::size_t n = 0;
    for (KillChunk* kp = kbufh; kp; kp = kp->next) n += kp->next ? KBLOCK : kused;
    if (n > CLIP_MAX) {
        if (cliptold != kstarts) mlwrite("[Too large for the clipboard]");
        cliptold = kstarts;
        return;
    }
    std::string text;
    text.reserve(n);
    for (KillChunk* kp = kbufh; kp; kp = kp->next) text.append(kp->text, kp->next ? KBLOCK : kused);
    term.clipboard(text.data(), text.size());
}

void command_loop_turn() {
    if (pending_signal) emergency_exit();
    work_aborted = false;  // an abort of long work ended with that work
    journal_offer();       // unsaved changes of a file just read, left by a killed editor

    int hookflag = lastflag;  // the hook is not a command
    runhook(HOOK_COMMAND);
    lastflag = hookflag;

    mousemode();
    update(false);
    mlnotice_show();  // a notice kept while a message or a question stood
    journal_commit();  // the last command's changes are whole: a text to recover
    int c = getcmd();
    if (mpresf) {
        mlerase();
        update(false);
    }

    int has_arg = false;
    int count = 1;

    // Meta digits: escape 5, escape - 3, ...; later digits are typed plainly.
    int plain = c & ~KEY_META;
    if ((c & KEY_META) && (isdigitkey(plain) || plain == '-')) {
        has_arg = true;
        int value = 0;
        int sign = 1;
        c = plain;
        for (;;) {
            if (c == '-') {
                if (sign == -1 || value != 0) break;  // the minus is the command key
                sign = -1;
            } else {
                value = adddigit(value, c);
            }
            if (value == 0 && sign == -1)
                mlwrite("Arg:");
            else
                mlwrite("Arg: %d", value * sign);
            c = getcmd();
            if (!isdigitkey(c) && c != '-') break;
        }
        count = value * sign;
    }

    // The repeat key starts a fresh argument: 4, times 4 for each repeat,
    // or the digits typed after it.
    if (c == reptc) {
        has_arg = true;
        int value = 4;
        int state = 0;  // 0: the 4 may still be replaced; 1: digits; -1: minus
        mlwrite("Arg: 4");
        for (;;) {
            c = getcmd();
            if (c == reptc) {
                value = value <= INT_MAX / 4 ? value * 4 : 1;
            } else if (c == '-') {
                if (state != 0) break;  // the minus is the command key
                value = 0;
                state = -1;
            } else if (isdigitkey(c)) {
                if (state == 0) {
                    value = 0;
                    state = 1;
                }
                value = adddigit(value, c);
            } else {
                break;
            }
            mlwrite("Arg: %d", state == -1 ? (value ? -value : -1) : value);
        }
        count = state == -1 ? (value ? -value : -1) : value;
    }

    undo_step(c, has_arg);
    execute(c, has_arg, count);
    clipsend();
}

// Counts one self-inserting command towards the automatic save of an
// ASAVE buffer and saves when the count runs out. A count set below 1
// saves at once and is never itself counted down, so $acount -2147483648
// cannot wrap.
static void autosave_tick() {
    if (!(curbp->modes & MODE_ASAVE)) return;
    if (gacount <= 1) {
        upscreen(false, 0);
        autosave();
        gacount = gasave;
    } else {
        --gacount;
    }
}

// Bytes the first piece of a counted insert puts in.
constexpr long INSERT_PIECE = 64 * 1024;

// Inserts `count` copies of the len bytes at seq at the point. A large count
// goes in in pieces that grow with what is in already (a line copied as it
// grows is then copied a few times, not once a piece), giving way to the
// abort key, a hang-up and a terminate signal between them; the copies
// inserted by then stay. A count too large for memory changes nothing.
static int insertcopies(const char* seq, int len, int count) {
    if (count > 1 && !lroom(count, len, 0)) return STATUS_FALSE;
    std::string piece;
    long done = 0;
    while (done < count) {
        if (done > 0 && work_stopped()) return STATUS_ABORT;
        long most = std::max(done, INSERT_PIECE / len);
        int n = static_cast<int>(
            std::min({static_cast<long>(count) - done, most, static_cast<long>(INT_MAX / 2 / len)}));
        int status;
        if (len == 1) {
            status = linsert(n, seq[0]);
        } else {
            piece.clear();
            for (int i = 0; i < n; i++) piece.append(seq, static_cast<size_t>(len));
            status = linsertn(piece.data(), n * len);
        }
        if (status != STATUS_TRUE) return status;
        done += n;
    }
    return STATUS_TRUE;
}

// Inserts the len bytes of one typed character count times, overwriting the
// character under dot in overwrite mode, as a typed byte would be.
static int selfinsertseq(const char* seq, int len, int count) {
    if (count <= 0) {
        lastflag = 0;
        return count < 0 ? STATUS_FALSE : STATUS_TRUE;
    }
    thisflag = 0;
    if (curbp->modes & MODE_OVER) loverdel();
    int status = insertcopies(seq, len, count);
    autosave_tick();
    lastflag = thisflag;
    return status;
}

// Inserts the text of the last bracketed paste (or of the one a keyboard
// macro recorded) at the point, exactly as it came: a CR, an LF or a CR LF
// pair breaks the line, every other byte is inserted as it is. Nothing a
// typed key would do runs: no word wrap, no C indentation, no fence flash,
// no overwriting. A paste that memory could not hold whole goes in as far as
// it was kept, and then the bell and "[OUT OF MEMORY]" say that the rest is
// missing.
static int insertpaste() {
    if (curbp->modes & MODE_VIEW) return rdonly();
    thisflag = 0;
    undo_group_begin();  // the whole paste is one step of undo
    const char* p = pastein->text;
    const char* end = p + pastein->used;
    int status = STATUS_TRUE;
    while (p < end && status == STATUS_TRUE) {
        const char* run = p;
        while (p < end && *p != '\r' && *p != '\n') ++p;
        if (p > run) status = linsertn(run, static_cast<int>(p - run));
        if (status == STATUS_TRUE && p < end) {
            if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
            ++p;
            status = lnewline();
        }
    }
    undo_group_end();
    lastflag = 0;
    if (status == STATUS_TRUE && pastein->incomplete) {
        term.beep();
        mlwrite("[OUT OF MEMORY]");
        status = STATUS_FALSE;
    }
    return status;
}

// A key the command loop inserts itself (not bound, printable).
static bool self_inserting(int c) { return !getbind(c) && c >= 0x20 && c <= 0xFF; }

void undo_step(int c, int has_arg) {
    // A keyboard macro being played is one step with the key that ran it.
    if (kbdmode == KBD_PLAY) return;
    undo_key(curbp, c, !has_arg && self_inserting(c));
}

int execute(int key, int has_arg, int count) {
    // A paste is text, whatever the bindings say.
    if (key == KEY_PASTE) return insertpaste();
    CommandFn execfunc = getbind(key);
    if (execfunc) {
        thisflag = 0;
        int status = execfunc(has_arg, count);
        lastflag = thisflag;
        return status;
    }

    // Word wrap runs before a space typed past the fill column.
    if (key == ' ' && (curbp->modes & MODE_WRAP) && fillcol > 0 && count >= 0 && getccol(false) > fillcol
        && !(curbp->modes & MODE_VIEW))
        runhook(HOOK_WRAP);

    if (key < 0x20 || key > 0xFF) {
        term.beep();
        mlwrite("[Key not bound]");
        lastflag = 0;
        return STATUS_FALSE;
    }

    // In UTF-8 mode the bytes of one typed character go in together.
    char seq[4];
    int left;
    int seqlen = tgetseq(key, seq, &left);
    if (seqlen > 1 || left >= 0) {
        int status = selfinsertseq(seq, seqlen, count);
        // A byte that broke off the sequence is a key of its own.
        if (left >= 0) status = execute(left < 0x20 ? KEY_CTRL | (left + '@') : left, false, 1);
        return status;
    }

    if (count <= 0) {
        lastflag = 0;
        return count < 0 ? STATUS_FALSE : STATUS_TRUE;
    }

    thisflag = 0;

    if (curbp->modes & MODE_OVER) loverdel();

    int status;
    if ((curbp->modes & MODE_CMODE) && key == '}')
        status = insbrace(count, key);
    else if ((curbp->modes & MODE_CMODE) && key == '#')
        status = inspound();
    else {
        char c = static_cast<char>(key);
        status = insertcopies(&c, 1, count);
    }

    if ((curbp->modes & MODE_CMODE) && status == STATUS_TRUE && (key == '}' || key == ')' || key == ']'))
        fmatch(key);

    autosave_tick();

    lastflag = thisflag;
    return status;
}

// ---------------------------------------------------------------------------
// Leaving

int quit(int has_arg, int count) {
    if (!has_arg && anycb()) {
        int status = mlyesno("Modified buffers exist. Leave anyway");
        if (status != STATUS_TRUE) {
            mlerase();
            return status;
        }
    }
    journal_exit();  // nothing is left to recover after leaving on purpose
    vttidy();
    std::exit(has_arg ? count : 0);
}

int quickexit(int has_arg, int count) {
    for (Buffer* bp = bheadp; bp; bp = bp->next) {
        if ((bp->flags & BUF_CHANGED) && !(bp->flags & BUF_INVISIBLE)) {
            // Each buffer is saved shown in the current window, so that a
            // question its save asks is asked beside its text.
            WindowLoan loan = lend_window(bp);
            // The saving message stands until the save writes its own. (A
            // newline written after it would only show as "^J" now that the
            // message line writes control bytes in caret form.)
            mlwrite("[Saving %s]", bp->file_name);
            int status = filesave(has_arg, count);
            return_window(loan);
            if (status != STATUS_TRUE) return status;
        }
    }
    return quit(has_arg, count);
}

// ---------------------------------------------------------------------------
// Small commands and refusals

// The prefix and argument keys are recognised through metac, ctlxc and
// reptc; these commands only let the keys be named, listed and rebound.
int nullproc(int, int) { return STATUS_TRUE; }
int meta(int, int) { return STATUS_TRUE; }
int cex(int, int) { return STATUS_TRUE; }
int unarg(int, int) { return STATUS_TRUE; }

// ---------------------------------------------------------------------------
// Fatal errors, signals and a lost terminal

static void catch_fatal(int sig) { pending_signal = sig; }

// A crash (a fault of the editor itself, or such a signal sent to it): the
// emergency copies are written on the alternate signal stack, so that even
// a stack overflow gets them, then the signal is raised again with its
// default action, so the process ends as the signal says (a core dump where
// enabled). emergency_save_all only makes async-signal-safe calls; the
// terminal settings are put back with tcsetattr alone.
static void catch_crash(int sig) {
    if (!crashing) {
        crashing = 1;
        emergency_save_all();
        ttrestore();
        tcapmouseoff();
    }
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action ends the process
}

void install_fatal_signal_handlers() {
    // The alternate stack is allocated once, here, never in a handler.
    constexpr std::size_t ALTSTACK = 256 * 1024;
    if (!altstack) altstack = std::malloc(ALTSTACK);
    if (altstack) {
        stack_t ss;
        std::memset(&ss, 0, sizeof ss);
        ss.ss_sp = altstack;
        ss.ss_size = ALTSTACK;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction crash;
    std::memset(&crash, 0, sizeof crash);
    crash.sa_handler = catch_crash;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaddset(&crash.sa_mask, sig);
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &crash, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = catch_fatal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked terminal read returns EINTR
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGQUIT, &sa, nullptr);
}

// True when standard input is a terminal that has hung up (or is gone).
static bool terminal_gone() {
    struct pollfd p = {0, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A caught SIGTERM, SIGQUIT or SIGHUP ends the process by that signal's
// default action, so the shell sees it. A hang-up of the terminal itself is
// like end of file on it: the process ends with status 1, whether the editor
// noticed the dead terminal or the SIGHUP that came with it first.
static void reraise() {
    int sig = pending_signal;
    if (sig && !(sig == SIGHUP && hung_up)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
}

// Ends the process at once, by the caught signal or with status 1.
[[noreturn]] static void die() {
    reraise();
    _exit(1);
}

void emergency_exit() {
    if (emergency_entered) die();  // the save or the tidy-up failed again: stop now
    emergency_entered = 1;
    hung_up = terminal_gone();

    tmpremove();          // a pipe or filter cut short leaves no file behind
    journal_emergency();  // the journals are kept, complete
    emergency_save_all();
    vttidy();  // the terminal may be gone; its errors end up back here
    reraise();
    std::exit(1);
}
