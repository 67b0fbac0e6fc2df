#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "core/db/ServerOrder.h"
#include "ui/GridHelpers.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QTableView>
#include <functional>
#include <optional>

// How a list's statement orders its rows (its ORDER BY), for a row put into the list: by the
// columns in turn, each ascending or descending: numbers and dates by value, texts by their
// letters lower-cased (as SQLite's UNOCASE orders them), Null before every value on SQLite and
// after every value on PostgreSQL (`nullAboveAll`). A statement that orders nothing puts a row new
// to the list last. Where the server's collation orders the texts (ServerOrder), this is the first
// guess the server then confirms.
struct ListOrder {
    struct Key {
        int column;
        bool descending = false;
    };
    QVector<Key> keys;
    bool nullAboveAll = false;
};

// A grid's own copy of the rows it was given. Refreshing is explicit: give it new rows.
//
// Every row is held, compactly (see RowTable), rather than fetched as the view scrolls to it:
// a header click sorts all rows by the grid's own rules, which a statement's ORDER BY cannot
// reproduce, and a list read to its end holds no statement open on the database (an open
// SQLite read keeps the write-ahead log from being checkpointed; a PostgreSQL cursor needs a
// transaction kept open). Held compactly, the 150,000 orders of a business some years old take
// 17 MB rather than 60 in QVariants (bench/RESULTS.md has the figures).
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowSetModel(QObject* parent = nullptr);

    void setRows(RowSet rows);
    void setRows(RowTable rows);
    // The rows as the whole list, rows read in no order put first in the order of the list's
    // statement (`order`, compared by `server` where it asks the server, see ServerOrder). The
    // server's error, with nothing done, when it could not compare them.
    Status setRowsInOrder(RowTable rows, const ListOrder& order, const ServerOrder& server);
    void clear();
    const RowTable& table() const { return m_rows; }
    int columnIndex(const QString& name) const { return m_rows.column(name); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const { return value(row, columnIndex(column)); }

    // One row changed or gone, the others staying as they stand (a change to one stock line).
    void setRowValues(int row, const QVector<QVariant>& values);
    void removeRowAt(int row);
    // The rows of `keys` as the list's own statement, restricted to them, reads them now
    // (`fresh`, in the list's order, whose first columns are the model's): a listed row takes its
    // new values where it stands, or moves to where `order` puts it; a listed row `fresh` lacks
    // leaves the list; a row new to the list goes where `order` puts it (where the user's header
    // sort puts it, while the grid is so sorted). The other rows, the sort and the headers stay;
    // the model is not reset, so a view keeps its selection. Rows are found by `keyColumn`: a
    // whole number by its value, a text as keys compare (text::sameKey). False, with nothing done,
    // when the model holds no columns (nothing was listed): `fresh` is then the whole list.
    bool putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order);
    // The same in a list whose statement orders it on the server: while the grid shows the
    // statement's order, a listed row whose sort cells did not change stays where it stands, and
    // every other row goes among the rows that stay where `server` compares it (ServerOrder),
    // whether or not the list holds its neighbour in the table yet; `fresh` may come in any
    // order. The server's error, with nothing done, when it could not compare them.
    Result<bool> putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order,
                         const ServerOrder& server);
    // How many listed rows the last putRows read the key of: the others were told apart by the
    // digests the table keeps of its keys (RowTable::keyBy).
    qsizetype keysReadByLastPut() const { return m_keysRead; }

    // Columns shown as amounts, in the grouped form of the user's locale (formatGridMoney).
    void setMoneyColumns(const QSet<int>& columns);
    // Header captions (the column names unless set); sort marks are added in front.
    void setHeaders(const QStringList& headers);
    QStringList headers() const { return m_headers; }
    // Rows painted in a colour of their own (for example lines at their reorder level).
    void setRowColour(std::function<std::optional<QColor>(int row)> colour);

    // A header click: sorts with the grid rules and puts the mark on the header. A view's
    // selection and current row move with their rows.
    void headerClicked(int column);
    grid::SortState& sortState() { return m_sort; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString displayText(int row, int column) const;
    // How the list is ordered now: by the user's header sort, else by `order`; empty when
    // nothing orders it. Whether row a of the table goes before row b.
    std::function<bool(int a, int b)> orderedBefore(const ListOrder& order) const;
    // Where row `row` of the table goes among the others, the list being in that order.
    int placeAmong(int row, const std::function<bool(int, int)>& before) const;
    // How the server puts the rows read among the listed ones: the rows read that stay where
    // their listed row stands (its sort cells unchanged), and the others in the order they go,
    // each with the row of the table that stays and that it goes just after (-1: the top); rows
    // that go after the same one follow each other in that order.
    struct ServerPlan {
        QVector<int> staying;
        QVector<int> moving;
        QVector<int> after;
    };
    Result<ServerPlan> planByServer(const RowTable& fresh, const QVector<int>& incoming, const QVector<int>& listedOf,
                                    const QVector<int>& listedRows, const ListOrder& order,
                                    const ServerOrder& server) const;
    // Row `r` of `fresh` inserted as row `at`, as a view sees it.
    void insertRowFrom(const RowTable& fresh, int r, int at);
    // Row `row` of the table moved to `to` (counted among the other rows), as a view sees it.
    void moveRowTo(int row, int to);

    RowTable m_rows;
    QStringList m_headers;
    QSet<int> m_money;
    grid::SortState m_sort;
    std::function<std::optional<QColor>(int)> m_colour;
    qsizetype m_keysRead = 0;
};

// The list windows' grid: whole-row selection, header-click sorting, widths by the grid rules.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    RowSetModel* rows() const { return m_model; }
    // Column widths shared out as the list windows do it (see grid::sizeColumns); the hidden
    // column (1-based, 0 for none) is hidden. The grid keeps the rule and shares its width out
    // again whenever it is resized: a window sizes its grid while it is still being built, and
    // only once it is shown at its size is the grid's width the one the user sees.
    void sizeColumns(int col1, double frac1, int col2, double frac2, int hidden);
    // What each column needs to show its heading whole, in twips. The shared-out widths are
    // raised to these where the grid has the room (see grid::keepHeadingsWhole).
    QVector<int> headingTwips() const;
    // The columns of these headings are also kept as wide as their widest value, where the grid
    // has the room once every heading is whole: the values a user reads a row by.
    void keepValuesWhole(const QStringList& headings);
    // Every row this many twips high.
    void setRowHeightTwips(int twips);
    // RowSetModel::putRows, the row at the top of the view staying where it stands (the rows put
    // in place above it move it in the model, not on the screen).
    bool putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order);
    Result<bool> putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order,
                         const ServerOrder& server);
    // The row selected (the current row), -1 for none.
    int currentRowIndex() const;
    void selectRowIndex(int row);
    // When the grid is given new rows (RowSetModel::setRows: the list read whole again on a
    // notice, a Refresh or a filter), the records that were selected are found again by the values
    // of these columns (named without regard to case) and selected again where they are still
    // listed; the current one is current again and in view. Without key columns new rows start
    // with nothing selected. A header sort keeps the selection on its records in any case.
    void keepSelectionBy(const QStringList& keyColumns);
    bool sortingEnabled = true;

signals:
    void rowDoubleClicked(int row);

protected:
    bool viewportEvent(QEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    struct ColumnRule {
        int col1;
        double frac1;
        int col2;
        double frac2;
        int hidden;
    };
    void applyColumnRule(bool showColumns);

    // Where a row stands on the screen: rows and pixels below the top of the view, and whether
    // it is in view whole.
    struct Shown {
        int row = -1;
        int rowsDown = 0;
        int pixelsDown = 0;
        bool inView = false;
    };
    Shown shownAt(int row) const;
    // Row `row`, which stood where `was` says, shown at the same place again when it was in view,
    // else brought into view.
    void showAgain(int row, const Shown& was);
    void noteSelectedRecords();
    void selectNotedRecords();

    // The records selected when the rows were about to be replaced, by their key.
    struct Noted {
        std::optional<QString> current;
        int currentColumn = 0;
        Shown shown;
        QSet<QString> selected;
        QVariantList leading;  // their first key column's values
    };

    RowSetModel* m_model;
    QStringList m_recordColumns;
    std::optional<Noted> m_noted;
    Shown m_shownBeforeSort;
    int m_rowTwips = 0;
    std::optional<ColumnRule> m_columnRule;
    QStringList m_wholeValues;
};
