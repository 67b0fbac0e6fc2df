#pragma once

#include "support/GtestQt.h"

#include "core/db/Database.h"

#include <QVariantMap>

// Builds the rows a test needs: any table by column values, and the common ones with
// sensible defaults that a test overrides where it matters.
class Rows {
public:
    explicit Rows(Database& db) : m_db(db) {}

    // Inserts one row; returns the row's key. Column names must be the table's own.
    qint64 insert(const QString& table, const QVariantMap& values);

    // A stock line (Batch_Code = its id); defaults: category LAPTOP, DELL LATITUDE, Complete.
    qint64 stockLine(const QVariantMap& values = {});
    // A unit in stock on a line; its barcode defaults to the automatic form "<line>-<HEX id>".
    qint64 unit(qint64 batchCode, const QVariantMap& values = {});
    qint64 releasedUnit(qint64 batchCode, const QVariantMap& values = {});
    qint64 contact(const QString& accountNo, const QString& status = QStringLiteral("Customer"),
                   const QVariantMap& values = {});
    qint64 setting(const QString& type, const QVariant& name, const QVariant& value = {});
    qint64 category(const QString& name);

    // Sets columns of the row whose `keyColumn` is `key`.
    void update(const QString& table, const QString& keyColumn, qint64 key, const QVariantMap& values);
    QVariant valueOf(const QString& table, const QString& keyColumn, qint64 key, const QString& column);
    qint64 count(const QString& table);
    // The key the next row written to `table` gets (from the engine's own counter), so that a test
    // knows the automatic barcode of a unit before it is written.
    void nextKeyIs(const QString& table, qint64 key);

private:
    Database& m_db;
};

// A stock line's stored counters as "available/allocated/faulty"; "<no line>" when it is not there.
QString countersOf(Database& db, qint64 line);
