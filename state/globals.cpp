// Definitions and initial values of the editor's global state (see edef.h).
//
// Every mutable global is an entry of EDITOR_STATE, and the list is expanded
// twice: once into the definitions below, once into state_reset. A global
// added to the list is therefore put back to its initial value by the reset
// without anything more to write, and a global can only be defined here by
// adding it to the list. The kinds of entry:
//   VALUE(name, initial value)  one value or record
//   ARRAY(name, initial value)  an array
//   KEPT(name, initial value)   lives as long as the process; never reset
// The types are those declared in edef.h.
#include "state/edef.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// The build defines both data directories (see CMakeLists.txt).
#if !defined(BRINDLEPAD_DATADIR) || !defined(BRINDLEPAD_DATADIR_FROM_BIN)
#error "BRINDLEPAD_DATADIR and BRINDLEPAD_DATADIR_FROM_BIN must be defined by the build"
#endif

// clang-format off
#define EDITOR_STATE(VALUE, ARRAY, KEPT) \
    /* windows and buffers */ \
    VALUE(curwp, nullptr) \
    VALUE(curbp, nullptr) \
    VALUE(wheadp, nullptr) \
    VALUE(bheadp, nullptr) \
    VALUE(blistp, nullptr) \
    VALUE(swindow, nullptr) \
    /* command loop */ \
    VALUE(thisflag, 0) \
    VALUE(lastflag, 0) \
    VALUE(restflag, 0) \
    VALUE(gmode, 0) \
    VALUE(gflags, 1) \
    VALUE(starting, false) \
    VALUE(gfcolor, 7) \
    VALUE(gbcolor, 0) \
    VALUE(gasave, 256) \
    VALUE(gacount, 256) \
    VALUE(hung_up, 0) \
    VALUE(pending_signal, 0) \
    VALUE(crashing, 0) \
    VALUE(emergency_entered, 0) \
    /* installed as the signal stack once; a handler may run on it any time */ \
    KEPT(altstack, nullptr) \
    /* keys and keyboard macros */ \
    VALUE(lastkey, 0) \
    VALUE(metac, KEY_CTRL | '[') \
    VALUE(ctlxc, KEY_CTRL | 'X') \
    VALUE(reptc, KEY_CTRL | 'U') \
    VALUE(abortc, KEY_CTRL | 'G') \
    VALUE(quotec, 0x11) \
    ARRAY(kbdm, {}) \
    VALUE(kbdptr, nullptr) \
    VALUE(kbdend, &kbdm[0]) \
    VALUE(kbdmode, KBD_STOP) \
    VALUE(paste, {nullptr, 0, 0, false}) \
    VALUE(pastein, &paste) \
    VALUE(prompt_shown, {nullptr, nullptr, 0}) \
    ARRAY(histories, {}) \
    VALUE(histflag, 0) \
    VALUE(compflag, 0) \
    VALUE(escdelay, 25) \
    VALUE(keydec, {{}, {}, 0}) \
    VALUE(mouseev, {MOUSE_NONE, 0, 0, false, false}) \
    VALUE(mousedrag, {nullptr, nullptr, NOLINE, 0, 0}) \
    VALUE(kbdrep, 0) \
    VALUE(kbdpastes, {}) \
    ARRAY(heldkeys, {}) \
    VALUE(nheld, 0) \
    VALUE(heldpastes, {}) \
    VALUE(work_aborted, 0) \
    VALUE(next_work_check, 0) \
    /* filled with the default bindings by editor/loop/bind.cpp */ \
    ARRAY(keytab, {}) \
    /* set to editor/loop/bind's table by install_seams */ \
    VALUE(names, nullptr) \
    ARRAY(fspec, "") \
    ARRAY(helpdirs, {BRINDLEPAD_DATADIR_FROM_BIN, BRINDLEPAD_DATADIR, nullptr}) \
    /* cursor movement and editing */ \
    VALUE(curgoal, 0) \
    VALUE(fillcol, 72) \
    VALUE(tabsize, 0) \
    /* characters */ \
    VALUE(utf8mode, 0) \
    ARRAY(widthblocks, {}) \
    /* display; no operations until a driver is installed (editor/loop/main: */ \
    /* the termcap driver) */ \
    VALUE(term, {0, 0, 0, 0, 8, 64, 10, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, \
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, \
        nullptr, nullptr, nullptr, nullptr, 0}) \
    VALUE(sizechanged, false) \
    VALUE(sgarbf, 1) \
    VALUE(mpresf, 0) \
    ARRAY(notice, "") \
    VALUE(discmd, 1) \
    VALUE(disinp, 1) \
    VALUE(eolexist, 1) \
    VALUE(revexist, 0) \
    VALUE(vtrow, 0) \
    VALUE(vtcol, 0) \
    VALUE(ttrow, 1000) \
    VALUE(ttcol, 1000) \
    VALUE(currow, 0) \
    VALUE(curcol, 0) \
    VALUE(lbound, 0) \
    VALUE(colcache, {}) \
    VALUE(taboff, 0) \
    VALUE(vscreen, nullptr) \
    VALUE(pscreen, nullptr) \
    VALUE(vscreen_rows, 0) \
    VALUE(vscreen_cols, 0) \
    VALUE(sres, "NORMAL") \
    /* no entry read, every string absent, nothing owed */ \
    VALUE(tcap, {}) \
    /* the tty's settings and standard output's buffer are the process's: */ \
    /* stdout keeps writing through obuf once given it, and the settings */ \
    /* found at open are what the terminal is given back at close */ \
    KEPT(ttystate, {{}, {}, false, false, false, {}, {}, 0, 0}) \
    VALUE(contseen, 0) \
    VALUE(winchseen, 0) \
    /* macro language */ \
    VALUE(execstr, nullptr) \
    ARRAY(uv, {}) \
    VALUE(fdepth, 0) \
    VALUE(nesting, 0) \
    VALUE(cmddepth, 0) \
    VALUE(clexec, 0) \
    VALUE(cmdstatus, 1) \
    VALUE(execlevel, 0) \
    VALUE(mstore, 0) \
    VALUE(bstore, nullptr) \
    ARRAY(golabel, "") \
    VALUE(macbug, 0) \
    ARRAY(outline, "") \
    VALUE(seed, 0) \
    VALUE(saveflag, 0) \
    VALUE(flickcode, 0) \
    VALUE(envram, 0) \
    VALUE(rval, 0) \
    ARRAY(palstr, "") \
    VALUE(expr_results, {}) \
    VALUE(lrenumbered, 0) \
    KEPT(heap_advised, nullptr) \
    /* edit history */ \
    VALUE(undo_max_steps, 10000) \
    VALUE(undo_max_bytes, 64u * 1024 * 1024) \
    VALUE(undo_snapshot, {nullptr, NOLINE, 0, NOLINE, 0, false, 0, 0}) \
    VALUE(undo_seq, 1) \
    VALUE(undo_ids, 0) \
    VALUE(undo_applying, 0) \
    VALUE(undo_hold, 0) \
    VALUE(undo_typed, 0) \
    VALUE(undo_typed_last, 0) \
    VALUE(undo_typed_buffer, nullptr) \
    ARRAY(undo_listeners, {}) \
    /* syntax colour: foreground colours and bold only, readable on dark and */ \
    /* light backgrounds; the compiled queries serve the whole process */ \
    VALUE(syncolor, 1) \
    ARRAY(syntax_faces, { \
        {6, COLOR_DEFAULT, 0},                      /* comment: cyan */ \
        {2, COLOR_DEFAULT, 0},                      /* string: green */ \
        {1, COLOR_DEFAULT, 0},                      /* escape: red */ \
        {1, COLOR_DEFAULT, 0},                      /* number: red */ \
        {1, COLOR_DEFAULT, 0},                      /* constant: red */ \
        {5, COLOR_DEFAULT, FACE_BOLD},              /* keyword: magenta, bold */ \
        {4, COLOR_DEFAULT, FACE_BOLD},              /* type: blue, bold */ \
        {COLOR_DEFAULT, COLOR_DEFAULT, FACE_BOLD},  /* function: bold */ \
        {COLOR_DEFAULT, COLOR_DEFAULT, FACE_BOLD},  /* title: bold */ \
    }) \
    KEPT(syntax_queries, {}) \
    KEPT(syntax_broken, {}) \
    /* recovery journal */ \
    VALUE(journals, nullptr) \
    VALUE(journal_clock, {-1, 0, 0, false, false, 0}) \
    VALUE(journal_off, false) \
    ARRAY(journal_force, {}) \
    /* kill buffer */ \
    VALUE(kbufh, nullptr) \
    VALUE(kbufp, nullptr) \
    VALUE(kused, KBLOCK) \
    VALUE(kchanges, 0) \
    VALUE(kstarts, 0) \
    VALUE(clipboard, false) \
    VALUE(clipsent, 0) \
    /* none said */ \
    VALUE(cliptold, ~0UL) \
    ARRAY(emergency_block, {}) \
    /* file reading and writing */ \
    VALUE(reading, nullptr) \
    VALUE(ffr, {-1, nullptr, 0, 0, 0, false, false, 0, 0, 0, false}) \
    VALUE(ffw, {-1, nullptr, 0, false, false, false, false, false, 0, 0, {}, {}, 0, {}, {}, false}) \
    VALUE(fline, nullptr) \
    VALUE(flen, 0) \
    VALUE(fline_len, 0) \
    /* what a line record can hold */ \
    VALUE(fio_line_limit, INT_MAX - 15) \
    VALUE(fio_read, ::read) \
    VALUE(ffrerrno, 0) \
    VALUE(cryptflag, 0) \
    VALUE(fio_fsync, ::fsync) \
    VALUE(fio_rename, ::rename) \
    VALUE(write_signals_caught, false) \
    /* file cipher */ \
    VALUE(crypt_key_reg, CRYPT_START) \
    VALUE(crypt_salt, CRYPT_START) \
    /* search */ \
    ARRAY(pat, {}) \
    ARRAY(tap, {}) \
    ARRAY(rpat, {}) \
    ARRAY(mcpat, {}) \
    ARRAY(tapcm, {}) \
    ARRAY(rmcpat, {}) \
    VALUE(magical, 0) \
    VALUE(rmagical, 0) \
    VALUE(matchline, NOLINE) \
    VALUE(matchoff, 0) \
    VALUE(matchlen, 0) \
    VALUE(patmatch, nullptr) \
    VALUE(counted_match, nullptr) \
    VALUE(counted_len, 0) \
    VALUE(delins_inserted, 0) \
    VALUE(magic_scan, {true, {}}) \
    VALUE(own_message, false) \
    ARRAY(cmd_buff, {}) \
    VALUE(cmd_offset, 0) \
    VALUE(cmd_reexecute, -1) \
    VALUE(eaten_char, -1) \
    VALUE(saved_get_char, nullptr) \
    /* shell */ \
    ARRAY(shell_tmp, {}) \
    /* seams: null until install_seams */ \
    VALUE(line_reply, nullptr) \
    VALUE(activate, nullptr) \
    VALUE(terminal_lost, nullptr) \
    VALUE(fit_windows, nullptr) \
    VALUE(run_hook, nullptr) \
    VALUE(recolor, nullptr) \
    VALUE(line_faces, nullptr) \
    VALUE(key_idle, nullptr) \
    VALUE(history_freed, nullptr)
// clang-format on

// The definitions, each of the type edef.h declares.
#define DEFINE(name, ...) decltype(name) name = __VA_ARGS__;
EDITOR_STATE(DEFINE, DEFINE, DEFINE)
#undef DEFINE

namespace {

// Puts a fresh value into `to`, made by `make` from the entry's initial
// value: assigned where the type allows it, else (a record holding atomics)
// the old object is ended and the fresh one made in its place.
template <class T, class Make>
void restore(T& to, Make make) {
    if constexpr (std::is_move_assignable_v<T>) {
        to = make();
    } else {
        std::destroy_at(&to);
        ::new (static_cast<void*>(&to)) T(make());
    }
}

// Copies a fresh array over `to`: byte for byte where its elements allow it
// (volatile ones among them), else element by element.
template <class A>
void copy_array(A& to, const A& from) {
    if constexpr (std::is_trivially_copyable_v<A>)
        std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof to);
    else
        std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

// The fresh value of a VALUE entry is made by a function returning the
// initial value, so that braces, pointers and numbers all read as in the
// definition; an ARRAY entry is copied from a fresh array.
#define RESET_VALUE(name, ...)                                                                               \
    restore(name, []() -> std::remove_cv_t<decltype(name)> { return __VA_ARGS__; });
#define RESET_ARRAY(name, ...)                                                                               \
    {                                                                                                        \
        static_assert(std::is_array_v<decltype(name)>, #name " is no array");                                \
        const decltype(name) fresh = __VA_ARGS__;                                                            \
        copy_array(name, fresh);                                                                             \
    }
#define RESET_KEPT(name, ...)

void state_reset() { EDITOR_STATE(RESET_VALUE, RESET_ARRAY, RESET_KEPT) }

const char* const modename[NUMMODES]
    = {"WRAP", "CMODE", "SPELL", "EXACT", "VIEW", "OVER", "MAGIC", "CRYPT", "ASAVE", "RULER", "LINES", "SWRAP",
        "MOUSE", "DOS"};
const char modecode[] = "WCSEVOMYA";
const char* const cname[NCOLORS] = {"BLACK", "RED", "GREEN", "YELLOW", "BLUE", "MAGENTA", "CYAN", "WHITE"};

const char PROGNAME[] = "Brindlepad";
const char VERSION[] = "3.9e";
