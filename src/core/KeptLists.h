#pragma once

#include "core/KeptContacts.h"
#include "core/KeptOrders.h"
#include "core/db/DbError.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <array>

class Database;
struct NamedQuery;

// The kept lists as the database gives them, read on the connection of the lists or on one of
// their own (see AsideRead).
namespace kept {

// The one row of empty values an empty table leaves.
bool isEmptyEntry(const ContactRow& c);
bool isEmptyEntry(const OrderRow& po);

// A contact's columns, trimmed, from the values of a row that lists them in the order of
// ContactRow from `first` on; a Null column leaves the text the contact had.
void fillContact(ContactRow& c, const QVector<QVariant>& row, int first);
// Every contact, in the order of their numbers (one empty row when there are none); `expected`
// is how many there were (they are counted first where that is not known).
Result<QVector<ContactRow>> readAllContacts(Database& db, qsizetype expected);
// The purchase orders a statement of PONumsCmd reads, as each column holds them (as a select
// would give them); a delivery date without a time of day is kept as its date (it reads and shows
// the same), so that no local time is worked out for every order.
Result<KeptOrders> readOrders(Database& db, const NamedQuery& query, const QVariantList& params = {});

}  // namespace kept
