// The floor of opening a file: the least an editor's open can do. The file
// is read into fresh memory, a block at a time, and each block is indexed
// while it is in the cache: where every line starts, 4 bytes a line (8 for
// a file past 4 GB), in fresh memory too. Nothing is drawn and no line is
// copied again. Prints the number of lines, as `wc -l` does.
//
// Fresh memory is what an editor must take for a text it has not seen, so
// its cost (the kernel's setting-up of the pages on first touch) is part of
// the floor. By default the memory is asked for in 2 MB pages, as a big
// allocation of the C library gets when transparent huge pages are on;
// --small-pages keeps it to 4 KB pages.
//
//   floor_load [--small-pages] FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t BLOCK = 1u << 20;  // bytes read at a time
constexpr size_t HUGE = 2u << 20;

// Fresh anonymous memory of at least n bytes, reserved lazily (pages come
// when first touched); null on failure.
void* fresh(size_t n, bool small_pages) {
    n = (n + HUGE - 1) / HUGE * HUGE;
    if (n == 0) n = HUGE;
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    madvise(p, n, small_pages ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
    return p;
}

// Reads the file into `text` and indexes it into `starts` (offsets of type
// Off); returns the number of lines, -1 on a read error.
template <typename Off>
long long load(int fd, char* text, size_t size, Off* starts) {
    long long lines = 0;
    size_t have = 0;
    starts[0] = 0;
    while (have < size) {
        size_t want = size - have < BLOCK ? size - have : BLOCK;
        ssize_t n = read(fd, text + have, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? lines : -1;
        const char* p = text + have;
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
            ++p;
            starts[++lines] = static_cast<Off>(p - text);
        }
        have += static_cast<size_t>(n);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    bool small_pages = argc > 2 && std::strcmp(argv[1], "--small-pages") == 0;
    const char* name = argc > 1 ? argv[argc - 1] : nullptr;
    if (!name || argc > 3 || (argc == 3 && !small_pages)) {
        std::fprintf(stderr, "usage: floor_load [--small-pages] FILE\n");
        return 2;
    }
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(name);
        return 1;
    }
    size_t size = static_cast<size_t>(st.st_size);
    bool wide = size > 0xffffffffu;
    char* text = static_cast<char*>(fresh(size, small_pages));
    // At most a line a byte, and one start more; only the pages touched count.
    void* starts = fresh((size + 2) * (wide ? 8 : 4), small_pages);
    if (!text || !starts) {
        std::perror("mmap");
        return 1;
    }
    long long lines = wide ? load(fd, text, size, static_cast<uint64_t*>(starts))
                           : load(fd, text, size, static_cast<uint32_t*>(starts));
    if (lines < 0) {
        std::perror(name);
        return 1;
    }
    std::printf("%lld %s\n", lines, name);
    return 0;
}
