#include "core/db/SqliteText.h"

#include <sqlite3.h>

#include <QChar>
#include <memory>
#include <string>

// Why a collation of our own name rather than a replacement of the built-in NOCASE on each
// connection (which SQLite allows, and which would need no change to the schema): the file's
// indexes would then be sorted by Unicode rules for Orvanta and by ASCII rules for any other
// program that opens it (the sqlite3 shell, a backup or repair tool). Such a program looks rows
// up through those indexes in its own order and misses some, reports the indexes as corrupt, and
// the rows it writes break the order on which Orvanta's look-ups and unique indexes rely. Under a
// name of our own, that program stops with "no such collation sequence: UNOCASE" instead of giving
// other answers. Files made before the collation existed are retyped by a step of the schema.

namespace {

// A byte that begins no valid UTF-8 sequence stands for itself in a range that valid text never
// decodes to (low surrogates), so that different bytes stay different and are written back as
// they were.
constexpr char32_t kStrayByte = 0xDC00;

char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return kStrayByte + c;
    }
    if (end - p < extra)
        return kStrayByte + c;
    for (int i = 0; i < extra; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return kStrayByte + c;
    for (int i = 0; i < extra; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    p += extra;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp >= kStrayByte + 0x80 && cp <= kStrayByte + 0xFF) {
        out += char(cp - kStrayByte);
    } else if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char32_t lowered(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return c >= kStrayByte + 0x80 && c <= kStrayByte + 0xFF ? c : QChar::toLower(c);
}

char32_t uppered(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
    return c >= kStrayByte + 0x80 && c <= kStrayByte + 0xFF ? c : QChar::toUpper(c);
}

// ---- the collation

int compareLowered(void*, int n1, const void* s1, int n2, const void* s2)
{
    auto p = static_cast<const unsigned char*>(s1);
    auto q = static_cast<const unsigned char*>(s2);
    const unsigned char* pe = p + n1;
    const unsigned char* qe = q + n2;
    while (p < pe && q < qe) {
        if ((*p | *q) < 0x80) {
            // Both ASCII (the common case, and as fast as SQLite's own NOCASE).
            if (*p != *q) {
                const char32_t a = lowered(*p);
                const char32_t b = lowered(*q);
                if (a != b)
                    return a < b ? -1 : 1;
            }
            ++p;
            ++q;
            continue;
        }
        const char32_t a = lowered(nextCodePoint(p, pe));
        const char32_t b = lowered(nextCodePoint(q, qe));
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (p < pe)
        return 1;
    return q < qe ? -1 : 0;
}

// ---- like()

constexpr char32_t kAnyRun = 0xFFFFFFFF;   // %
constexpr char32_t kAnyOne = 0xFFFFFFFE;   // _

// A pattern read once per statement (SQLite keeps it beside the constant argument): lower-cased
// characters and the two wildcards.
struct Pattern {
    std::u32string items;
    bool matchesNothing = false;  // an escape character with nothing after it
    bool hasEscape = false;
    char32_t escape = 0;
};

Pattern* readPattern(const unsigned char* p, const unsigned char* end, bool hasEscape, char32_t escape)
{
    auto* out = new Pattern{{}, false, hasEscape, escape};
    while (p < end) {
        const char32_t c = nextCodePoint(p, end);
        if (hasEscape && c == escape) {
            if (p >= end) {
                out->matchesNothing = true;
                break;
            }
            out->items += lowered(nextCodePoint(p, end));
        } else if (c == U'%') {
            out->items += kAnyRun;
        } else if (c == U'_') {
            out->items += kAnyOne;
        } else {
            out->items += lowered(c);
        }
    }
    return out;
}

// The text is read in place, one character at a time, lower-cased as it is compared.
bool matches(const std::u32string& pattern, const unsigned char* text, const unsigned char* end)
{
    size_t pi = 0;
    const unsigned char* ti = text;
    size_t runAt = std::u32string::npos;  // the pattern just after the last %
    const unsigned char* runFrom = text;  // where in the text that % began to match
    while (ti < end) {
        if (pi < pattern.size() && pattern[pi] == kAnyRun) {
            runAt = ++pi;
            runFrom = ti;
            continue;
        }
        if (pi < pattern.size()) {
            const unsigned char* next = ti;
            const char32_t c = *next < 0x80 ? lowered(*next++) : lowered(nextCodePoint(next, end));
            if (pattern[pi] == kAnyOne || pattern[pi] == c) {
                ++pi;
                ti = next;
                continue;
            }
        }
        if (runAt == std::u32string::npos)
            return false;
        pi = runAt;  // let the last % take one character more
        nextCodePoint(runFrom, end);
        ti = runFrom;
    }
    while (pi < pattern.size() && pattern[pi] == kAnyRun)
        ++pi;
    return pi == pattern.size();
}

void dropPattern(void* p) { delete static_cast<Pattern*>(p); }

// like(pattern, text[, escape]): the arguments in SQLite's order for "text LIKE pattern".
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return;  // NULL, as the built-in LIKE answers
    bool hasEscape = false;
    char32_t escape = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const unsigned char* ee = e + sqlite3_value_bytes(argv[2]);
        if (e < ee)
            escape = nextCodePoint(e, ee);
        if (e != ee || escape == 0) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        hasEscape = true;
    }

    auto* kept = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<Pattern> made;
    if (!kept || kept->hasEscape != hasEscape || kept->escape != escape) {
        const auto* p = sqlite3_value_text(argv[0]);
        const int bytes = sqlite3_value_bytes(argv[0]);
        if (bytes > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        made.reset(readPattern(p, p + bytes, hasEscape, escape));
    }
    const Pattern& pattern = made ? *made : *kept;
    const auto* text = sqlite3_value_text(argv[1]);
    const int textBytes = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, !pattern.matchesNothing && matches(pattern.items, text, text + textBytes) ? 1 : 0);
    if (made)
        sqlite3_set_auxdata(ctx, 0, made.release(), dropPattern);  // SQLite owns it from here
}

// ---- upper() and lower()

template <char32_t (*Map)(char32_t)>
void mapFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    std::string out;
    out.reserve(size_t(bytes));
    for (const unsigned char* s = text; s < text + bytes;)
        appendUtf8(out, Map(nextCodePoint(s, text + bytes)));
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

bool registerUnicodeText(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, compareLowered, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, mapFunction<lowered>, nullptr, nullptr, nullptr)
               == SQLITE_OK
        && sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, mapFunction<uppered>, nullptr, nullptr, nullptr)
               == SQLITE_OK;
}
