#include "ui/RowSetModel.h"

#include "core/Money.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPalette>
#include <QStyle>
#include <cmath>

RowSetModel::RowSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowSetModel::setRows(RowSet rows) { setRows(RowTable(rows)); }

void RowSetModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_headers = m_rows.columns();
    m_sort = {};
    endResetModel();
}

void RowSetModel::clear() { setRows(RowTable{}); }

QVariant RowSetModel::value(int row, int column) const { return m_rows.value(row, column); }

void RowSetModel::setRowValues(int row, const QVector<QVariant>& values)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.setRow(row, values);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RowSetModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeRow(row);
    endRemoveRows();
}

void RowSetModel::setMoneyColumns(const QSet<int>& columns)
{
    m_money = columns;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RowSetModel::setHeaders(const QStringList& headers)
{
    m_headers = headers;
    m_sort = {};
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void RowSetModel::setRowColour(std::function<std::optional<QColor>(int)> colour)
{
    m_colour = std::move(colour);
}

void RowSetModel::headerClicked(int column)
{
    if (!grid::headerClick(m_sort, column, m_headers, rowCount()))
        return;
    emit layoutAboutToBeChanged();
    grid::sortRows(m_rows, m_sort.column, m_sort.ascending);
    emit layoutChanged();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int RowSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QString RowSetModel::displayText(int row, int column) const
{
    if (m_rows.tag(row, column) == RowTable::Tag::Null)
        return {};
    if (m_rows.tag(row, column) == RowTable::Tag::Text && !m_money.contains(column))
        return m_rows.textView(row, column).toString();
    const QVariant v = m_rows.value(row, column);
    if (m_money.contains(column))
        return formatGridMoney(v.toString());
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString();
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (m_money.contains(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (m_colour)
            if (auto c = m_colour(index.row()))
                return *c;
        return {};
    case Qt::ForegroundRole:
        if (m_colour && m_colour(index.row()))
            return QApplication::palette().color(QPalette::HighlightedText);
        return {};
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    return {};
}

// ---------------------------------------------------------------- DataGrid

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
