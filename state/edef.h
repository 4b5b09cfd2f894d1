// The editor's global state: one declaration per global, with what it holds
// and which module changes it. Definitions and initial values: globals.cpp,
// all from one list, from which the reset below is made too.
#pragma once

#include <csignal>

#include "state/estruct.h"

// Puts every global of the list in globals.cpp back to its initial value,
// except the few that live as long as the process (the signal stack, the
// compiled queries). Frees nothing: what the state owns on the heap (buffers, windows,
// screen images, ...) must be released first, by the layer that owns it
// (editor_reset in editor/loop does it all).
void state_reset();

// --- windows and buffers (text/window, text/buffer) ---
extern Window* curwp;    // current window
extern Buffer* curbp;    // current buffer, always curwp->buffer
extern Window* wheadp;   // first window, top of the screen
extern Buffer* bheadp;   // first buffer of the name-ordered list
extern Buffer* blistp;   // the invisible buffer "[List]"
extern Window* swindow;  // saved window: the window remembered by save-window, or null

// --- command loop (editor/loop/main) ---
extern int thisflag;                   // command flags of the running command
extern int lastflag;                   // command flags of the previous command
extern int restflag;                   // restricted mode: file and shell commands refused
extern int gmode;                      // global modes copied into every new buffer (editor/commands/random)
extern int gflags;                     // bit 0x01: at start show the first file, not "main"
extern bool starting;                  // start-up: the command line is being read, the first screen not drawn
extern int gfcolor;                    // default foreground colour for new windows
extern int gbcolor;                    // default background colour for new windows
extern int gasave;                     // self-inserted keys between automatic saves
extern int gacount;                    // keys left before the next automatic save
extern volatile sig_atomic_t hung_up;  // the terminal had hung up when the emergency exit began (editor/loop/main)
extern volatile sig_atomic_t pending_signal;     // fatal signal caught, handled by the loop (0: none)
extern volatile sig_atomic_t crashing;           // catch_crash began the emergency copies (editor/loop/main)
extern volatile sig_atomic_t emergency_entered;  // emergency_exit began: entered again, it stops at once
extern void* altstack;                           // the crash handler's signal stack, allocated once

// --- keys and keyboard macros (screen/input, editor/loop/bind) ---
extern int lastkey;                // last character read from the terminal
extern int metac;                  // key code of the meta prefix
extern int ctlxc;                  // key code of the ^X prefix
extern int reptc;                  // key code of the numeric argument key
extern int abortc;                 // key code of the abort key
extern int quotec;                 // raw quote character at prompts
extern int kbdm[NKBDM];            // keyboard macro keys (raw characters)
extern int* kbdptr;                // playback/record position in kbdm
extern int* kbdend;                // one past the last recorded key
extern int kbdmode;                // KBD_STOP, KBD_PLAY or KBD_RECORD
extern int kbdrep;                 // playbacks still to run, the current one included
extern MacroPastes kbdpastes;      // texts of the pastes the keyboard macro recorded (screen/input)
extern int heldkeys[NHELD];        // keys read by work_stopped, kept for tgetc (screen/input)
extern int nheld;                  // keys kept in heldkeys
extern HeldPastes heldpastes;      // texts of the pastes kept in heldkeys (screen/input)
extern int work_aborted;           // abort key typed during long work; cleared each command
extern long long next_work_check;  // clock (ns) of work_stopped's next keyboard check
extern KeyBinding keytab[NBINDS];  // key binding table
extern char fspec[128];  // candidate paths of the startup and help file search; flook returns it (editor/loop/bind)
// Installed data directories help searches after the startup search, each
// ending in "/", null-ended (at most 2): a relative one is taken from the
// running program's directory (an installed bin/, or the build tree's), an
// absolute one is the configured prefix's. Set by the build; tests change it.
extern const char* helpdirs[3];
extern PasteText paste;            // text of the last bracketed paste (screen/keymap fills it)
extern const PasteText* pastein;   // text of the KEY_PASTE tgetc gave last: `paste` or a macro's (screen/input)
extern PromptShown prompt_shown;   // the prompt being answered, for a redraw (screen/input)
extern ReplyHistory histories[NPROMPTKINDS];  // the replies typed at each kind of prompt (screen/input)
extern int histflag;                          // $history: Up and Down at a prompt recall its earlier replies
extern int compflag;               // $complete: Tab at a file or buffer name prompt completes the name
extern int escdelay;               // ms to wait after ESC for the rest of a key's sequence (screen/keymap)
extern KeyDecoder keydec;          // the key decoder's key strings and bytes read ahead (screen/keymap)
extern MouseEvent mouseev;         // the last mouse report, the event KEY_MOUSE stands for (screen/keymap)
extern MouseDrag mousedrag;        // the press a drag started with (text/window mouseevent)
// The command name table, ended by an entry without a function: the editor's
// table (command_names, editor/loop/bind) once install_seams ran, null before.
// The lookups below the binding commands (editor/commands/names, the macro
// language) reach it here, as they cannot name the table that names them.
extern const NameBinding* names;

// --- cursor movement and editing (commands/) ---
extern int curgoal;  // goal column of vertical moves (editor/commands/basic)
extern int fillcol;  // fill column (editor/commands/random)
extern int tabsize;  // soft tab width of handle-tab; 0 = real tabs (editor/commands/random)

// --- characters (state/chars) ---
extern int utf8mode;  // text is UTF-8: set at start when the locale's character set is UTF-8 (editor/loop/main)
extern signed char widthblocks[0x10000
    / 128];  // per 128-code-point block of the BMP: the width all its code points have, plus 2; 0 when they differ or before chwidths ran (state/chars)

// --- display (display/) ---
extern TerminalDriver term;  // the terminal driver in use
extern bool sizechanged;    // the terminal was opened again with another size since the last update (display)
extern int sgarbf;          // the physical screen is garbage: clear and redraw
extern int mpresf;          // a message is showing on the message line
extern char notice[NSTRING];  // a notice of idle-time work waiting for the message line to be free; empty when none
extern int discmd;          // messages and prompts are displayed
extern int disinp;          // characters typed at a prompt are echoed
extern int eolexist;        // the terminal can erase to end of line (screen/tcap)
extern int revexist;        // the terminal has reverse video (screen/tcap)
extern int vtrow, vtcol;    // write position in the virtual screen
extern int ttrow, ttcol;    // terminal cursor as last sent
extern int currow, curcol;  // screen row and text column of the cursor
extern int lbound, taboff;  // horizontal scroll of the cursor line
extern ColCache colcache;   // display columns of long lines (screen/colcache)
extern VideoRow** vscreen;  // virtual screen image
extern VideoRow** pscreen;  // physical screen image
extern int vscreen_rows;    // rows allocated in the screen images
extern int vscreen_cols;    // text bytes allocated in each screen row
extern const char* sres;    // screen resolution name
extern Termcap tcap;        // the termcap driver's entry, control strings and screen state (screen/tcap)
extern TtyState ttystate;   // the tty's settings and output buffer (screen/termio)
extern volatile sig_atomic_t contseen;   // SIGCONT arrived since the last ttresume (screen/termio)
extern volatile sig_atomic_t winchseen;  // SIGWINCH arrived since ttgetc last reported it (screen/termio)

// --- macro language (macro/) ---
extern const char* execstr;       // the rest of the command line being run (editor/macro/exec)
extern UserVariable uv[MAXVARS];  // user variables of the macro language (editor/macro/eval)
extern int fdepth;      // nesting of functions whose arguments are functions, up to MAXFDEPTH (editor/macro/eval)
extern int nesting;     // nesting of macro runs, up to MAXNEST (editor/macro/exec)
extern int cmddepth;    // nesting of command lines run by docmd, up to MAXNEST (editor/macro/exec)
extern int clexec;      // commands run from a command line: prompts read from it
extern int cmdstatus;   // status of the last command run from a command line
extern int execlevel;   // depth of skipped !if parts; docmd runs nothing while non-zero (editor/macro/exec)
extern int mstore;      // macro storing mode: interpreted lines go into bstore (editor/macro/exec)
extern Buffer* bstore;  // the macro buffer being filled while mstore (editor/macro/exec)
extern char golabel[NSTRING];     // label of the last !goto (editor/macro/exec)
extern int macbug;                // macro debugging ($debug): trace lines and assignments (editor/macro/eval)
extern char outline[NSTRING];     // where debug traces are built (editor/macro/exec, editor/macro/eval)
extern int seed;                  // state of the random generator of &rnd ($seed, editor/macro/eval)
extern int saveflag;              // lastflag remembered by reading $target (editor/macro/eval)
extern int flickcode;             // $flicker; nothing else uses it (editor/macro/eval)
extern int envram;                // memory in use for $ram, always 0
extern int rval;                  // $rval, always 0
extern char palstr[49];           // colour palette text of $palette (editor/macro/eval)
extern ExprResults expr_results;  // where the expression functions build their values (editor/macro/eval)

// Changes that added, removed or moved lines in any buffer (text/line): a
// holder of LineRefs that sees this count unchanged knows they all still name
// the lines they named.
extern unsigned long lrenumbered;
// The end of the heap as far as it was last asked for huge pages (text/store).
extern char* heap_advised;

// --- edit history (text/undo) ---
extern long undo_max_steps;         // steps a buffer's history keeps at most; 0 records nothing
extern size_t undo_max_bytes;       // bytes of saved text a buffer's history keeps at most
extern UndoSnapshot undo_snapshot;  // point and mark at the last step boundary
extern unsigned long undo_seq;      // step boundaries passed; a change under a new value opens a new step
extern unsigned long undo_ids;      // last text-state number handed out (a buffer's saved state is one)
extern int undo_applying;           // an undo or redo is changing the text: nothing is recorded
extern int undo_hold;               // nesting of undo_group_begin: boundaries are ignored while positive
extern int undo_typed;              // self-inserted keys in the typing run under way (undo_key)
extern int undo_typed_last;         // the last self-inserted key (undo_key)
extern Buffer* undo_typed_buffer;   // the buffer the typing run goes into (undo_key)
// The followers of every change to a buffer's text, undos and redos
// included, told in slot order; one without `crypt` is never told of a CRYPT
// buffer's (text/undo undo_listen).
extern UndoListener undo_listeners[NLISTENERS];

// --- syntax colour (text/syntax) ---
extern int
    syncolor;  // $color: syntax colour is shown (1) or not (0); 0 at start under NO_COLOR (editor/loop/main)
extern Face syntax_faces[NSFACES];  // $faces: the face of each SF_* kind of text
extern SyntaxQuery*
    syntax_queries[NSYNTAX];  // each language's highlight query, compiled when first needed; null before
extern bool
    syntax_broken[NSYNTAX];  // the language could not be loaded (its query or version): never tried again

// --- recovery journal (editor/files/journal) ---
extern JournalFile* journals;       // the journals of this editor's buffers, a list
extern JournalClock journal_clock;  // when changes are waiting and when the journals were last synced
extern bool journal_off;            // a journal write failed: no journal is written any more
extern char
    journal_force[NFILEN];  // absolute name of a file to recover without asking (--recover FILE); empty: none

// --- kill buffer (text/line) ---
extern KillChunk* kbufh;  // first kill chunk, null when empty
extern KillChunk* kbufp;  // last kill chunk
extern int kused;         // bytes used in the last chunk
extern unsigned long kchanges;  // changes to the kill buffer so far: each kdelete and each kinsertn
extern unsigned long kstarts;   // kills begun afresh so far: each kdelete
extern int clipboard;           // $clipboard: kills also go to the terminal's clipboard (editor/macro/eval)
extern unsigned long clipsent;  // kchanges when the kill buffer last went to the clipboard (editor/loop/main)
extern unsigned long cliptold;  // kstarts of the kill said to be too large for it (editor/loop/main)

// The block the emergency copies are written through (editor/files/file): they may
// be written from a signal handler, which must not allocate.
extern char emergency_block[65536];

// --- file reading and writing (editor/files/file, editor/files/fileio) ---
extern Reading* reading;    // innermost buffer readin is filling, null when none (text/buffer)
extern FileReader ffr;      // the file open for reading and its block
extern FileWriter ffw;      // the file open for writing and its buffer
extern char* fline;         // the line just read, NUL-terminated (valid until the next read)
extern int flen;            // bytes of room behind fline
extern int fline_len;       // bytes of the line just read, NULs included, newline excluded
extern int fio_line_limit;  // longest line the reader takes, in bytes (tests lower it)
extern ssize_t (*fio_read)(int fd, void* buf, size_t n);  // read used by the file reader (tests make it fail)
extern int ffrerrno;              // errno of the last failed ffropen (ENOENT: no such file)
extern int cryptflag;             // lines are enciphered/deciphered on their way (set by resetkey)
extern int (*fio_fsync)(int fd);  // fsync used when a written file is put in place (tests make it fail)
extern int (*fio_rename)(
    const char* from, const char* to);  // rename used to put a written file in place (tests make it fail)
extern bool write_signals_caught;       // SIGXFSZ and SIGPIPE are ignored (fio_catch_write_signals)

// --- file cipher (editor/files/crypt) ---
// Shared by every buffer and meaningful only within one file transfer.
extern int32_t crypt_key_reg;  // the feedback register
extern int32_t crypt_salt;     // the salt counter

// --- search (search/) ---
extern char pat[NPAT];                   // search pattern
extern char tap[NPAT];                   // pat reversed
extern char rpat[NPAT];                  // replacement text
extern PatternElement mcpat[NPAT];       // pat compiled for MAGIC mode, ended by PAT_END
extern PatternElement tapcm[NPAT];       // mcpat in reverse order, for backward scans
extern ReplacementElement rmcpat[NPAT];  // rpat compiled into pieces and dittos
extern int magical;                      // the compiled pat uses a metacharacter
extern int rmagical;                     // rpat holds "&" or "\" and is inserted through rmcpat
extern LineRef matchline;                 // line of the first byte of the last match
extern int matchoff;                     // offset of the first byte of the last match
extern int matchlen;                     // bytes of the last match, line ends counting one
extern char* patmatch;                   // owned copy of the last matched text, null before any
extern const char* counted_match;  // the patmatch whose length counted_len holds (it may hold NULs), or null
extern long counted_len;           // bytes of counted_match
extern long delins_inserted;       // bytes inserted by the last delins
extern MagicScan magic_scan;       // folding and closure memo of the running MAGIC scan
extern bool own_message;           // isearch ended with a message of its own (editor/search/isearch)
extern int cmd_buff[256];          // keys read by the running incremental search, 0-ended
extern int cmd_offset;             // keys recorded in cmd_buff
extern int cmd_reexecute;          // next recorded key to replay, -1 when not replaying
extern int eaten_char;             // character pushed back for the command loop, -1 none (screen/input reeat)
extern int (*saved_get_char)();    // terminal read operation saved while eaten_char is pending (screen/input)

// --- shell (editor/shell/spawn) ---
extern char shell_tmp[2][NFILEN];  // temporary files of the running pipe or filter, "" when none

// --- seams: what a lower layer needs from a higher one ---
// Null until install_seams (editor/loop/main) runs at start-up; tests of the lower
// layers install stand-ins where they reach them.
extern int (*line_reply)(const char* prompt, char* buf, int size,
    int terminator);  // a prompt's reply read from the command line being run, used while clexec (editor/macro/exec nextarg)
extern int (*activate)(
    Buffer* bp);  // reads the file of a buffer named at start-up when it is first shown (editor/files/file readin)
extern void (
    *terminal_lost)();  // keyboard gone or fatal signal caught: emergency copies, then exit; must not return (editor/loop/main emergency_exit)
extern int (
    *key_idle)();  // called by the key wait before it sleeps and when that sleep ran out: idle-time work; returns the ms it may sleep before the next call, -1 for as long as no key comes (editor/loop/main idle_work: the journal, then the syntax parses)
extern void (*history_freed)(
    Buffer* bp);  // bp goes away: its history is freed (editor/files/journal: its journal goes too)
extern int (*fit_windows)(int has_arg,
    int count);  // lays the windows out again for term.rows after the terminal changed size (text/window newsize)
extern void (*recolor)(Buffer*
        bp);  // before a redisplay of bp's windows: its colours brought up to date, the windows whose rows change colour flagged WIN_HARD (text/syntax syntax_recolor)
extern bool (*line_faces)(Buffer* bp, LineRef lp, int from, int to,
    Face*
        faces);  // the faces of bytes [from, to) of lp, a line of bp, for the display; false when all are default (text/syntax syntax_faces_of)
extern int (*run_hook)(
    int key);  // runs the command bound to a hook key (HOOK_*), as the command loop runs a key (editor/loop/main)

// --- tables shared by several modules ---
extern const char* const modename[NUMMODES];  // mode names, in bit order
extern const char modecode[];                 // letters of the first NLISTMODES modes, "WCSEVOMYA"
extern const char* const cname[NCOLORS];      // colour names, by index

// Program name and version shown on every mode line.
extern const char PROGNAME[];
extern const char VERSION[];
