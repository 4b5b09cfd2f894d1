// The tty on standard input and output: raw mode, byte input, buffered output,
// the count of waiting keys, and the stop/continue signals.
#include "display/termio.h"
#include "core/edef.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

termios otermios;        // tty settings found at open, restored at close
termios ntermios;        // the editor's raw settings
bool ttisopen = false;   // raw mode is applied (between ttopen and ttclose)
bool havesaved = false;  // otermios holds settings read from a tty
char obuf[TTBUFSIZ];     // standard output buffer
bool obufset = false;    // obuf has been given to stdout

volatile sig_atomic_t contseen = 0;  // SIGCONT arrived since the last ttresume

// The continue signal: only note it; ttresume and the redisplay act on it.
void contcatch(int) { contseen = 1; }

// Applies the raw settings without discarding keys already typed.
void applyraw() {
    if (havesaved) tcsetattr(0, TCSADRAIN, &ntermios);
}

}  // namespace

void ttopen() {
    // Opened twice without a close, the settings to restore stay the first.
    termios now;
    bool havenow = tcgetattr(0, &now) == 0;
    if (!ttisopen) {
        otermios = now;
        havesaved = havenow;
    }
    ntermios = now;
    if (havesaved && havenow) {
        // Raw input byte by byte: no line editing, no signal or flow-control
        // characters, no echo, no CR/NL translation either way.
        ntermios.c_iflag
            &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
        ntermios.c_oflag &= ~OPOST;
        ntermios.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
        ntermios.c_cflag &= ~(CSIZE | PARENB);
        ntermios.c_cflag |= CS8;
        // The special characters are switched off as well (VEOF and VEOL are
        // left alone: without ICANON they are unused, and on some systems
        // they share their slots with VMIN and VTIME).
        ntermios.c_cc[VINTR] = _POSIX_VDISABLE;
        ntermios.c_cc[VQUIT] = _POSIX_VDISABLE;
        ntermios.c_cc[VSTART] = _POSIX_VDISABLE;
        ntermios.c_cc[VSTOP] = _POSIX_VDISABLE;
        ntermios.c_cc[VSUSP] = _POSIX_VDISABLE;
        ntermios.c_cc[VMIN] = 1;
        ntermios.c_cc[VTIME] = 0;
        applyraw();
    }

    // Output goes out in blocks, or when the display flushes.
    if (!obufset) {
        fflush(stdout);
        setvbuf(stdout, obuf, _IOFBF, sizeof obuf);
        obufset = true;
    }

    signal(SIGTSTP, SIG_DFL);
    struct sigaction sa = {};
    sa.sa_handler = contcatch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &sa, nullptr);

    ttisopen = true;
    ttrow = 999;
    ttcol = 999;
}

void ttclose() {
    if (havesaved) tcsetattr(0, TCSADRAIN, &otermios);
    ttisopen = false;
}

void ttrestore() {
    if (ttisopen && havesaved) tcsetattr(0, TCSANOW, &otermios);
}

int ttresume() {
    if (!contseen) return 0;
    contseen = 0;
    // A stop from outside leaves the tty as the shell set it.
    if (ttisopen) applyraw();
    return 1;
}

int ttgetc() {
    // The fatal signals are held back except while waiting for input, so one
    // that arrives after the check of pending_signal cannot be missed while
    // the read sleeps: ppoll lets it in and returns at once.
    sigset_t fatal, waiting;
    sigemptyset(&fatal);
    sigaddset(&fatal, SIGHUP);
    sigaddset(&fatal, SIGTERM);
    sigaddset(&fatal, SIGQUIT);
    for (;;) {
        sigprocmask(SIG_BLOCK, &fatal, &waiting);
        if (pending_signal) {
            sigprocmask(SIG_SETMASK, &waiting, nullptr);
            terminal_lost();
        }
        struct pollfd p = {0, POLLIN, 0};
        int r = ppoll(&p, 1, nullptr, &waiting);
        int err = errno;
        sigprocmask(SIG_SETMASK, &waiting, nullptr);
        if (r < 0 && err == EINTR) continue;  // pending_signal is checked above
        unsigned char c;
        ssize_t n = r < 0 ? -1 : read(0, &c, 1);
        if (n == 1) return utf8mode ? c : c & 0x7F;  // UTF-8 needs all eight bits
        if (n < 0 && errno == EINTR) continue;
        // End of file, hang-up or a read error: the keyboard is gone.
        terminal_lost();
    }
}

void ttputc(int c) { putc(c, stdout); }

void ttflush() {
    for (int tries = 0; fflush(stdout) == EOF && errno == EINTR && tries < 100; tries++) clearerr(stdout);
}

int ttlost() {
    if (!ttisopen || !havesaved) return 0;
    struct pollfd p = {0, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int typahead() {
    int n = 0;
    if (ioctl(0, FIONREAD, &n) < 0 || n < 0) return 0;
    return n;
}
