#pragma once

#include "core/db/RowTable.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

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

private:
    QSet<QString> m_texts;
    QSet<size_t> m_hashes;
    QSet<qint64> m_numbers;
};

// The rows of a table by their key in one column, as NamedKeys finds them, without going through
// the table: a notice that names one row of a list of 200,000 costs one look-up. Each row has an
// identity of its own that its key is filed under, and the index follows every row put in, taken
// out or moved where it goes, so its look-ups stay right as the rows stand.
class KeyIndex {
public:
    // The rows of `t` as they stand, by their key in column `c`.
    KeyIndex(const RowTable& t, int c);

    int column() const { return m_column; }
    // The rows whose key is one of `keys` (as NamedKeys holds them), in the table's order.
    QVector<int> rowsOf(const QVariantList& keys) const;

    // Row `row` of `t` was put in there, the rows from there on each one further down.
    void inserted(const RowTable& t, int row);
    // Row `row` is about to be taken out.
    void removing(int row);
    // The row at `from` went to `to`, the rows between shifting by one (RowTable::moveRow).
    void moved(int from, int to);
    // Row `row` of `t` holds new values: its key may have changed.
    void changed(const RowTable& t, int row);

private:
    struct Filed {
        bool number = false;
        qint64 value = 0;
        QString text;
    };
    static Filed keyAt(const RowTable& t, int r, int c);
    void file(qint32 id, Filed key);
    void unfile(qint32 id);
    // The rows from `first` to `last` take the places their identities now stand at.
    void renumber(int first, int last);

    int m_column;
    std::vector<qint32> m_idAt;   // by row
    std::vector<qint32> m_rowOf;  // by identity, -1 once taken out
    std::vector<Filed> m_keyOf;   // by identity
    QHash<QString, QVector<qint32>> m_texts;
    QHash<qint64, QVector<qint32>> m_numbers;
};

}  // namespace rowkeys
