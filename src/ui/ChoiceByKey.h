#pragma once

#include "core/KeyedRows.h"

class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QString;

namespace ui {

// A box or list over a live model (the kept names, the kept orders) holds what the user chose in it
// by the chosen record's own stored identity (KeyedRows::IdentityRole) where the model carries
// one, else by its key (KeyedRows::KeyRole), never by its row: the model may change under it at
// any moment, as another workstation adds, renames or deletes a contact, or as the list is read
// whole. Two contacts whose numbers read the same once trimmed, or that have none, are two
// choices.
//
// Through every change the entry chosen stays chosen wherever it now stands, and shown: the
// combo's current entry, the entry highlighted in its list while dropped down, a list's current
// and selected entry. An entry that left the model (deleted, or no longer of the list's kind)
// leaves nothing chosen, current or selected, so that Return, a double-click or a press that needs
// a choice picks nothing until the user chooses again; the neighbour Qt makes current in its place
// is never taken for a choice, and the window hears nothing while the model changes. An editable
// combo keeps what the user typed in its line (the text, the cursor, the selection and its
// direction) through every change, the chosen entry's change in place among them; a line that
// shows the entry chosen as it was shows it as it is now.
//
// The model is set here, after the hold: the hold hears of each change before the view does.

// `view` shows `model`, its choice held by key from now on.
void showHoldingChoice(QAbstractItemView* view, QAbstractItemModel* model);
// `combo` shows `model` (its current entry and its own list held by key), left as it is when it
// shows it already.
void showHoldingChoice(QComboBox* combo, QAbstractItemModel* model);

// The row of the first entry of `model` carrying `key`, through the model's index where it is a
// KeyedRows; -1 when none does, or the key is empty.
int rowOfKey(const QAbstractItemModel* model, const QString& key);

}  // namespace ui
