// The recovery journal: see journal.h for what it keeps and when.
//
// The file: 8 bytes "BPJRNL01", then records. A record is its payload's
// length (4 bytes), its type (1 byte), the payload, and a checksum of all
// of these (4 bytes); numbers are little-endian. The header's checksum is
// byte by byte (journal_hash) in every version; so are the other records'
// before version 4, whose are taken 8 bytes a step (sum_words).
//   'H' header: version, exists, size, mtime (s, ns), inode, hash, pid,
//       host, path (strings as a 4-byte length and the bytes)
//   'T' the whole text the changes apply to
//   'C' (before version 4) a change: position, deleted length, inserted
//       length (8 bytes each), the deleted bytes, the inserted bytes
//   'G' (version 4) changes made one after another: for each, position,
//       deleted length, inserted length (8 bytes each) and the inserted
//       bytes. The deleted bytes are not kept: the text they come out of is
//       known (the journal's text, or the file's, checked by its hash).
//   'S' (version 3) the changes since the last mark end a state the text was
//       in between two commands: the steps of the edit history begun since
//       the text the journal starts from (8 bytes)
//   'W' (version 3) the text as it stands is being saved to the file: the
//       steps (8 bytes) and the stream hash of the text (8 bytes)
// Versions 3 and 4 apply changes only up to their last mark, so that a
// command's changes come back whole or not at all; versions 1 and 2 have no
// marks and apply every whole record.
// The changes of one command are gathered into one 'G' record as they come,
// and a change that goes on where the one before it ended (a run of
// deletions at one place, as a kill of many lines makes, or of insertions
// one after another, as a paste makes) is merged into it, so a big change
// costs a few bytes of journal for what it deletes.
// A journal is begun (and compacted) in a temporary file put into place
// whole, so its header and text are never torn; while the editor waits for
// keys its first write (the file read again for its text) and the changes
// appended later are the work of a thread of its own.
#include "editor/files/journal.h"
#include "editor/files/file.h"
#include "editor/files/fileio.h"
#include "editor/files/trust.h"
#include "screen/display.h"
#include "screen/input.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>

constexpr char MAGIC[] = "BPJRNL01";
constexpr size_t MAGIC_LEN = 8;
// The header's version names the hash of its text: version 1 journals hash
// the bytes one by one (journal_hash), version 2 journals keep their
// stream_hash (32 bytes a step, taken while the text is read or written).
// Version 3 hashes as version 2 does and adds the marks 'S' and 'W'.
// Version 4 keeps changes in 'G' records without their deleted bytes and
// checks its records 8 bytes a step. All four are read; version 4 is
// written.
constexpr uint32_t VERSION_1 = 1;
constexpr uint32_t VERSION_3 = 3;  // version 2 lies between: read as 3 without its marks
constexpr uint32_t VERSION_4 = 4;
constexpr long long IDLE_MS = 300;           // write after this long without a change
constexpr long long MAX_DELAY_MS = 1000;     // and at least this often while changes come
constexpr long long SYNC_MS = 1000;          // fdatasync at most this often
constexpr size_t COMPACT_MIN = 16u << 20;    // a journal is compacted only past this size
constexpr uint64_t COPY_MAX = 16u << 20;     // a file up to this size has its text copied into its journal
constexpr int MAX_NAMES = 10;  // journals one file may have at once (one left, another running, ...)
constexpr int WRITER_POLL_MS = 20;           // how often the key wait looks whether the writer is done
constexpr uint32_t MAX_RECORD = 0x7fffffff;  // payload length a record may have
constexpr size_t NONE = static_cast<size_t>(-1);

struct JournalFile {
    JournalFile* next = nullptr;
    Buffer* bp = nullptr;
    std::string path;      // absolute name of the file
    std::string jpath;     // the journal's name
    JournalHeader base;    // the file as read, for the header
    bool blocked
        = false;  // no journal for this text (an encrypted one, a change that cannot be recorded, ...)
    bool missed = false;   // a change went by while blocked: the text no longer follows a journal
    bool offer = false;    // journals were found when the file was read: offered once the buffer is shown
    std::vector<std::string> found;  // their names, still to be offered
    int fd = -1;                     // the journal once begun (this editor wrote it)
    bool adopted = false;  // the journal under jpath was recovered into this buffer: it is this editor's now
    std::string pending;   // encoded changes not yet written
    // The 'G' record at the end of pending that changes still go into
    // (NONE: none), and its last change, whose numbers are written into it
    // when it ends (a change that goes on from it is merged into it).
    size_t group = NONE;
    size_t change = 0;  // where the last change's numbers go in pending
    uint64_t c_pos = 0, c_ndel = 0, c_nins = 0;
    size_t written = 0;    // bytes in the journal file
    long long text_size = 0;     // size of the buffer's text
    unsigned long last_seq = 0;  // the history's undo_seq at the last change
    uint64_t steps = 0;          // steps of the history begun since the journal's base
    bool open = false;           // changes in pending that no mark has ended yet
};

namespace {

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// --- encoding ---

void put32(std::string& s, uint32_t v) {
    char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
    s.append(b, 4);
}

void put64(std::string& s, uint64_t v) {
    char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(v >> (8 * i));
    s.append(b, 8);
}

void putstr(std::string& s, const std::string& v) {
    put32(s, static_cast<uint32_t>(v.size()));
    s += v;
}

uint64_t get_n(const char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

uint32_t checksum(const char* p, size_t n) {
    uint64_t h = journal_hash(p, n);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The checksum of version 4's records: four lanes of 8 bytes a step, each
// multiplied and turned, then folded with the length: a torn or damaged
// record is found as by the byte-by-byte one, at a fraction of its cost
// over a big record.
uint32_t sum_words(const char* p, size_t n) {
    constexpr uint64_t K1 = 0x9e3779b97f4a7c15ull, K2 = 0xc2b2ae3d27d4eb4full;
    auto turn = [](uint64_t h, uint64_t w) {
        h ^= w * K2;
        h = (h << 31) | (h >> 33);
        return h * K1;
    };
    uint64_t a = K1, b = K2, c = K1 ^ K2, d = ~K1;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        a = turn(a, get_n(p + i, 8));
        b = turn(b, get_n(p + i + 8, 8));
        c = turn(c, get_n(p + i + 16, 8));
        d = turn(d, get_n(p + i + 24, 8));
    }
    for (; i + 8 <= n; i += 8) a = turn(a, get_n(p + i, 8));
    uint64_t tail = 0;
    for (size_t k = 0; i + k < n; ++k) tail |= static_cast<uint64_t>(static_cast<unsigned char>(p[i + k])) << (8 * k);
    uint64_t h = turn(turn(turn(turn(turn(a, b), c), d), tail), n);
    h ^= h >> 29;
    h *= K2;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// Ends the record begun at `start` in s: its length put in, its checksum
// (of version 4, or the header's byte-by-byte one) appended.
void end_record(std::string& s, size_t start, bool words = true) {
    uint32_t len = static_cast<uint32_t>(s.size() - start - 5);
    for (int i = 0; i < 4; ++i) s[start + static_cast<size_t>(i)] = static_cast<char>(len >> (8 * i));
    const char* r = s.data() + start;
    size_t n = s.size() - start;
    put32(s, words ? sum_words(r, n) : checksum(r, n));
}

// Appends a record of `type` whose payload is built by `fill`.
template <typename Fill>
void add_record(std::string& s, char type, Fill fill, bool words = true) {
    size_t start = s.size();
    put32(s, 0);
    s.push_back(type);
    fill(s);
    end_record(s, start, words);
}

std::string header_bytes(const JournalHeader& h) {
    std::string s(MAGIC, MAGIC_LEN);
    add_record(s, 'H', [&](std::string& r) {
        put32(r, h.version);
        r.push_back(h.exists ? 1 : 0);
        put64(r, h.size);
        put64(r, static_cast<uint64_t>(h.mtime_sec));
        put64(r, static_cast<uint64_t>(h.mtime_nsec));
        put64(r, h.inode);
        put64(r, h.hash);
        put64(r, static_cast<uint64_t>(h.pid));
        putstr(r, h.host);
        putstr(r, h.path);
    }, false);
    return s;
}

// A reader of one record's payload; any read past its end marks it bad.
struct Payload {
    const char* p;
    size_t n;
    bool bad = false;
    uint64_t num(int k) {
        if (n < static_cast<size_t>(k)) {
            bad = true;
            return 0;
        }
        uint64_t v = get_n(p, k);
        p += k;
        n -= static_cast<size_t>(k);
        return v;
    }
    std::string str() {
        uint64_t len = num(4);
        if (bad || len > n) {
            bad = true;
            return {};
        }
        std::string s(p, len);
        p += len;
        n -= len;
        return s;
    }
};

// The text being rebuilt: a gap buffer, so that changes near each other
// (typing) cost little however long the text is.
struct GapText {
    std::string buf;
    size_t gap = 0, gap_end = 0;  // the gap is [gap, gap_end)
    size_t size() const { return buf.size() - (gap_end - gap); }
    void set(std::string s) {
        buf = std::move(s);
        gap = gap_end = buf.size();
    }
    void move_gap(size_t pos) {
        if (pos < gap) {
            size_t n = gap - pos;
            memmove(&buf[gap_end - n], &buf[pos], n);
            gap = pos;
            gap_end -= n;
        } else if (pos > gap) {
            size_t n = pos - gap;
            memmove(&buf[gap], &buf[gap_end], n);
            gap += n;
            gap_end += n;
        }
    }
    // Applies a change whose deleted bytes, when given (del not null), must
    // be the text at pos.
    bool apply(uint64_t pos, const char* del, uint64_t ndel, const char* ins, size_t nins) {
        if (pos > size() || ndel > size() - pos) return false;
        move_gap(static_cast<size_t>(pos));
        if (ndel > 0 && del && memcmp(&buf[gap_end], del, ndel) != 0) return false;
        gap_end += ndel;
        if (gap_end - gap < nins) {
            size_t grow = nins + buf.size() / 2 + 64;
            size_t tail = buf.size() - gap_end;
            buf.resize(buf.size() + grow);
            memmove(&buf[buf.size() - tail], &buf[gap_end], tail);
            gap_end = buf.size() - tail;
        }
        memcpy(&buf[gap], ins, nins);
        gap += nins;
        return true;
    }
    std::string take() {
        std::string s = buf.substr(0, gap);
        s.append(buf, gap_end, std::string::npos);
        return s;
    }
};

// --- the files ---

std::string hostname() {
    char h[256];
    if (gethostname(h, sizeof h) != 0) return "";
    h[sizeof h - 1] = 0;
    return h;
}

// The files of the journal are opened with O_NOFOLLOW | O_NONBLOCK: a
// symbolic link under the name is refused, not followed, and the open of a
// FIFO does not wait for the other end. This keeps only a regular file (and
// then lets its reads and writes wait as usual); anything else is closed.
bool keep_regular(int fd) {
    struct stat st;
    int fl = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0)
        return true;
    ::close(fd);
    return false;
}

// Reads a regular file whole.
bool read_all(const std::string& name, std::string* out) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 || !keep_regular(fd)) return false;
    out->clear();
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out->append(block, static_cast<size_t>(n));
    }
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The buffer's text as the history counts it: every line with its newline.
std::string buffer_text(Buffer* bp) {
    std::string s;
    size_t n = 0;
    for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r))
        n += static_cast<size_t>(llength(bp, r)) + 1;
    s.reserve(n);
    for (LineRef r = lfirst(bp); !lisheader(bp, r); r = lnext(bp, r)) {
        s.append(ltext(bp, r), static_cast<size_t>(llength(bp, r)));
        s.push_back('\n');
    }
    return s;
}

// The text a file gives when read into a buffer: lines split at newlines,
// each cut at its first NUL, the last one given a newline when it has none.
bool file_text(const std::string& name, std::string* out) {
    std::string raw;
    if (!read_all(name, &raw)) return false;
    out->clear();
    out->reserve(raw.size() + 1);
    size_t i = 0;
    while (i < raw.size()) {
        size_t nl = raw.find('\n', i);
        size_t end = nl == std::string::npos ? raw.size() : nl;
        const void* nul = memchr(raw.data() + i, '\0', end - i);
        size_t keep = nul ? static_cast<size_t>(static_cast<const char*>(nul) - (raw.data() + i)) : end - i;
        out->append(raw, i, keep);
        out->push_back('\n');
        i = end + 1;
    }
    return true;
}

// The hash of bp's text as a header of `version` keeps it, and its size.
uint64_t buffer_hash(Buffer* bp, uint32_t version, long long* size = nullptr) {
    StreamHash sum;
    stream_hash_start(&sum);
    uint64_t fnv = journal_hash(nullptr, 0);
    for (LineRef lp = lfirst(bp); !lisheader(bp, lp); lp = lnext(bp, lp)) {
        const char* text = ltext(bp, lp);
        size_t used = static_cast<size_t>(llength(bp, lp));
        if (version == VERSION_1) {
            fnv = journal_hash(text, used, fnv);
            fnv = journal_hash("\n", 1, fnv);
            sum.total += static_cast<uint64_t>(used) + 1;
        } else {
            stream_hash_add(&sum, text, used);
            stream_hash_add(&sum, "\n", 1);
        }
    }
    if (size) *size = static_cast<long long>(sum.total);
    return version == VERSION_1 ? fnv : stream_hash_end(&sum);
}

// The hash of a text of whole lines (each ending in a newline), as a header
// of `version` keeps it.
uint64_t text_hash(uint32_t version, const std::string& text) {
    if (version == VERSION_1) return journal_hash(text.data(), text.size());
    StreamHash sum;
    stream_hash_start(&sum);
    stream_hash_add(&sum, text.data(), text.size());
    return stream_hash_end(&sum);
}

// The header of a text with `hash` (by `version`'s rule) read from the file
// at `path`, the file as it is on disk now.
JournalHeader describe(const std::string& path, uint32_t version, uint64_t hash) {
    JournalHeader h;
    h.version = version;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        h.exists = true;
        h.size = static_cast<uint64_t>(st.st_size);
        h.mtime_sec = st.st_mtim.tv_sec;
        h.mtime_nsec = st.st_mtim.tv_nsec;
        h.inode = st.st_ino;
    }
    h.hash = hash;
    h.pid = getpid();
    h.host = hostname();
    h.path = path;
    return h;
}

JournalFile* find(Buffer* bp) {
    for (JournalFile* j = journals; j; j = j->next)
        if (j->bp == bp) return j;
    return nullptr;
}

void forget(JournalFile* j) {
    for (JournalFile** pp = &journals; *pp; pp = &(*pp)->next) {
        if (*pp == j) {
            *pp = j->next;
            break;
        }
    }
    delete j;
}

// --- the writer ---

// Appends and compactions handed over while keys may come are written by a
// thread of their own, one job at a time, so that a big change (a kill or an
// undo of a whole big file) never holds up the keys typed after it; the key
// wait hands over the next job once this one is done. A failure is kept in
// journal_clock.sync_error, like a failed sync, for the key wait to report.
std::atomic<bool> writer_busy {false};

// A journal's first write: the header, the text the changes apply to and
// the changes so far, into the temporary file `tmp` (open as fd), which is
// then put in place. The file is read again for the text (a few ms a MB),
// so that the keys need not wait for it: it runs on the writer, touching
// nothing but what it holds, and the key wait takes its outcome.
struct FirstWrite {
    JournalFile* j = nullptr;  // whose journal (for the outcome only)
    int fd = -1;
    std::string tmp;
    std::string head;                // the magic and the header record
    std::string file;                // the file to read the text from ("": none)
    uint32_t version = 0;            // the text must have this hash, by this version's rule
    uint64_t hash = 0;
    bool empty_text = false;         // the text is empty (a file that did not exist)
    std::string pending;             // the changes so far
    std::vector<std::string> names;  // a name to claim: the first free one of these
    std::string target;              // else: the name it replaces
    // The outcome.
    bool ok = false;
    bool no_name = false;  // every name was held
    int error = 0;
    std::string jpath;  // the name it has
    size_t size = 0;    // its bytes
};

// A first write the writer has finished, for the key wait to take.
FirstWrite* first_done = nullptr;

void writer_collect();

void writer_wait() {
    while (writer_busy.load()) writer_busy.wait(true);
    writer_collect();
}

// Writes `bytes` to fd and, when `tmp` is given, renames tmp to `target`;
// closes fd. False (errno set) on failure.
bool write_job(int fd, const std::string& bytes, const std::string& tmp, const std::string& target) {
    bool ok = write_all(fd, bytes.data(), bytes.size());
    if (ok && !tmp.empty() && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    int e = errno;
    if (!ok && !tmp.empty()) ::unlink(tmp.c_str());
    ::close(fd);
    errno = e;
    return ok;
}

// Runs `job` on the writer thread (here when no thread can be had); the
// writer must be free.
template <typename Job>
void run_on_writer(Job job) {
    writer_busy.store(true);
    try {
        std::thread(std::move(job)).detach();
    } catch (...) {
        job();
    }
}

// Runs write_job on the writer thread (here when no thread can be had).
void write_async(int fd, std::string bytes, std::string tmp, std::string target) {
    writer_wait();
    run_on_writer([fd, bytes = std::move(bytes), tmp = std::move(tmp), target = std::move(target)] {
        if (!write_job(fd, bytes, tmp, target)) journal_clock.sync_error.store(errno ? errno : EIO);
        writer_busy.store(false);
        writer_busy.notify_all();
    });
}

// --- the files ---

// The names a journal of the file at `path` may have: its own name first,
// then others for when that one is held (a journal left for later, another
// editor's). A '%' that starts neither "%2F" nor "%25" is never in a name
// made from a path, so these are no other file's.
std::vector<std::string> journal_names(const std::string& path) {
    std::string main = journal_name(path);
    std::vector<std::string> v {main};
    std::string stem = main.substr(0, main.size() - (sizeof ".journal" - 1));
    for (int i = 1; i < MAX_NAMES; ++i) v.push_back(stem + "%" + std::to_string(i) + ".journal");
    return v;
}

// Removes the journal this editor wrote for j, if any; nothing is pending after.
void remove_journal(JournalFile* j) {
    writer_wait();  // a compaction under way would put the journal back
    if (j->fd >= 0) ::close(j->fd);
    if (j->fd >= 0 || j->adopted) ::unlink(j->jpath.c_str());
    j->fd = -1;
    j->adopted = false;
    j->pending.clear();
    j->group = NONE;
    j->written = 0;
    j->open = false;
    j->steps = 0;
    j->last_seq = 0;  // the next change begins a step (undo_seq is never 0)
}

bool any_pending() {
    for (JournalFile* j = journals; j; j = j->next)
        if (!j->pending.empty()) return true;
    return false;
}

// A write failed: one message, and no journal from now on. What was written
// stays: it is a valid beginning of the journal.
void fail(const char* why) {
    if (journal_off) return;
    journal_off = true;
    for (JournalFile* j = journals; j; j = j->next) {
        j->pending.clear();
        j->group = NONE;
    }
    journal_clock.first_pending = -1;
    // Often found while the editor waits for a key: it must not take the
    // place of a question or a message the user has not answered or read.
    char text[NSTRING];
    snprintf(text, sizeof text, "[Journal off: %s]", why);
    mlnotice(text);
}

// Links (never replaces) the written temporary file `tmp` as the first free
// one of `names`, which goes to *got; false when none is free.
bool claim_name(const std::vector<std::string>& names, const std::string& tmp, std::string* got) {
    for (const std::string& name : names) {
        if (::link(tmp.c_str(), name.c_str()) == 0) {
            ::unlink(tmp.c_str());
            *got = name;
            return true;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: renamed, when nothing is there.
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 && ::rename(tmp.c_str(), name.c_str()) == 0) {
            *got = name;
            return true;
        }
    }
    return false;
}

// Opens the temporary file a journal is begun in; -1 (the journal turned
// off) when it cannot be had.
int open_temp(const std::string& tmp) {
    if (!makedirs(journal_dir())) {
        fail(strerror(errno));
        return -1;
    }
    int fd = ::open(
        tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    // ENXIO: a FIFO with no reader; ELOOP: a symbolic link.
    if (fd < 0 ? errno == ENXIO || errno == ELOOP : !keep_regular(fd)) {
        fail("its file is not a regular file");
        return -1;
    }
    if (fd < 0) fail(strerror(errno));
    return fd;
}

std::string text_record(const std::string& text) {
    std::string s;
    s.reserve(text.size() + 9);
    add_record(s, 'T', [&](std::string& r) { r += text; });
    return s;
}

// Does the first write w describes (on the writer, or here).
void first_write(FirstWrite& w) {
    std::string t;
    {
        // The text is kept only when it is still the text that was read.
        std::string text;
        if (!w.file.empty() && file_text(w.file, &text) && text_hash(w.version, text) == w.hash)
            t = text_record(text);
        else if (w.empty_text)
            t = text_record("");
    }
    bool ok = write_all(w.fd, w.head.data(), w.head.size()) && write_all(w.fd, t.data(), t.size())
        && write_all(w.fd, w.pending.data(), w.pending.size());
    w.size = w.head.size() + t.size() + w.pending.size();
    if (ok) {
        if (!w.names.empty()) {
            w.no_name = !claim_name(w.names, w.tmp, &w.jpath);
            ok = !w.no_name;
        } else if (::rename(w.tmp.c_str(), w.target.c_str()) == 0) {
            w.jpath = w.target;
        } else {
            ok = false;
        }
    }
    w.error = ok ? 0 : errno ? errno : EIO;
    if (!ok) {
        ::unlink(w.tmp.c_str());
        ::close(w.fd);
        w.fd = -1;
    }
    w.ok = ok;
}

// Takes the outcome of a first write into its journal.
void first_written(FirstWrite& w) {
    JournalFile* j = w.j;
    if (!w.ok) {
        if (w.no_name) {
            j->blocked = true;
            j->pending.clear();
            j->group = NONE;
            mlwrite("[No journal for %s: it has %d journals already]", j->bp->file_name, MAX_NAMES);
        } else {
            fail(strerror(w.error));
        }
        return;
    }
    if (j->fd >= 0) ::close(j->fd);
    j->fd = w.fd;
    j->jpath = w.jpath;
    j->written = w.size;
    j->adopted = false;
    if (!journal_off) journal_clock.unsynced = true;
}

void writer_collect() {
    if (writer_busy.load() || !first_done) return;  // first_done is the writer's until it is free
    FirstWrite* w = first_done;
    first_done = nullptr;
    first_written(*w);
    delete w;
}

// Ends the 'G' record changes go into, if one is open.
void end_group(JournalFile* j) {
    if (j->group == NONE) return;
    char* n = &j->pending[j->change];
    for (uint64_t v : {j->c_pos, j->c_ndel, j->c_nins}) {
        for (int i = 0; i < 8; ++i) n[i] = static_cast<char>(v >> (8 * i));
        n += 8;
    }
    end_record(j->pending, j->group);
    j->group = NONE;
}

// Begins j's journal with its first write: the header, the text the
// changes apply to and the pending changes. The first journal of a text
// takes a name no other journal holds, the journal recovered into this
// buffer is replaced. `async`: on the writer, the key wait taking its
// outcome; the writer must be free.
void begin_first(JournalFile* j, bool async) {
    end_group(j);
    fio_catch_write_signals();  // a file size limit gives an error, not a signal
    auto w = std::make_unique<FirstWrite>();
    w->j = j;
    w->tmp = (j->adopted ? j->jpath : journal_name(j->path)) + ".new";
    w->fd = open_temp(w->tmp);
    if (w->fd < 0) return;
    w->head = header_bytes(j->base);
    // A big file's text is not copied: the journal would double the disk
    // it takes.
    if (j->base.exists && j->base.size <= COPY_MAX) w->file = j->path;
    w->version = j->base.version;
    w->hash = j->base.hash;
    w->empty_text = !j->base.exists && j->base.hash == text_hash(j->base.version, "");
    w->pending = std::move(j->pending);
    j->pending.clear();
    if (j->adopted)
        w->target = j->jpath;
    else
        w->names = journal_names(j->path);
    if (!async) {
        first_write(*w);
        first_written(*w);
        return;
    }
    FirstWrite* job = w.release();
    run_on_writer([job] {
        first_write(*job);
        first_done = job;
        writer_busy.store(false);
        writer_busy.notify_all();
    });
}

// Writes `bytes` as the whole journal of j in place of the one it has: into
// a temporary file beside it, then renamed into place. `async`: the writing
// and the rename are done by the writer thread.
bool begin_file(JournalFile* j, std::string bytes, bool async) {
    writer_wait();
    std::string tmp = j->jpath + ".new";
    int fd = open_temp(tmp);
    if (fd < 0) return false;
    size_t size = bytes.size();
    if (async) {
        int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) {
            write_async(copy, std::move(bytes), tmp, j->jpath);
            if (j->fd >= 0) ::close(j->fd);
            j->fd = fd;
            j->written = size;
            return true;
        }
    }
    if (!write_all(fd, bytes.data(), size) || ::rename(tmp.c_str(), j->jpath.c_str()) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(strerror(e));
        return false;
    }
    if (j->fd >= 0) ::close(j->fd);
    j->fd = fd;
    j->written = size;
    j->adopted = false;
    return true;
}

void add_mark(std::string& s, uint64_t steps) {
    add_record(s, 'S', [&](std::string& r) { put64(r, steps); });
}

// Ends j's changes so far: the text they make is one to recover.
void mark(JournalFile* j) {
    if (!j->open) return;
    end_group(j);
    add_mark(j->pending, j->steps);
    j->open = false;
    // The command's last change was about now (a change merged into the one
    // before it does not look at the clock).
    long long t = now_ms();
    if (journal_clock.first_pending < 0) journal_clock.first_pending = t;
    journal_clock.last_change = t;
}

// The history is between two steps (no group open, no keyboard macro being
// played): a mark may end the changes.
bool between_steps() { return undo_hold == 0 && kbdmode != KBD_PLAY; }

// Writes j's pending changes: the first time after the header and the text
// the changes apply to; a journal grown past its limit is begun afresh with
// the buffer's whole text. `async`: the writing is the writer's, so that the
// keys are never held up for long; nothing is done while it is busy.
void flush_one(JournalFile* j, bool may_compact, bool async) {
    if (async) {
        if (writer_busy.load()) return;
        writer_collect();
    } else {
        writer_wait();
    }
    if (j->pending.empty() || journal_off || j->blocked) return;
    if (j->fd < 0) {
        begin_first(j, async);
        return;
    }
    end_group(j);
    size_t left = j->pending.size();
    size_t limit = static_cast<size_t>(2 * j->text_size);
    if (may_compact && !j->open && j->written + left > COMPACT_MIN && j->written + left > limit) {
        // Only at a mark: the text taken is then one to recover.
        std::string bytes = header_bytes(j->base) + text_record(buffer_text(j->bp));
        add_mark(bytes, j->steps);
        if (begin_file(j, std::move(bytes), async)) j->pending.clear();
        return;
    }
    if (async) {
        int copy = fcntl(j->fd, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) {
            j->written += left;
            write_async(copy, std::move(j->pending), "", "");
            j->pending.clear();
            return;
        }
    }
    if (!write_all(j->fd, j->pending.data(), left)) {
        fail(strerror(errno));
        return;
    }
    j->written += left;
    j->pending.clear();
}

// Syncs the journals to the disk. `wait` false: on a thread of its own, so
// that a slow disk never holds up the keys (a sync still under way makes
// this one wait for the next turn); it syncs copies of the descriptors, so
// a journal closed meanwhile is no matter.
// Syncs fd's data; a failure that means more than "this file system cannot
// sync" is kept in journal_clock.sync_error for the key wait to report.
void sync_one(int fd) {
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) journal_clock.sync_error.store(errno);
}

void sync_all(bool wait) {
    if (!wait && journal_clock.syncing.load()) return;
    if (wait) writer_wait();
    std::vector<int> fds;
    for (JournalFile* j = journals; j; j = j->next) {
        if (j->fd < 0) continue;
        int fd = wait ? j->fd : fcntl(j->fd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0) fds.push_back(fd);
    }
    journal_clock.unsynced = false;
    journal_clock.last_sync = now_ms();
    if (wait) {
        for (int fd : fds) sync_one(fd);
        return;
    }
    journal_clock.syncing.store(true);
    try {
        std::thread([fds] {
            for (int fd : fds) {
                sync_one(fd);
                ::close(fd);
            }
            journal_clock.syncing.store(false);
        }).detach();
    } catch (...) {  // no thread to be had: sync here
        for (int fd : fds) {
            sync_one(fd);
            ::close(fd);
        }
        journal_clock.syncing.store(false);
    }
}

// Writes what is pending; `async`: only when the writer is free, the big
// part of it on the writer (the key wait's way), else at once and whole.
void flush_all(bool may_compact, bool async) {
    for (JournalFile* j = journals; j; j = j->next) {
        if (async && writer_busy.load()) break;  // the next turn goes on
        flush_one(j, may_compact, async);
    }
    if (!any_pending()) journal_clock.first_pending = -1;
    if (!journal_off) journal_clock.unsynced = true;
    if (!writer_busy.load() && now_ms() - journal_clock.last_sync >= SYNC_MS) sync_all(false);
}

// --- listening to the history ---

// A change of bp's text. Its deleted bytes are not journalled (version 4
// keeps only their count), so a big deletion costs the journal nothing but
// a call a line.
void listen(Buffer* bp, long long pos, const char*, size_t ndel, const char* ins, size_t nins) {
    if (journal_off) return;
    JournalFile* j = find(bp);
    if (!j) return;
    if (j->blocked) j->missed = true;
    if (j->blocked || (bp->modes & (MODE_VIEW | MODE_CRYPT))) return;
    if ((nins > 0 && !ins) || nins + 24 > MAX_RECORD) {
        // A change that cannot be recorded: the journal would mislead.
        remove_journal(j);
        j->blocked = true;
        return;
    }
    if (j->last_seq != undo_seq) {
        // A new step of the history: the one before it ended.
        if (between_steps()) mark(j);
        j->last_seq = undo_seq;
        ++j->steps;
    }
    j->open = true;
    j->text_size += static_cast<long long>(nins) - static_cast<long long>(ndel);
    uint64_t p = static_cast<uint64_t>(pos);
    if (j->group != NONE) {
        // Merged into the change before when it goes on where that one
        // ended: after its inserted bytes (a run of deletions at one place,
        // insertions one after another), or, when neither inserts, just
        // before it (deletions backwards).
        if (p == j->c_pos + j->c_nins && j->pending.size() - j->group + nins <= MAX_RECORD) {
            j->c_ndel += ndel;
            j->c_nins += nins;
            if (nins > 0) j->pending.append(ins, nins);
            return;
        }
        if (nins == 0 && j->c_nins == 0 && p + ndel == j->c_pos) {
            j->c_pos = p;
            j->c_ndel += ndel;
            return;
        }
        if (j->pending.size() - j->group + 24 + nins > MAX_RECORD) end_group(j);
    }
    if (j->group == NONE) {
        j->group = j->pending.size();
        put32(j->pending, 0);
        j->pending.push_back('G');
    } else {
        // The change before is done: its numbers go in.
        char* n = &j->pending[j->change];
        for (uint64_t v : {j->c_pos, j->c_ndel, j->c_nins}) {
            for (int i = 0; i < 8; ++i) n[i] = static_cast<char>(v >> (8 * i));
            n += 8;
        }
    }
    j->change = j->pending.size();
    j->pending.append(24, '\0');
    j->pending.append(ins ? ins : "", nins);
    j->c_pos = p;
    j->c_ndel = ndel;
    j->c_nins = nins;
    long long t = now_ms();
    if (journal_clock.first_pending < 0) journal_clock.first_pending = t;
    journal_clock.last_change = t;
}

// The buffer is killed, its changes thrown away on purpose: so is its journal.
void freed(Buffer* bp) {
    JournalFile* j = find(bp);
    if (!j) return;
    remove_journal(j);
    forget(j);
}

// --- recovery ---

bool process_runs(const JournalHeader& h) {
    if (h.host != hostname()) return true;  // cannot tell: take it as running
    if (h.pid <= 0 || h.pid > INT_MAX) return false;
    return kill(static_cast<pid_t>(h.pid), 0) == 0 || errno == EPERM;
}

std::string date_of(const std::string& jpath) {
    struct stat st;
    char out[64] = "?";
    if (stat(jpath.c_str(), &st) == 0) {
        struct tm tmv;
        localtime_r(&st.st_mtime, &tmv);
        strftime(out, sizeof out, "%Y-%m-%d %H:%M", &tmv);
    }
    return out;
}

// Turns curbp's text into `text` by one change over the part that differs;
// the point goes to `at`.
bool replace_text(const std::string& old, const std::string& text, long long at) {
    size_t pre = 0;
    size_t lim = old.size() < text.size() ? old.size() : text.size();
    while (pre < lim && old[pre] == text[pre]) ++pre;
    size_t suf = 0;
    while (suf < lim - pre && old[old.size() - 1 - suf] == text[text.size() - 1 - suf]) ++suf;
    int modes = curbp->modes;
    curbp->modes &= ~MODE_VIEW;
    undo_goto(static_cast<long long>(pre));
    bool ok = true;
    size_t ndel = old.size() - pre - suf;
    if (ndel > 0) ok = ldelete(static_cast<long>(ndel), false) == STATUS_TRUE;
    // What goes in at the end of the text ends with the newline its last
    // line stands for; undo_put knows that.
    if (ok && text.size() - pre - suf > 0)
        ok = undo_put(static_cast<long long>(pre), text.substr(pre, text.size() - pre - suf));
    curbp->modes = modes;
    undo_goto(at >= 0 ? at : static_cast<long long>(pre));
    curwp->flags |= WIN_HARD | WIN_MODE;
    return ok;
}

// The recovered text in a buffer of its own, "NAME<recovered>"; null on failure.
Buffer* recovered_buffer(const JournalFile* j, const std::string& text) {
    const char* slash = strrchr(j->path.c_str(), '/');
    std::string leaf = slash ? slash + 1 : j->path;
    constexpr char TAG[] = "<recovered>";
    size_t room = NBUFN - 1 - (sizeof TAG - 1);
    char name[NBUFN];
    snprintf(name, sizeof name, "%s%s", leaf.substr(0, room).c_str(), TAG);
    unqname(name);
    Buffer* bp = bfind(name, true, 0);
    if (!bp) return nullptr;
    size_t i = 0;
    while (i < text.size()) {
        size_t nl = text.find('\n', i);
        if (nl == std::string::npos) nl = text.size();
        size_t n = nl - i;
        if (n > static_cast<size_t>(INT_MAX) || lappend(bp, text.data() + i, static_cast<int>(n)) == NOLINE) {
            // A part of the text would be missing: no buffer rather than a
            // cut one that looks complete.
            zotbuf(bp);
            return nullptr;
        }
        i = nl + 1;
    }
    undo_reset(bp);
    bp->flags |= BUF_CHANGED;
    return bp;
}

// Asks what to do with a journal found, on one line: `full` when the
// screen has room for it, else `brief`. Returns one of `answers` ('n' for
// an abort).
int ask(const char* full, const char* brief, const char* answers) {
    update(false);
    for (;;) {
        mlwrite("%s", strlen(full) < static_cast<size_t>(term.cols) ? full : brief);
        int c = tgetc();
        if (c == ectoc(abortc)) return 'n';
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != 0 && strchr(answers, c)) return c;
    }
}

constexpr char RECOVER_ANSWERS[] = "recover (y), discard (d) or leave (n)? ";

// A journal that cannot give its text back: it is discarded or left, as the
// user says; `left` is what is said when it is left.
void discard_or_leave(const std::string& jpath, const char* full, const char* brief, const char* left) {
    if (ask(full, brief, "dn") == 'd') {
        ::unlink(jpath.c_str());
        mlwrite("[Journal discarded]");
    } else {
        mlwrite("%s", left);
    }
}

// A journal that cannot be applied to the file because an in-place save of
// it was cut short applies to the whole old text the save kept beside it:
// offers the changes made over that copy in a buffer of their own. False
// when there is no such copy, or the journal's text is not the copy's.
bool replay_over_copy(JournalFile* j, const std::string& jpath, const std::string& bytes, const JournalHeader& h,
    const std::string& date) {
    char copy[NFILEN + 32];
    std::string old;
    if (!fio_unfinished(j->bp->file_name, copy, sizeof copy) || !file_text(copy, &old)) return false;
    if (text_hash(h.version, old) != h.hash) return false;
    JournalReplay r;
    if (!journal_replay(bytes, &old, &r)) return false;
    char full[2 * NFILEN + 160], brief[160];
    snprintf(full, sizeof full,
        "[An unfinished save left %s: the old text is there] Its changes from %s into a buffer (y), discard "
        "them (d) or leave them (n)? ",
        copy, date.c_str());
    snprintf(brief, sizeof brief, "Unfinished save; %s changes: buffer (y), discard (d), leave (n)? ", date.c_str());
    int answer = ask(full, brief, "ydn");
    if (answer == 'd') {
        ::unlink(jpath.c_str());
        mlwrite("[Journal discarded]");
    } else if (answer == 'n') {
        mlwrite("[The journal of %s is left]", j->bp->file_name);
    } else if (Buffer* rb = recovered_buffer(j, r.text)) {
        mlwrite("[The old text with its changes is in buffer %s]", rb->buf_name);
    } else {
        mlwrite("[Recovery failed: the journal is left]");
    }
    return true;
}

// Offers the journal `bytes` found under `jpath` for j's buffer, the file as
// just read. A journal whose text the file has already (its save finished)
// goes without a question; one that cannot be applied may be discarded.
void recover(JournalFile* j, const std::string& jpath, const std::string& bytes) {
    const char* name = j->bp->file_name;
    std::string date = date_of(jpath);
    char full[NFILEN + 160], brief[160], left[NFILEN + 96];
    JournalReplay r;
    if (!journal_replay(bytes, nullptr, &r)) {
        // Not a journal this editor can read (damaged, or a later version's).
        snprintf(full, sizeof full, "Journal from %s cannot be read: discard it (d) or leave it (n)? ",
            date.c_str());
        snprintf(left, sizeof left, "[The journal of %s cannot be read and is left]", name);
        discard_or_leave(jpath, full, full, left);
        return;
    }
    if (r.header.path != j->path) return;  // another file's journal (a hashed name shared): left alone
    if (process_runs(r.header)) {
        mlwrite("[Another editor is editing %s]", name);
        return;
    }
    const JournalHeader h = r.header;
    JournalHeader cur = describe(j->path, h.version, buffer_hash(j->bp, h.version));
    bool same = h.exists == cur.exists && h.size == cur.size && h.mtime_sec == cur.mtime_sec
        && h.mtime_nsec == cur.mtime_nsec && h.inode == cur.inode && h.hash == cur.hash;
    std::string now = buffer_text(j->bp);
    if (same) journal_replay(bytes, &now, &r);
    // Nothing that is not in the file already: the changes were saved (a
    // save killed before it removed the journal), or there were none.
    bool in_file
        = ((same || r.have_text) && r.text == now) || (r.saved && cur.exists && r.saved_hash == cur.hash);
    if (in_file) {
        ::unlink(jpath.c_str());
        return;
    }
    bool forced = journal_force[0] != 0 && j->path == journal_force;
    if (forced) journal_force[0] = 0;
    if (!same && !r.have_text && replay_over_copy(j, jpath, bytes, h, date)) return;
    if (!same && !r.have_text) {
        snprintf(full, sizeof full,
            "[%s changed since the unsaved changes from %s] Discard them (d) or leave them (n)? ", name,
            date.c_str());
        snprintf(brief, sizeof brief, "File changed since %s: discard its journal (d) or leave it (n)? ",
            date.c_str());
        snprintf(left, sizeof left, "[%s changed since; its journal cannot be applied and is left]", name);
        discard_or_leave(jpath, full, brief, left);
        return;
    }
    if (same) {
        snprintf(left, sizeof left, "[Unsaved changes from %s found]", date.c_str());
        snprintf(brief, sizeof brief, "Unsaved changes from %s: %s", date.c_str(), RECOVER_ANSWERS);
    } else {
        snprintf(left, sizeof left, "[%s changed since the unsaved changes from %s]", name, date.c_str());
        snprintf(brief, sizeof brief, "File changed since %s: %s", date.c_str(), RECOVER_ANSWERS);
    }
    snprintf(full, sizeof full, "%s R%s", left, RECOVER_ANSWERS + 1);
    int answer = forced ? 'y' : ask(full, brief, "ydn");
    if (answer == 'd') {
        ::unlink(jpath.c_str());
        mlwrite("[Journal discarded]");
        return;
    }
    if (answer == 'n') {
        mlwrite("%s", left);  // the journal keeps its name; this text's journal takes another
        return;
    }
    if (same) {
        // The changes go onto the text just read; this editor's journal
        // takes over from the old one when it is first written, and goes
        // on counting its steps.
        j->jpath = jpath;
        j->adopted = true;
        j->steps = r.changes;
        j->last_seq = undo_seq;
        if (replace_text(now, r.text, r.last))
            mlwrite("[Recovered %d change%s from %s]", static_cast<int>(r.changes), r.changes == 1 ? "" : "s",
                date.c_str());
        else
            mlwrite("[Recovery failed: the journal is left]");
        return;
    }
    // The old journal stays until the user discards it; the recovered text
    // is in a buffer of its own.
    Buffer* rb = recovered_buffer(j, r.text);
    if (rb)
        mlwrite("[%s changed since: the recovered text is in buffer %s]", name, rb->buf_name);
    else
        mlwrite("[Recovery failed: the journal is left]");
}

}  // namespace

uint64_t journal_hash(const char* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

std::string journal_dir() {
    std::string dir = statedir();
    return dir.empty() ? "" : dir + "/journal";
}

std::string journal_name(const std::string& abspath) {
    // "/" becomes "%2F" and "%" "%25", so no two paths share a name; a name
    // too long for a directory entry keeps its end and gets the hash of the
    // whole in front.
    std::string leaf;
    for (char c : abspath) {
        if (c == '/')
            leaf += "%2F";
        else if (c == '%')
            leaf += "%25";
        else
            leaf += c;
    }
    if (leaf.size() > 200) {
        char h[24];
        snprintf(h, sizeof h, "%016llx",
            static_cast<unsigned long long>(journal_hash(abspath.data(), abspath.size())));
        leaf = std::string(h) + "-" + leaf.substr(leaf.size() - 160);
    }
    return journal_dir() + "/" + leaf + ".journal";
}

std::string journal_abspath(const char* fname) {
    std::string name = fname;
    size_t slash = name.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    char resolved[PATH_MAX];
    if (realpath(dir.c_str(), resolved) != nullptr) {
        std::string r = resolved;
        return r == "/" ? "/" + leaf : r + "/" + leaf;
    }
    if (!name.empty() && name[0] == '/') return name;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return name;
    return std::string(cwd) + "/" + name;
}

bool journal_replay(const std::string& bytes, const std::string* base, JournalReplay* out) {
    *out = JournalReplay();
    if (bytes.size() < MAGIC_LEN || bytes.compare(0, MAGIC_LEN, MAGIC, MAGIC_LEN) != 0) return false;
    size_t at = MAGIC_LEN;
    bool have_header = false;
    bool have_base = false;
    bool marked = false;  // version 3 on: changes count once a mark ends them
    bool words = false;   // version 4: records checked 8 bytes a step
    GapText text;
    // The changes since the last mark, applied when a mark ends them (at
    // once in versions without marks); they point into `bytes`. Their
    // places are checked against the size the text will have as they come,
    // so a mark's changes apply whole: only a deleted byte that is not the
    // text's (versions before 4) can make one fail, and then those applied
    // are taken back, the last first.
    struct Change {
        uint64_t pos;
        const char* del;  // null: not kept
        uint64_t ndel;
        const char* ins;
        size_t nins;
    };
    std::vector<Change> open;
    size_t open_count = 0, open_bytes = 0;
    uint64_t open_size = 0;  // the text's size after the open changes
    auto apply_open = [&] {
        for (size_t i = 0; i < open.size(); ++i) {
            const Change& c = open[i];
            if (text.apply(c.pos, c.del, c.ndel, c.ins, c.nins)) continue;
            while (i-- > 0) text.apply(open[i].pos, open[i].ins, open[i].nins, open[i].del, static_cast<size_t>(open[i].ndel));
            return false;
        }
        if (!open.empty()) out->last = static_cast<long long>(open.back().pos + open.back().nins);
        return true;
    };
    auto end_open = [&] {
        out->changes += open_count;
        out->change_bytes += open_bytes;
        open.clear();
        open_count = open_bytes = 0;
    };
    // Takes one change in; false when it cannot be one of this text.
    auto take = [&](uint64_t pos, const char* del, uint64_t ndel, const char* ins, size_t nins) {
        if (have_base) {
            if (pos > open_size || ndel > open_size - pos) return false;
            open_size = open_size - ndel + nins;
            open.push_back({pos, del, ndel, ins, nins});
        }  // else no text to apply it to: only counted
        ++open_count;
        open_bytes += static_cast<size_t>(ndel) + nins;
        if (!marked) {
            if (!apply_open()) return false;
            end_open();
        }
        return true;
    };
    while (bytes.size() - at >= 9) {
        uint64_t len = get_n(bytes.data() + at, 4);
        if (len > bytes.size() - at - 9) break;  // torn: the record runs past the end
        const char* rec = bytes.data() + at;
        uint32_t sum = words ? sum_words(rec, 5 + len) : checksum(rec, 5 + len);
        if (static_cast<uint32_t>(get_n(rec + 5 + len, 4)) != sum) break;
        char type = rec[4];
        Payload p {rec + 5, static_cast<size_t>(len)};
        at += 9 + len;
        if (!have_header) {
            if (type != 'H') return false;
            JournalHeader& h = out->header;
            h.version = static_cast<uint32_t>(p.num(4));
            h.exists = p.num(1) != 0;
            h.size = p.num(8);
            h.mtime_sec = static_cast<int64_t>(p.num(8));
            h.mtime_nsec = static_cast<int64_t>(p.num(8));
            h.inode = p.num(8);
            h.hash = p.num(8);
            h.pid = static_cast<int64_t>(p.num(8));
            h.host = p.str();
            h.path = p.str();
            if (p.bad || h.version < VERSION_1 || h.version > VERSION_4) return false;
            marked = h.version >= VERSION_3;
            words = h.version >= VERSION_4;
            have_header = true;
            if (base) {
                text.set(*base);
                have_base = true;
                open_size = text.size();
            }
            continue;
        }
        if (type == 'T') {
            if (open_count > 0) break;  // a text comes only before the changes
            text.set(std::string(p.p, p.n));
            have_base = true;
            open_size = text.size();
            out->have_text = true;
            continue;
        }
        if (marked && (type == 'S' || type == 'W')) {
            uint64_t steps = p.num(8);
            uint64_t hash = type == 'W' ? p.num(8) : 0;
            if (p.bad || p.n != 0) break;
            bool changed = open_count > 0;
            if (!apply_open()) break;
            end_open();
            out->changes = static_cast<size_t>(steps);
            if (type == 'W') {
                out->saved = true;
                out->saved_hash = hash;
            } else if (changed) {
                out->saved = false;
            }
            continue;
        }
        if (type == 'C' && !words) {
            uint64_t pos = p.num(8), ndel = p.num(8), nins = p.num(8);
            if (p.bad || ndel > p.n || nins != p.n - ndel) break;
            if (!take(pos, p.p, ndel, p.p + ndel, static_cast<size_t>(nins))) break;
            continue;
        }
        if (type == 'G' && words) {
            bool ok = p.n > 0;
            while (ok && p.n > 0) {
                uint64_t pos = p.num(8), ndel = p.num(8), nins = p.num(8);
                ok = !p.bad && nins <= p.n && take(pos, nullptr, ndel, p.p, static_cast<size_t>(nins));
                if (!ok) break;
                p.p += nins;
                p.n -= static_cast<size_t>(nins);
            }
            if (!ok) break;
            continue;
        }
        break;
    }
    if (!have_header) return false;
    // Changes no mark ended (a command's changes cut short) are not applied.
    out->text = text.take();
    return true;
}

void journal_start() {
    if (journal_dir().empty()) return;  // no home directory to keep journals in
    undo_listen({listen, false});
    history_freed = freed;
}

void journal_read(Buffer* bp, const StreamHash* sum) {
    if (bp->file_name[0] == '\0' || !undo_listening(listen)) return;
    JournalFile* j = find(bp);
    if (!j) {
        j = new JournalFile;
        j->bp = bp;
        j->next = journals;
        journals = j;
    }
    remove_journal(j);
    j->blocked = (bp->modes & MODE_CRYPT) != 0;
    j->missed = j->offer = false;
    j->found.clear();
    j->path = journal_abspath(bp->file_name);
    j->jpath = journal_name(j->path);
    if (sum) {
        j->base = describe(j->path, VERSION_4, stream_hash_end(sum));
        j->text_size = static_cast<long long>(sum->total);
    } else {
        j->base = describe(j->path, VERSION_4, buffer_hash(bp, VERSION_4, &j->text_size));
    }
    if (j->blocked) return;
    // Another buffer of this editor journals the same file: this one does not.
    for (JournalFile* o = journals; o; o = o->next) {
        if (o != j && !o->blocked && o->path == j->path) {
            j->blocked = true;
            return;
        }
    }
    // Journals of the file: offered when the buffer is shown (the file may
    // be read before its window is its own); until then this text writes
    // none. Whatever is done with them, this text's journal takes a name
    // none of them holds.
    struct stat st;
    for (const std::string& name : journal_names(j->path))
        if (lstat(name.c_str(), &st) == 0) j->found.push_back(name);
    if (!j->found.empty()) {
        j->offer = true;
        j->blocked = true;
    }
}

void journal_offer() {
    for (JournalFile* j = journals; j; j = j->next) {
        if (!j->offer || curwp->buffer != j->bp) continue;
        // Changed before it could be offered: the journals are left for later.
        if (j->missed || (j->bp->flags & BUF_CHANGED) || j->found.empty()) {
            j->offer = false;
            j->found.clear();
            continue;
        }
        j->blocked = false;
        std::string name = j->found.front();
        j->found.erase(j->found.begin());
        std::string bytes;
        if (!read_all(name, &bytes)) continue;  // gone meanwhile
        update(false);  // the screen first (at start-up it is not drawn yet): the messages stand on it
        recover(j, name, bytes);
        return;  // one question per turn of the command loop
    }
}

void journal_commit() {
    if (!between_steps()) return;
    for (JournalFile* j = journals; j; j = j->next) mark(j);
}

void journal_saving(Buffer* bp, const char* fname) {
    JournalFile* j = find(bp);
    if (!j) return;
    writer_wait();  // a first write under way: its journal is the one to mark
    if (journal_off || j->blocked || (j->fd < 0 && !j->adopted)) return;
    if (journal_abspath(fname) != j->path) return;
    // The text being saved ends the changes: when the file has its hash at
    // the next start, the save finished and the journal goes unasked.
    uint64_t hash = buffer_hash(bp, VERSION_4);
    end_group(j);
    add_record(j->pending, 'W', [&](std::string& r) {
        put64(r, j->steps);
        put64(r, hash);
    });
    j->open = false;
    flush_one(j, false, false);  // whole and before the file is touched
    if (!any_pending()) journal_clock.first_pending = -1;
}

void journal_saved(Buffer* bp, const StreamHash& sum) {
    JournalFile* j = find(bp);
    if (!j) {
        if (!undo_listening(listen)) return;
        j = new JournalFile;
        j->bp = bp;
        j->next = journals;
        journals = j;
    }
    remove_journal(j);
    j->missed = j->offer = false;
    j->found.clear();
    j->path = journal_abspath(bp->file_name);
    j->jpath = journal_name(j->path);
    // A journal still under the name (another editor's, or one the user
    // left for later) keeps it: this text's journal takes another.
    j->blocked = (bp->modes & MODE_CRYPT) != 0;
    j->base = describe(j->path, VERSION_4, stream_hash_end(&sum));
    j->text_size = static_cast<long long>(sum.total);
}

void journal_exit() {
    for (JournalFile* j = journals; j; j = j->next) remove_journal(j);
}

void journal_release() {
    while (journal_clock.syncing.load()) std::this_thread::yield();
    while (journals) {
        remove_journal(journals);
        forget(journals);
    }
}

void journal_emergency() {
    if (!journals) return;
    journal_commit();
    flush_all(false, false);
    sync_all(true);
}

void journal_flush() {
    flush_all(true, false);
    sync_all(true);
}

int journal_idle() {
    writer_collect();  // a first write done: its journal is in place, or it failed
    if (journal_off) return -1;
    if (int e = journal_clock.sync_error.exchange(0)) {  // a journal that may not be on the disk
        fail(strerror(e));
        return -1;
    }
    // A command that makes steps of its own waits for a key between two of
    // them: the changes so far are a text to recover.
    if (between_steps())
        for (JournalFile* j = journals; j; j = j->next)
            if (j->last_seq != undo_seq) mark(j);
    long long t = now_ms();
    if (journal_clock.first_pending >= 0 && any_pending()) {
        long long idle = t - journal_clock.last_change;
        long long waited = t - journal_clock.first_pending;
        if (idle < IDLE_MS && waited < MAX_DELAY_MS) {
            long long left = IDLE_MS - idle;
            if (MAX_DELAY_MS - waited < left) left = MAX_DELAY_MS - waited;
            return static_cast<int>(left);
        }
        flush_all(true, true);
        if (any_pending()) return WRITER_POLL_MS;  // the writer is busy with the change before
        t = now_ms();
    }
    if (writer_busy.load()) return WRITER_POLL_MS;  // synced once it is written
    if (journal_clock.unsynced) {
        long long since = t - journal_clock.last_sync;
        if (since >= SYNC_MS) {
            sync_all(false);
            return journal_clock.unsynced ? static_cast<int>(SYNC_MS) : -1;
        }
        return static_cast<int>(SYNC_MS - since);
    }
    return -1;
}

int journal_list() {
    std::string dir = journal_dir();
    DIR* d = opendir(dir.c_str());
    int found = 0;
    if (d) {
        while (struct dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 8 || name.compare(name.size() - 8, 8, ".journal") != 0) continue;
            std::string bytes;
            JournalReplay r;
            std::string jpath = dir + "/" + name;
            if (!read_all(jpath, &bytes) || !journal_replay(bytes, nullptr, &r)) continue;
            // The path comes from the journal: printed so that it cannot drive the terminal.
            printf("%s  %s  %zu change%s, %zu bytes%s\n", shownform(r.header.path.c_str()).c_str(),
                date_of(jpath).c_str(), r.changes, r.changes == 1 ? "" : "s", r.change_bytes,
                process_runs(r.header) ? "  (its editor is running)" : "");
            ++found;
        }
        closedir(d);
    }
    if (!found) printf("No journals in %s\n", shownform(dir.c_str()).c_str());
    return 0;
}
