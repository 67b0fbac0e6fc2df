#pragma once

#include "core/db/Database.h"
#include "core/db/PlainBuffer.h"

#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <vector>

// A snapshot of rows held compactly, for the grids of long lists (stock lines, orders,
// despatches, invoices, returns, credits, purchase orders). A cell is eight bytes and a tag:
// a whole number, a real, an amount (ten-thousandths), a date and time or a Null in place, a
// text as an offset into one buffer of characters shared by every cell, with no allocation of
// its own. Values come back as a RowSet would hold them (whole numbers as qint64, dates as
// QDateTime, texts and amounts as QString).
class RowTable {
public:
    enum class Tag : quint8 { Null, Int, Real, Text, LocalDateTime, UtcDateTime, Other, Amount };

    RowTable() = default;
    explicit RowTable(const RowSet& rows);

    // Reads every remaining row of a cursor; fails with the cursor's error.
    static Result<RowTable> read(Cursor& cursor);
    static Result<RowTable> read(Result<Cursor> cursor);

    const QStringList& columns() const { return m_columns; }
    void setColumns(const QStringList& columns);
    int size() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    int columnCount() const { return int(m_columns.size()); }
    int column(const QString& name) const;  // without regard to case; -1 when absent

    QVariant value(int row, int column) const;
    // What QVariant::toString would give for the value ("" for Null).
    QString text(int row, int column) const;
    Tag tag(int row, int column) const { return m_tags[cell(row, column)]; }
    // The whole number, the real's bits, the amount in ten-thousandths or the date's instant key
    // (days and milliseconds, in the order of time) of a cell of that tag.
    qint64 number(int row, int column) const { return qint64(m_cells[cell(row, column)]); }
    double real(int row, int column) const;
    // A text cell's characters (valid until the table changes).
    QStringView textView(int row, int column) const;

    // The rows as a RowSet, for a rule that reads a grid's rows.
    RowSet toRowSet() const;

    void appendRow(const QVector<QVariant>& values);
    void setRow(int row, const QVector<QVariant>& values);
    void removeRow(int row);
    // A row of another table with the same columns (or more, the first of them taken), each cell
    // as it holds it: an amount stays an amount, a date a date.
    void appendRowFrom(const RowTable& other, int otherRow);
    void setRowFrom(int row, const RowTable& other, int otherRow);
    // The first `count` columns of every row, each cell as this table holds it.
    RowTable leading(int count) const;
    // The row at `from` moved to `to`, the rows between shifting by one.
    void moveRow(int from, int to);
    // Puts the rows in a new order: the row at order[i] goes to place i.
    void permute(const std::vector<int>& order);
    void clear();

    // Each row's key in `column` kept as a digest beside the rows, in step with every change of the
    // table from here on, so that the few rows of a notice's keys are found among many without
    // reading every row's characters. Made on the thread that reads a long list, or at the first
    // look-up.
    void keyBy(int column);
    int keyColumn() const { return m_keyColumn; }
    quint32 keyDigest(int row) const { return m_keys[size_t(row)]; }
    // A key's digest: a text by its characters with the white space around them trimmed, a whole
    // number by its value. Equal keys have equal digests; a cell of another kind has 0.
    static quint32 textDigest(QStringView trimmed);
    static quint32 numberDigest(qint64 number);

    // Bytes held (for the benchmarks' memory report).
    qint64 bytes() const;

private:
    size_t cell(int row, int column) const { return size_t(row) * size_t(m_columns.size()) + size_t(column); }
    void store(size_t at, const QVariant& v);
    void appendText(size_t at, QStringView s);
    void appendUtf8(size_t at, const char* s, qsizetype size);
    void takeKey(int row);

    QStringList m_columns;
    int m_rows = 0;
    PlainBuffer<quint64> m_cells;
    PlainBuffer<Tag> m_tags;
    PlainBuffer<char16_t> m_chars;  // each text: its length in two units, then its units
    std::vector<QVariant> m_other;  // values of no compact kind (blobs, flags of type bool, ...)
    int m_keyColumn = -1;
    PlainBuffer<quint32> m_keys;  // a digest a row while keyed (keyBy)
};
