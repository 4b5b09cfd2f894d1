// Core records of the editor: lines, buffers, windows, regions, bindings,
// key codes, statuses, flags and fixed limits.
//
// A buffer's text is a ring of lines closed by its header line:
//
//   header <-> line1 <-> line2 <-> ... <-> lineN <-> header
//
// The header never holds text; a dot on the header (offset 0) is the position
// just past the last line. Every line is followed by an implicit newline.
// The lines are kept in a TextStore and named by LineRef values.
#pragma once

#include <atomic>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>
#include <termios.h>

// Statuses returned by every command function.
enum { STATUS_FALSE = 0, STATUS_TRUE = 1, STATUS_ABORT = 2 };

// Key code bits above the 8-bit character.
enum {
    KEY_CTRL = 0x0100,  // a control character
    KEY_META = 0x0200,  // typed after the meta prefix
    KEY_CTLX = 0x0400,  // typed after the ^X prefix
    KEY_SPEC = 0x0800,  // a special key; also marks the hook keys
};

// Key codes as they are spelled: CTL('A') is ^A, META('F') is M-F,
// CTLX(CTL('F')) is ^X^F. Letters are given in upper case. (Not CTRL:
// <termios.h> defines a macro of that name.)
constexpr int CTL(int c) { return KEY_CTRL | c; }
constexpr int META(int c) { return KEY_META | c; }
constexpr int CTLX(int c) { return KEY_CTLX | c; }
// A decoded key of the cursor, editing and function block: FN('P') is FNP
// (Up), FN(CTL('B')) is FN^B (Ctrl-Left), FN('1') is FN1 (F1).
constexpr int FN(int c) { return KEY_SPEC | c; }

// Hook keys that no keyboard produces.
enum {
    HOOK_COMMAND = KEY_SPEC | KEY_META | 'C',  // before every command key is read
    HOOK_READ = KEY_SPEC | KEY_META | 'R',     // when a file is read into a buffer
    HOOK_WRAP = KEY_SPEC | KEY_META | 'W',     // when typing passes the fill column
};

// Codes the key decoder returns beside the keys it names. Their low bytes
// are no character a spelling uses, so no decoded key or hook has them.
enum {
    KEY_UNKNOWN = KEY_SPEC | 0xFE,  // a complete control sequence of no known key
    KEY_PASTE = KEY_SPEC | 0xFD,    // a bracketed paste: its text is in `pastein`
    KEY_RESIZE = KEY_SPEC | 0xFC,   // the terminal changed size (never recorded or bound)
};
// A report of the mouse (a press, a release, a move with a button held, a
// turn of the wheel): the event is in `mouseev`. Spelled FNM, so that it can
// be bound; never recorded in a keyboard macro.
constexpr int KEY_MOUSE = FN('M');

// Window flags: how much of a window the redisplay must redraw.
enum {
    WIN_FORCE = 0x01,  // reframe around the point using force_row
    WIN_MOVE = 0x02,   // the point moved
    WIN_EDIT = 0x04,   // only the point's line changed
    WIN_HARD = 0x08,   // redraw every row
    WIN_MODE = 0x10,   // redraw the mode line
    WIN_COLOR = 0x20,  // colours changed
};

// Buffer flags.
enum {
    BUF_INVISIBLE = 0x01,  // internal buffer, left out of lists and exit checks
    BUF_CHANGED = 0x02,    // changed since last read or written
    BUF_TRUNCATED = 0x04,  // its file was only partly read
    BUF_UNREAD = 0x08,     // its file exists but could not be read: saving asks first
    BUF_READONLY = 0x10,   // its file was read but the user may not write it: saving asks first
};

// Mode bits, in the order of modename. The first NLISTMODES have a letter
// in modecode ("WCSEVOMYA") and a column in the buffer list; the modes after
// them are shown by name on the mode line only.
enum {
    MODE_WRAP = 0x001,
    MODE_CMODE = 0x002,
    MODE_SPELL = 0x004,
    MODE_EXACT = 0x008,
    MODE_VIEW = 0x010,
    MODE_OVER = 0x020,
    MODE_MAGIC = 0x040,
    MODE_CRYPT = 0x080,
    MODE_ASAVE = 0x100,
    MODE_RULER = 0x200,   // the point's line and column on the mode line
    MODE_LINES = 0x400,   // line numbers in a margin
    MODE_SWRAP = 0x800,   // long lines go on over the next screen rows
    MODE_MOUSE = 0x1000,  // the terminal reports the mouse
    MODE_DOS = 0x2000,    // the file's lines end in CR LF
};
constexpr int NUMMODES = 14;
constexpr int NLISTMODES = 9;

// Command flags (thisflag, lastflag).
enum {
    CMD_LINE_MOVE = 0x01,  // a vertical line move: keep the goal column
    CMD_KILL = 0x02,       // the command killed text: the next kill appends
    CMD_ROW_MOVE = 0x04,   // a move by screen rows: keep the goal column within the row
};

// Keyboard macro states.
enum { KBD_STOP = 0, KBD_PLAY = 1, KBD_RECORD = 2 };

// Fixed limits.
constexpr int NFILEN = PATH_MAX;  // file name, terminator included
constexpr int NBUFN = 16;         // buffer name, terminator included
constexpr int NSTRING = 128;      // prompt replies, tokens, values
constexpr int NPAT = 128;         // search pattern, replacement, crypt key
constexpr int NKBDM = 256;        // keyboard macro slots
constexpr int NHELD = 256;        // keys typed during long work and kept for later
constexpr int NBINDS = 256;       // key binding table entries
constexpr int KBLOCK = 250;       // bytes of text per kill chunk
constexpr int NCOLORS = 8;        // colour indices 0 … 7
constexpr int TTBUFSIZ = 4096;    // standard output buffer set up by ttopen

// The three fixed values of the file cipher. Files enciphered with one set
// can be read back only with the same set, so they live here and nowhere else.
constexpr int CRYPT_START = 1013;       // reset value of key and salt
constexpr int CRYPT_MASK = 0x1A2B3C4D;  // feedback mask; three top bits clear
constexpr int CRYPT_SALT_LIMIT = 977;   // salt counts 0..CRYPT_SALT_LIMIT


// A buffer's text as it is stored (text/store changes it, state/lines reads
// it): its lines end to end in blocks, each line followed by a newline byte,
// with the offset of every line's first byte:
//
//   block 0: text "ab\ncd\n\n"  starts {0, 3, 6}     lines 0..2
//   block 1: text "efg\n"        starts {0}           line 3
//
// A block holds whole lines, a few KB to a few hundred KB of them (a longer
// line has a block of its own). The blocks' first line and first byte are
// counted lazily: entries below `valid` are right.
struct TextBlock {
    char* text;        // bytes of its lines, each followed by '\n'
    uint32_t* starts;  // offset in text of each line's first byte
    size_t bytes;      // bytes used in text
    size_t cap;        // bytes allocated for text
    uint32_t nlines;   // lines held (0 only in the one block of an empty text)
    uint32_t cap_lines;
};
struct TextStore {
    TextBlock* blocks;     // nblocks blocks in text order (at least one)
    long* first_line;      // number of each block's first line (0-based)
    long long* first_byte; // byte position of each block's first byte
    int nblocks;
    int cap_blocks;
    mutable int valid;     // first_line/first_byte are right below this block
    mutable int hint;      // the block last looked up
    long nlines;           // lines of the text; also the header's number
    long long nbytes;      // bytes of the text, every line with its newline
    unsigned long edits;   // changes made to the text so far
};

// A line of a buffer, or its header, as the rest of the editor names it
// (state/lines.h reads it; only the text layer looks inside). Default: no
// line (an unset mark).
struct LineRef {
    long n = -1;  // the line's number from 0; the header's is the line count
    friend constexpr bool operator==(LineRef, LineRef) = default;
};
inline constexpr LineRef NOLINE{};  // no line: an unset mark

// A buffer's edit history (text/undo). Its layout is private to that file.
struct UndoHistory;
struct SyntaxState;
// A buffer's recovery journal (editor/files/journal); opaque outside it.
struct JournalFile;

// When the journals last saw a change, were written and were synced, in
// milliseconds of the monotonic clock (editor/files/journal).
struct JournalClock {
    long long first_pending;    // the oldest change not yet written, -1 when none
    long long last_change;      // the newest change not yet written
    long long last_sync;        // the last fdatasync of the journals
    bool unsynced;              // written since the last fdatasync
    std::atomic<bool> syncing;  // a sync runs on its own thread
    std::atomic<int> sync_error;  // errno of a failed sync on that thread, 0 when none
};
struct Buffer;

// A follower of every change to the buffers' texts (undo_listeners): told
// that the `ndel` bytes at byte `pos` of bp's text, `del`, gave way to the
// `nins` bytes at `ins`.
using UndoChanged
    = void (*)(Buffer* bp, long long pos, const char* del, size_t ndel, const char* ins, size_t nins);
struct UndoListener {
    UndoChanged changed;  // null: a free slot
    bool crypt;           // told of CRYPT buffers' changes too
};
constexpr int NLISTENERS = 4;  // the journal, the syntax colouring, the column cache; one spare

// The faces of syntax colour (syntax_faces), each named in $faces by the
// word in its comment; the captures of the grammars' highlight queries map
// onto them (text/syntax).
enum {
    SF_COMMENT,   // comment
    SF_STRING,    // string: strings, characters, literal text
    SF_ESCAPE,    // escape: escape sequences in strings
    SF_NUMBER,    // number
    SF_CONSTANT,  // constant: named constants, booleans, built-in values
    SF_KEYWORD,   // keyword
    SF_TYPE,      // type: types and constructors
    SF_FUNCTION,  // function: functions and methods named where defined or called
    SF_TITLE,     // title: headings of marked-up text
    NSFACES
};
constexpr int NSYNTAX = 11;  // languages the editor colours (text/syntax)
struct SyntaxQuery;


// The point and mark of the current window when the last step boundary was
// passed, kept as lines so that taking them costs nothing; they become byte
// positions when the next change to that buffer opens a step.
struct UndoSnapshot {
    Buffer* bp;      // the buffer shown then; null when none is pending
    LineRef dot_line;  // point
    int dot_offset;
    LineRef mark_line;  // mark; none when there was none
    int mark_offset;
    bool have_pos;       // dot_pos and mark_pos are taken (the lines may be gone since)
    long long dot_pos;   // point as a byte position
    long long mark_pos;  // mark as a byte position, -1 for none
};

// A named text.
struct Buffer {
    Buffer* next;            // next buffer, list kept in byte order of buf_name
    LineRef dot_line;        // saved point line (valid while windows == 0)
    int dot_offset;          // saved point offset
    LineRef mark_line;       // saved mark line; none means no mark
    int mark_offset;         // saved mark offset
    TextStore text;          // the lines (text/store); the header is line text.nlines
    int active;              // 1 when the file has been read in
    int windows;             // number of windows showing the buffer
    int flags;               // BUF_* flags
    int modes;               // MODE_* bits
    char file_name[NFILEN];  // file name, empty when none
    char buf_name[NBUFN];    // buffer name, at most 15 characters
    char crypt_key[NPAT];    // encryption key in encrypted form; empty = none
    long unread_line;        // first line of the file not read (too long), 0 when none
    long long unread_bytes;  // the length of that line
    UndoHistory* undo;       // edit history (text/undo); null until the first change
    SyntaxState* syntax;     // language, parse tree and parse under way (text/syntax); null: plain text
    const char* language;    // the name of that language, for the mode line (text/syntax); null: plain text
    bool asave_told;         // an automatic save was skipped and said why; cleared by a save
};

// A view of a buffer on a horizontal band of the screen.
struct Window {
    Window* next;     // next window, top to bottom
    Buffer* buffer;   // buffer shown
    LineRef top_line;   // first line shown
    LineRef dot_line;   // line holding the point
    int dot_offset;   // byte offset of the point in dot_line
    LineRef mark_line;  // line holding the mark; none = no mark
    int mark_offset;  // byte offset of the mark
    int top_row;      // screen row of the first text row
    int rows;         // number of text rows; the mode line is at top_row + rows
    int force_row;    // reframe row: 0 centre, n>0 n-th from top, n<0 from bottom
    int flags;        // WIN_* flags
    int fg_color;     // foreground colour index of the text rows
    int bg_color;     // background colour index of the text rows
    int margin;       // columns of the line-number margin as last drawn (0: none)
    bool wrapping;    // drawn wrapped (SWRAP) last time
    long ruler_line;  // the ruler as last drawn: the point's line number (0: not drawn)
    int ruler_col;    // and the point's display column
    int top_skip;     // shown wrapped (SWRAP): rows of top_line above the first row shown,
    LineRef skip_line;  // counted only while this is top_line (else none are)
};

// The text between point and mark (getregion).
// One user variable of the macro language; an empty name marks a free entry.
constexpr int NVSIZE = 10;    // characters of a user variable name, prefix included
constexpr int MAXVARS = 255;  // entries of the user variable table
struct UserVariable {
    char name[NVSIZE + 1];  // name without the "%"
    char* value;            // owned value, null before the first assignment
};

// The file reader's state (editor/files/fileio): one file open for reading, a block
// of it in buf: [handed out | not yet read (pos..end) | free room (..cap)].
struct FileReader {
    int fd;               // file open for reading, -1 when none
    char* buf;            // the read block (cap bytes, plus one for a NUL)
    size_t cap;           // bytes of file data the block can hold
    size_t pos;           // first byte not handed out yet
    size_t end;           // end of the data in the block
    bool eof;             // read(2) reported the end of the file
    bool error;           // read(2) failed
    int eofflag;          // the last line ended without a newline: next read is EOF
    int errnum;           // why read(2) failed (an errno), for the message
    long long long_line;  // bytes of the line refused as too long (FIO_LONG_LINE)
    bool nul;             // a NUL byte has been read from the file
};

// A hash of a stream of bytes that does not depend on how the stream is cut
// into pieces (editor/files/fileio: stream_hash_add): two lanes over 32-byte
// blocks, the bytes of a block not yet complete kept aside.
struct StreamHash {
    uint64_t lane[2];
    uint64_t total;          // bytes added so far
    unsigned char part[32];  // the bytes of the block not yet complete
    unsigned npart;          // how many
};

// The file writer's state (editor/files/fileio): lines collected in buf, written to
// a temporary file beside the target, or over the target in place.
struct FileWriter {
    int fd;               // file open for writing, -1 when none
    char* buf;            // lines waiting to be written
    size_t used;          // bytes waiting in buf
    bool error;           // a write failed; the file must not be put in place
    bool safe;            // writing a temporary file that replaces target
    bool created;         // target did not exist: it is new and ours to remove
    bool inplace;         // writing over the existing file
    bool whole;           // inplace on a regular file: hold the text until ffclose
    size_t cap;           // capacity of buf
    off_t bytes;          // bytes written so far
    char target[NFILEN];  // the file being replaced or written
    char temp[NFILEN];    // the temporary file (safe; also the copy's while it is written)
    int errnum;           // why a write failed (an errno), for the message
    char copy[NFILEN];    // whole copy of the old text kept while written in place, "" when none
    StreamHash sum;       // the bytes written so far; kept after ffclose until the next ffwopen
    bool crlf;            // each line ends in CR LF (a DOS buffer); set after ffwopen
};

// One buffer readin is filling; the records chain outwards from `reading`
// (a read hook may read another file).
struct Reading {
    Buffer* bp;      // the buffer being filled
    Reading* outer;  // the read that was running when this one began, or null
};

// Text received in one bracketed paste, markers left out.
struct PasteText {
    char* text;       // the bytes, owned; null before the first paste
    size_t used;      // bytes of text
    size_t cap;       // bytes allocated
    bool incomplete;  // memory ran out while it came: the text is only its start
};

// The texts of the pastes a keyboard macro recorded, one for each KEY_PASTE
// in its keys, in their order; a playback hands them out again.
struct MacroPastes {
    PasteText texts[NKBDM];  // each owned (taken over from `paste` as it was recorded)
    int count;               // texts recorded
    int next;                // the text the playback's next KEY_PASTE stands for
};

// The texts of the pastes among the keys work_stopped keeps for later, one
// for each KEY_PASTE in heldkeys, in their order; tgetc hands each out with
// its key.
struct HeldPastes {
    PasteText texts[NHELD];  // each owned (taken over from `paste` as it was read)
    int count;               // texts kept
};

// The last mouse report the key decoder read (screen/keymap).
enum {
    MOUSE_LEFT = 0,  // buttons: the first three
    MOUSE_MIDDLE = 1,
    MOUSE_RIGHT = 2,
    MOUSE_NONE = 3,         // a release that does not say which button, or a move with none held
    MOUSE_WHEEL_UP = 64,    // the wheel turned away from the user
    MOUSE_WHEEL_DOWN = 65,  // the wheel turned towards the user
};
struct MouseEvent {
    int button;   // MOUSE_* (other wheel directions and buttons keep their report's number)
    int row;      // screen row from 0
    int col;      // screen column from 0
    bool press;   // pressed, or the wheel turned; false when released
    bool motion;  // moved with the button held (a drag under way)
};

// A press of the first button in a window's text and where it was, so that
// the move and the release that follow make a region from it (text/window).
struct MouseDrag {
    Window* wp;  // the window pressed in, null when no drag is under way
    Buffer* bp;  // the buffer it showed then
    LineRef line;  // the position pressed on
    int offset;
    unsigned long released;  // lrenumbered then: when it changed, line may be gone
};

// The prompt showing on the message line, so that a redraw of the whole
// screen (after a resize) can write it again with the reply typed so far.
struct PromptShown {
    const char* prompt;  // the prompt text, null when no prompt is showing
    const char* reply;   // the reply typed so far (reply_len bytes)
    int reply_len;       // bytes of reply
};

// What a prompt asks for: its replies are kept in a history of their own,
// and a file or buffer name can be completed.
enum PromptKind {
    PROMPT_PLAIN,    // any other prompt: no history, no completion
    PROMPT_SEARCH,   // a search pattern
    PROMPT_REPLACE,  // a replacement
    PROMPT_FILE,     // a file name: completed from the file system
    PROMPT_BUFFER,   // a buffer name: completed from the buffer list
    PROMPT_COMMAND,  // a command name (getname)
    PROMPT_LINE,     // a command line to execute
    PROMPT_SHELL,    // a shell command
    NPROMPTKINDS
};
constexpr int NHISTORY = 100;  // replies kept for each kind of prompt

// The replies typed at one kind of prompt, newest first.
struct ReplyHistory {
    std::vector<std::string> replies;  // replies[0] is the newest; at most NHISTORY
    int count;                      // replies kept
};

struct Region {
    LineRef line;  // line where the region starts
    int offset;  // start offset in that line
    long size;   // bytes in the region, each line end counting as one
};

// A command function: (has_arg, count) -> status.
using CommandFn = int (*)(int has_arg, int count);

// One entry of the key binding table; fn == null ends the table.
struct KeyBinding {
    int code;
    CommandFn fn;
};

// One entry of the command name table; fn == null ends the table.
struct NameBinding {
    const char* name;
    CommandFn fn;
};

// One chunk of the kill buffer.
struct KillChunk {
    KillChunk* next;    // following chunk, null in the last
    char text[KBLOCK];  // killed text
};

// How a screen cell's character looks: its colours, each an index into the
// terminal's colours (COLOR_DEFAULT: the terminal's own colour), and its
// attributes. The default face, Face {}, is how the terminal shows text when
// no attribute is set.
constexpr std::uint8_t COLOR_DEFAULT = 0xFF;
enum : std::uint8_t {
    FACE_BOLD = 0x01,
    FACE_UNDERLINE = 0x02,
};
struct Face {
    std::uint8_t fg = COLOR_DEFAULT;  // foreground colour index
    std::uint8_t bg = COLOR_DEFAULT;  // background colour index
    std::uint8_t attrs = 0;           // FACE_* bits
    bool operator==(const Face&) const = default;
};

// What one column of a screen image shows. Bits 0-20 of `code` hold the
// character: a byte outside UTF-8 mode, else a code point (ASCII the same in
// both), or one of the CELL_ markers; bits 21-41 and 42-62 hold up to two
// combining marks drawn over it (0: none). Cell {'x'} is an x in the default
// face.
enum : std::uint64_t {
    CELL_CHAR = 0x1FFFFF,   // mask of the shown character
    CELL_WIDE = 0x1FFFFF,   // right half of the wide character in the column before
    CELL_SUBST = 0x1FFFFE,  // a byte 0x80-0x9F outside UTF-8 mode: "?" in stand-out
    CELL_MARK_SHIFT = 21,   // shift of the first combining mark; the second is twice as far
};
struct Cell {
    std::uint64_t code;  // the character and its combining marks
    Face face;           // how they look
    Cell() = default;
    constexpr explicit Cell(std::uint64_t c, Face f = Face {})
        : code(c)
        , face(f) { }
    bool operator==(const Cell&) const = default;
};

// A row of the virtual or physical screen.
struct VideoRow {
    int flags;         // ROW_* flags
    int fg_color;      // foreground colour the row has on the terminal now
    int bg_color;      // background colour the row has on the terminal now
    int req_fg_color;  // foreground colour wanted
    int req_bg_color;  // background colour wanted
    Cell cells[];      // max_cols cells, one a screen column
};

// Display columns of a long line at some of its offsets (screen/colcache):
// a mark is a character start and the column the line's characters before
// it take. Mark 0 is the line's start; each later one is the first
// character start at or past a multiple of COLSTEP bytes, so the column of
// any offset is a walk of less than COLSTEP bytes from a mark.
struct ColMark {
    int off;  // byte offset in the line
    int col;  // display column there
};
struct ColLine {
    Buffer* bp;                  // the buffer; null: a free entry
    LineRef line;                // the line, as named while lrenumbered is `renumbered`
    unsigned long renumbered;    // lrenumbered when `line` was taken
    long long start;             // byte position of the line's start in bp's text
    int length;                  // the line's bytes; -1 when a change left it unknown
    int utf8;                    // utf8mode the marks were taken in
    std::vector<ColMark> marks;  // in order of offset; marks[0] is {0, 0}
    unsigned long last_use;      // ColCache::clock at the last use
};
constexpr int NCOLLINES = 8;          // long lines whose columns are kept
constexpr int COLSTEP = 4096;         // bytes between marks
constexpr int COLLONG = 8 * COLSTEP;  // a line this long has its columns kept
struct ColCache {
    ColLine lines[NCOLLINES];
    unsigned long clock;  // counts uses, for giving the least recently used entry away
    bool cut;             // the last lookup was cut short by ^G: its answer is an estimate
};

// Row flags.
enum {
    ROW_CHANGED = 0x01,      // must be compared and sent
    ROW_EXTENDED = 0x02,     // shows the cursor line scrolled sideways
    ROW_REVERSE = 0x04,      // shown in reverse video now
    ROW_REQ_REVERSE = 0x08,  // wanted in reverse video (mode lines)
    ROW_MARGIN = 0x10,       // begins with a margin of line numbers
};

// The terminal driver: geometry and the fifteen operations.
struct TerminalDriver {
    int max_rows;     // largest value rows may take (screen height - 1)
    int rows;         // rows for windows and mode lines; message line is row `rows`
    int max_cols;     // largest value cols may take
    int cols;         // screen columns in use
    int margin;       // context columns kept when a cursor line scrolls sideways
    int scroll_size;  // size of one horizontal scroll step
    int pause;        // length of the matching-fence pause
    void (*open)();
    void (*close)();
    void (*key_open)();
    void (*key_close)();
    int (*read_char)();
    void (*put_char)(int c);
    void (*flush)();
    void (*move)(int row, int col);
    void (*erase_eol)();
    void (*erase_page)();
    void (*beep)();
    void (*reverse)(int on);
    int (*set_resolution)(int index);
    void (*set_fg)(int color);
    void (*set_bg)(int color);
    // Inserts the n characters s at the cursor, moving the rest of the row
    // right (what passes the right edge is lost); the cursor ends after them.
    // Null when the terminal cannot insert.
    void (*insert_text)(const char* s, int n);
    // Deletes n characters at the cursor, moving the rest of the row left
    // and blanks in at the right edge; the cursor stays. Null when the
    // terminal cannot delete.
    void (*delete_chars)(int n);
    // Moves the cursor from a row that is not the last (from any column,
    // or from just past the last one) to the first column of the next row,
    // by fewer bytes than a cursor motion. Null when the terminal has no
    // such way.
    void (*next_row)();
    // Moves rows top..bottom (screen rows, the last included) up by n when
    // n > 0 or down by -n when n < 0, blank rows coming in at the end they
    // leave; the rows outside stay. The cursor is anywhere afterwards. Null
    // when the terminal cannot scroll part of the screen.
    void (*scroll)(int top, int bottom, int n);
    // Shows the characters put from now on in `face` (what the terminal
    // lacks of it left out), sending nothing when that is the face they are
    // shown in already. The display keeps the terminal in the default face
    // outside the runs of cells it sends (and characters it inserted, until
    // the cursor leaves them), so that the cursor moves, rows are erased and
    // scrolled, and the message line is written in it. Null when the
    // terminal shows no faces.
    void (*set_face)(Face face);
    // Turns the terminal's reports of the mouse on or off, sending nothing
    // when they are so already; the driver keeps them off while the terminal
    // is given back (close) and turns them on again at open. Null when the
    // terminal cannot report the mouse.
    void (*mouse)(int on);
    // Gives the n bytes of text to the terminal's clipboard (the terminal's
    // output carries them, nothing is shown). Null when the terminal has no
    // clipboard the editor can reach.
    void (*clipboard)(const char* text, size_t n);
    int colors;  // colours the terminal shows by index (8, 16, 256); 0: none
};

// File I/O statuses.
enum { FIO_SUCCESS = 0, FIO_NOT_FOUND = 1, FIO_EOF = 2, FIO_ERROR = 3, FIO_NO_MEMORY = 4, FIO_LONG_LINE = 5 };

// Pattern element kinds (low byte of PatternElement.type) and the closure bit.
enum {
    PAT_END = 0,           // end of a compiled pattern
    PAT_LITERAL = 1,       // one byte equal to value
    PAT_ANY = 2,           // any byte but a line end (in UTF-8 mode, any character)
    PAT_CLASS = 3,         // a byte (character) in the class
    PAT_NOT_CLASS = 4,     // a byte (character) not in the class
    PAT_BOL = 5,           // beginning of a line (consumes nothing)
    PAT_EOL = 6,           // end of a line (consumes nothing)
    PAT_DITTO = 7,         // in compiled replacements only: the matched text
    PAT_CLOSURE = 0x0100,  // zero or more repetitions of the element
};

// Scan directions and where dot lands after a successful scan.
enum { DIR_FORWARD = 0, DIR_REVERSE = 1 };
enum { DOT_AT_BEGIN = 0, DOT_AT_END = 1 };

// One element of a compiled MAGIC search pattern.
struct PatternElement {
    int type;             // PAT_* kind, possibly with PAT_CLOSURE
    int value;            // PAT_LITERAL: the byte 0-255
    unsigned char* bits;  // PAT_CLASS, PAT_NOT_CLASS: 256-bit membership map of bytes, followed
                          // by the class's characters of several bytes (editor/search)
};

// One element of a compiled replacement.
struct ReplacementElement {
    int type;    // PAT_LITERAL, PAT_DITTO or PAT_END
    char* text;  // PAT_LITERAL: owned NUL-terminated literal piece
};

// A closure's knowledge in the running MAGIC scan: the run of bytes it
// matches and where the rest of the pattern fails after it.
struct ClosureMemo {
    LineRef run_line;      // line of the cached run of this closure
    int run_lo, run_hi;    // offsets: the run covers bytes [lo, hi) of run_line
    LineRef fail_line;     // line of the failure interval
    int fail_lo, fail_hi;  // the rest after this closure fails at each offset in [lo, hi]
};

// The running MAGIC scan.
struct MagicScan {
    bool fold_on;            // case folding for the scan
    ClosureMemo memo[NPAT];  // by pattern element; cleared at the start of each scan
};

// The tty on standard input and output.
struct TtyState {
    termios otermios;              // tty settings found at open, restored at close
    termios ntermios;              // the editor's raw settings
    bool ttisopen;                 // raw mode is applied (between ttopen and ttclose)
    bool havesaved;                // otermios holds settings read from a tty
    bool obufset;                  // obuf has been given to stdout
    char obuf[TTBUFSIZ];           // standard output buffer
    unsigned char ibuf[TTBUFSIZ];  // bytes read from the terminal and not taken yet: ibuf[ihead..itail)
    int ihead;
    int itail;
};

// The key decoder's working state.
struct KeyDecoder {
    std::vector<std::pair<std::string, int>> desc;  // the description's key strings and their codes
    int ahead[64];                                  // bytes read ahead and given back, oldest first
    int nahead;                                     // bytes in ahead
};

// Where the expression functions build the values they return; a value
// stays valid until the next one built in the same place.
struct ExprResults {
    char numbuf[13];         // itoa's result
    char resbuf[256];        // string results of functions
    char replybuf[NSTRING];  // reply of "@", line read by "#"
    char xlatbuf[NSTRING];   // xlat's result
    char killbuf[NSTRING];   // getkill's result
    char rline[NSTRING];     // getctext's result: the current line
};

// The termcap driver's working state (screen/tcap): the terminal's entry,
// the control strings copied out of it, and what is owed to the terminal.
constexpr int TCAPSLEN = 315;  // bytes of the capability store
struct Termcap {
    char tcbuf[1024];        // the entry as tgetent read it
    char tcapbuf[TCAPSLEN];  // the capability strings, copied from the entry
    char* CM;                // cursor motion ("cm")
    char* CE;                // clear to end of line ("ce"), null when absent
    char* CL;                // clear screen and home ("cl")
    char* SO;                // start stand-out ("so"), null when absent
    char* SE;                // end stand-out ("se"), null when absent
    bool tcapread;           // a complete description has been read once
    std::string TI;          // enter the alternate screen ("ti"), empty when absent
    std::string TE;          // leave it ("te")
    bool tipending;          // opened: "ti" goes out before the first drawing
    bool inalt;              // "ti" was sent and "te" is owed
    bool pastemode;          // the terminal takes the bracketed-paste switch

    // Optional strings for inserting and deleting characters, each null when
    // absent (or when they do not fit the store).
    char editbuf[128];  // their store
    char* ICN;          // insert n blanks ("IC")
    char* IC1;          // insert one character ("ic"): alone, or before each one in insert mode
    char* IM;           // enter insert mode ("im")
    char* EI;           // leave insert mode ("ei")
    char* IP;           // padding after an inserted character ("ip")
    char* DCN;          // delete n characters ("DC")
    char* DC1;          // delete one character ("dc")
    char* DM;           // enter delete mode ("dm")
    char* ED;           // leave delete mode ("ed")

    // Optional strings for moving to the next row and for scrolling part of
    // the screen, each null when absent (or when they do not fit the store).
    char movebuf[192];  // their store
    char* HO;           // cursor to the top left corner ("ho")
    char* CR;           // carriage return ("cr")
    char* DO;           // cursor down one row ("do")
    char* CS;           // set the scrolling region ("cs")
    char* SF1;          // scroll the region up one row, at its bottom ("sf")
    char* SFN;          // scroll it up n rows ("SF")
    char* SR1;          // scroll it down one row, at its top ("sr")
    char* SRN;          // scroll it down n rows ("SR")
    char* AL1;          // insert a blank row ("al")
    char* ALN;          // insert n blank rows ("AL")
    char* DL1;          // delete a row ("dl")
    char* DLN;          // delete n rows ("DL")

    // Optional strings for faces, each null when absent (or when they do not
    // fit the store), and the face the terminal shows text in now.
    char facebuf[256];  // their store
    char* AF;           // set the foreground colour ("AF", else "Sf")
    char* AB;           // set the background colour ("AB", else "Sb")
    char* OP;           // both colours back to the terminal's own ("op")
    char* ME;           // every attribute off, stand-out too ("me")
    char* MD;           // bold on ("md")
    char* US;           // underline on ("us")
    char* UE;           // underline off ("ue")
    int colors;         // colours the terminal shows ("Co"); 0 without AF, AB and OP
    Face face;          // the face the terminal shows text in now
    bool standout;      // stand-out is on ("so" sent, "se" not yet)

    bool mousewant;  // the editor wants the mouse reported (term.mouse)
    bool mouseon;    // the switch that turns reports on was sent and its undoing is owed
};
