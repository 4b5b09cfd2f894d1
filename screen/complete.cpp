// Completion sources of the prompts: the file system for file names, the
// buffer list for buffer names.
#include "screen/complete.h"
#include "state/edef.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

// The entries of the directory in text[0..len) (up to its last "/") that
// begin with the rest, each with the directory part in front.
static std::vector<std::string> file_candidates(const char* text, int len, int* shown) {
    std::vector<std::string> found;
    int slash = len;
    while (slash > 0 && text[slash - 1] != '/') --slash;
    std::string dir(text, static_cast<size_t>(slash));
    const char* base = text + slash;
    size_t baselen = static_cast<size_t>(len - slash);
    *shown = slash;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
        if (name[0] == '.' && (baselen == 0 || base[0] != '.')) continue;
        if (std::strncmp(name, base, baselen) != 0) continue;
        std::string path = dir + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) path += '/';
        found.push_back(path);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> candidates(int kind, const char* text, int len, int* shown) {
    *shown = 0;
    if (kind == PROMPT_FILE) return file_candidates(text, len, shown);
    std::vector<std::string> found;
    if (kind != PROMPT_BUFFER) return found;
    // The list is kept in name order.
    for (const Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
        if (!(bp->flags & BUF_INVISIBLE) && !std::strncmp(bp->buf_name, text, static_cast<size_t>(len)))
            found.push_back(bp->buf_name);
    return found;
}

int common_length(const std::vector<std::string>& list) {
    size_t n = list[0].size();
    for (const std::string& s : list) {
        size_t i = 0;
        while (i < n && i < s.size() && s[i] == list[0][i]) ++i;
        n = i;
    }
    // A character of several bytes is taken whole or not at all.
    if (utf8mode)
        while (n > 0 && n < list[0].size() && (static_cast<unsigned char>(list[0][n]) & 0xC0) == 0x80) --n;
    return static_cast<int>(n);
}
