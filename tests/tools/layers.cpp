// The layer check on the built library objects: reads each object's symbols
// with nm, finds which file defines each symbol another file takes, and fails
// when a file takes anything from a layer above its own, or when files call
// each other round in a circle of more than MAX_CIRCLE files. Prints the
// layer matrix (how many files of a row's layer take from files of a
// column's layer) and every circle of more than one file.
//
// Usage: layers NM OBJECT-LIST, the list holding one object path a line, as
// the build writes it: .../brindle_text.dir/text/line.cpp.o is the file
// text/line, of the layer text.
#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::size_t MAX_CIRCLE = 3;
const std::vector<std::string> LAYERS = {"state", "screen", "text", "editor"};

// text/line for .../brindle_text.dir/text/line.cpp.o
std::string source_of(const std::string& object) {
    std::string s = object.substr(object.find(".dir/") + 5);
    if (s.rfind("./", 0) == 0) s = s.substr(2);
    s = s.substr(0, s.rfind(".o"));
    return s.substr(0, s.rfind('.'));
}

int layer_of(const std::string& file) {
    auto it = std::find(LAYERS.begin(), LAYERS.end(), file.substr(0, file.find('/')));
    return it == LAYERS.end() ? -1 : static_cast<int>(it - LAYERS.begin());
}

std::string demangled(const std::string& symbol) {
    int status = 0;
    char* text = abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status);
    std::string s = status == 0 ? text : symbol;
    std::free(text);
    return s;
}

// The files and who takes what from whom.
struct Graph {
    std::map<std::string, std::string> defined_in;       // symbol -> file
    std::map<std::string, std::set<std::string>> taken;  // file -> symbols it takes
    std::map<std::string, std::set<std::string>> edges;  // file -> files it takes from
};

// Reads one object's symbols. A symbol defined outside vague linkage
// (inline functions and template instances, W and V, are every user's own)
// belongs to the file; an undefined one (U) is taken from elsewhere.
bool read_object(const std::string& nm, const std::string& object, Graph& g) {
    std::string file = source_of(object);
    std::string command = nm + " -P '" + object + "'";
    FILE* in = popen(command.c_str(), "r");
    if (!in) return false;
    char line[4096];
    while (std::fgets(line, sizeof line, in)) {
        char name[4000];
        char type;
        if (std::sscanf(line, "%3999s %c", name, &type) != 2) continue;
        if (type == 'U')
            g.taken[file].insert(name);
        else if (std::string("TDBRGS").find(type) != std::string::npos)
            g.defined_in.emplace(name, file);
    }
    return pclose(in) == 0;
}

// Tarjan's strongly connected components: the circles of files.
struct Circles {
    const Graph& g;
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> on_stack;
    std::vector<std::vector<std::string>> found;

    void visit(const std::string& v) {
        int i = static_cast<int>(index.size());
        index[v] = low[v] = i;
        stack.push_back(v);
        on_stack.insert(v);
        auto e = g.edges.find(v);
        if (e != g.edges.end()) {
            for (const std::string& w : e->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (on_stack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> circle;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            on_stack.erase(w);
            circle.push_back(w);
        } while (w != v);
        std::sort(circle.begin(), circle.end());
        if (circle.size() > 1) found.push_back(circle);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: layers NM OBJECT-LIST\n";
        return 2;
    }
    std::ifstream list(argv[2]);
    std::vector<std::string> objects;
    for (std::string path; std::getline(list, path);)
        if (!path.empty()) objects.push_back(path);
    if (objects.empty()) {
        std::cerr << "no objects listed in " << argv[2] << "\n";
        return 2;
    }

    Graph g;
    for (const std::string& o : objects) {
        if (layer_of(source_of(o)) < 0) {
            std::cerr << o << " is in no layer\n";
            return 2;
        }
        if (!read_object(argv[1], o, g)) {
            std::cerr << "cannot read " << o << " with " << argv[1] << "\n";
            return 2;
        }
    }

    bool ok = true;
    std::map<std::pair<int, int>, int> matrix;
    for (const auto& [file, symbols] : g.taken) {
        for (const std::string& s : symbols) {
            auto d = g.defined_in.find(s);
            if (d == g.defined_in.end() || d->second == file) continue;
            if (g.edges[file].insert(d->second).second) ++matrix[{layer_of(file), layer_of(d->second)}];
            if (layer_of(d->second) > layer_of(file)) {
                std::cout << "UP: " << file << " takes " << demangled(s) << " from " << d->second << "\n";
                ok = false;
            }
        }
    }

    std::cout << "layer matrix (files of the row's layer taking from files of the column's):\n        ";
    for (const std::string& c : LAYERS) std::printf("%8s", c.c_str());
    std::printf("\n");
    for (std::size_t r = 0; r < LAYERS.size(); ++r) {
        std::printf("%8s", LAYERS[r].c_str());
        for (std::size_t c = 0; c < LAYERS.size(); ++c)
            std::printf("%8d", matrix[{static_cast<int>(r), static_cast<int>(c)}]);
        std::printf("\n");
    }

    Circles circles {g, {}, {}, {}, {}, {}};
    for (const auto& [file, to] : g.edges)
        if (!circles.index.count(file)) circles.visit(file);
    for (const auto& circle : circles.found) {
        std::cout << "circle of " << circle.size() << ":";
        for (const std::string& f : circle) std::cout << " " << f;
        std::cout << "\n";
        if (circle.size() > MAX_CIRCLE) {
            std::cout << "  more than " << MAX_CIRCLE << " files call each other\n";
            ok = false;
        }
    }
    std::cout << (ok ? "layers: ok\n" : "layers: FAILED\n");
    return ok ? 0 : 1;
}
