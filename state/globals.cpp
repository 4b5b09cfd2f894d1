// Definitions and initial values of the editor's global state (see edef.h).
#include "state/edef.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

Window* curwp = nullptr;
Buffer* curbp = nullptr;
Window* wheadp = nullptr;
Buffer* bheadp = nullptr;
Buffer* blistp = nullptr;
Window* swindow = nullptr;

int thisflag = 0;
int lastflag = 0;
int restflag = 0;
int gmode = 0;
int gflags = 1;
bool starting = false;
int gfcolor = 7;
int gbcolor = 0;
int gasave = 256;
int gacount = 256;
volatile sig_atomic_t hung_up = 0;
volatile sig_atomic_t pending_signal = 0;
volatile sig_atomic_t crashing = 0;
volatile sig_atomic_t emergency_entered = 0;
void* altstack = nullptr;

int lastkey = 0;
int metac = KEY_CTRL | '[';
int ctlxc = KEY_CTRL | 'X';
int reptc = KEY_CTRL | 'U';
int abortc = KEY_CTRL | 'G';
int quotec = 0x11;
int kbdm[NKBDM] = {};
int* kbdptr = nullptr;
int* kbdend = &kbdm[0];
int kbdmode = KBD_STOP;
PasteText paste = {nullptr, 0, 0, false};
const PasteText* pastein = &paste;
PromptShown prompt_shown = {nullptr, nullptr, 0};
ReplyHistory histories[NPROMPTKINDS] = {};
int histflag = 0;
int compflag = 0;
int escdelay = 25;
KeyDecoder keydec = {{}, {}, 0};
int kbdrep = 0;
MacroPastes kbdpastes = {};
int heldkeys[NHELD];
int nheld = 0;
HeldPastes heldpastes = {};
int work_aborted = 0;
long long next_work_check = 0;

int curgoal = 0;
int fillcol = 72;
int tabsize = 0;

// No operations until a driver is installed (editor/loop/main: the termcap driver).
TerminalDriver term
    = {0, 0, 0, 0, 8, 64, 10, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
KeyBinding keytab[NBINDS] = {};  // filled with the default bindings by editor/loop/bind.cpp
const NameBinding* names = nullptr;  // set to editor/loop/bind's table by install_seams
char fspec[128] = "";

// The build defines both data directories (see CMakeLists.txt).
#if !defined(BRINDLEPAD_DATADIR) || !defined(BRINDLEPAD_DATADIR_FROM_BIN)
#error "BRINDLEPAD_DATADIR and BRINDLEPAD_DATADIR_FROM_BIN must be defined by the build"
#endif
const char* helpdirs[3] = {BRINDLEPAD_DATADIR_FROM_BIN, BRINDLEPAD_DATADIR, nullptr};

bool sizechanged = false;
int utf8mode = 0;
signed char widthblocks[0x10000 / 128] = {};
int sgarbf = 1;
int mpresf = 0;
char notice[NSTRING] = "";
int discmd = 1;
int disinp = 1;
int eolexist = 1;
int revexist = 0;
int vtrow = 0, vtcol = 0;
int ttrow = 1000, ttcol = 1000;
int currow = 0, curcol = 0;
int lbound = 0, taboff = 0;
VideoRow** vscreen = nullptr;
VideoRow** pscreen = nullptr;
int vscreen_rows = 0;
int vscreen_cols = 0;
const char* sres = "NORMAL";
Termcap tcap = {};  // no entry read, every string absent, nothing owed
TtyState ttystate = {{}, {}, false, false, false, {}, {}, 0, 0};
volatile sig_atomic_t contseen = 0;
volatile sig_atomic_t winchseen = 0;

const char* execstr = nullptr;
UserVariable uv[MAXVARS] = {};
int fdepth = 0;
int nesting = 0;
int cmddepth = 0;
int clexec = 0;
int cmdstatus = 1;
int execlevel = 0;
int mstore = 0;
Buffer* bstore = nullptr;
char golabel[NSTRING] = "";
int macbug = 0;
char outline[NSTRING] = "";
int seed = 0;
int saveflag = 0;
int flickcode = 0;
int envram = 0;
int rval = 0;
char palstr[49] = "";
ExprResults expr_results = {};

unsigned long lreleased = 0;
// Allocated once and never freed: lines in buffers still belong to slabs when
// the process exits, and whatever releases them then needs the index.
std::map<char*, Slab>& slabs = *new std::map<char*, Slab>;
char* slab_next = nullptr;
size_t slab_room = 0;
char* slab_start = nullptr;
Slab* slab_newest = nullptr;
size_t slab_size = SLAB_MIN;

long undo_max_steps = 10000;
size_t undo_max_bytes = 64u * 1024 * 1024;
UndoAnchor undo_anchor = {nullptr, nullptr, 0};
UndoSnapshot undo_snapshot = {nullptr, nullptr, 0, nullptr, 0, false, 0, 0};
unsigned long undo_seq = 1;
unsigned long undo_ids = 0;
int undo_applying = 0;
int undo_hold = 0;
size_t undo_reserve_hint = 0;
int undo_typed = 0;
int undo_typed_last = 0;
Buffer* undo_typed_buffer = nullptr;
void (*undo_listener)(Buffer*, long long, const char*, size_t, const char*, size_t) = nullptr;

KillChunk* kbufh = nullptr;
KillChunk* kbufp = nullptr;
int kused = KBLOCK;

char pat[NPAT] = {};
char tap[NPAT] = {};
char rpat[NPAT] = {};
PatternElement mcpat[NPAT] = {};
PatternElement tapcm[NPAT] = {};
Reading* reading = nullptr;
FileReader ffr = {-1, nullptr, 0, 0, 0, false, false, 0, 0, 0, false};
FileWriter ffw = {-1, nullptr, 0, false, false, false, false, false, 0, 0, {}, {}, 0, {}, {}, false};
JournalFile* journals = nullptr;
JournalClock journal_clock = {-1, 0, 0, false, false, 0};
bool journal_off = false;
char journal_force[NFILEN] = {};
char* fline = nullptr;
int flen = 0;
int fline_len = 0;
int fio_line_limit = INT_MAX - 15;  // what a line record can hold
ssize_t (*fio_read)(int fd, void* buf, size_t n) = ::read;
int ffrerrno = 0;
char emergency_block[65536];
int cryptflag = 0;
bool write_signals_caught = false;
int (*fio_fsync)(int fd) = ::fsync;
int (*fio_rename)(const char* from, const char* to) = ::rename;

ReplacementElement rmcpat[NPAT] = {};
int magical = 0;
int rmagical = 0;
Line* matchline = nullptr;
int matchoff = 0;
int matchlen = 0;
char* patmatch = nullptr;
const char* counted_match = nullptr;
long counted_len = 0;
long delins_inserted = 0;
MagicScan magic_scan = {true, {}};
bool own_message = false;
int cmd_buff[256] = {};
int cmd_offset = 0;
int cmd_reexecute = -1;
int eaten_char = -1;
int (*saved_get_char)() = nullptr;

char shell_tmp[2][NFILEN] = {};

int32_t crypt_key_reg = CRYPT_START;
int32_t crypt_salt = CRYPT_START;

int (*line_reply)(const char*, char*, int, int) = nullptr;
int (*activate)(Buffer*) = nullptr;
void (*terminal_lost)() = nullptr;
int (*fit_windows)(int, int) = nullptr;
int (*run_hook)(int) = nullptr;
int (*key_idle)() = nullptr;
void (*history_freed)(Buffer*) = nullptr;

const char* const modename[NUMMODES]
    = {"WRAP", "CMODE", "SPELL", "EXACT", "VIEW", "OVER", "MAGIC", "CRYPT", "ASAVE", "RULER", "LINES", "SWRAP",
        "MOUSE", "DOS"};
const char modecode[] = "WCSEVOMYA";
const char* const cname[NCOLORS] = {"BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE"};

const char PROGNAME[] = "Brindlepad";
const char VERSION[] = "3.9e";
