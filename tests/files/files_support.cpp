/*
 * Lists directories, reads a buffer's lines through its backward links, and runs checks in a
 * forked child without root.
 */
#include "files_support.h"

#include <dirent.h>

#include <algorithm>

#include "state/lines.h"

std::vector<std::string> dir_entries(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened gives the same empty list as an empty one.
    if (d == nullptr) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> buffer_lines_backwards(Buffer* bp) {
    std::vector<std::string> out;
    for (LineRef lp = llast(bp); !lisheader(bp, lp); lp = lprev(bp, lp))
        out.emplace_back(ltext(bp, lp), static_cast<size_t>(llength(bp, lp)));
    std::reverse(out.begin(), out.end());
    return out;
}

int as_nobody(const std::string& dir, const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(202);
        // The group goes first: once setuid has dropped root, setgid would be refused.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(200);
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return 201;
    // 200 is reserved: a body returning 200, or 456 cut to its low eight bits, also reads as -1.
    if (WEXITSTATUS(status) == 200) return -1;
    return WEXITSTATUS(status);
}

void give_to_nobody(const std::string& path) {
    if (chown(path.c_str(), 65534, 65534) != 0) { }
    // One level only: what lies inside a subdirectory keeps its owner.
    for (const std::string& e : dir_entries(path)) {
        std::string p = path + "/" + e;
        if (chown(p.c_str(), 65534, 65534) != 0) { }
    }
}
