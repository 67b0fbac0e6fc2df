/*
 * Checks a typed credit for a customer, works out its tax and gross, and stores it as one
 * 'Pending' row. The typed fields are checked before the database is asked about the customer, and
 * the first check that fails decides the refusal. A separate function turns that refusal into the
 * text for the user.
 */
#include "returns/rules/MiscCredit.h"

#include "core/TextHelpers.h"
#include "sales/rules/OrderTotals.h"

namespace returns {
namespace {

const NamedQuery MiscCustomer{"contactList", "misc credit",
                              "SELECT Account_No FROM contacts WHERE Account_No = ? AND Status = 'Customer' LIMIT 1"};
const NamedQuery MiscInsert{"CreditsCmd", "misc",
                            "INSERT INTO credits (Status, Credit_Date, Customer_No, Net, Tax, Gross, Currency, Description) "
                            "VALUES ('Pending', ?, ?, ?, ?, ?, 'GBP', ?) RETURNING Credit_No"};

// Money counts ten-thousandths, so 17.5 is held as 175000.
constexpr qint64 kVatPercentUnits = 175000;  // 17.5 %

}  // namespace

MiscCreditMessage miscCreditMessage(MiscCreditRefusal refusal, const QString& customerNo)
{
    switch (refusal) {
    case MiscCreditRefusal::None: return {};
    case MiscCreditRefusal::NoCustomer: return {QStringLiteral("Customer cannot be empty!")};
    case MiscCreditRefusal::NoAmount: return {QStringLiteral("Amount should not be empty!")};
    case MiscCreditRefusal::NotNumeric: return {QStringLiteral("Amount should be a number!")};
    case MiscCreditRefusal::TooManyDecimals: return {QStringLiteral("Amount should have at most two decimal places!")};
    case MiscCreditRefusal::NotPositive: return {QStringLiteral("Amount should be more than 0!")};
    case MiscCreditRefusal::TooLarge: return {QStringLiteral("Amount should not be more than 9,999,999.99!")};
    case MiscCreditRefusal::NoDescription: return {QStringLiteral("Please enter a description!"), true};
    case MiscCreditRefusal::UnknownCustomer:
        return {QStringLiteral("%1 is not the account number of a customer!").arg(customerNo.trimmed())};
    }
    return {};
}

Result<MiscCreditOutcome> addMiscCredit(Database& db, const MiscCreditInput& in, const QLocale& locale)
{
    MiscCreditOutcome out;
    // A refusal is a successful Result that carries its reason, with the credit number still 0;
    // only a failed database call comes back as an error. Callers have to test both.
    auto refuse = [&](MiscCreditRefusal r) -> Result<MiscCreditOutcome> {
        out.refusal = r;
        return out;
    };
    const QString customer = text::trimKey(in.customerNo);
    if (customer.isEmpty())
        return refuse(MiscCreditRefusal::NoCustomer);
    const QString amount = in.amount.trimmed();
    if (amount.isEmpty())
        return refuse(MiscCreditRefusal::NoAmount);
    const MaybeMoney net = Money::parse(amount, locale);
    if (!net)
        return refuse(MiscCreditRefusal::NotNumeric);
    // An amount such as 12.345 differs from its two-place rounding and is refused, not silently
    // rounded; 12.30 passes.
    if (roundCurrency(net, 2) != net)
        return refuse(MiscCreditRefusal::TooManyDecimals);
    // This must follow the parse check, since net is dereferenced from here on.
    if (*net <= Money())
        return refuse(MiscCreditRefusal::NotPositive);
    if (net->units() > kMiscCreditMaxUnits)
        return refuse(MiscCreditRefusal::TooLarge);
    if (in.description.trimmed().isEmpty())
        return refuse(MiscCreditRefusal::NoDescription);

    auto known = db.select(MiscCustomer, {customer});
    if (!known)
        return known.error();
    if (known->isEmpty())
        return refuse(MiscCreditRefusal::UnknownCustomer);
    // A net of 100.00 gives tax 17.50 and gross 117.50. The limit checked above bounds the sum:
    // 9,999,999.99 gives tax 1,750,000.00 and gross 11,749,999.99.
    const MaybeMoney tax = sales::moneyAtRate(*net, *Money::fromUnits(kVatPercentUnits));
    const MaybeMoney gross = net + tax;
    out.net = *net;
    out.tax = *tax;
    out.gross = *gross;
    // The account number is taken from the row found, not from the typed text, while the
    // description is stored as typed, outer spaces included.
    auto n = db.insert(MiscInsert, {QDateTime(in.today, QTime(0, 0)), known->text(0, QStringLiteral("Account_No")).trimmed(),
                                    out.net.toSql(), out.tax.toSql(), out.gross.toSql(), in.description});
    if (!n)
        return n.error();
    out.creditNo = *n;
    db.notices().documentChanged(ChangeNotices::Document::Credit, out.creditNo);
    return out;
}

}  // namespace returns
