// The tty on standard input and output: raw mode, byte input, buffered output,
// the count of waiting keys, and the stop/continue signals.
#include "screen/termio.h"
#include "state/edef.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

// The continue signal: only note it; ttresume and the redisplay act on it.
void contcatch(int) { contseen = 1; }

// The window-size signal: only note it; ttgetc reports it as KEY_RESIZE.
void winchcatch(int) { winchseen = 1; }

// Waits up to `ms` milliseconds (forever when negative) for one byte:
// the byte, -1 when the time ran out, or KEY_RESIZE when `resize` is set and
// the terminal changed size (the size signal interrupts the wait at once).
int ttread(int ms, bool resize) {
    // The fatal signals and the size signal are held back except while
    // waiting for input, so one that arrives after the checks below cannot
    // be missed while the read sleeps: ppoll lets it in and returns at once.
    sigset_t held, waiting;
    sigemptyset(&held);
    sigaddset(&held, SIGHUP);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGQUIT);
    sigaddset(&held, SIGWINCH);
    for (;;) {
        // Bytes already read (a paste or keys typed ahead come in blocks)
        // are taken without a system call, after the same checks.
        if (ttystate.ihead < ttystate.itail) {
            if (pending_signal) terminal_lost();
            if (resize && winchseen) {
                winchseen = 0;
                return KEY_RESIZE;
            }
            return ttystate.ibuf[ttystate.ihead++];
        }
        sigprocmask(SIG_BLOCK, &held, &waiting);
        if (pending_signal) {
            sigprocmask(SIG_SETMASK, &waiting, nullptr);
            terminal_lost();
        }
        if (resize && winchseen) {
            winchseen = 0;
            sigprocmask(SIG_SETMASK, &waiting, nullptr);
            return KEY_RESIZE;
        }
        // A wait for as long as it takes lets idle-time work (the journal)
        // run: the sleep ends when that work wants to run again.
        int wait = ms;
        if (ms < 0 && key_idle) wait = key_idle();
        struct pollfd p = {0, POLLIN, 0};
        timespec limit = {wait / 1000, (wait % 1000) * 1000000L};
        int r = ppoll(&p, 1, wait < 0 ? nullptr : &limit, &waiting);
        int err = errno;
        sigprocmask(SIG_SETMASK, &waiting, nullptr);
        if (r < 0 && err == EINTR) continue;  // pending_signal and winchseen are checked above
        if (r == 0 && ms < 0) continue;       // the idle work's time has come
        if (r == 0) return -1;
        // Whatever is waiting, up to a block: a raw tty returns at least one
        // byte and never waits for more.
        ssize_t n = r < 0 ? -1 : read(0, ttystate.ibuf, sizeof ttystate.ibuf);
        // All eight bits: a byte above 0x7F is text (UTF-8, Latin-1), never
        // a control key with its top bit lost.
        if (n > 0) {
            ttystate.ihead = 1;
            ttystate.itail = static_cast<int>(n);
            return ttystate.ibuf[0];
        }
        if (n < 0 && errno == EINTR) continue;
        // End of file, hang-up or a read error: the keyboard is gone.
        terminal_lost();
    }
}

// Applies the raw settings without discarding keys already typed.
void applyraw() {
    if (ttystate.havesaved) tcsetattr(0, TCSADRAIN, &ttystate.ntermios);
}

}  // namespace

void ttopen() {
    // Opened twice without a close, the settings to restore stay the first.
    termios now;
    bool havenow = tcgetattr(0, &now) == 0;
    if (!ttystate.ttisopen) {
        ttystate.otermios = now;
        ttystate.havesaved = havenow;
    }
    ttystate.ntermios = now;
    if (ttystate.havesaved && havenow) {
        // Raw input byte by byte: no line editing, no signal or flow-control
        // characters, no echo, no CR/NL translation either way.
        ttystate.ntermios.c_iflag
            &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
        ttystate.ntermios.c_oflag &= ~OPOST;
        ttystate.ntermios.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
        ttystate.ntermios.c_cflag &= ~(CSIZE | PARENB);
        ttystate.ntermios.c_cflag |= CS8;
        // The special characters are switched off as well (VEOF and VEOL are
        // left alone: without ICANON they are unused, and on some systems
        // they share their slots with VMIN and VTIME).
        ttystate.ntermios.c_cc[VINTR] = _POSIX_VDISABLE;
        ttystate.ntermios.c_cc[VQUIT] = _POSIX_VDISABLE;
        ttystate.ntermios.c_cc[VSTART] = _POSIX_VDISABLE;
        ttystate.ntermios.c_cc[VSTOP] = _POSIX_VDISABLE;
        ttystate.ntermios.c_cc[VSUSP] = _POSIX_VDISABLE;
        ttystate.ntermios.c_cc[VMIN] = 1;
        ttystate.ntermios.c_cc[VTIME] = 0;
        applyraw();
    }

    // Output goes out in blocks, or when the display flushes.
    if (!ttystate.obufset) {
        fflush(stdout);
        setvbuf(stdout, ttystate.obuf, _IOFBF, sizeof ttystate.obuf);
        ttystate.obufset = true;
    }

    signal(SIGTSTP, SIG_DFL);
    struct sigaction sa = {};
    sa.sa_handler = contcatch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &sa, nullptr);
    // No SA_RESTART: the size signal ends a wait for a key at once.
    struct sigaction wa = {};
    wa.sa_handler = winchcatch;
    sigemptyset(&wa.sa_mask);
    wa.sa_flags = 0;
    sigaction(SIGWINCH, &wa, nullptr);

    ttystate.ttisopen = true;
    ttrow = 999;
    ttcol = 999;
}

void ttclose() {
    if (ttystate.havesaved) tcsetattr(0, TCSADRAIN, &ttystate.otermios);
    ttystate.ttisopen = false;
}

void ttrestore() {
    if (ttystate.ttisopen && ttystate.havesaved) tcsetattr(0, TCSANOW, &ttystate.otermios);
}

int ttresume() {
    if (!contseen) return 0;
    contseen = 0;
    // A stop from outside leaves the tty as the shell set it.
    if (ttystate.ttisopen) applyraw();
    return 1;
}

int ttgetc() { return ttread(-1, true); }

int ttgetwithin(int ms) { return ttread(ms, false); }

bool ttgetsize(int* rows, int* cols) {
    winsize ws = {};
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    *rows = ws.ws_row;
    *cols = ws.ws_col;
    return true;
}

void ttputc(int c) { putc(c, stdout); }

void ttflush() {
    for (int tries = 0; fflush(stdout) == EOF && errno == EINTR && tries < 100; tries++) clearerr(stdout);
}

int ttlost() {
    if (!ttystate.ttisopen || !ttystate.havesaved) return 0;
    struct pollfd p = {0, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int typahead() {
    int n = 0;
    if (ioctl(0, FIONREAD, &n) < 0 || n < 0) n = 0;
    return n + ttystate.itail - ttystate.ihead;
}
