#pragma once

#include "core/db/DbError.h"

#include <QString>
#include <functional>

class Database;

// A synthetic trading database for measuring the program on realistic volumes.
namespace seed {

struct Scale {
    int stockLines = 100000;
    int categories = 30;
    int units = 1000000;
    int contacts = 20000;
    int bigLineUnits = 10000;  // one line holds this many units in stock
    quint32 seed = 20261212;
    // The schema the database was left at before filling; 0 for the latest. Up to 12 the
    // invoices are written as that version kept them (a gross billed, no figures of their own),
    // so that the upgrade can be run on them.
    int schemaVersion = 0;
    // Purchase orders in all; 0 for one for every twenty stock lines (at least ten). Each order
    // has a line at least, as an order the editor saves must.
    int purchaseOrders = 0;

    static Scale tiny() { return {300, 6, 3000, 60, 500, 7}; }
};

struct Made {
    qint64 stockLines = 0, multiItemLines = 0, directLines = 0, bundles = 0;
    qint64 unitsInStock = 0, allocated = 0, faulty = 0, internal = 0, released = 0, sold = 0;
    qint64 contacts = 0, purchaseOrders = 0, purchaseOrderLines = 0, salesOrders = 0;
    qint64 despatches = 0, invoices = 0, invoiceLines = 0, returns = 0, credits = 0;
    qint64 bigLineCode = 0;       // the line with the most units
    QString bigLineCategory;
    QString sampleCategory;       // a category of ordinary size
    QString sampleBarcode;        // a unit in stock, not allocated
    QString despatchBarcode;      // a unit of the largest line on an order awaiting despatch
    QString sampleManufacturer;   // for searches
    qint64 sampleLineCode = 0;    // an ordinary line
    double seconds = 0;
    QString summary() const;
};

// Fills an empty, migrated database. `progress` is told each table as it is written.
Result<Made> generate(Database& db, const Scale& scale, const std::function<void(const QString&)>& progress = {});

// Reads back what a database made by `generate` holds (for the benchmarks).
Result<Made> describe(Database& db);

}  // namespace seed
