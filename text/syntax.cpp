// Syntax colour from tree-sitter parse trees (see syntax.h). The parse
// state of a buffer, SyntaxState, is private to this file.

#include "text/syntax.h"
#include "screen/display.h"
#include "screen/termio.h"
#include "state/edef.h"
#include "state/lines.h"
#include "text/undo.h"

#include <strings.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#if BRINDLE_SYNTAX
#include <tree_sitter/api.h>

extern "C" {
const TSLanguage* tree_sitter_c();
const TSLanguage* tree_sitter_cpp();
const TSLanguage* tree_sitter_python();
const TSLanguage* tree_sitter_bash();
const TSLanguage* tree_sitter_json();
const TSLanguage* tree_sitter_markdown();
const TSLanguage* tree_sitter_make();
const TSLanguage* tree_sitter_yaml();
const TSLanguage* tree_sitter_javascript();
const TSLanguage* tree_sitter_rust();
const TSLanguage* tree_sitter_go();
extern const char brindle_highlights_c[];
extern const char brindle_highlights_cpp[];
extern const char brindle_highlights_python[];
extern const char brindle_highlights_bash[];
extern const char brindle_highlights_json[];
extern const char brindle_highlights_markdown[];
extern const char brindle_highlights_make[];
extern const char brindle_highlights_yaml[];
extern const char brindle_highlights_javascript[];
extern const char brindle_highlights_rust[];
extern const char brindle_highlights_go[];
}
#define GRAMMAR(f)    f
#define HIGHLIGHTS(h) h
#else
struct TSLanguage;
#define GRAMMAR(f)    nullptr
#define HIGHLIGHTS(h) nullptr
#endif

namespace {

// A language: its name in $syntax, its grammar, the parts of its highlight
// query in order (C++'s builds on C's), and how files are known to be in it:
// whole file names, extensions (after the last '.'), and the programs a
// first line "#!" may name (a version number after the name is ignored).
struct Language {
    const char* name;
    const TSLanguage* (*grammar)();
    const char* query[2];
    const char* names;
    const char* extensions;
    const char* programs;
};

const Language languages[NSYNTAX] = {
    {"c", GRAMMAR(tree_sitter_c), {HIGHLIGHTS(brindle_highlights_c), nullptr}, "", "c h", ""},
    {"cpp", GRAMMAR(tree_sitter_cpp), {HIGHLIGHTS(brindle_highlights_c), HIGHLIGHTS(brindle_highlights_cpp)},
        "", "cc cpp cxx c++ hh hpp hxx h++ C H ipp tcc", ""},
    {"python", GRAMMAR(tree_sitter_python), {HIGHLIGHTS(brindle_highlights_python), nullptr}, "SConstruct",
        "py pyw pyi", "python"},
    {"bash", GRAMMAR(tree_sitter_bash), {HIGHLIGHTS(brindle_highlights_bash), nullptr},
        ".bashrc .bash_profile .bash_login .bash_logout .bash_aliases .profile", "sh bash",
        "sh bash dash ksh"},
    {"json", GRAMMAR(tree_sitter_json), {HIGHLIGHTS(brindle_highlights_json), nullptr}, "", "json", ""},
    {"markdown", GRAMMAR(tree_sitter_markdown), {HIGHLIGHTS(brindle_highlights_markdown), nullptr}, "",
        "md markdown", ""},
    {"make", GRAMMAR(tree_sitter_make), {HIGHLIGHTS(brindle_highlights_make), nullptr},
        "Makefile makefile GNUmakefile", "mk mak make", "make"},
    {"yaml", GRAMMAR(tree_sitter_yaml), {HIGHLIGHTS(brindle_highlights_yaml), nullptr}, "", "yaml yml", ""},
    {"javascript", GRAMMAR(tree_sitter_javascript), {HIGHLIGHTS(brindle_highlights_javascript), nullptr}, "",
        "js mjs cjs jsx", "node nodejs"},
    {"rust", GRAMMAR(tree_sitter_rust), {HIGHLIGHTS(brindle_highlights_rust), nullptr}, "", "rs", ""},
    {"go", GRAMMAR(tree_sitter_go), {HIGHLIGHTS(brindle_highlights_go), nullptr}, "", "go", ""},
};

// The names of the faces in $faces, in SF_* order.
const char* const face_names[NSFACES]
    = {"comment", "string", "escape", "number", "constant", "keyword", "type", "function", "title"};

// True when `word` (n bytes) is one of the blank-separated words of `list`.
bool listed(const char* list, const char* word, size_t n) {
    for (const char* p = list; *p;) {
        while (*p == ' ') ++p;
        const char* e = p;
        while (*e && *e != ' ') ++e;
        if (e > p && static_cast<size_t>(e - p) == n && std::strncmp(p, word, n) == 0) return true;
        p = e;
    }
    return false;
}

// The language whose programs include the one a "#!" line runs (through
// env too): "#!/bin/sh", "#!/usr/bin/env python3".
int from_first_line(const char* s, int n) {
    if (n < 2 || s[0] != '#' || s[1] != '!') return -1;
    std::string line(s + 2, static_cast<size_t>(n - 2));
    std::vector<std::string> words;
    for (size_t i = 0; i < line.size();) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    size_t w = 0;
    auto base = [](const std::string& p) {
        return p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    };
    if (w < words.size() && base(words[w]) == "env") {
        ++w;
        while (w < words.size() && (words[w][0] == '-' || words[w].find('=') != std::string::npos)) ++w;
    }
    if (w >= words.size()) return -1;
    std::string prog = base(words[w]);
    while (!prog.empty() && (std::isdigit(static_cast<unsigned char>(prog.back())) || prog.back() == '.'))
        prog.pop_back();
    for (int i = 0; i < NSYNTAX; ++i) {
        if (listed(languages[i].programs, prog.data(), prog.size())) return i;
    }
    return -1;
}

}  // namespace

const char* syntax_name(int lang) { return lang >= 0 && lang < NSYNTAX ? languages[lang].name : ""; }

int syntax_detect(const char* file_name, const char* first, int n) {
    const char* base = std::strrchr(file_name, '/');
    base = base ? base + 1 : file_name;
    size_t len = std::strlen(base);
    for (int i = 0; i < NSYNTAX; ++i) {
        if (len > 0 && listed(languages[i].names, base, len)) return i;
    }
    const char* dot = std::strrchr(base, '.');
    if (dot && dot != base && dot[1]) {
        for (int i = 0; i < NSYNTAX; ++i) {
            if (listed(languages[i].extensions, dot + 1, std::strlen(dot + 1))) return i;
        }
    }
    return first ? from_first_line(first, n) : -1;
}

// ---------------------------------------------------------------------------

#if BRINDLE_SYNTAX

// A predicate of a query pattern that the query itself leaves to its user.
struct Predicate {
    enum Kind { MATCH, NOT_MATCH, EQ, NOT_EQ, ANY_OF } kind;
    uint32_t capture;               // the capture it tests
    int other = -1;                 // EQ, NOT_EQ: the capture compared with, else -1
    std::vector<std::string> text;  // EQ, NOT_EQ: the string; ANY_OF: the strings
    std::regex re;                  // MATCH, NOT_MATCH
};

// A language's compiled highlight query.
struct SyntaxQuery {
    TSQuery* query;
    std::vector<signed char> faces;                // face of each capture, -1: none
    std::vector<std::vector<Predicate>> patterns;  // predicates of each pattern
};

// A change made while a parse is under way: the edit of its tree, and what
// the parse needs to read the text as it was when it began.
struct PendingEdit {
    TSInputEdit edit;
    std::string deleted;  // the bytes the change took out
    size_t inserted;      // the number it put in
};

// The parse state of a buffer in a language.
struct SyntaxState {
    Buffer* bp;
    int lang;
    TSParser* parser;       // null until the first parse
    TSTree* tree;           // the last tree, edited to follow the changes since
    TSQueryCursor* cursor;  // for the display's queries
    bool stale;             // the text changed since `tree` was parsed (or there is none)
    bool parsing;           // a parse was stopped in the parser and goes on from where it stood
    // The parse under way reads the text as it was when it began (so that a
    // change does not make it start again, which for a long first parse
    // typed into would be never ending): its old tree as it was then (a copy
    // of `tree`, or none), and the changes made since, in order, which its
    // tree takes when it is done.
    TSTree* base;
    std::vector<PendingEdit> pending;
    bool failed;            // no parse any more: the text stays plain
    long long deadline;     // clock (ns) at which a parse slice stops
    int checks;             // calls of the progress check in this slice
    // The faces of the span of text the display asked about last, from
    // byte span_start on, by SF_* kind (-1: the default face): found by one
    // query, so that the rows of a window cost one, and kept while the tree
    // stays as it was (forget_span).
    std::vector<signed char> span;
    long long span_start;
};

namespace {

constexpr long long MS = 1000000;
constexpr long long DISPLAY_SLICE = 3 * MS;  // a parse the display waits for
constexpr long long IDLE_SLICE = 8 * MS;     // a parse slice between keys
// Texts this large are not parsed: a tree takes several times the text.
constexpr long long MAX_PARSE_BYTES = 1LL << 28;

long long now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

const char newline[] = "\n";

// The TSInput read: the bytes of bp's text from `byte` on, as many as lie
// together in the store (to the end of their block), none past the end.
const char* read_text(void* payload, uint32_t byte, TSPoint, uint32_t* n) {
    const SyntaxState* st = static_cast<SyntaxState*>(payload);
    size_t len;
    const char* p = store_run(&st->bp->text, byte, &len);
    *n = static_cast<uint32_t>(std::min<size_t>(len, UINT32_MAX));
    return p;
}

// The text of bytes [a, b) of bp, for the predicates.
std::string text_of(SyntaxState* st, uint32_t a, uint32_t b) {
    std::string s;
    while (a < b) {
        uint32_t n = 0;
        const char* p = read_text(st, a, TSPoint {0, 0}, &n);
        if (n == 0) break;
        if (n > b - a) n = b - a;
        s.append(p, n);
        a += n;
    }
    return s;
}

// The progress check of a parse: stops the slice when its time is up or a
// key is waiting.
bool stop_parse(TSParseState* ps) {
    SyntaxState* st = static_cast<SyntaxState*>(ps->payload);
    if (now_ns() >= st->deadline) return true;
    return (++st->checks & 63) == 0 && typahead() > 0;
}

// The parse under way, if any, is given up: the next starts afresh from the
// text as it is.
void stop_parse_under_way(SyntaxState* st) {
    if (st->parsing) ts_parser_reset(st->parser);
    st->parsing = false;
    if (st->base) ts_tree_delete(st->base);
    st->base = nullptr;
    st->pending.clear();
}

// The TSInput read of the parse under way: the bytes of the text as it was
// when the parse began, from `byte` on (as many as lie together), found in
// the text as it is through the changes made since (or in the bytes they
// took out).
const char* read_parsed(void* payload, uint32_t byte, TSPoint p, uint32_t* n) {
    SyntaxState* st = static_cast<SyntaxState*>(payload);
    long long b = byte;
    long long most = -1;  // bytes that lie together in the texts mapped through so far (-1: no limit)
    auto limit = [&most](long long k) { most = most < 0 ? k : std::min(most, k); };
    for (const PendingEdit& pe : st->pending) {
        long long pos = pe.edit.start_byte;
        long long ndel = static_cast<long long>(pe.deleted.size());
        if (b < pos) {
            limit(pos - b);
        } else if (b < pos + ndel) {
            limit(pos + ndel - b);
            *n = static_cast<uint32_t>(most);
            return pe.deleted.data() + (b - pos);
        } else {
            b += static_cast<long long>(pe.inserted) - ndel;
        }
    }
    const char* t = read_text(payload, static_cast<uint32_t>(b), p, n);
    if (most >= 0 && *n > most) *n = static_cast<uint32_t>(most);
    return t;
}

// The span of faces goes: the tree changed.
void forget_span(SyntaxState* st) { st->span.clear(); }

// Every window showing bp is drawn again.
void redraw(Buffer* bp) {
    for (Window* wp = wheadp; wp; wp = wp->next) {
        if (wp->buffer == bp) wp->flags |= WIN_HARD;
    }
}

// Says once why bp's text stays plain, and gives up its parse.
void give_up(SyntaxState* st, const char* why) {
    redraw(st->bp);
    st->failed = true;
    stop_parse_under_way(st);
    if (st->tree) ts_tree_delete(st->tree);
    st->tree = nullptr;
    forget_span(st);
    mlnotice(why);
}

// The capture name's face: the longest of its dotted beginnings that names
// one ("function.method" is a function), -1 for none.
int capture_face(std::string name) {
    static const struct {
        const char* capture;
        int face;
    } map[] = {
        {"comment", SF_COMMENT},
        {"string", SF_STRING},
        {"character", SF_STRING},
        {"text.literal", SF_STRING},
        {"text.uri", SF_STRING},
        {"string.escape", SF_ESCAPE},
        {"escape", SF_ESCAPE},
        {"number", SF_NUMBER},
        {"float", SF_NUMBER},
        {"constant", SF_CONSTANT},
        {"boolean", SF_CONSTANT},
        {"variable.builtin", SF_CONSTANT},
        {"keyword", SF_KEYWORD},
        {"conditional", SF_KEYWORD},
        {"repeat", SF_KEYWORD},
        {"include", SF_KEYWORD},
        {"exception", SF_KEYWORD},
        {"type", SF_TYPE},
        {"constructor", SF_TYPE},
        {"function", SF_FUNCTION},
        {"text.title", SF_TITLE},
    };
    for (;;) {
        for (const auto& m : map) {
            if (name == m.capture) return m.face;
        }
        size_t dot = name.rfind('.');
        if (dot == std::string::npos) return -1;
        name.resize(dot);
    }
}

// The predicates of each pattern of q that colouring needs; the others
// (those that only set properties) are left out and hold.
std::vector<std::vector<Predicate>> predicates(TSQuery* q) {
    std::vector<std::vector<Predicate>> all(ts_query_pattern_count(q));
    for (uint32_t p = 0; p < all.size(); ++p) {
        uint32_t n = 0;
        const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(q, p, &n);
        for (uint32_t i = 0; i < n;) {
            uint32_t j = i;
            while (j < n && steps[j].type != TSQueryPredicateStepTypeDone) ++j;
            // steps[i .. j): the name, then the arguments
            uint32_t len = 0;
            std::string name = steps[i].type == TSQueryPredicateStepTypeString
                ? ts_query_string_value_for_id(q, steps[i].value_id, &len)
                : "";
            auto str = [&](uint32_t k) {
                uint32_t l = 0;
                const char* v = ts_query_string_value_for_id(q, steps[k].value_id, &l);
                return std::string(v, l);
            };
            bool first_capture = j > i + 1 && steps[i + 1].type == TSQueryPredicateStepTypeCapture;
            Predicate pr {};
            bool keep = false;
            if ((name == "match?" || name == "not-match?") && first_capture && j == i + 3
                && steps[i + 2].type == TSQueryPredicateStepTypeString) {
                pr.kind = name == "match?" ? Predicate::MATCH : Predicate::NOT_MATCH;
                try {
                    pr.re = std::regex(str(i + 2), std::regex::ECMAScript | std::regex::optimize);
                    keep = true;
                } catch (const std::regex_error&) { }
            } else if ((name == "eq?" || name == "not-eq?") && first_capture && j == i + 3) {
                pr.kind = name == "eq?" ? Predicate::EQ : Predicate::NOT_EQ;
                if (steps[i + 2].type == TSQueryPredicateStepTypeCapture)
                    pr.other = static_cast<int>(steps[i + 2].value_id);
                else
                    pr.text.push_back(str(i + 2));
                keep = true;
            } else if (name == "any-of?" && first_capture) {
                pr.kind = Predicate::ANY_OF;
                for (uint32_t k = i + 2; k < j; ++k) {
                    if (steps[k].type == TSQueryPredicateStepTypeString) pr.text.push_back(str(k));
                }
                keep = true;
            }
            if (keep) {
                pr.capture = steps[i + 1].value_id;
                all[p].push_back(std::move(pr));
            }
            i = j + 1;
        }
    }
    return all;
}

// The highlight query of language `lang`, compiled the first time; null
// when it cannot be (said once).
SyntaxQuery* query_of(int lang) {
    if (syntax_queries[lang] || syntax_broken[lang]) return syntax_queries[lang];
    const Language& l = languages[lang];
    std::string src;
    for (const char* part : l.query) {
        if (part) src += part, src += '\n';
    }
    uint32_t offset = 0;
    TSQueryError err = TSQueryErrorNone;
    TSQuery* q = ts_query_new(l.grammar(), src.data(), static_cast<uint32_t>(src.size()), &offset, &err);
    if (!q) {
        syntax_broken[lang] = true;
        char msg[NSTRING];
        std::snprintf(
            msg, sizeof msg, "[Highlights of %s not understood at byte %u: no colour]", l.name, offset);
        mlnotice(msg);
        return nullptr;
    }
    SyntaxQuery* sq = new SyntaxQuery {q, {}, predicates(q)};
    for (uint32_t i = 0; i < ts_query_capture_count(q); ++i) {
        uint32_t len = 0;
        const char* name = ts_query_capture_name_for_id(q, i, &len);
        sq->faces.push_back(static_cast<signed char>(capture_face(std::string(name, len))));
    }
    syntax_queries[lang] = sq;
    return sq;
}

// True when the match's predicates hold.
bool holds(SyntaxState* st, const SyntaxQuery* sq, const TSQueryMatch& m) {
    for (const Predicate& pr : sq->patterns[m.pattern_index]) {
        auto node_text = [&](uint32_t capture, bool* found) {
            for (uint16_t i = 0; i < m.capture_count; ++i) {
                if (m.captures[i].index == capture) {
                    *found = true;
                    TSNode n = m.captures[i].node;
                    return text_of(st, ts_node_start_byte(n), ts_node_end_byte(n));
                }
            }
            *found = false;
            return std::string();
        };
        bool found = false;
        std::string t = node_text(pr.capture, &found);
        if (!found) continue;
        bool ok = true;
        switch (pr.kind) {
        case Predicate::MATCH: ok = std::regex_search(t, pr.re); break;
        case Predicate::NOT_MATCH: ok = !std::regex_search(t, pr.re); break;
        case Predicate::EQ:
        case Predicate::NOT_EQ: {
            bool f2 = true;
            std::string o = pr.other >= 0 ? node_text(static_cast<uint32_t>(pr.other), &f2) : pr.text[0];
            ok = (t == o) == (pr.kind == Predicate::EQ);
            break;
        }
        case Predicate::ANY_OF:
            ok = false;
            for (const std::string& s : pr.text) ok = ok || s == t;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Makes bp's parser; false (said once) when the grammar does not load.
bool make_parser(SyntaxState* st) {
    if (st->parser) return true;
    if (syntax_broken[st->lang] || !query_of(st->lang)) {
        st->failed = true;
        return false;
    }
    st->parser = ts_parser_new();
    if (!ts_parser_set_language(st->parser, languages[st->lang].grammar())) {
        syntax_broken[st->lang] = true;
        char msg[NSTRING];
        std::snprintf(
            msg, sizeof msg, "[Grammar of %s is of another version: no colour]", languages[st->lang].name);
        give_up(st, msg);
        return false;
    }
    st->cursor = ts_query_cursor_new();
    return true;
}

// Runs bp's parse for up to `slice` ns (-1: to the end, and the parses of
// the changes made meanwhile); true when it made a new tree (which is of
// bp's text unless bp is still stale).
bool parse(SyntaxState* st, long long slice) {
    if (st->failed || !st->stale) return false;
    if (!make_parser(st)) return false;
    if (!st->parsing && !st->tree && st->bp->text.nbytes > MAX_PARSE_BYTES) {
        give_up(st, "[Too large to colour]");
        return false;
    }
    if (!st->parsing) {
        // A parse begins: from the tree as it is now, over the text as it is.
        st->base = st->tree ? ts_tree_copy(st->tree) : nullptr;
        st->pending.clear();
    }
    st->deadline = slice < 0 ? (1LL << 62) : now_ns() + slice;
    st->checks = 0;
    TSInput input {st, read_parsed, TSInputEncodingUTF8, nullptr};
    TSParseOptions opts {st, stop_parse};
    TSTree* t = ts_parser_parse_with_options(st->parser, st->base, input, opts);
    if (!t) {
        if (now_ns() < st->deadline && typahead() <= 0) {
            give_up(st, "[Parse failed: no colour]");
            return false;
        }
        st->parsing = true;  // goes on from here in the next slice
        return false;
    }
    // The new tree takes the changes made while it was parsed; when there
    // were some, a parse of them is due.
    for (const PendingEdit& pe : st->pending) ts_tree_edit(t, &pe.edit);
    bool more = !st->pending.empty();
    st->parsing = false;
    stop_parse_under_way(st);
    // Rows other than the changed ones may change colour with the new tree.
    // The windows are drawn again rather than the trees compared: the rows
    // shown cost one query (the span), while a comparison of the trees walks
    // every node the parse made anew, which for a long file is most of its
    // top-level ones.
    redraw(st->bp);
    if (st->tree) ts_tree_delete(st->tree);
    forget_span(st);
    st->tree = t;
    st->stale = more;
    if (more && slice < 0) parse(st, slice);
    return true;
}

// The point (row, byte column) of byte `pos` of bp's text. Only the text
// before pos counts, which a change at pos leaves as it was whether the
// history tells of it before or after making it.
TSPoint point_of(SyntaxState* st, long long pos) {
    LineRef lp;
    int off;
    lat_byte(st->bp, pos, &lp, &off);
    return TSPoint {static_cast<uint32_t>(lnumber(st->bp, lp) - 1), static_cast<uint32_t>(off)};
}

// The point after `n` bytes of text `t` from point p.
TSPoint advance(TSPoint p, const char* t, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (t[i] == '\n') {
            ++p.row;
            p.column = 0;
        } else {
            ++p.column;
        }
    }
    return p;
}

// The follower of changes: the tree is edited to match and a new parse is
// due; a parse under way goes on over the text as it was, and is told of
// the change for when it is done.
void changed(Buffer* bp, long long pos, const char* del, size_t ndel, const char* ins, size_t nins) {
    SyntaxState* st = bp->syntax;
    if (!st) return;
    forget_span(st);
    st->stale = true;
    if (!st->tree && !st->parsing) return;
    if ((ndel > 0 && !del) || (nins > 0 && !ins)
        || pos + static_cast<long long>(ndel + nins) > MAX_PARSE_BYTES) {
        // The bytes are not at hand: parse afresh.
        stop_parse_under_way(st);
        if (st->tree) ts_tree_delete(st->tree);
        st->tree = nullptr;
        return;
    }
    TSPoint start = point_of(st, pos);
    TSInputEdit e {static_cast<uint32_t>(pos), static_cast<uint32_t>(pos + static_cast<long long>(ndel)),
        static_cast<uint32_t>(pos + static_cast<long long>(nins)), start, advance(start, del, ndel),
        advance(start, ins, nins)};
    if (st->tree) ts_tree_edit(st->tree, &e);
    if (st->parsing) st->pending.push_back(PendingEdit {e, std::string(del ? del : "", ndel), nins});
}

// The most rows a window shows, and the most bytes a span holds: a span
// covers the rows of a window of short lines; a longer line ends it.
int span_rows() { return std::max(term.rows, 1); }
constexpr long long SPAN_BYTES = 4096;

// Finds the faces of the span that begins at byte `start` of bp's text, at
// offset lo of line lp, and takes in at least the bytes to offset hi: lp
// and the lines after it that a window may show below it, each whole, as
// far as SPAN_BYTES (a longer line ends it; of lp then only the part asked
// for). One query of the highlights over them all.
void find_span(SyntaxState* st, SyntaxQuery* sq, LineRef lp, int lo, int hi, long long start) {
    Buffer* bp = st->bp;
    long long end = start + (hi - lo);
    long long at = start - lo;  // where line r starts
    LineRef r = lp;
    for (int rows = 1; !lisheader(bp, r) && rows <= span_rows(); ++rows) {
        long long next = at + llength(bp, r) + 1;
        if (next - start > SPAN_BYTES) break;
        end = std::max(end, next);
        at = next;
        r = lnext(bp, r);
    }
    st->span.assign(static_cast<size_t>(end - start), -1);
    st->span_start = start;
    ts_query_cursor_set_byte_range(st->cursor, static_cast<uint32_t>(start), static_cast<uint32_t>(end));
    ts_query_cursor_exec(st->cursor, sq->query, ts_tree_root_node(st->tree));
    TSQueryMatch m;
    uint32_t ci = 0;
    // The first pattern that colours a node wins; a node inside it colours
    // over it. Captures come in the order of their starts, so a node seen
    // before has the start of the ones painted last.
    uint32_t painted_at = 0;
    std::vector<uint32_t> painted;  // the ends of the nodes painted that start at painted_at
    while (ts_query_cursor_next_capture(st->cursor, &m, &ci)) {
        const TSQueryCapture& c = m.captures[ci];
        int face = sq->faces[c.index];
        if (face < 0) continue;
        uint32_t a = ts_node_start_byte(c.node), b = ts_node_end_byte(c.node);
        if (a != painted_at) painted.clear(), painted_at = a;
        if (std::find(painted.begin(), painted.end(), b) != painted.end() || !holds(st, sq, m)) continue;
        painted.push_back(b);
        long long from = std::max<long long>(a, start) - start;
        long long to = std::min<long long>(b, end) - start;
        if (from < to) std::fill(st->span.begin() + from, st->span.begin() + to, static_cast<signed char>(face));
    }
}

}  // namespace

int syntax_language(const Buffer* bp) { return bp->syntax ? bp->syntax->lang : -1; }

bool syntax_shown() { return syncolor && term.colors >= 8; }

void syntax_choose(Buffer* bp) {
    LineRef first = lfirst(bp);
    bool none = lisheader(bp, first);
    int lang = syntax_detect(bp->file_name, none ? "" : ltext(bp, first), none ? 0 : llength(bp, first));
    syntax_set(bp, syntax_name(lang));
}

bool syntax_set(Buffer* bp, const char* name) {
    int lang = -1;
    for (int i = 0; i < NSYNTAX; ++i) {
        if (std::strcmp(name, languages[i].name) == 0) lang = i;
    }
    if (lang < 0 && name[0]) return false;
    if (syntax_language(bp) == lang) return true;
    syntax_free(bp);
    if (lang >= 0) {
        bp->syntax = new SyntaxState {};
        bp->syntax->bp = bp;
        bp->syntax->lang = lang;
        bp->syntax->stale = true;
        bp->language = syntax_name(lang);
    }
    redraw(bp);
    for (Window* wp = wheadp; wp; wp = wp->next)
        if (wp->buffer == bp) wp->flags |= WIN_MODE;  // the ruler names the language
    return true;
}

void syntax_start() { undo_listen({changed, true}); }

void syntax_reset(Buffer* bp) {
    SyntaxState* st = bp->syntax;
    if (!st) return;
    stop_parse_under_way(st);
    if (st->tree) ts_tree_delete(st->tree);
    st->tree = nullptr;
    st->stale = true;
    forget_span(st);
}

void syntax_free(Buffer* bp) {
    SyntaxState* st = bp->syntax;
    if (!st) return;
    stop_parse_under_way(st);
    if (st->tree) ts_tree_delete(st->tree);
    if (st->parser) ts_parser_delete(st->parser);
    if (st->cursor) ts_query_cursor_delete(st->cursor);
    delete st;
    bp->syntax = nullptr;
    bp->language = nullptr;
}

int syntax_idle() {
    if (!syntax_shown()) return -1;
    // The buffers on screen first.
    for (int pass = 0; pass < 2; ++pass) {
        for (Buffer* bp = bheadp; bp; bp = bp->next) {
            SyntaxState* st = bp->syntax;
            if (!st || st->failed || !st->stale || (bp->windows > 0) != (pass == 0)) continue;
            if (!parse(st, IDLE_SLICE)) return 0;
            if (bp->windows > 0) {  // shown as soon as there is a new tree
                redraw(bp);
                if (!starting && prompt_shown.prompt == nullptr) update(false);
            }
            return 0;
        }
    }
    return -1;
}

void syntax_recolor(Buffer* bp) {
    SyntaxState* st = bp->syntax;
    if (st && !st->failed && syntax_shown() && st->stale && !st->parsing) parse(st, DISPLAY_SLICE);
}

bool syntax_faces_of(Buffer* bp, LineRef lp, int lo, int hi, Face* faces) {
    SyntaxState* st = bp->syntax;
    lo = std::max(lo, 0);
    hi = std::min(hi, llength(bp, lp));
    if (!st || st->failed || !syntax_shown() || hi <= lo || !st->tree) return false;
    SyntaxQuery* sq = query_of(st->lang);
    if (!sq) return false;
    long long start = lbyte(bp, lp, lo);
    long long end = start + (hi - lo);
    if (end > MAX_PARSE_BYTES) return false;
    if (start < st->span_start || end > st->span_start + static_cast<long long>(st->span.size()))
        find_span(st, sq, lp, lo, hi, start);
    const signed char* kinds = st->span.data() + (start - st->span_start);
    bool any = false;
    for (int i = 0; i < hi - lo; ++i) {
        faces[i] = kinds[i] < 0 ? Face {} : syntax_faces[kinds[i]];
        any = any || kinds[i] >= 0;
    }
    return any;
}

bool syntax_line_faces(Buffer* bp, LineRef lp, Face* faces) {
    return syntax_faces_of(bp, lp, 0, llength(bp, lp), faces);
}

bool syntax_parse_now(Buffer* bp) {
    if (!bp->syntax) return false;
    parse(bp->syntax, -1);
    return bp->syntax->tree && !bp->syntax->stale;
}

std::string syntax_tree_text(Buffer* bp) {
    if (!bp->syntax || !bp->syntax->tree) return "";
    char* s = ts_node_string(ts_tree_root_node(bp->syntax->tree));
    std::string t = s;
    std::free(s);
    return t;
}

#else  // built without the grammars: languages are known, nothing is parsed

struct SyntaxState {
    int lang;
};

int syntax_language(const Buffer* bp) { return bp->syntax ? bp->syntax->lang : -1; }
bool syntax_shown() { return false; }
void syntax_choose(Buffer* bp) {
    LineRef first = lfirst(bp);
    bool none = lisheader(bp, first);
    syntax_set(bp,
        syntax_name(
            syntax_detect(bp->file_name, none ? "" : ltext(bp, first), none ? 0 : llength(bp, first))));
}
bool syntax_set(Buffer* bp, const char* name) {
    int lang = -1;
    for (int i = 0; i < NSYNTAX; ++i) {
        if (std::strcmp(name, languages[i].name) == 0) lang = i;
    }
    if (lang < 0 && name[0]) return false;
    syntax_free(bp);
    if (lang >= 0) {
        bp->syntax = new SyntaxState {lang};
        bp->language = syntax_name(lang);
    }
    return true;
}
void syntax_start() { }
void syntax_recolor(Buffer*) { }
void syntax_reset(Buffer*) { }
void syntax_free(Buffer* bp) {
    delete bp->syntax;
    bp->syntax = nullptr;
    bp->language = nullptr;
}
int syntax_idle() { return -1; }
bool syntax_faces_of(Buffer*, LineRef, int, int, Face*) { return false; }
bool syntax_line_faces(Buffer*, LineRef, Face*) { return false; }
bool syntax_parse_now(Buffer*) { return false; }
std::string syntax_tree_text(Buffer*) { return ""; }

#endif

std::string syntax_faces_text() {
    std::string s;
    for (int i = 0; i < NSFACES; ++i) {
        const Face& f = syntax_faces[i];
        if (i) s += ' ';
        s += face_names[i];
        s += '=';
        s += f.fg == COLOR_DEFAULT ? std::string("default") : std::to_string(f.fg);
        if (f.attrs & FACE_BOLD) s += ",bold";
        if (f.attrs & FACE_UNDERLINE) s += ",underline";
    }
    return s;
}

bool syntax_set_faces(const char* spec) {
    Face faces[NSFACES];
    std::memcpy(faces, syntax_faces, sizeof faces);
    for (const char* p = spec; *p;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        const char* e = p;
        while (*e && *e != ' ' && *e != '\t') ++e;
        std::string part(p, static_cast<size_t>(e - p));
        p = e;
        size_t eq = part.find('=');
        if (eq == std::string::npos) return false;
        int which = -1;
        for (int i = 0; i < NSFACES; ++i) {
            if (part.compare(0, eq, face_names[i]) == 0 && std::strlen(face_names[i]) == eq) which = i;
        }
        if (which < 0) return false;
        Face f {COLOR_DEFAULT, COLOR_DEFAULT, 0};
        std::string rest = part.substr(eq + 1) + ",";
        bool colour = false;
        for (size_t i = 0, j; (j = rest.find(',', i)) != std::string::npos; i = j + 1) {
            std::string w = rest.substr(i, j - i);
            if (w == "bold") {
                f.attrs |= FACE_BOLD;
            } else if (w == "underline") {
                f.attrs |= FACE_UNDERLINE;
            } else if (w == "default" && !colour) {
                colour = true;
            } else if (!w.empty() && !colour && std::strspn(w.c_str(), "0123456789") == w.size()
                && w.size() <= 3 && std::atoi(w.c_str()) <= 254) {
                f.fg = static_cast<std::uint8_t>(std::atoi(w.c_str()));
                colour = true;
            } else {
                int c = -1;
                for (int k = 0; k < NCOLORS; ++k) {
                    if (strcasecmp(w.c_str(), cname[k]) == 0) c = k;
                }
                if (c < 0 || colour) return false;
                f.fg = static_cast<std::uint8_t>(c);
                colour = true;
            }
        }
        faces[which] = f;
    }
    std::memcpy(syntax_faces, faces, sizeof faces);
    for (Window* wp = wheadp; wp; wp = wp->next) wp->flags |= WIN_HARD;
    return true;
}
