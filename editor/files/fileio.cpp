// Line file I/O: one file open at a time, for reading or for writing.
//
// Reading keeps a block of the file in `rbuf`:
//
//   rbuf                rpos                  rend            rcap
//    |  lines handed out |  bytes not yet read  |   free room    |
//
// ffgetline looks for the next newline between rpos and rend with memchr.
// A line that lies whole in the block is handed out in place: its newline
// is overwritten by the NUL and fline points into the block. A line that
// runs past rend is moved to the front, the block is refilled (and doubled
// when the line fills it), and the search goes on. After a long line the
// block is cut back to its normal size. ffgetrun hands out every whole line
// between rpos and the block's last newline at once, for a reader that
// splits them itself.
//
// Writing hashes each buffer it flushes (ffw.sum), so that the journal knows
// the saved text's hash without reading it again.
//
// Writing collects lines in `wbuf` and writes it out with write(2) when it
// fills. Where the file already exists, the text goes to a new temporary
// file in the same directory, which takes the old file's mode, owner, group
// and extended attributes; ffclose syncs it, renames it over the old name and
// syncs the directory. Where a rename would change what the user has (hard
// links, an owner it cannot restore, a directory it cannot write, not a
// regular file) the file is written in place, every step checked. An
// existing regular file written in place keeps its old text until ffclose:
// the new text is held in wbuf; the old text is copied whole to FILE.brindlepad-old
// beside it (written under a temporary name, synced, then given its name),
// the room for the new text is reserved on the disk, and only then is the
// old text overwritten; once the new text is synced the copy is removed. A
// kill at any moment leaves the file whole or the copy whole, and the next
// read of the file says that the copy is there (fio_unfinished).
//
// A temporary file whose process is gone was left by a killed save; the
// next save into its directory removes it.
#include "editor/files/fileio.h"
#include "editor/files/crypt.h"
#include "screen/display.h"
#include "state/edef.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

constexpr size_t RBLOCK = 256 * 1024;                   // normal size of the read block
constexpr size_t WBLOCK = 256 * 1024;                   // size of the write buffer
constexpr const char* COPY_SUFFIX = ".brindlepad-old";  // the old text's copy during an in-place write
constexpr int NCOPIES = 10;  // names a copy may take: FILE.brindlepad-old, then .1 to .9

// Writes all `n` bytes, retrying short writes and interrupted calls; adds
// the bytes that did go out to `*done`.
bool write_all(int fd, const char* p, size_t n, off_t* done) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        *done += w;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes out wbuf, a block of at most WBLOCK bytes per write(2) as every
// write of a file goes (the whole text held for an in-place write too).
bool wflush() {
    if (ffw.used == 0 || ffw.error) return !ffw.error;
    stream_hash_add(&ffw.sum, ffw.buf, ffw.used);
    for (size_t off = 0; off < ffw.used && !ffw.error; off += WBLOCK) {
        size_t n = ffw.used - off < WBLOCK ? ffw.used - off : WBLOCK;
        if (!write_all(ffw.fd, ffw.buf + off, n, &ffw.bytes)) {
            ffw.error = true;
            ffw.errnum = errno;
        }
    }
    ffw.used = 0;
    return !ffw.error;
}

// The directory part of `path` ("." when it has none) into `dir`.
void dirname_of(const char* path, char* dir, size_t size) {
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        snprintf(dir, size, ".");
    } else if (slash == path) {
        snprintf(dir, size, "/");
    } else {
        snprintf(dir, size, "%.*s", static_cast<int>(slash - path), path);
    }
}

// Syncs the directory holding `path`, so that a rename or a new name in it
// survives a crash.
bool sync_dir_of(const char* path) {
    char dir[NFILEN];
    dirname_of(path, dir, sizeof dir);
    int dfd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = fio_fsync(dfd) == 0;
    int e = errno;  // the caller says why it failed
    ::close(dfd);
    errno = e;
    return ok;
}

// Copies every extended attribute of `from` onto `to`; false when one
// cannot be copied. A file system without extended attributes has none.
bool copy_xattrs(int from, int to) {
    ssize_t n = flistxattr(from, nullptr, 0);
    if (n < 0) return errno == ENOTSUP;
    if (n == 0) return true;
    char* names = static_cast<char*>(malloc(static_cast<size_t>(n)));
    if (names == nullptr) return false;
    n = flistxattr(from, names, static_cast<size_t>(n));
    bool ok = n >= 0;
    for (ssize_t i = 0; ok && i < n; i += static_cast<ssize_t>(strlen(names + i)) + 1) {
        const char* name = names + i;
        ssize_t vn = fgetxattr(from, name, nullptr, 0);
        if (vn < 0) {
            ok = false;
            break;
        }
        char* value = static_cast<char*>(malloc(static_cast<size_t>(vn) + 1));
        if (value == nullptr) {
            ok = false;
            break;
        }
        vn = fgetxattr(from, name, value, static_cast<size_t>(vn));
        ok = vn >= 0 && fsetxattr(to, name, value, static_cast<size_t>(vn), 0) == 0;
        free(value);
    }
    free(names);
    return ok;
}

// Creates a new temporary file in the directory of `target`, named into
// wtemp; the descriptor, or -1 with errno set.
int make_temp(const char* target) {
    char dir[NFILEN];
    dirname_of(target, dir, sizeof dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int len = snprintf(ffw.temp, sizeof ffw.temp, "%s/.brindlepad-%ld-%d.tmp", dir,
            static_cast<long>(getpid()), attempt);
        if (len < 0 || static_cast<size_t>(len) >= sizeof ffw.temp) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = ::open(ffw.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// True when `name` is a temporary file name of make_temp; its process id
// into `*pid`.
bool temp_name_pid(const char* name, long* pid) {
    const char* prefix = ".brindlepad-";
    size_t plen = strlen(prefix);
    if (strncmp(name, prefix, plen) != 0) return false;
    char* end;
    errno = 0;
    long p = strtol(name + plen, &end, 10);
    if (errno != 0 || end == name + plen || p <= 0 || *end != '-') return false;
    const char* n = end + 1;
    strtol(n, &end, 10);
    if (end == n || strcmp(end, ".tmp") != 0) return false;
    *pid = p;
    return true;
}

// Removes the temporary files of killed saves from the directory of
// `target`: files of this user named by make_temp for a process that no
// longer runs. A process of another user answers EPERM and counts as
// running.
void remove_stale_temps(const char* target) {
    char dir[NFILEN];
    dirname_of(target, dir, sizeof dir);
    DIR* d = opendir(dir);
    if (d == nullptr) return;
    while (struct dirent* e = readdir(d)) {
        long pid;
        if (!temp_name_pid(e->d_name, &pid) || pid == static_cast<long>(getpid())) continue;
        if (pid > INT_MAX || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

// The name of the old text's copy number `i` of `target` into `out`; false
// when it does not fit.
bool copy_name(const char* target, int i, char* out, size_t size) {
    int n = i == 0 ? snprintf(out, size, "%s%s", target, COPY_SUFFIX)
                   : snprintf(out, size, "%s%s.%d", target, COPY_SUFFIX, i);
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Gives the temporary file `tfd` the mode, owner, group and extended
// attributes of the existing file `ofd` (whose status is `st`); false when
// any of them cannot be given, so the file must be written in place.
bool take_attributes(int tfd, int ofd, const struct stat& st) {
    struct stat tst;
    if (fstat(tfd, &tst) != 0) return false;
    if ((tst.st_uid != st.st_uid || tst.st_gid != st.st_gid) && fchown(tfd, st.st_uid, st.st_gid) != 0)
        return false;
    // After the owner: changing the owner clears the set-id bits.
    if (fchmod(tfd, st.st_mode & 07777) != 0) return false;
    if (!copy_xattrs(ofd, tfd)) return false;
    // A set-group-id bit the process may not set is dropped without an error.
    if (fstat(tfd, &tst) != 0 || (tst.st_mode & 07777) != (st.st_mode & 07777)) return false;
    return true;
}

void ignore_signal(int) { }

// Clears O_NONBLOCK again once an open that must not wait has succeeded.
void make_blocking(int fd) {
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0 && (fl & O_NONBLOCK)) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
}

void reset_write_state() {
    free(ffw.buf);
    ffw.buf = nullptr;
    ffw.used = ffw.cap = 0;
    ffw.fd = -1;
    ffw.error = ffw.safe = ffw.created = ffw.inplace = ffw.whole = ffw.crlf = false;
    ffw.errnum = 0;
    ffw.bytes = 0;
    ffw.copy[0] = '\0';
}

// Makes room for at least one more byte in wbuf: grows it while the whole
// text is held, else writes it out. False (werror set) when it cannot.
bool wroom() {
    if (ffw.error) return false;
    if (ffw.used < ffw.cap) return true;
    if (!ffw.whole) return wflush();
    char* nb = ffw.cap <= SIZE_MAX / 2 ? static_cast<char*>(realloc(ffw.buf, ffw.cap * 2)) : nullptr;
    if (nb == nullptr) {
        ffw.error = true;
        ffw.errnum = ENOMEM;
        return false;
    }
    ffw.buf = nb;
    ffw.cap *= 2;
    return true;
}

// Opens the file for writing, choosing between a replacing temporary file
// and writing in place; false (errno set) when it cannot be written.
bool open_for_write(const char* fn) {
    // A symbolic link keeps pointing at the file it names: save that file.
    const char* target = fn;
    char resolved[PATH_MAX];
    struct stat lst;
    if (lstat(fn, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (realpath(fn, resolved) != nullptr) {
            target = resolved;
        } else {
            // A link to nothing: writing through it creates the file it names.
            ffw.fd = ::open(fn, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            ffw.inplace = ffw.fd >= 0;
            snprintf(ffw.target, sizeof ffw.target, "%s", fn);
            return ffw.fd >= 0;
        }
    }
    if (snprintf(ffw.target, sizeof ffw.target, "%s", target) >= static_cast<int>(sizeof ffw.target)) {
        errno = ENAMETOOLONG;
        return false;
    }

    struct stat st;
    if (stat(ffw.target, &st) != 0) {
        if (errno != ENOENT) return false;
        // A new file: nothing to keep, so it is created under its own name
        // and removed again if writing it fails.
        remove_stale_temps(ffw.target);
        ffw.fd = ::open(ffw.target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ffw.created = ffw.fd >= 0;
        return ffw.fd >= 0;
    }
    if (!S_ISREG(st.st_mode)) {
        // A device, a pipe: written as any program would write it, except
        // that a pipe nobody reads is refused (ENXIO) instead of waited for.
        ffw.fd = ::open(ffw.target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
        if (ffw.fd >= 0) make_blocking(ffw.fd);
        ffw.inplace = ffw.fd >= 0;
        return ffw.fd >= 0;
    }
    // The user must be allowed to write the file itself, exactly as with a
    // plain open, even though replacing it would need only the directory.
    int ofd = ::open(ffw.target, O_WRONLY | O_CLOEXEC);
    if (ofd < 0) return false;
    remove_stale_temps(ffw.target);
    if (st.st_nlink == 1) {
        int tfd = make_temp(ffw.target);
        if (tfd >= 0) {
            if (take_attributes(tfd, ofd, st)) {
                ::close(ofd);
                ffw.fd = tfd;
                ffw.safe = true;
                return true;
            }
            ::close(tfd);
            ::unlink(ffw.temp);
        } else if (errno != EACCES && errno != EPERM && errno != ENAMETOOLONG) {
            // The directory is writable but the temporary file cannot be
            // made (no space, no inodes): leave the old file alone.
            int e = errno;
            ::close(ofd);
            errno = e;
            return false;
        }
    }
    // In place: the old text is overwritten and cut to the new length at
    // the end.
    ffw.fd = ofd;
    ffw.inplace = ffw.whole = true;
    return true;
}

}  // namespace

int ffropen(const char* fn, bool regular) {
    ffr.eofflag = 0;
    ffr.eof = ffr.error = ffr.nul = false;
    ffr.errnum = 0;
    ffr.pos = ffr.end = 0;
    struct stat st;
    // Only a regular file: a device is not even opened (an open may act on
    // it), and what the name holds by the time of the open is looked at again.
    if (regular && stat(fn, &st) == 0 && !S_ISREG(st.st_mode)) {
        ffrerrno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return FIO_NOT_FOUND;
    }
    // Without O_NONBLOCK a pipe with no writer would hold the editor in
    // the open for ever; once open, reads wait as usual.
    int fd = ::open(fn, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (regular ? O_NOCTTY : 0));
    if (fd < 0) {
        ffrerrno = errno;
        return FIO_NOT_FOUND;
    }
    if (fstat(fd, &st) == 0 && (S_ISDIR(st.st_mode) || (regular && !S_ISREG(st.st_mode)))) {
        ::close(fd);
        ffrerrno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return FIO_NOT_FOUND;
    }
    make_blocking(fd);
    ffrerrno = 0;
    ffr.fd = fd;
    return FIO_SUCCESS;
}

void fio_catch_write_signals() {
    if (write_signals_caught) return;
    write_signals_caught = true;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = ignore_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &sa, nullptr);
    sigaction(SIGPIPE, &sa, nullptr);
}

int ffwopen(const char* fn) {
    fio_catch_write_signals();
    reset_write_state();
    stream_hash_start(&ffw.sum);
    ffw.buf = static_cast<char*>(malloc(WBLOCK));
    ffw.cap = WBLOCK;
    if (ffw.buf == nullptr || !open_for_write(fn)) {
        int e = errno;
        reset_write_state();
        mlwrite("Cannot open file for writing: %s", strerror(e));
        errno = e;
        return FIO_ERROR;
    }
    return FIO_SUCCESS;
}

// Ends a write that failed: removes what would have replaced the old file.
static void abandon_write() {
    if (ffw.fd >= 0) ::close(ffw.fd);
    if (ffw.safe)
        ::unlink(ffw.temp);
    else if (ffw.created)
        ::unlink(ffw.target);
    reset_write_state();
}

// Says that a write failed and why (`err`, an errno), and ends it; FIO_ERROR.
static int failed(const char* msg, int err) {
    mlwrite("%s: %s", msg, strerror(err));
    abandon_write();
    return FIO_ERROR;
}

// Copies the old text of the file written in place, whole, to a copy
// beside it (ffw.copy): written under a temporary name, synced, linked to
// the first free copy name and the directory synced, so that the copy's
// name never stands for a partial text. 1 when the copy is there, 0 when
// the directory or the file does not allow it (the file is written in
// place without one), -1 (ffw.errnum set) when it failed for another reason
// (no space): the save must not go on.
static int keep_old_copy() {
    int rfd = ::open(ffw.target, O_RDONLY | O_CLOEXEC);
    if (rfd < 0) return errno == EACCES || errno == EPERM ? 0 : (ffw.errnum = errno, -1);
    int tfd = make_temp(ffw.target);
    if (tfd < 0) {
        int e = errno;
        ::close(rfd);
        if (e == EACCES || e == EPERM || e == EROFS || e == ENAMETOOLONG) return 0;
        ffw.errnum = e;
        return -1;
    }
    char* block = static_cast<char*>(malloc(WBLOCK));
    bool ok = block != nullptr;
    int e = ENOMEM;
    off_t copied = 0;
    while (ok) {
        ssize_t n = ::read(rfd, block, WBLOCK);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            e = errno;
        } else if (n == 0) {
            break;
        } else if (!write_all(tfd, block, static_cast<size_t>(n), &copied)) {
            ok = false;
            e = errno;
        }
    }
    free(block);
    ::close(rfd);
    if (ok && fio_fsync(tfd) != 0 && errno != EINVAL && errno != EROFS) {
        ok = false;
        e = errno;
    }
    if (::close(tfd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // link(2) never replaces an existing name: an older copy, left by a save
    // that was itself cut short, keeps its text.
    bool named = false;
    for (int i = 0; ok && !named && i < NCOPIES; ++i) {
        if (!copy_name(ffw.target, i, ffw.copy, sizeof ffw.copy)) {
            ok = false;
            e = ENAMETOOLONG;
        } else if (::link(ffw.temp, ffw.copy) == 0) {
            named = true;
        } else if (errno != EEXIST) {
            ok = false;
            e = errno;
        }
    }
    if (ok && !named) e = EEXIST;
    ::unlink(ffw.temp);
    if (!named) {
        ffw.copy[0] = '\0';
        ffw.errnum = e;
        return -1;
    }
    if (!sync_dir_of(ffw.target)) {
        ffw.errnum = errno;
        ::unlink(ffw.copy);
        ffw.copy[0] = '\0';
        return -1;
    }
    return 1;
}

// Removes the copy of the old text once the file holds a whole text again.
static void drop_copy() {
    if (ffw.copy[0] == '\0') return;
    ::unlink(ffw.copy);
    ffw.copy[0] = '\0';
}

// Reserves the disk room for the whole text held for an in-place write
// without changing the file's size, so that a full disk is found before the
// old text is touched and a kill never leaves the file longer than its
// text. False (the file as it was, ffw.errnum telling why) when there is no
// room.
static bool reserve_in_place() {
    if (ffw.used == 0) return true;
    struct rlimit rl;
    if (getrlimit(RLIMIT_FSIZE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && ffw.used > rl.rlim_cur) {
        ffw.errnum = EFBIG;
        return false;
    }
    if (fallocate(ffw.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(ffw.used)) == 0) return true;
    if (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) return true;
    ffw.errnum = errno;
    return false;
}

// Ends an in-place write of a regular file: keeps a copy of the old text,
// reserves the room, then writes over the old text. A failure after the old
// text was touched says so, and where the old text is.
static int close_in_place() {
    if (ffw.error) return failed("Write I/O error", ffw.errnum);
    if (keep_old_copy() < 0) return failed("Write I/O error", ffw.errnum);
    if (!reserve_in_place()) {
        drop_copy();
        return failed("Write I/O error", ffw.errnum);
    }
    bool flushed = wflush();
    // The old text is touched once a byte went over it or the file was cut
    // to its new length, which for an empty text is the whole change.
    bool touched = ffw.bytes > 0 || flushed;
    if (!flushed || ftruncate(ffw.fd, ffw.bytes) != 0
        || (fio_fsync(ffw.fd) != 0 && errno != EINVAL && errno != EROFS)) {
        int e = flushed ? errno : ffw.errnum;
        if (!touched) {
            // Nothing went out: the old text is still all there.
            drop_copy();
            return failed("Write I/O error", e);
        }
        if (ffw.copy[0] == '\0') return failed("Write I/O error, file partly written", e);
        char msg[NFILEN + 64];
        snprintf(msg, sizeof msg, "File partly written, old text in %s", ffw.copy);
        return failed(msg, e);
    }
    drop_copy();
    int fd = ffw.fd;
    ffw.fd = -1;
    if (::close(fd) != 0) return failed("Error closing file", errno);
    reset_write_state();
    return FIO_SUCCESS;
}

static int close_write() {
    if (ffw.whole) return close_in_place();
    if (!wflush()) {
        // ffputline has already said so when a line failed; a failure in
        // this last flush has not been reported yet.
        return failed("Write I/O error", ffw.errnum);
    }
    if (ffw.inplace && ftruncate(ffw.fd, ffw.bytes) != 0 && errno != EINVAL)
        return failed("Write I/O error", errno);
    if (fio_fsync(ffw.fd) != 0 && errno != EINVAL && errno != EROFS) return failed("Write I/O error", errno);
    int fd = ffw.fd;
    ffw.fd = -1;
    if (::close(fd) != 0) return failed("Error closing file", errno);
    if (ffw.safe && fio_rename(ffw.temp, ffw.target) != 0) {
        // Never fall back to writing in place: the old file stays as it was.
        return failed("Error closing file", errno);
    }
    bool named = ffw.safe || ffw.created;
    if (named && !sync_dir_of(ffw.target)) {
        // The text is in the file, but its name may not survive a crash;
        // the buffer stays changed so that it is saved again.
        mlwrite("Wrote the file, but could not sync its directory: %s", strerror(errno));
        reset_write_state();
        return FIO_ERROR;
    }
    reset_write_state();
    return FIO_SUCCESS;
}

int ffclose() {
    if (ffw.fd >= 0 || ffw.buf != nullptr) return close_write();
    free(ffr.buf);
    ffr.buf = nullptr;
    ffr.cap = ffr.pos = ffr.end = 0;
    fline = nullptr;
    flen = 0;
    fline_len = 0;
    if (ffr.fd < 0) return FIO_SUCCESS;
    int fd = ffr.fd;
    ffr.fd = -1;
    if (::close(fd) != 0) {
        mlwrite("Error closing file: %s", strerror(errno));
        return FIO_ERROR;
    }
    return FIO_SUCCESS;
}

int ffputline(const char* buf, int nbuf) {
    if (ffw.error || ffw.fd < 0) {
        mlwrite("Write I/O error: %s", strerror(ffw.error ? ffw.errnum : EBADF));
        return FIO_ERROR;
    }
    // A DOS line's CR is part of its text as far as the cipher goes, as it
    // was when the file was read.
    for (int part = 0; part < (ffw.crlf ? 2 : 1); ++part) {
        const char* p = part == 0 ? buf : "\r";
        size_t n = part == 0 ? (nbuf > 0 ? static_cast<size_t>(nbuf) : 0) : 1;
        while (n > 0 && wroom()) {
            size_t take = cryptcopy(ffw.buf + ffw.used, ffw.cap - ffw.used, p, n, cryptflag != 0);
            ffw.used += take;
            p += take;
            n -= take;
        }
        if (n != 0) break;
    }
    if (!ffw.error && wroom()) ffw.buf[ffw.used++] = '\n';
    if (ffw.error) {
        mlwrite("Write I/O error: %s", strerror(ffw.errnum));
        return FIO_ERROR;
    }
    return FIO_SUCCESS;
}

// Reads more of the file behind rend; false at the end of the file or on an
// error (rerror).
static bool refill() {
    if (ffr.eof || ffr.error) return false;
    for (;;) {
        ssize_t n = fio_read(ffr.fd, ffr.buf + ffr.end, ffr.cap - ffr.end);
        if (n > 0) {
            // One look for a NUL per block read, so that lines need none
            // while the file has shown none.
            if (!ffr.nul) ffr.nul = memchr(ffr.buf + ffr.end, '\0', static_cast<size_t>(n)) != nullptr;
            ffr.end += static_cast<size_t>(n);
            return true;
        }
        if (n == 0) {
            ffr.eof = true;
            return false;
        }
        if (errno != EINTR) {
            ffr.error = true;
            ffr.errnum = errno;
            return false;
        }
    }
}

// Gives the read block room for `cap` bytes, keeping the unread data at
// its front.
static bool resize_block(size_t cap) {
    size_t keep = ffr.end - ffr.pos;
    if (ffr.buf != nullptr && ffr.pos > 0 && keep > 0) memmove(ffr.buf, ffr.buf + ffr.pos, keep);
    // realloc: a big block grows in place or by moving its pages, so a long
    // line never needs two blocks at once.
    char* nb = static_cast<char*>(realloc(ffr.buf, cap + 1));
    if (nb == nullptr) return false;
    ffr.buf = nb;
    ffr.cap = cap;
    ffr.pos = 0;
    ffr.end = keep;
    return true;
}

// After a line found longer than fio_line_limit: reads on to its end (its
// newline, or the end of the file) without keeping it, counting its bytes
// into ffr.long_line. The next line is then read as usual.
static int skip_long_line(size_t seen) {
    long long count = static_cast<long long>(seen);
    ffr.pos = ffr.end = 0;
    for (;;) {
        if (!refill()) {
            if (ffr.error) {
                mlwrite("File read error: %s", strerror(ffr.errnum));
                return FIO_ERROR;
            }
            ffr.eofflag = 1;
            break;
        }
        char* nl = static_cast<char*>(memchr(ffr.buf, '\n', ffr.end));
        if (nl != nullptr) {
            count += nl - ffr.buf;
            ffr.pos = static_cast<size_t>(nl - ffr.buf) + 1;
            break;
        }
        count += static_cast<long long>(ffr.end);
        ffr.pos = ffr.end = 0;
    }
    ffr.long_line = count;
    return FIO_LONG_LINE;
}

int ffgetline() {
    if (ffr.eofflag) return FIO_EOF;
    // The block grows up to one byte more than the longest line taken: a
    // full block without a newline is then a line too long.
    const size_t most = static_cast<size_t>(fio_line_limit) + 1;
    if (ffr.buf == nullptr || (ffr.cap > RBLOCK && ffr.end - ffr.pos <= RBLOCK)) {
        if (!resize_block(RBLOCK)) return FIO_NO_MEMORY;
    }
    size_t scanned = 0;  // bytes of the line known to hold no newline
    char* nl;
    for (;;) {
        nl = static_cast<char*>(memchr(ffr.buf + ffr.pos + scanned, '\n', ffr.end - ffr.pos - scanned));
        if (nl != nullptr) break;
        scanned = ffr.end - ffr.pos;
        if (ffr.end == ffr.cap) {
            // Make room: move the partial line to the front, or grow the
            // block when the line fills it.
            if (ffr.pos > 0) {
                memmove(ffr.buf, ffr.buf + ffr.pos, scanned);
                ffr.end = scanned;
                ffr.pos = 0;
            } else if (ffr.cap >= most) {
                return skip_long_line(scanned);
            } else if (!resize_block(ffr.cap < most / 2 ? ffr.cap * 2 : most)) {
                return FIO_NO_MEMORY;
            }
        }
        if (!refill()) break;
    }
    size_t start = ffr.pos;
    size_t len;
    if (nl != nullptr) {
        len = static_cast<size_t>(nl - (ffr.buf + start));
        ffr.pos = start + len + 1;
        if (len >= most) {
            ffr.long_line = static_cast<long long>(len);
            return FIO_LONG_LINE;
        }
    } else {
        if (ffr.error) {
            mlwrite("File read error: %s", strerror(ffr.errnum));
            ffr.pos = ffr.end;
            return FIO_ERROR;
        }
        len = ffr.end - start;
        if (len == 0) return FIO_EOF;
        if (len >= most) {
            ffr.long_line = static_cast<long long>(len);
            ffr.eofflag = 1;
            ffr.pos = ffr.end;
            return FIO_LONG_LINE;
        }
        ffr.eofflag = 1;
        ffr.pos = ffr.end;
    }
    fline = ffr.buf + start;
    fline[len] = '\0';  // the newline's place, or the spare byte after rcap
    fline_len = static_cast<int>(len);
    flen = static_cast<int>(ffr.cap - start + 1);
    if (cryptflag) myencrypt(fline, static_cast<unsigned>(strlen(fline)));
    return FIO_SUCCESS;
}

char* ffadopt(size_t* size) {
    if (ffr.buf == nullptr || fline != ffr.buf) return nullptr;
    size_t keep = ffr.end - ffr.pos;
    char* nb = static_cast<char*>(malloc(std::max(keep, RBLOCK) + 1));
    if (nb == nullptr) return nullptr;
    if (keep > 0) memcpy(nb, ffr.buf + ffr.pos, keep);
    char* old = ffr.buf;
    *size = ffr.cap + 1;
    ffr.buf = nb;
    ffr.cap = std::max(keep, RBLOCK);
    ffr.pos = 0;
    ffr.end = keep;
    fline = nullptr;
    return old;
}

bool ffgetrun(const char** p, size_t* n) {
    if (ffr.buf == nullptr || ffr.nul || ffr.pos >= ffr.end) return false;
    // A block no longer than the longest line taken holds no line too long.
    if (ffr.cap > static_cast<size_t>(fio_line_limit) + 1) return false;
    const char* start = ffr.buf + ffr.pos;
    const char* last = static_cast<const char*>(memrchr(start, '\n', ffr.end - ffr.pos));
    if (last == nullptr) return false;
    *p = start;
    *n = static_cast<size_t>(last + 1 - start);
    ffr.pos += *n;
    return true;
}

bool fflast_cr() {
    if (cryptflag) return true;
    struct stat st;
    if (fstat(ffr.fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (st.st_size == 0) return false;
    char tail[2];
    off_t n = st.st_size < 2 ? st.st_size : 2;
    if (pread(ffr.fd, tail, static_cast<size_t>(n), st.st_size - n) != n) return true;
    if (tail[n - 1] == '\r') return true;
    return n == 2 && tail[1] == '\n' && tail[0] == '\r';
}

namespace {

uint64_t load64(const unsigned char* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

// The two halves of a 128-bit product, folded: every bit of both inputs
// reaches the result.
uint64_t fold(uint64_t a, uint64_t b) {
    unsigned __int128 m = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(m) ^ static_cast<uint64_t>(m >> 64);
}

constexpr uint64_t HASH_K0 = 0xA0761D6478BD642Full;
constexpr uint64_t HASH_K1 = 0xE7037ED1A0B428DBull;
constexpr uint64_t HASH_K2 = 0x8EBC6AF09C88C6E3ull;

void hash_block(StreamHash* h, const unsigned char* p) {
    h->lane[0] = fold(load64(p) ^ h->lane[0], load64(p + 8) ^ HASH_K1);
    h->lane[1] = fold(load64(p + 16) ^ h->lane[1], load64(p + 24) ^ HASH_K2);
}

}  // namespace

void stream_hash_start(StreamHash* h) {
    h->lane[0] = HASH_K0;
    h->lane[1] = HASH_K2;
    h->total = 0;
    h->npart = 0;
}

void stream_hash_add(StreamHash* h, const char* p, size_t n) {
    auto* q = reinterpret_cast<const unsigned char*>(p);
    h->total += n;
    if (h->npart > 0) {
        size_t take = n < 32 - h->npart ? n : 32 - h->npart;
        memcpy(h->part + h->npart, q, take);
        h->npart += static_cast<unsigned>(take);
        q += take;
        n -= take;
        if (h->npart < 32) return;
        hash_block(h, h->part);
        h->npart = 0;
    }
    for (; n >= 32; q += 32, n -= 32) hash_block(h, q);
    memcpy(h->part, q, n);
    h->npart = static_cast<unsigned>(n);
}

uint64_t stream_hash_end(const StreamHash* h) {
    // The last block padded with zeros; the count of bytes tells a stream
    // from the same one with zeros after it.
    StreamHash last = *h;
    memset(last.part + last.npart, 0, 32 - last.npart);
    hash_block(&last, last.part);
    return fold(last.lane[0] ^ last.total ^ HASH_K0, last.lane[1] ^ HASH_K1);
}

bool fio_unfinished(const char* fname, char* copy, size_t size) {
    char resolved[PATH_MAX];
    const char* target = fname;
    struct stat st;
    if (lstat(fname, &st) == 0 && S_ISLNK(st.st_mode) && realpath(fname, resolved) != nullptr)
        target = resolved;
    for (int i = 0; i < NCOPIES; ++i) {
        if (!copy_name(target, i, copy, size)) return false;
        if (lstat(copy, &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    copy[0] = '\0';
    return false;
}

int fexist(const char* fname) {
    int fd = ::open(fname, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    ::close(fd);
    return 1;
}
