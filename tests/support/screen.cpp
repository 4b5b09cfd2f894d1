// The pseudo-terminal screen harness: runs brindlepad under a pty, renders
// its output with libvterm and decides deterministically when a step is over.
//
// A step is over when the editor is blocked reading its terminal, every byte
// sent to it has been consumed, and everything it wrote has been read. The
// kernel moves pty data through a deferred work queue; a poll() or a
// non-blocking read on a tty waits for that queue to be flushed, so after
// polling the slave and reading the master until EAGAIN no byte is in transit.
#include "screen.h"

#include "support/ptydrive.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files.h"
#include "keys.h"

namespace {

// The editors this process runs on screens, so that a signal ending the
// process ends them too before their directories go (see remove_and_die).
void track_child(pid_t pid);
void untrack_child(pid_t pid);
// This process's directory of temporary directories (see make_temp_dir).
const char* temp_parent();

// How long one step may take before the test fails.
double step_timeout_seconds() {
    const char* s = std::getenv("BRINDLE_SCREEN_TIMEOUT");
    if (s && std::atof(s) > 0) return std::atof(s);
    return 10.0;
}

void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Waits a fraction of a millisecond for output; returns early when some
// arrives. Used between idleness tests, never as synchronisation.
void short_wait(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    struct timespec ts = {0, 200000};
    ppoll(&p, 1, &ts, nullptr);
}

std::string rstrip(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

struct Screen::Impl {
    ScreenOptions opt;
    pid_t pid = -1;
    int master = -1;    // our side of the pty
    int slave = -1;     // a second handle on the editor's side, to measure its input queue
    bool done = false;  // the child has been reaped
    int status = 0;     // its exit status (or 128 + signal)
    std::string out;    // every byte the editor wrote
    VTerm* vt = nullptr;
    VTermScreen* vs = nullptr;

    // Reads whatever the master has, feeding libvterm. Returns the number
    // of bytes read; the last read (EAGAIN) flushes the kernel's queue.
    size_t drain() {
        size_t total = 0;
        if (master < 0) return 0;
        char buf[8192];
        for (;;) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                vterm_input_write(vt, buf, static_cast<size_t>(n));
                total += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // EAGAIN, or EIO once the pty is gone
        }
        return total;
    }

    // Reaps the child if it has exited.
    bool reap() {
        if (done) return true;
        int st = 0;
        pid_t r = waitpid(pid, &st, WNOHANG);
        if (r != pid) return false;
        done = true;
        untrack_child(pid);
        status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : 255;
        drain();
        return true;
    }

    [[noreturn]] void fail(const std::string& what) {
        std::string screen;
        for (int r = 0; r < opt.rows; r++) screen += "  |" + rstrip(row_full(r)) + "\n";
        ADD_FAILURE() << what << "\nscreen:\n" << screen;
        throw std::runtime_error(what);
    }

    void wait_idle() {
        auto deadline
            = std::chrono::steady_clock::now() + std::chrono::duration<double>(step_timeout_seconds());
        for (;;) {
            drain();
            if (reap()) return;
            if (pty_child_idle(pid, master, slave, [this] { return drain(); })) return;
            if (std::chrono::steady_clock::now() > deadline)
                fail("editor did not become idle within the time limit (" + pty_syscall_state(pid) + ")");
            short_wait(master);
        }
    }

    void wait_busy() {
        auto deadline
            = std::chrono::steady_clock::now() + std::chrono::duration<double>(step_timeout_seconds());
        for (;;) {
            drain();
            if (reap()) fail("editor exited while it was expected to be busy");
            struct termios t;
            int waiting = 0;
            bool raw = slave >= 0 && tcgetattr(slave, &t) == 0 && !(t.c_lflag & ICANON);
            bool taken = slave >= 0 && ioctl(slave, FIONREAD, &waiting) == 0 && waiting == 0;
            if (raw && taken && !pty_blocked_on_input(pid) && !pty_waiting_for_child(pid)) return;
            if (std::chrono::steady_clock::now() > deadline)
                fail("editor did not start working on the keys sent within the time limit ("
                    + pty_syscall_state(pid) + ")");
            short_wait(master);
        }
    }

    // Writes every byte to the terminal, reading the editor's output
    // meanwhile. With `may_end`, an editor that ends (the keys may quit it)
    // stops the writing; otherwise a gone terminal is a failure.
    void write_all(const std::string& bytes, bool may_end = false) {
        if (master < 0) fail("send after the terminal was hung up");
        size_t off = 0;
        auto deadline
            = std::chrono::steady_clock::now() + std::chrono::duration<double>(step_timeout_seconds());
        while (off < bytes.size()) {
            ssize_t n = write(master, bytes.data() + off, bytes.size() - off);
            if (n > 0) {
                off += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                if (may_end) break;  // the pty is gone
                fail("the terminal is gone");
            }
            drain();
            if (may_end && reap()) break;
            if (std::chrono::steady_clock::now() > deadline) fail("editor stopped reading its terminal");
            short_wait(master);
        }
    }

    void send(const std::string& bytes) {
        write_all(bytes, true);
        wait_idle();
    }

    std::string row_full(int r) const {
        std::string s;
        for (int c = 0; c < opt.cols; c++) {
            VTermScreenCell cell;
            VTermPos pos = {r, c};
            if (!vterm_screen_get_cell(vs, pos, &cell) || cell.chars[0] == 0) {
                s.push_back(' ');
                continue;
            }
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; i++) append_utf8(s, cell.chars[i]);
            if (cell.width > 1) c += cell.width - 1;
        }
        return s;
    }
};

Screen::Screen(ScreenOptions options)
    : impl_(new Impl) {
    Impl& m = *impl_;
    m.opt = std::move(options);
    // Journals of unsaved changes and the trust list never go to the user's
    // state directory: without a state directory of the test's own, one
    // under the test's HOME, or a private one when it keeps the user's HOME.
    bool state_given = false, home_given = false;
    for (const auto& kv : m.opt.env) {
        state_given = state_given || kv.first == "XDG_STATE_HOME";
        home_given = home_given || kv.first == "HOME";
    }
    bool unset_state = !state_given && home_given;
    if (!state_given && !home_given) m.opt.env.push_back({"XDG_STATE_HOME", make_temp_dir()});

    m.vt = vterm_new(m.opt.rows, m.opt.cols);
    vterm_set_utf8(m.vt, 1);
    m.vs = vterm_obtain_screen(m.vt);
    vterm_screen_enable_altscreen(m.vs, 1);  // as xterm: "ti" switches to a screen of its own
    vterm_screen_reset(m.vs, 1);

    // Build everything the child needs before forking.
    std::vector<std::string> argv_s = {m.opt.program.empty() ? BRINDLEPAD_BIN : m.opt.program};
    for (auto& a : m.opt.args) argv_s.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string tmpdir = temp_parent();
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(m.opt.rows);
    ws.ws_col = static_cast<unsigned short>(m.opt.cols);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid == 0) {
        if (m.opt.unset_term)
            unsetenv("TERM");
        else
            setenv("TERM", m.opt.term.c_str(), 1);
        if (!m.opt.terminfo_dir.empty()) setenv("TERMINFO", m.opt.terminfo_dir.c_str(), 1);
        unsetenv("TERMCAP");
        if (unset_state) unsetenv("XDG_STATE_HOME");
        unsetenv("XDG_STATE_HOME");  // the trust list stays under the test's HOME
        // The character set is chosen by each test (LANG=C.UTF-8 in `env`
        // for UTF-8 mode), never inherited from whoever runs the tests.
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        unsetenv("LANG");
        // Keys arrive whole in one write, so the editor need not wait after
        // ESC; a wait would be a timed one that looks idle. Tests of the
        // wait set ESCDELAY themselves.
        setenv("ESCDELAY", "0", 1);
        // The last place of an emergency copy is the temporary directory:
        // without one set for the run, this process's own, not /tmp (a test
        // may still name another).
        if (getenv("TMPDIR") == nullptr || getenv("TMPDIR")[0] == '\0') setenv("TMPDIR", tmpdir.c_str(), 1);
        for (auto& [k, v] : m.opt.env) setenv(k.c_str(), v.c_str(), 1);
        if (!m.opt.cwd.empty() && chdir(m.opt.cwd.c_str()) != 0) _exit(126);
        signal(SIGHUP, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    m.pid = pid;
    track_child(pid);
    m.master = master;
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    const char* sname = ptsname(master);
    if (sname) m.slave = open(sname, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m.opt.wait_for_start) m.wait_idle();
}

namespace {
// Kills every process of the session `sid` (the child leads one of its own,
// forkpty): everything started for the screen, whatever process group a
// job-control shell or strace put it in.
void kill_session(pid_t sid) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        std::string name = e.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        long ppid = 0, pgrp = 0, session = 0;
        if (fields >> state >> ppid >> pgrp >> session && session == sid) kill(std::stoi(name), SIGKILL);
    }
}
}  // namespace

Screen::~Screen() {
    Impl& m = *impl_;
    if (!m.done && m.pid > 0) {
        // The whole session goes, so that an editor run under another
        // program (strace, a shell) cannot live on, get the hang-up and write
        // its emergency copies into a directory being removed.
        kill_session(m.pid);
        kill(m.pid, SIGKILL);
        int st;
        waitpid(m.pid, &st, 0);
        untrack_child(m.pid);
    }
    if (m.slave >= 0) close(m.slave);
    if (m.master >= 0) close(m.master);
    vterm_free(m.vt);
    delete impl_;
}

void Screen::type(const std::string& text) { impl_->send(text); }
void Screen::key(const std::string& spellings) { impl_->send(keys(spellings)); }
void Screen::send(const std::string& bytes) { impl_->send(bytes); }
void Screen::wait_idle() { impl_->wait_idle(); }
void Screen::send_nowait(const std::string& bytes) { impl_->write_all(bytes); }
void Screen::wait_busy() { impl_->wait_busy(); }

void Screen::wait_untimed() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        wait_idle();
        // ppoll(fds, nfds, timeout, ...): a timeout given means a timed wait.
        std::istringstream in(pty_syscall_state(impl_->pid));
        long nr = -1;
        std::string a0, a1, a2;
        if (!(in >> nr >> a0 >> a1 >> a2) || nr != SYS_ppoll || std::strtoul(a2.c_str(), nullptr, 16) == 0)
            return;
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("editor stayed in a timed wait");
        usleep(1000);
    }
}

std::string Screen::row(int r) const { return rstrip(impl_->row_full(r)); }
std::string Screen::row_full(int r) const { return impl_->row_full(r); }

std::vector<std::string> Screen::rows() const {
    std::vector<std::string> v;
    for (int r = 0; r < impl_->opt.rows; r++) v.push_back(row(r));
    return v;
}

std::string Screen::message_line() const { return row(impl_->opt.rows - 1); }

int Screen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
    return pos.row;
}

int Screen::cursor_col() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
    return pos.col;
}

bool Screen::reverse(int row, int col) const {
    VTermScreenCell cell;
    VTermPos pos = {row, col};
    if (!vterm_screen_get_cell(impl_->vs, pos, &cell)) return false;
    return cell.attrs.reverse != 0;
}

int Screen::fg(int row, int col) const {
    VTermScreenCell cell;
    VTermPos pos = {row, col};
    if (!vterm_screen_get_cell(impl_->vs, pos, &cell)) return -1;
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
    return cell.fg.indexed.idx;
}

bool Screen::bold(int row, int col) const {
    VTermScreenCell cell;
    VTermPos pos = {row, col};
    if (!vterm_screen_get_cell(impl_->vs, pos, &cell)) return false;
    return cell.attrs.bold != 0;
}

const std::string& Screen::output() const { return impl_->out; }

std::string Screen::output_since(size_t mark) const {
    if (mark >= impl_->out.size()) return "";
    return impl_->out.substr(mark);
}

int Screen::wait_exit() {
    Impl& m = *impl_;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(step_timeout_seconds());
    while (!m.reap()) {
        m.drain();
        if (std::chrono::steady_clock::now() > deadline)
            m.fail("editor did not exit within the time limit (" + pty_syscall_state(m.pid) + ")");
        short_wait(m.master);
    }
    return m.status;
}

bool Screen::exited() const { return impl_->reap(); }
pid_t Screen::pid() const { return impl_->pid; }

void Screen::hangup() {
    Impl& m = *impl_;
    m.drain();
    if (m.slave >= 0) close(m.slave);
    m.slave = -1;
    if (m.master >= 0) close(m.master);
    m.master = -1;
}

void Screen::resize(int rows, int cols) {
    Impl& m = *impl_;
    struct winsize ws = {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (m.master >= 0) ioctl(m.master, TIOCSWINSZ, &ws);
    m.opt.rows = rows;
    m.opt.cols = cols;
    vterm_set_size(m.vt, rows, cols);
}

namespace {
// Every directory make_temp_dir makes in a process is inside one directory
// of that process, brindle-test-PID-XXXXXX under $TMPDIR (else /tmp), so one
// removal takes them all. It goes at exit (a failed test returns from main
// as a passed one does), on a signal that ends the process (a timeout's
// SIGTERM, an abort), and, for a process killed outright, at the next test
// process's first directory, which removes those of processes that are gone.
// BRINDLE_KEEP_TEST_FILES keeps them. A forked child (death tests, helpers
// run as another user) removes nothing: only the process that made them.
char temp_root[4096];  // fixed storage, read by the signal handler
pid_t temp_owner = 0;
pid_t children[64];  // the editors running now (0: a free place)

void track_child(pid_t pid) {
    for (pid_t& c : children)
        if (c == 0) {
            c = pid;
            return;
        }
}

void untrack_child(pid_t pid) {
    for (pid_t& c : children)
        if (c == pid) c = 0;
}

bool keeping() {
    const char* keep = std::getenv("BRINDLE_KEEP_TEST_FILES");
    return keep != nullptr && keep[0] != '\0';
}

void remove_temp_root() {
    if (getpid() != temp_owner || temp_root[0] == '\0' || keeping()) return;
    std::error_code ec;
    std::filesystem::remove_all(temp_root, ec);
    temp_root[0] = '\0';
}

// On a signal that ends the process: the directory goes (by rm in a child,
// which a signal handler may start), then the signal ends the process.
void remove_and_die(int sig) {
    if (getpid() == temp_owner) {
        // Each editor leads a session and a process group of its own: they
        // go first, so that none writes into the directory as it goes.
        for (pid_t c : children)
            if (c > 0) kill(-c, SIGKILL);
        for (pid_t c : children)
            if (c > 0) waitpid(c, nullptr, 0);
    }
    if (getpid() == temp_owner && temp_root[0] != '\0') {
        pid_t p = fork();
        if (p == 0) {
            execlp("rm", "rm", "-rf", temp_root, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (p > 0) waitpid(p, nullptr, 0);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// The directories of earlier test processes that were killed before they
// could remove theirs: brindle-test-PID-* of ours whose process is gone.
void sweep_stale(const std::string& parent) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(parent, ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("brindle-test-", 0) != 0) continue;
        long pid = std::strtol(name.c_str() + 13, nullptr, 10);
        struct stat st;
        if (pid <= 0 || lstat(e.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove_all(e.path(), ec);
    }
}

// This process's directory, made on first use.
const char* temp_parent() {
    if (temp_owner == getpid() && temp_root[0] != '\0') return temp_root;
    // Under $TMPDIR when set: scripts/test points it at one private
    // directory for the whole run.
    const char* tmp = std::getenv("TMPDIR");
    std::string parent = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
    if (!keeping()) sweep_stale(parent);
    std::string tmpl = parent + "/brindle-test-" + std::to_string(getpid()) + "-XXXXXX";
    if (tmpl.size() >= sizeof temp_root) throw std::runtime_error("TMPDIR too long: " + parent);
    char* d = mkdtemp(tmpl.data());
    if (!d) throw std::runtime_error("mkdtemp " + tmpl + ": " + std::strerror(errno));
    // Others may pass through it (the tests that run the editor as another
    // user open their own directory to it) but not list it.
    chmod(d, 0711);
    std::snprintf(temp_root, sizeof temp_root, "%s", d);
    if (temp_owner != getpid()) {
        temp_owner = getpid();
        std::atexit(remove_temp_root);
    }
    return temp_root;
}

// The ending signals are caught from the start, before any test takes the
// process's state (which puts the handlers back after each test).
[[maybe_unused]] const bool handlers_set = [] {
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGABRT}) {
        struct sigaction sa = {};
        sa.sa_handler = remove_and_die;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
    return true;
}();
}  // namespace

std::string make_temp_dir() {
    std::string tmpl = std::string(temp_parent()) + "/d-XXXXXX";
    char* d = mkdtemp(tmpl.data());
    if (!d) throw std::runtime_error("mkdtemp " + tmpl + ": " + std::strerror(errno));
    return d;
}

void without_alternate_screen(ScreenOptions& o) {
    o.terminfo_dir
        = compile_terminfo("xterm-noalt|xterm without the alternate screen,\n\tsmcup@, rmcup@, use=xterm,\n");
    o.term = "xterm-noalt";
}

std::string compile_terminfo(const std::string& source) {
    std::string dir = make_temp_dir();
    std::string file = dir + "/entry.ti";
    {
        std::ofstream f(file);
        f << source;
        if (source.empty() || source.back() != '\n') f << '\n';
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("tic", "tic", "-o", dir.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0)
        throw std::runtime_error("tic failed on terminfo source:\n" + source);
    return dir;
}

ScreenOptions fresh(
    const std::vector<std::pair<std::string, std::string>>& files, const std::vector<std::string>& args) {
    ScreenOptions o;
    o.cwd = make_temp_dir();
    // The journals of unsaved changes go to a private directory too.
    o.env = {{"HOME", o.cwd}, {"PATH", "/usr/bin:/bin"}, {"XDG_STATE_HOME", make_temp_dir()}};
    for (const auto& [name, text] : files) write_file(o.cwd + "/" + name, text);
    o.args = args;
    return o;
}
