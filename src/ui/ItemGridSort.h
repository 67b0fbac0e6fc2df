#pragma once

#include "core/Money.h"

#include <QTableWidgetItem>

class QTableWidget;

// Header-click sorting for the grids built of QTableWidgetItems, by the rules of the list grids
// (see grid::headerClick): the clicked column sorts ascending with "> " on its header, a second
// click reverses it with "< ". Amounts and counts sort by their values, not by the texts shown:
// a grouped "1.299,90" is no number to a text comparison, and it must come after "999,00".
namespace grid {

// The role that holds the value an item sorts by (Money units for an amount, the number for a count).
constexpr int kSortValueRole = Qt::UserRole + 64;

class SortedItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    QTableWidgetItem* clone() const override { return new SortedItem(*this); }
    // By the sort values when both items have one; else by the texts, letter case significant.
    bool operator<(const QTableWidgetItem& other) const override;
};

// An item showing `amount` in the workstation's grouped form, right aligned, sorting by the amount.
SortedItem* amountItem(Money amount);
// An item showing `count`, sorting by it.
SortedItem* countItem(qint64 count);
// An item showing `text`, sorting as text.
SortedItem* textItem(const QString& text);

// From now on a header click on `table` sorts it as above (the table's own sorting stays off).
void sortOnHeaderClicks(QTableWidget* table);
// After the rows were filled again: sorted again by the last header click, if any.
void sortAgain(QTableWidget* table);
// No column sorted and no mark on any header: the rows stay in the order they were put in.
void forgetSort(QTableWidget* table);

}  // namespace grid
