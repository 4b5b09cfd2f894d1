// Runs the real brindlepad in a pseudo-terminal rendered by libvterm, so a
// test can type keys and read the screen as a user sees it.
//
// Every step is synchronous and deterministic: after sending bytes the
// harness waits until the editor is blocked reading its terminal and all of
// its output has been read and rendered (bounded by a timeout, which fails
// the test), never by sleeping a fixed time.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ScreenOptions {
    int rows = 24;
    int cols = 80;
    std::string term = "xterm";                            // value of TERM
    bool unset_term = false;                               // start with TERM not set
    std::string terminfo_dir;                              // TERMINFO for the child, when set
    std::vector<std::string> args;                         // command-line arguments
    std::string cwd;                                       // working directory of the child, when set
    std::vector<std::pair<std::string, std::string>> env;  // extra environment; no locale unless set here
    bool wait_for_start = true;                            // wait until the editor is idle before returning
    std::string program;                                   // program to run instead of brindlepad, when set
};

class Screen {
public:
    explicit Screen(ScreenOptions options = {});
    ~Screen();  // kills the child if it is still running
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Sends literal text (every byte as it is), then waits until idle.
    void type(const std::string& text);
    // Sends key spellings (see keys.h), then waits until idle.
    void key(const std::string& spellings);
    // Sends raw bytes, then waits until idle (or until the child exits).
    void send(const std::string& bytes);
    // Waits until the editor is blocked on input with no output pending.
    void wait_idle();
    // The same, and past any timed wait (as for the rest of a key after
    // ESC): the editor waits for a key with no time limit.
    void wait_untimed();
    // Sends raw bytes and returns without waiting: for a key that starts
    // long work, which wait_busy then confirms.
    void send_nowait(const std::string& bytes);
    // Waits until the editor has taken every byte sent, has its terminal in
    // raw mode and is running, not waiting for input: the long work began.
    void wait_busy();

    // Screen text of row r, without trailing blanks.
    std::string row(int r) const;
    // Screen text of row r, full width.
    std::string row_full(int r) const;
    // All rows, without trailing blanks.
    std::vector<std::string> rows() const;
    // The last row (the message line), without trailing blanks.
    std::string message_line() const;
    int cursor_row() const;
    int cursor_col() const;
    // True when the cell is shown in reverse video.
    bool reverse(int row, int col) const;
    // The cell's foreground colour index, -1 for the terminal's own.
    int fg(int row, int col) const;
    // True when the cell is shown in bold.
    bool bold(int row, int col) const;

    // Every byte the editor wrote to its terminal so far.
    const std::string& output() const;
    // Bytes written since a mark taken with output().size().
    std::string output_since(size_t mark) const;

    // Waits for the child to exit; returns its exit status, or 128 + signal.
    int wait_exit();
    bool exited() const;
    // Closes our side of the terminal: the editor sees a hang-up and end of
    // file. Only wait_exit() and the screen readers may follow.
    void hangup();
    // Changes the terminal's size (the editor gets SIGWINCH) and the size of
    // the rendered screen; does not wait.
    void resize(int rows, int cols);
    pid_t pid() const;

private:
    struct Impl;
    Impl* impl_;
};

// Compiles a terminfo source with tic into a fresh temporary directory and
// returns the directory, for ScreenOptions::terminfo_dir.
std::string compile_terminfo(const std::string& source);

// Makes the editor's terminal xterm without the alternate screen (a
// compiled entry), for tests of what stays on the terminal's one screen:
// a shell command's output, the screen after leaving.
void without_alternate_screen(ScreenOptions& o);

// Options for an editor started in a new directory that is also its HOME,
// holding `files` (name and contents), with `args` on its command line and
// PATH set to the system's directories only and XDG_STATE_HOME to a
// directory of its own, so that no startup or help
// file of the user's can change what a test sees.
ScreenOptions fresh(const std::vector<std::pair<std::string, std::string>>& files = {},
    const std::vector<std::string>& args = {});

// A fresh temporary directory in this test process's own directory under
// $TMPDIR (else /tmp), removed with all it holds when the process exits or
// is ended by a signal, or, when it was killed outright, by the next test
// process; kept when BRINDLE_KEEP_TEST_FILES is set.
std::string make_temp_dir();
