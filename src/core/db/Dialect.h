#pragma once

#include "core/db/DbError.h"

#include <QString>

enum class Engine { SQLite, PostgreSQL };

// What differs between the two engines, answered in one place: column types, the statement
// that starts a writing transaction, the engine tokens of a statement text, and what kind of
// failure an engine's error code stands for.
class Dialect {
public:
    explicit Dialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    QString textType() const;      // text that compares without regard to case
    QString idType() const;        // an AutoNumber key
    QString intType() const { return QStringLiteral("INTEGER"); }
    QString moneyType() const { return QStringLiteral("NUMERIC(19,4)"); }
    QString dateTimeType() const;
    QString blobType() const;
    QString beginWrite() const;    // a transaction that will write
    // Replaces the engine tokens of a statement text: {FOR_UPDATE}.
    QString resolve(const QString& sql) const;
    // Rows a bulk INSERT writes per statement, for rows of `columns` values.
    int rowsPerInsert(int columns) const;

    // The kind of failure behind an error the engine reported: SQLite's extended result code
    // (as decimal text) or PostgreSQL's SQLSTATE, and the engine's message.
    DbError::Kind classify(const QString& code, const QString& message) const;

private:
    Engine m_engine;
};
