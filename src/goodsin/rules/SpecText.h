#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>

class LookupCache;

// The spec builder's rules: the attributes a stock category asks for, the values known
// for each, how a typed value is written, the text the values make, and the learning of new values.
// Categories and attributes match without regard to case or surrounding blanks, as the database
// compares them.
namespace goodsin {

// One row of the builder: an attribute of the category and the values used for it so far.
struct SpecRow {
    QString attribute;
    QStringList knownValues;  // in the cached order; the builder's list sorts them
};
// The rows of a category, in the order of the stock attributes.
QVector<SpecRow> specRows(const LookupCache& cache, const QString& category);

// A value as it is typed: in capitals.
QString typedSpecValue(const QString& text);
// A value as it is left: "YES" becomes the attribute's name and "NONE" "NO " and the name, in
// capitals (BLUETOOTH, NO BLUETOOTH); any other text stays.
QString leftSpecValue(const QString& text, const QString& attribute);
// The spec text of the values in row order: the filled ones, trimmed, joined by ", "; the
// text of no spec text when none is filled.
QString joinSpecText(const QStringList& values);
QString noSpecText();

// "Please select a Stock Category first", title "Empty Category".
QString emptyCategoryMessage();
QString emptyCategoryTitle();

struct SpecValue {
    QString attribute;
    QString value;
};
// Stores every filled value (trimmed) that the category's attribute did not know yet, in one unit
// of work; two workstations learning the same value store it once. Answers how many were new.
Result<int> learnSpecValues(Database& db, const QString& category, const QVector<SpecValue>& values);

}  // namespace goodsin
