#pragma once

#include "core/Money.h"
#include "core/db/Database.h"

#include <QDate>
#include <QLocale>
#include <QString>

// A miscellaneous credit note: a customer, a net amount and a description, with VAT at the fixed
// rate, written whole as one 'Pending' credit note (completed later in the credit window).
namespace returns {

enum class MiscCreditRefusal {
    None,
    NoCustomer,
    NoAmount,
    NotNumeric,
    TooManyDecimals,
    NotPositive,
    TooLarge,
    NoDescription,
    UnknownCustomer,
};

struct MiscCreditInput {
    QString customerNo;
    QString amount;  // as typed
    QString description;
    QDate today;
};

struct MiscCreditOutcome {
    MiscCreditRefusal refusal = MiscCreditRefusal::None;
    qint64 creditNo = 0;
    Money net, tax, gross;
    bool ok() const { return refusal == MiscCreditRefusal::None; }
};

// The largest net amount a miscellaneous credit note takes.
inline constexpr qint64 kMiscCreditMaxUnits = 99'999'999'900;  // 9,999,999.99

// The message for a refusal, and whether it carries the information icon (else exclamation).
struct MiscCreditMessage {
    QString text;
    bool information = false;
};
MiscCreditMessage miscCreditMessage(MiscCreditRefusal refusal, const QString& customerNo = {});

// Checks in the order the user fills the window (customer, amount, description), then that the
// account is a customer's; writes the credit note in one insert and answers its number.
// Tax = the net at 17.5 % to the penny; gross = net + tax; currency "GBP".
Result<MiscCreditOutcome> addMiscCredit(Database& db, const MiscCreditInput& in, const QLocale& locale = QLocale());

}  // namespace returns
