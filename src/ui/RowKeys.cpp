#include "ui/RowKeys.h"

#include "core/TextHelpers.h"

#include <algorithm>

namespace rowkeys {

QString keyOf(const RowTable& t, int r, int c)
{
    switch (t.tag(r, c)) {
    case RowTable::Tag::Int: return QString::number(t.number(r, c));
    case RowTable::Tag::Text: return t.textView(r, c).trimmed().toString();
    default: return text::trimKey(t.text(r, c));
    }
}

QString keyOf(const QVariant& v)
{
    if (v.typeId() != QMetaType::QString) {
        bool whole = false;
        const qint64 n = v.toLongLong(&whole);
        if (whole)
            return QString::number(n);
    }
    return text::trimKey(v.toString());
}

NamedKeys::NamedKeys(const QVariantList& keys)
{
    for (const QVariant& k : keys) {
        const QString t = keyOf(k);
        m_texts.insert(t);
        m_hashes.insert(qHash(t));
        bool whole = false;
        if (const qint64 n = t.toLongLong(&whole); whole)
            m_numbers.insert(n);
    }
}

bool NamedKeys::holds(const RowTable& t, int r, int c) const
{
    switch (t.tag(r, c)) {
    case RowTable::Tag::Int: return m_numbers.contains(t.number(r, c));
    case RowTable::Tag::Text: {
        const QStringView v = t.textView(r, c).trimmed();
        return m_hashes.contains(qHash(v)) && m_texts.contains(v.toString());
    }
    default: return m_texts.contains(keyOf(t, r, c));
    }
}

// ---- the index

KeyIndex::KeyIndex(const RowTable& t, int c) : m_column(c)
{
    const int rows = t.size();
    m_idAt.resize(size_t(rows));
    m_rowOf.resize(size_t(rows));
    m_keyOf.reserve(size_t(rows));
    m_texts.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        m_idAt[size_t(r)] = r;
        m_rowOf[size_t(r)] = r;
        m_keyOf.emplace_back();
        file(r, keyAt(t, r, c));
    }
}

KeyIndex::Filed KeyIndex::keyAt(const RowTable& t, int r, int c)
{
    // Filed as NamedKeys::holds asks: a whole number by its value, anything else by its key text.
    if (t.tag(r, c) == RowTable::Tag::Int)
        return {true, t.number(r, c), {}};
    return {false, 0, keyOf(t, r, c)};
}

void KeyIndex::file(qint32 id, Filed key)
{
    if (key.number)
        m_numbers[key.value] << id;
    else
        m_texts[key.text] << id;
    m_keyOf[size_t(id)] = std::move(key);
}

void KeyIndex::unfile(qint32 id)
{
    const Filed& key = m_keyOf[size_t(id)];
    auto drop = [id](auto& hash, const auto& k) {
        auto it = hash.find(k);
        if (it == hash.end())
            return;
        it->removeOne(id);
        if (it->isEmpty())
            hash.erase(it);
    };
    if (key.number)
        drop(m_numbers, key.value);
    else
        drop(m_texts, key.text);
    m_keyOf[size_t(id)] = {};
}

void KeyIndex::renumber(int first, int last)
{
    for (int r = first; r <= last; ++r)
        m_rowOf[size_t(m_idAt[size_t(r)])] = r;
}

QVector<int> KeyIndex::rowsOf(const QVariantList& keys) const
{
    QVector<int> rows;
    QSet<qint32> once;
    auto take = [&](const QVector<qint32>* ids) {
        if (ids)
            for (const qint32 id : *ids)
                if (!once.contains(id)) {
                    once.insert(id);
                    rows << m_rowOf[size_t(id)];
                }
    };
    for (const QVariant& k : keys) {
        const QString text = keyOf(k);
        take(m_texts.contains(text) ? &*m_texts.constFind(text) : nullptr);
        bool whole = false;
        if (const qint64 n = text.toLongLong(&whole); whole && m_numbers.contains(n))
            take(&*m_numbers.constFind(n));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void KeyIndex::inserted(const RowTable& t, int row)
{
    const auto id = qint32(m_keyOf.size());
    m_keyOf.emplace_back();
    m_rowOf.push_back(row);
    m_idAt.insert(m_idAt.begin() + row, id);
    file(id, keyAt(t, row, m_column));
    renumber(row, int(m_idAt.size()) - 1);
}

void KeyIndex::removing(int row)
{
    const qint32 id = m_idAt[size_t(row)];
    unfile(id);
    m_rowOf[size_t(id)] = -1;
    m_idAt.erase(m_idAt.begin() + row);
    renumber(row, int(m_idAt.size()) - 1);
}

void KeyIndex::moved(int from, int to)
{
    const int rows = int(m_idAt.size());
    if (from < 0 || from >= rows || to < 0 || to >= rows || from == to)
        return;
    const qint32 id = m_idAt[size_t(from)];
    m_idAt.erase(m_idAt.begin() + from);
    m_idAt.insert(m_idAt.begin() + to, id);
    renumber(std::min(from, to), std::max(from, to));
}

void KeyIndex::changed(const RowTable& t, int row)
{
    const qint32 id = m_idAt[size_t(row)];
    Filed now = keyAt(t, row, m_column);
    const Filed& was = m_keyOf[size_t(id)];
    if (was.number == now.number && was.value == now.value && was.text == now.text)
        return;
    unfile(id);
    file(id, std::move(now));
}

}  // namespace rowkeys
