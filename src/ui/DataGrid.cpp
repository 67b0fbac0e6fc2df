// The list windows' grid (declared beside its model in RowSetModel.h).
#include "ui/RowSetModel.h"

#include "ui/RowKeys.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

using rowkeys::keyOf;
using rowkeys::NamedKeys;

namespace {

// The columns of these names, none when one of them is not there.
QVector<int> columnsNamed(const RowTable& t, const QStringList& names)
{
    QVector<int> out;
    for (const QString& name : names) {
        const int c = t.column(name);
        if (c < 0)
            return {};
        out << c;
    }
    return out;
}

// A row's record: the values of its key columns, as keys compare.
QString recordOf(const RowTable& t, int r, const QVector<int>& columns)
{
    if (columns.size() == 1)
        return keyOf(t, r, columns[0]);
    QStringList parts;
    for (int c : columns)
        parts << keyOf(t, r, c);
    return parts.join(QChar(0x1f));
}

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new RowSetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (sortingEnabled)
            m_model->headerClicked(section);
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& idx) {
        if (idx.isValid())
            emit rowDoubleClicked(idx.row());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_rowTwips > 0)
            verticalHeader()->setDefaultSectionSize(grid::twipsToPixels(m_rowTwips));
    });
    // The records selected are noted before the rows go and selected again once the new ones are
    // in, after the view and its selection have let go of the old (they listen from setModel on).
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::noteSelectedRecords);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::selectNotedRecords);
    // A header sort moves the selection with its rows; the current row stays where the user saw it.
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { m_shownBeforeSort = shownAt(currentRowIndex()); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (m_shownBeforeSort.row >= 0)
            showAgain(currentRowIndex(), m_shownBeforeSort);
        m_shownBeforeSort = {};
    });
}

void DataGrid::sizeColumns(int col1, double frac1, int col2, double frac2, int hidden)
{
    m_columnRule = ColumnRule{col1, frac1, col2, frac2, hidden};
    applyColumnRule(true);
}

bool DataGrid::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize && m_columnRule)
        applyColumnRule(false);
    return handled;
}

void DataGrid::applyColumnRule(bool showColumns)
{
    const auto [col1, frac1, col2, frac2, hidden] = *m_columnRule;
    const int cols = m_model->columnCount();
    if (cols == 0)
        return;
    // A resize shares out the width again and leaves hidden the columns the window has hidden
    // since it sized them (the cost a booking-in user may not see, the stock's own flags).
    if (showColumns)
        for (int c = 0; c < cols; ++c)
            setColumnHidden(c, false);
    const double widthTwips = viewport()->width() * grid::kTwipsPerPixel;
    QVector<int> w = grid::sizeColumns(widthTwips, cols, col1, frac1, col2, frac2, hidden);
    const QVector<int> headings = headingTwips();
    grid::keepHeadingsWhole(w, headings, widthTwips);
    if (!m_wholeValues.isEmpty()) {
        // What a cell draws beside its text, as the item delegate lays it out, and the grid line.
        const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
        QVector<int> values = headings;
        for (int c = 0; c < cols; ++c) {
            if (!m_wholeValues.contains(m_model->headerData(c, Qt::Horizontal).toString()))
                continue;
            for (int r = 0; r < m_model->rowCount(); ++r) {
                const QString text = m_model->index(r, c).data().toString();
                const double advance = std::ceil(QFontMetricsF(font()).horizontalAdvance(text));
                values[c] = std::max(values[c], int((advance + margins) * grid::kTwipsPerPixel));
            }
        }
        grid::keepHeadingsWhole(w, values, widthTwips);
    }
    for (int c = 0; c < cols; ++c) {
        if (hidden > 0 && c == hidden - 1) {
            setColumnHidden(c, true);
            continue;
        }
        if (w[c] >= 0)
            setColumnWidth(c, std::max(8, grid::twipsToPixels(w[c])));
    }
}

void DataGrid::keepValuesWhole(const QStringList& headings)
{
    m_wholeValues = headings;
    if (m_columnRule)
        applyColumnRule(false);
}

QVector<int> DataGrid::headingTwips() const
{
    const QHeaderView* header = horizontalHeader();
    const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QVector<int> least;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString heading = m_model->headerData(c, Qt::Horizontal).toString();
        least << int((header->fontMetrics().horizontalAdvance(heading) + margins) * grid::kTwipsPerPixel);
    }
    return least;
}

void DataGrid::setRowHeightTwips(int twips)
{
    m_rowTwips = twips;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(grid::twipsToPixels(twips));
    // The header row keeps its own height of 250 twips (never less than its text needs).
    horizontalHeader()->setFixedHeight(std::max(grid::twipsToPixels(250), horizontalHeader()->fontMetrics().height() + 4));
}

bool DataGrid::putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order)
{
    return *putRows(keyColumn, keys, fresh, order, ServerOrder());
}

Result<bool> DataGrid::putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order,
                               const ServerOrder& server)
{
    const QPersistentModelIndex top = indexAt(QPoint(0, 0));
    const int topRow = top.row();
    const int topAt = top.isValid() ? rowViewportPosition(top.row()) : 0;
    const Result<bool> done = m_model->putRows(keyColumn, keys, fresh, order, server);
    if (!top.isValid() || top.row() == topRow)
        return done;
    updateGeometries();
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        bar->setValue(bar->value() + top.row() - topRow);
    else
        bar->setValue(bar->value() + rowViewportPosition(top.row()) - topAt);
    return done;
}

int DataGrid::currentRowIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void DataGrid::selectRowIndex(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, 0));
    selectRow(row);
}

// ---- the selection kept across new rows

void DataGrid::keepSelectionBy(const QStringList& keyColumns) { m_recordColumns = keyColumns; }

DataGrid::Shown DataGrid::shownAt(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    Shown s;
    s.row = row;
    s.pixelsDown = rowViewportPosition(row);
    s.rowsDown = verticalHeader()->visualIndex(row) - std::max(0, verticalHeader()->visualIndexAt(0));
    s.inView = s.pixelsDown >= 0 && s.pixelsDown + rowHeight(row) <= viewport()->height();
    return s;
}

void DataGrid::showAgain(int row, const Shown& was)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    updateGeometries();
    QScrollBar* down = verticalScrollBar();
    if (was.inView) {
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem)
            down->setValue(verticalHeader()->visualIndex(row) - was.rowsDown);
        else
            down->setValue(down->value() + rowViewportPosition(row) - was.pixelsDown);
    }
    // Out of view before, or kept from its old place by the list's end: scrolled into view, the
    // columns the user scrolled to staying as they are.
    const int column = horizontalHeader()->logicalIndexAt(0);
    if (column < 0)
        return;
    QScrollBar* across = horizontalScrollBar();
    const int left = across->value();
    scrollTo(m_model->index(row, column));
    across->setValue(left);
}

void DataGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // A record that leaves the list (deleted or changed elsewhere) takes the selection with it:
    // no row beside it becomes current or selected in its place, for a button to act on.
    if (const QModelIndex current = currentIndex(); current.isValid() && current.row() >= start && current.row() <= end)
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void DataGrid::noteSelectedRecords()
{
    m_noted.reset();
    const RowTable& t = m_model->table();
    const QVector<int> columns = columnsNamed(t, m_recordColumns);
    QItemSelectionModel* chosen = selectionModel();
    if (columns.isEmpty() || !chosen)
        return;
    Noted noted;
    const QModelIndex current = chosen->currentIndex();
    if (current.isValid() && current.row() < t.size()) {
        noted.current = recordOf(t, current.row(), columns);
        noted.currentColumn = current.column();
        noted.shown = shownAt(current.row());
        noted.leading << keyOf(t, current.row(), columns[0]);
    }
    for (const QItemSelectionRange& range : chosen->selection())
        for (int r = range.top(); r <= range.bottom() && r < t.size(); ++r) {
            const QString record = recordOf(t, r, columns);
            if (!noted.selected.contains(record)) {
                noted.selected.insert(record);
                noted.leading << keyOf(t, r, columns[0]);
            }
        }
    if (!noted.leading.isEmpty())
        m_noted = std::move(noted);
}

void DataGrid::selectNotedRecords()
{
    if (!m_noted)
        return;
    const Noted noted = std::move(*m_noted);
    m_noted.reset();
    const RowTable& t = m_model->table();
    const QVector<int> columns = columnsNamed(t, m_recordColumns);
    if (columns.isEmpty() || t.isEmpty())
        return;
    // Each row asked by its first key column alone, as cheaply as a notice's keys are; only a row
    // that may be one of them is made its whole key.
    const NamedKeys mayBe(noted.leading);
    int current = -1;
    QItemSelection found;
    int from = -1;
    auto close = [&](int last) {
        if (from >= 0)
            found.select(m_model->index(from, 0), m_model->index(last, m_model->columnCount() - 1));
        from = -1;
    };
    const bool keyed = t.keyColumn() == columns[0];
    for (int r = 0; r < t.size(); ++r) {
        bool selected = false;
        if ((!keyed || mayBe.mayHold(t.keyDigest(r))) && mayBe.holds(t, r, columns[0])) {
            const QString record = recordOf(t, r, columns);
            selected = noted.selected.contains(record);
            if (current < 0 && noted.current && record == *noted.current)
                current = r;
        }
        if (selected && from < 0)
            from = r;
        else if (!selected)
            close(r - 1);
    }
    close(t.size() - 1);
    QItemSelectionModel* chosen = selectionModel();
    if (current >= 0)
        chosen->setCurrentIndex(m_model->index(current, std::min(noted.currentColumn, m_model->columnCount() - 1)),
                                QItemSelectionModel::NoUpdate);
    if (!found.isEmpty())
        chosen->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current >= 0)
        showAgain(current, noted.shown);
}
