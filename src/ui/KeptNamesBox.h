#pragma once

#include "core/KeptNamesModel.h"

#include <QStringList>

class LookupCache;
class QAbstractItemModel;
class QComboBox;
class QListView;
class QWidget;

namespace ui {

// Every box and list here shows one shared model over a kept list, and holds the entry chosen in
// it by its key (ui::showHoldingChoice): a contact or an order another workstation adds, renames,
// renumbers or deletes, or the list read whole, never puts another entry in the place of the one
// chosen.

// A list, hidden until it drops down, over the kept names of a kind (KeptNamesModel): every
// entry one contact, in the kept names' order, its account number under KeptNamesModel::NumberRole.
// Nothing is put into it and nothing sorted: it shows the one list every box shares, as a notice
// changes it in place. Without a cache it offers nothing.
QListView* keptNamesList(QWidget* parent, const QString& name, LookupCache* cache, KeptContacts::Kind kind);

// `combo` shows the kept names (or numbers) of a kind in the same way, with nothing chosen, and
// after them the entries `after` (a choice that is no contact, such as DIRECT, each its own key).
// Through every change of the names an editable combo keeps what the user typed, and where the
// cursor stood, and every combo keeps the contact chosen. An editable combo that completes what is
// typed in its line completes it from the kept names' own order, a key costing one look-up, not a
// walk through the list. Shown again over the same names, it is left as it is.
void showKeptNames(QComboBox* combo, LookupCache& cache, KeptContacts::Kind kind,
                   KeptNamesModel::Shown shown = KeptNamesModel::Shown::Names, const QStringList& after = {});

// `combo` shows `kept`, a list model whose entries carry their keys (KeyedRows), as the boxes
// above show the kept names: with nothing chosen, holding the entry chosen through every change,
// and completing what is typed from the list's own order. A combo that completes in a popup over
// a list that finds the entries beginning with a text (KeyedRows::rowsStartingWith) offers those
// entries, in the list's order, at one look-up's cost for each key and each change of the list.
void showKeptRows(QComboBox* combo, QAbstractItemModel* kept);

// ---- the kept purchase orders, by their numbers (KeptOrdersModel)

// A list, hidden until it drops down, over every entry of the kept orders, newest first, the empty
// entry of a table without orders among them; nothing put in, nothing sorted. Without a cache it
// offers nothing.
QListView* keptOrdersList(QWidget* parent, const QString& name, LookupCache* cache);

// `combo` shows the numbers of the kept orders, newest first, with nothing chosen, and keeps the
// order chosen through every change of them. Shown again over them, it is left as it is.
void showKeptOrders(QComboBox* combo, LookupCache& cache);

// The row of `combo` whose entry carries this account number (or order's number, or key of an
// entry after the names), found through the kept names' index; -1 when none does.
int rowOfNumber(const QComboBox* combo, const QString& accountNo);

}  // namespace ui
