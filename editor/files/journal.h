#pragma once

#include "state/edef.h"

#include <cstdint>
#include <string>
#include <vector>

// The recovery journal: every change to a file's buffer, written to a file
// of its own so that a killed editor's unsaved text can be had back.
//
// A journal lives in $XDG_STATE_HOME/brindlepad/journal/ (else
// ~/.local/state/brindlepad/journal/), named from the absolute name of the
// file, so that two editors on one file find each other's. It holds a
// header (the file as it was read: size, time, inode, a hash of its text,
// and the editor's process and host), the text as read, then the changes
// (position, count of deleted bytes, inserted bytes), a command's gathered
// into one record and a change going on where the one before ended merged
// into it, each record with a checksum: a record torn by a crash is
// recognised and dropped with all after it. A mark follows the changes of
// each command (of each step of the edit history, for a command that makes
// several): changes no mark ends are not applied, so a command's changes are
// recovered whole or not at all. A save marks the text it saves, so that a
// journal the save had no time to remove goes unasked.
//
// Changes come from the edit history's listener; they are gathered in
// memory and written while the editor waits for a key (300 ms after the
// last change, at least once a second while typing goes on) by a thread of
// its own, which also does a journal's first write (the file read again for
// its text), so no key waits for the disk; synced at most once a second. A
// failing write turns the journal off with one message; editing goes on.
//
// A file has one journal name of its own and a few more: a journal found
// and left for later (or another editor's) keeps its name, and this text's
// journal takes the next free one.

// Installs the listener and the idle hook: from now on changes of file
// buffers are journalled.
void journal_start();
// A file was read into bp (start-up, find-file, view-file, read-file): its
// text is the base of a new journal; `sum` is the stream hash of the text
// (every line with its newline), taken while it was read (null: the text is
// walked for it). An old journal of the file is kept to be offered by
// journal_offer.
void journal_read(Buffer* bp, const StreamHash* sum);
// Offers a journal found by journal_read once its buffer is the current
// window's: asks whether to recover it (the command loop calls it; one
// journal a turn).
void journal_offer();
// A command is done (the command loop calls it before it reads the next
// one): the changes so far are a text to recover. Ignored while the edit
// history groups steps into one or a keyboard macro is played.
void journal_commit();
// bp's text is about to be written to `fname`: when that is its journal's
// file, the journal marks the text saved (and is written at once).
void journal_saving(Buffer* bp, const char* fname);
// bp's whole text was written to its file: its journal goes, the written
// text (whose stream hash, taken while it was written, is `sum`) is the base
// of the next.
void journal_saved(Buffer* bp, const StreamHash& sum);
// Leaving normally: every journal this editor wrote is removed.
void journal_exit();
// The editor is put back to its start (editor_reset): a sync under way on
// its thread is waited for, and every journal this editor wrote is removed
// and forgotten, as a killed buffer's is.
void journal_release();
// Leaving in an emergency: what is pending is written and the journals kept.
void journal_emergency();
// Writes every pending change now (and syncs); the idle hook does this.
void journal_flush();
// Idle-time work of the journal (from key_idle, editor/loop/main): writes
// and syncs when due; returns the ms until it has something to do again, -1
// for nothing.
int journal_idle();
// `brindlepad --recover`: lists the journals found on standard output.
// Returns the exit status.
int journal_list();

// --- the format, for the recovery and its tests ---

// The directory of the journals (not created); "" when there is no home
// directory (HOME unset or relative, XDG_STATE_HOME not absolute), and then
// no journal is kept.
std::string journal_dir();
// The journal file of a file with this absolute name.
std::string journal_name(const std::string& abspath);
// The absolute name of a file name, its directory resolved.
std::string journal_abspath(const char* fname);

struct JournalHeader {
    uint32_t version = 0;
    bool exists = false;  // the file existed when it was read
    uint64_t size = 0;    // its size, modification time and inode then
    int64_t mtime_sec = 0;
    int64_t mtime_nsec = 0;
    uint64_t inode = 0;
    uint64_t hash = 0;  // hash of the text as read (every line with its newline)
    int64_t pid = 0;    // the editor that wrote it, and its host
    std::string host;
    std::string path;  // absolute name of the file
};

// What a journal gives back.
struct JournalReplay {
    JournalHeader header;
    bool have_text = false;   // the text as read was in the journal
    std::string text;         // the text after the records applied
    size_t changes = 0;       // version 3 on: steps of the edit history in the text; before: records applied
                              // (only counted when there is no text)
    size_t change_bytes = 0;  // bytes deleted and inserted by them
    long long last = -1;      // where the last change ended, -1 when none
    bool saved = false;       // the text was being saved when the journal ended
    uint64_t saved_hash = 0;  // its stream hash then
};

// Reads a journal's bytes: false when there is no valid header. The records
// are applied to the text the journal holds, else to *base (the file's text
// as read now; when null and the journal has no text, none are applied).
// Stops at the first torn or inconsistent record; in a journal of version 3
// or later the changes after the last mark are not applied.
bool journal_replay(const std::string& bytes, const std::string* base, JournalReplay* out);
// FNV-1a, byte by byte: the checksums of headers and of the records before
// version 4, the journals' names and the text hash of version 1 headers
// (later headers keep the text's stream_hash, editor/files/fileio).
uint64_t journal_hash(const char* p, size_t n, uint64_t h = 14695981039346656037ull);
