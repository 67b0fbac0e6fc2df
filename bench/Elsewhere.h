#pragma once

// What another workstation commits in the rows that time how this one follows it: each done
// through the program's own rules, as the windows there would do it, and refused loudly (an
// exception) when it could not be done.

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

namespace bench::elsewhere {

// The card of the customer `accountNo` saved as the contact card saves it, with `contactName`
// typed into its contact's name.
void saveCard(Database& db, const QString& accountNo, const QString& contactName);

// The writing pass of an import of the sales ledger over the first `count` customers (by account
// number; all of them when there are fewer), each with `contactName` as its contact's name: one
// work. The account numbers written, in that order.
QStringList importLedger(Database& db, int count, const QString& contactName);

// A new customer `accountNo` named `accountName`, added as a new card's Finish adds it.
void addCustomer(Database& db, const QString& accountNo, const QString& accountName);

// The customer `accountNo` deleted as its card's Delete deletes it.
void deleteCustomer(Database& db, const QString& accountNo);

// The pending purchase orders that have a line (the editor saves no other), newest first, at most
// `count` of them.
QVector<qint64> pendingOrders(Database& db, int count);
// Each order saved from its editor with `deliveryDate` typed into its delivery date and nothing
// else changed, each save a work of its own.
void saveOrders(Database& db, const QVector<qint64>& numbers, const QDate& deliveryDate);

// A pending sale despatch of a customer's order not yet invoiced (a prospect's order has no
// customer to debit), other than the order of the unit `keptBarcode`, completed by an
// administrator (every unit on it sent, picked or not): its order's invoice is raised and billed.
// The invoice's number.
qint64 billAnInvoice(Database& db, const QString& keptBarcode);

}  // namespace bench::elsewhere
