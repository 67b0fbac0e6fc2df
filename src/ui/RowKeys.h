#pragma once

#include "core/db/RowTable.h"

#include <QSet>
#include <QString>
#include <QVariant>

// Rows of a grid's table found by their key: the rows a notice named, the records a user selected.
namespace rowkeys {

// A row's key in column `c`: a whole number as its digits, a text trimmed.
QString keyOf(const RowTable& t, int r, int c);
// The same of a key given as a value.
QString keyOf(const QVariant& v);

// Keys asked of every row of a table: a whole number without making a text, a text first by its
// hash.
class NamedKeys {
public:
    explicit NamedKeys(const QVariantList& keys);
    bool holds(const RowTable& t, int r, int c) const;
    // Whether a row of a table keyed by its key's column (RowTable::keyBy) may hold one of the
    // keys, by the row's digest: a row none of them shares is told apart without its characters
    // being read; holds() says of the others.
    bool mayHold(quint32 digest) const { return digest == 0 || m_digests.contains(digest); }

private:
    QSet<QString> m_texts;
    QSet<size_t> m_hashes;
    QSet<qint64> m_numbers;
    QSet<quint32> m_digests;
};

}  // namespace rowkeys
