/*
 * Gives a QTableWidget header-click sorting with marks in its captions. A HeaderSort child of the
 * table keeps the sort state: a click passes through headerClick, which updates state and
 * captions, and then sortItems orders the rows through SortedItem's comparison. After a refill the
 * same state can be applied again or forgotten.
 */
#include "ui/ItemGridSort.h"

#include "ui/GridHelpers.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

namespace grid {

bool SortedItem::operator<(const QTableWidgetItem& other) const
{
    // One sort value alone is not enough: if either item lacks it, both are compared by their
    // texts.
    const QVariant mine = data(kSortValueRole);
    const QVariant theirs = other.data(kSortValueRole);
    if (mine.isValid() && theirs.isValid())
        return QVariant::compare(mine, theirs) == QPartialOrdering::Less;
    return QString::compare(text(), other.text(), Qt::CaseSensitive) < 0;
}

SortedItem* amountItem(Money amount)
{
    // The caller owns the new item until it is put into a table, which then deletes it.
    auto* item = new SortedItem(amount.toGrouped());
    item->setData(kSortValueRole, amount.units());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

SortedItem* countItem(qint64 count)
{
    auto* item = new SortedItem(QString::number(count));
    item->setData(kSortValueRole, count);
    return item;
}

SortedItem* textItem(const QString& text) { return new SortedItem(text); }

namespace {

// The sort state of one table, kept as its child so that it lives and dies with the table.
class HeaderSort : public QObject {
public:
    explicit HeaderSort(QTableWidget* table) : QObject(table), m_table(table) { setObjectName(kName); }
    static constexpr const char* kName = "gridHeaderSort";

    void clicked(int column)
    {
        QStringList headers = captions();
        if (!headerClick(m_state, column, headers, m_table->rowCount()))
            return;
        setCaptions(headers);
        sort();
        // The sort moved the selection with its rows; the current one stays in view.
        if (QTableWidgetItem* current = m_table->currentItem())
            m_table->scrollToItem(current);
    }
    void sort()
    {
        if (m_state.column >= 0)
            m_table->sortItems(m_state.column, m_state.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    void forget()
    {
        // Only the mark and the state go; no row moves. The marked column must still exist and
        // carry its two-character mark, or mid(2) would cut into the caption.
        if (m_state.column >= 0) {
            QStringList headers = captions();
            headers[m_state.column] = headers[m_state.column].mid(2);
            setCaptions(headers);
        }
        m_state = {};
    }

private:
    QStringList captions() const
    {
        QStringList out;
        // A column without a header item gives an empty text, so that list positions stay equal to
        // column numbers.
        for (int c = 0; c < m_table->columnCount(); ++c)
            out << (m_table->horizontalHeaderItem(c) ? m_table->horizontalHeaderItem(c)->text() : QString());
        return out;
    }
    void setCaptions(const QStringList& headers)
    {
        for (int c = 0; c < headers.size(); ++c)
            if (QTableWidgetItem* h = m_table->horizontalHeaderItem(c))
                h->setText(headers[c]);
    }

    QTableWidget* m_table;
    SortState m_state;
};

HeaderSort* stateOf(QTableWidget* table)
{
    // HeaderSort has no Q_OBJECT, so findChild knows it by its object name alone; no other direct
    // child of the table may bear that name.
    return table ? table->findChild<HeaderSort*>(QLatin1String(HeaderSort::kName), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

}  // namespace

void sortOnHeaderClicks(QTableWidget* table)
{
    // A second connection would handle each click twice and turn the direction back at once.
    if (!table || stateOf(table))
        return;
    // With the table's own sorting on, rows would move while they are being filled in.
    table->setSortingEnabled(false);
    table->horizontalHeader()->setSortIndicatorShown(false);
    table->horizontalHeader()->setSectionsClickable(true);
    auto* state = new HeaderSort(table);
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, state,
                     [state](int column) { state->clicked(column); });
}

void sortAgain(QTableWidget* table)
{
    if (HeaderSort* s = stateOf(table))
        s->sort();
}

void forgetSort(QTableWidget* table)
{
    if (HeaderSort* s = stateOf(table))
        s->forget();
}

}  // namespace grid
