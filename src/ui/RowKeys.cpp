/*
 * Brings key cells and key values to one text form, so that a number 42 and a text " 42 " in a
 * table give the same key, and tests rows against a set of such keys.
 */
#include "ui/RowKeys.h"

#include "core/TextHelpers.h"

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
    // A string skips the number conversion, which would turn "007" into 7.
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
        m_digests.insert(RowTable::textDigest(t));
        bool whole = false;
        if (const qint64 n = t.toLongLong(&whole); whole) {
            m_numbers.insert(n);
            // An Int cell is matched by number, so a key "42" leaves both digests for mayHold().
            m_digests.insert(RowTable::numberDigest(n));
        }
    }
}

bool NamedKeys::holds(const RowTable& t, int r, int c) const
{
    switch (t.tag(r, c)) {
    case RowTable::Tag::Int: return m_numbers.contains(t.number(r, c));
    case RowTable::Tag::Text: {
        const QStringView v = t.textView(r, c).trimmed();
        // Equal hashes don't prove equal texts, so m_texts decides; the hash spares most misses a
        // QString.
        return m_hashes.contains(qHash(v)) && m_texts.contains(v.toString());
    }
    default: return m_texts.contains(keyOf(t, r, c));
    }
}

}  // namespace rowkeys
