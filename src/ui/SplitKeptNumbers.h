#pragma once

#include "core/KeptNamesModel.h"

#include <QAbstractListModel>
#include <QPointer>

#include <set>
#include <vector>

class LookupCache;

namespace ui {

// The kept account numbers of a kind (KeptNamesModel, Shown::Numbers) split in two lists by the
// user's choice: the numbers not chosen and the numbers chosen, each in the numbers' order, both
// over the one kept list. Choosing a number moves every contact of that number; a contact a notice
// puts in, takes out or renumbers appears, goes or moves in the list its number belongs to, and a
// list read whole keeps the numbers chosen. Nothing in either list grows with the kept list but the
// rows chosen: a list of 200,000 numbers is split as fast as a list of ten.
class SplitKeptNumbers : public QObject {
    Q_OBJECT
public:
    SplitKeptNumbers(LookupCache& cache, KeptContacts::Kind kind, QObject* parent = nullptr);

    QAbstractItemModel* rest() const;
    QAbstractItemModel* chosen() const;
    // The number's contacts moved from one list to the other; nothing when none is listed.
    void choose(const QString& accountNo);
    void putBack(const QString& accountNo);

    // One of the two lists: the kept numbers' rows that are chosen, or those that are not.
    class Side;

private:
    void chosenChanges(const QString& accountNo, bool choose);
    bool isChosen(int sourceRow) const;

    KeptNamesModel* m_numbers;
    std::set<QString> m_chosenNumbers;
    Side* m_rest;
    Side* m_chosen;
};

class SplitKeptNumbers::Side : public QAbstractListModel, public KeyedRows {
public:
    Side(SplitKeptNumbers& split, bool showsChosen);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Asked of every row at each layout of the side's list: the bounds checked directly.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || column != 0 || row < 0 || row >= Side::rowCount() ? QModelIndex()
                                                                                     : createIndex(row, 0);
    }
    QVariant data(const QModelIndex& index, int role) const override;
    int rowOfKey(const QString& key) const override;
    int rowOfIdentity(const QVariant& identity) const override;

    // What the kept numbers did, each told by the split as its model tells it.
    void inserted(int row);
    void aboutToRemove(int row);
    void removed(int row);
    void aboutToMove(int row);
    void moved(int row);
    void changed(int row);
    void aboutToReset();
    void reset();
    // The kept rows [first, last) chosen or put back.
    void chosenChanged(int first, int last, bool chosen);

private:
    // Where a kept row stands in this list, counted in the rows as this list knows them.
    int rowOf(int sourceRow) const;
    int sourceRowOf(int row) const;
    bool shows(bool chosen) const { return chosen == m_showsChosen; }
    // The kept row taken out of what this list knows, as a move or a change begins.
    void takeOut(int sourceRow);
    // The kept row put into what this list knows, where it now stands.
    void putIn(int sourceRow);
    void refill();

    SplitKeptNumbers& m_split;
    const bool m_showsChosen;
    std::vector<int> m_chosenRows;  // the kept rows chosen, ascending, as this list knows them
    int m_sourceRows = 0;           // the kept rows as this list knows them
    int m_extraAt = -1;             // a kept row this list does not know of yet
    bool m_removing = false;
};

}  // namespace ui
