#include "core/db/ServerOrder.h"

#include "core/db/Database.h"
#include "core/db/RowTable.h"

#include <algorithm>
#include <vector>

namespace {

// ---- the keys, as the statement reads them

void appendText(QString& out, QStringView s)
{
    out += QLatin1Char('"');
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u == u'"' || u == u'\\') {
            out += QLatin1Char('\\');
            out += ch;
        } else if (u < 0x20) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += ch;
        }
    }
    out += QLatin1Char('"');
}

// A cell of a key: a text as a string, a whole number as a number (written by hand: a JSON
// number read as a double would not keep a key past 2^53), Null as null. The lists' keys are
// texts and whole numbers.
void appendCell(QString& out, const RowTable& t, int r, int c)
{
    switch (t.tag(r, c)) {
    case RowTable::Tag::Null: out += QLatin1String("null"); return;
    case RowTable::Tag::Int: out += QString::number(t.number(r, c)); return;
    case RowTable::Tag::Text: appendText(out, t.textView(r, c)); return;
    default: appendText(out, t.text(r, c)); return;
    }
}

void appendKey(QString& out, const RowTable& t, int r, const QVector<int>& keys)
{
    out += QLatin1Char('[');
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (k > 0)
            out += QLatin1Char(',');
        appendCell(out, t, r, keys[k]);
    }
    out += QLatin1Char(']');
}

// ---- one row's search

// Past a first guess that missed and its gallop, this many held keys are asked at once, evenly
// apart: each round then narrows the search sixteen times, and 200,000 rows take five rounds.
constexpr int kSpread = 15;

struct Search {
    int lo = 0;  // its place lies in [lo, hi]
    int hi = 0;
    int guess = 0;
    int round = 0;
    bool open() const { return lo < hi; }
};

// The held positions the next round asks of a search, ascending, each in [lo, hi).
QVector<int> probesOf(const Search& s)
{
    QVector<int> at;
    if (s.round == 0) {
        // Its neighbours by the guess: the one before it and the one after.
        for (const int j : {s.guess - 1, s.guess})
            if (j >= s.lo && j < s.hi)
                at << j;
    } else if (s.round == 1) {
        // Missed: galloping away from the guess, so that a near miss costs one round more.
        if (s.lo > s.guess) {
            for (qint64 step = 1; s.lo + step - 1 < s.hi; step *= 2)
                at << int(s.lo + step - 1);
        } else {
            for (qint64 step = 1; s.hi - step >= s.lo; step *= 2)
                at.prepend(int(s.hi - step));
        }
    } else if (const int width = s.hi - s.lo; width <= kSpread) {
        for (int j = s.lo; j < s.hi; ++j)
            at << j;
    } else {
        for (int k = 1; k <= kSpread; ++k)
            at << int(s.lo + qint64(width) * k / (kSpread + 1));
    }
    return at;
}

}  // namespace

ServerOrder::ServerOrder(Database& db, const NamedQuery& compare)
    : m_db(db.dialect().isPostgres() ? &db : nullptr), m_compare(&compare)
{
}

Result<QVector<QVector<int>>> ServerOrder::ranked(const QString& groups, const QVector<int>& sizes) const
{
    auto read = m_db->select(*m_compare, {groups});
    if (!read)
        return read.error();
    QVector<QVector<int>> out;
    out.reserve(sizes.size());
    for (const int n : sizes)
        out << QVector<int>(n, 1);
    for (const auto& row : read->rows) {
        const qint64 g = row.value(0).toLongLong() - 1, m = row.value(1).toLongLong() - 1;
        if (g >= 0 && g < out.size() && m >= 0 && m < out[g].size())
            out[g][m] = row.value(2).toInt();
    }
    return out;
}

Result<QVector<int>> ServerOrder::places(const RowTable& listed, const QVector<int>& held, const RowTable& incoming,
                                         const QVector<int>& rows, const QVector<int>& keys,
                                         const QVector<int>& guesses) const
{
    const int n = int(held.size());
    std::vector<Search> searches(size_t(rows.size()));
    for (size_t i = 0; i < searches.size(); ++i) {
        searches[i].hi = n;
        searches[i].guess = std::clamp(guesses.value(qsizetype(i)), 0, n);
        if (!m_db)
            searches[i].lo = searches[i].hi = searches[i].guess;
    }
    for (;;) {
        // Every search still open asks its probes, all of them in one statement: each probe a group
        // of two, the row placed and the held row.
        QString pairs = QStringLiteral("[");
        std::vector<std::pair<size_t, int>> asked;  // the search and the held position of each pair
        for (size_t i = 0; i < searches.size(); ++i) {
            if (!searches[i].open())
                continue;
            for (const int j : probesOf(searches[i])) {
                if (!asked.empty())
                    pairs += QLatin1Char(',');
                pairs += QLatin1Char('[');
                appendKey(pairs, incoming, rows[qsizetype(i)], keys);
                pairs += QLatin1Char(',');
                appendKey(pairs, listed, held[j], keys);
                pairs += QLatin1Char(']');
                asked.emplace_back(i, j);
            }
            ++searches[i].round;
        }
        if (asked.empty())
            break;
        pairs += QLatin1Char(']');
        auto answered = ranked(pairs, QVector<int>(qsizetype(asked.size()), 2));
        if (!answered)
            return answered.error();
        for (size_t k = 0; k < asked.size(); ++k) {
            Search& s = searches[asked[k].first];
            const int j = asked[k].second;
            // The held row ranks first when it orders before the row placed, or alike.
            if ((*answered)[qsizetype(k)][1] == 1)
                s.lo = std::max(s.lo, j + 1);
            else
                s.hi = std::min(s.hi, j);
        }
    }
    QVector<int> out;
    out.reserve(qsizetype(searches.size()));
    for (const Search& s : searches)
        out << s.lo;
    return out;
}

Result<QVector<QVector<int>>> ServerOrder::ranks(const RowTable& table, const QVector<QVector<int>>& groups,
                                                 const QVector<int>& keys) const
{
    QVector<int> sizes;
    for (const QVector<int>& g : groups)
        sizes << int(g.size());
    if (!m_db || groups.isEmpty()) {
        QVector<QVector<int>> same;
        for (const int n : sizes)
            same << QVector<int>(n, 1);
        return same;
    }
    QString json = QStringLiteral("[");
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0)
            json += QLatin1Char(',');
        json += QLatin1Char('[');
        for (qsizetype m = 0; m < groups[g].size(); ++m) {
            if (m > 0)
                json += QLatin1Char(',');
            appendKey(json, table, groups[g][m], keys);
        }
        json += QLatin1Char(']');
    }
    json += QLatin1Char(']');
    return ranked(json, sizes);
}
