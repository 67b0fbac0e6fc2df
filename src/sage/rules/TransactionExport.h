#pragma once

#include "core/Money.h"
#include "core/db/DbError.h"
#include "sales/rules/InvoiceFigures.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// The transactions file of the accounting package's transaction import: the goods, carriage and
// surcharge lines of every completed invoice, then one line for every completed credit note.
namespace sage {

// An amount as the file writes it: a point, no grouping, a "-" when negative, no trailing zeros
// and no point when whole (100.00 is "100", 17.50 "17.5", 0.05 "0.05").
QString fileAmount(const Money& m);

// The units of one order, summed by manufacturer and category in the order each pair first
// occurs (the pair compared exactly, letter case included).
struct DetailEntry {
    QString manufacturer;
    QString category;
    qint64 quantity = 0;
};
void addUnit(QVector<DetailEntry>& entries, const QString& manufacturer, const QString& category, qint64 quantity);
// "<quantity> <manufacturer> <category><TAB>" for each entry; longer than 60 characters, its first 44
// characters and " + CHECK INVOICE".
QString detailsText(const QVector<DetailEntry>& entries);

struct InvoiceValues {
    QString account;
    QDate date;
    qint64 invoiceNo = 0;
    Money goodsNet, goodsTax, carriageNet, carriageTax;
    Money surcharge;     // the card surcharge with its VAT
    Money surchargeTax;  // its VAT, as the invoice billed it
    QString taxCode;
    QString details;
};
// The goods line (when the goods net is not zero), the carriage line (when the carriage net is
// above zero) and the surcharge line (when the surcharge is above zero: its net and its VAT), in
// that order.
QStringList invoiceLines(const InvoiceValues& v);

struct CreditValues {
    QString account;
    QDate date;
    qint64 creditNo = 0;
    Money net, tax;  // the carriage already added
    QString taxCode;
};
QString creditLine(const CreditValues& v);

// What one run exports: the lines, a label for each line (for messages), and the rows to mark.
struct TransactionBatch {
    QStringList lines;
    QStringList labels;
    QVector<qint64> invoices;
    QVector<sales::InvoiceToExport> billed;  // what each exported invoice sends, to be recorded as sent
    QVector<qint64> credits;
    // Rows left 'Complete' because a value the file needs is missing (for the message).
    QStringList skipped;
    bool isEmpty() const { return invoices.isEmpty() && credits.isEmpty(); }
};

// Reads the invoices and credit notes still 'Complete' and makes their lines. Nothing is changed.
// An invoice's lines carry what it has billed and no export has sent yet (all of it the first
// time, what it billed since when it billed more after an export, all of it again after an
// administrator's Upload), with the account, tax code and date of the invoice. An invoice whose
// sales order is gone is left out (and stays 'Complete').
Result<TransactionBatch> collectTransactions(Database& db, const QString& defaultTaxCode, const QDate& today);

// Records what the batch sent and marks its invoices (unless they billed more meanwhile), their
// orders (once nothing of them is left to hand over or despatch) and its credit notes 'Uploaded',
// in one transaction. When another workstation has exported one of them meanwhile, nothing is
// marked and the answer is a refusal (its file must not be kept: those rows are in the other
// workstation's file).
Status markUploaded(Database& db, const TransactionBatch& batch);

}  // namespace sage

namespace sage {

// One whole run into the file at `path`: the lines are collected, the whole file is written
// (Windows-1252, CR LF), and only then are the exported rows marked 'Uploaded' in one
// transaction. When the marking fails the file is removed again, so no row is in a file without
// being marked nor marked without being in a file. A run with nothing due writes an empty file.
Result<TransactionBatch> exportTransactions(Database& db, const QString& path, const QString& defaultTaxCode,
                                            const QDate& today);

}  // namespace sage
