#include "core/db/SqliteText.h"

#include <QChar>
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

// The pattern as lower-cased characters and the two wildcards; false when it cannot match
// anything (an escape character with nothing after it).
bool readPattern(const unsigned char* p, const unsigned char* end, bool hasEscape, char32_t escape,
                 std::u32string& out)
{
    out.clear();
    while (p < end) {
        const char32_t c = nextCodePoint(p, end);
        if (hasEscape && c == escape) {
            if (p >= end)
                return false;
            out += lowered(nextCodePoint(p, end));
        } else if (c == U'%') {
            out += kAnyRun;
        } else if (c == U'_') {
            out += kAnyOne;
        } else {
            out += lowered(c);
        }
    }
    return true;
}

bool matches(const std::u32string& pattern, const std::u32string& text)
{
    size_t pi = 0;
    size_t ti = 0;
    size_t runAt = std::u32string::npos;  // the pattern just after the last %
    size_t runFrom = 0;                   // where in the text that % began to match
    while (ti < text.size()) {
        if (pi < pattern.size() && pattern[pi] == kAnyRun) {
            runAt = ++pi;
            runFrom = ti;
        } else if (pi < pattern.size() && (pattern[pi] == kAnyOne || pattern[pi] == text[ti])) {
            ++pi;
            ++ti;
        } else if (runAt != std::u32string::npos) {
            pi = runAt;  // let the last % take one character more
            ti = ++runFrom;
        } else {
            return false;
        }
    }
    while (pi < pattern.size() && pattern[pi] == kAnyRun)
        ++pi;
    return pi == pattern.size();
}

// like(pattern, text[, escape]): the arguments in SQLite's order for "text LIKE pattern".
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return;  // NULL, as the built-in LIKE answers
    const auto* pattern = sqlite3_value_text(argv[0]);
    const int patternBytes = sqlite3_value_bytes(argv[0]);
    if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const auto* text = sqlite3_value_text(argv[1]);
    const int textBytes = sqlite3_value_bytes(argv[1]);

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

    thread_local std::u32string p;
    thread_local std::u32string t;
    if (!readPattern(pattern, pattern + patternBytes, hasEscape, escape, p)) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    t.clear();
    for (const unsigned char* s = text; s < text + textBytes;)
        t += lowered(nextCodePoint(s, text + textBytes));
    sqlite3_result_int(ctx, matches(p, t) ? 1 : 0);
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
