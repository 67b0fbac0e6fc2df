#include "returns/rules/CreditMargin.h"

#include "core/db/Database.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "returns/rules/ReturnsQueries.h"

namespace credit {

namespace {

// The row that holds the prices of the sale the return is of. A barcode sold, bought back and
// sold again has a released row for each sale: the return's own is the one its booking marked,
// else (a repair takes the mark off) the one of the return's sale, else the unit this return put
// back into stock. A unit that none of them ties to the return is looked for as it always was:
// among the released units, then in stock.
Result<RowSet> unitOfTheSale(Database& db, const QString& barcode, const QVariant& returnNo, qint64 saleNo)
{
    const std::initializer_list<std::pair<const NamedQuery*, QVariantList>> lookups{
        {&q::CreditMarginOfReturn, {barcode, returnNo, saleNo, saleNo, returnNo}},
        {&q::CreditMarginBackInStock, {barcode, returnNo}},
        {&q::CreditMarginReleased, {barcode}},
        {&q::CreditMarginInStock, {barcode}},
    };
    RowSet none;
    for (const auto& [query, params] : lookups) {
        auto found = db.select(*query, params);
        if (!found || !found->isEmpty())
            return found;
    }
    return none;
}

}  // namespace

Status creditMargin(Database& db, qint64 creditNo)
{
    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    auto cr = db.select(q::CreditMarginCredit, {creditNo});
    if (!cr)
        return cr.error();
    if (cr->isEmpty())
        return okStatus();
    const QVariant returnNo = cr->value(0, QStringLiteral("Return_No"));
    if (returnNo.isNull())
        return okStatus();

    auto ofSale = db.scalar(q::CreditMarginSale, {returnNo});
    if (!ofSale)
        return ofSale.error();
    const qint64 saleNo = ofSale->isValid() ? text::num(*ofSale) : 0;

    auto units = db.select(q::CreditMarginReturned, {returnNo});
    if (!units)
        return units.error();
    Money total;
    for (int i = 0; i < units->size(); ++i) {
        const QString barcode = units->text(i, QStringLiteral("Barcode_No")).trimmed();
        if (barcode.isEmpty())
            continue;
        const QVariant qty = units->value(i, QStringLiteral("Quantity"));
        const qint64 quantity = qty.isNull() ? 1 : qty.toLongLong();
        auto found = unitOfTheSale(db, barcode, returnNo, saleNo);
        if (!found)
            return found.error();
        if (found->isEmpty())
            continue;
        const Money cost = Money::fromVariant(found->value(0, QStringLiteral("Unit_Price")));
        const Money sale = Money::fromVariant(found->value(0, QStringLiteral("Sales_Price")));
        const MaybeMoney sum = total + roundCurrency(cost - sale, 2) * quantity;
        if (!sum)
            return DbError::make(6, QStringLiteral("Overflow: the margin is beyond %1.").arg(Money::rangeText()));
        total = *sum;
    }
    if (auto w = db.exec(q::CreditMarginUpdate, {total.toSql(), creditNo}); !w)
        return w.error();
    db.notices().documentChanged(ChangeNotices::Document::Credit, creditNo);
    return tx.commit();
}

QString creditMarginMessage(const DbError& error)
{
    return QStringLiteral("Error in CreditMargin : ") + QString::number(error.number) + QStringLiteral(" : ")
        + error.description;
}

}  // namespace credit
