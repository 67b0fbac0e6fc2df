#pragma once

#include "core/db/DbError.h"

#include <QLocale>
#include <QString>
#include <QVariantList>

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
    // Replaces the engine tokens of a statement text: {FOR_UPDATE}, and {AMOUNT_TEXT:<column>}
    // and {RATE_TEXT:<column>} (amountText of the column, in two places and in the shortest form).
    QString resolve(const QString& sql) const;
    // An amount column as text in the form a box shows it, so that LIKE matches what the user
    // sees: with `twoPlaces` "1234.50" (a price), otherwise the shortest exact form "17.5" (a rate
    // or percentage); no grouping; two places rounded as Money rounds them. The expression has
    // two parameters, the minus sign and the decimal point (amountTextParams). Both engines
    // write the same text for the same stored amount; Null gives Null. `column` is a name from a
    // fixed list, never typed text.
    QString amountText(const QString& column, bool twoPlaces) const;
    static QVariantList amountTextParams(const QLocale& locale);
    // A text column (Null as "") without any of `characters` at either end, compared letter for
    // letter. The characters are written into the text as a literal, not bound, so that an index
    // on the same expression answers it; they are the program's own constant, never typed text.
    QString trimmedText(const QString& column, const QString& characters) const;
    // Rows a bulk INSERT writes per statement, for rows of `columns` values.
    int rowsPerInsert(int columns) const;

    // The kind of failure behind an error the engine reported: SQLite's extended result code
    // (as decimal text) or PostgreSQL's SQLSTATE, and the engine's message.
    DbError::Kind classify(const QString& code, const QString& message) const;

private:
    Engine m_engine;
};
