#include "returns/rules/CreditMargin.h"

#include "core/db/Database.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "returns/rules/BilledPrice.h"
#include "returns/rules/ReturnsQueries.h"
#include "returns/rules/TakenBack.h"

namespace credit {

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

    Money total;
    const auto add = [&](const Money& cost, const Money& price, qint64 quantity) -> Status {
        const MaybeMoney sum = total + roundCurrency(cost - price, 2) * quantity;
        if (!sum)
            return DbError::make(6, QStringLiteral("Overflow: the margin is beyond %1.").arg(Money::rangeText()));
        total = *sum;
        return okStatus();
    };

    auto ofSale = db.scalar(q::CreditMarginSale, {returnNo});
    if (!ofSale)
        return ofSale.error();
    const qint64 saleNo = ofSale->isValid() ? text::num(*ofSale) : 0;

    // What the credit gives back for each of its lines: a line credited nothing because the
    // return's sale never billed its unit, or billed it only after the return took it back, takes
    // back no sale, so it counts neither price nor cost. A unit that sale billed at 0.00 is taken
    // back from it all the same: its cost counts, and the sale it reverses keeps its loss.
    auto lines = db.select(q::CreditMarginLines, {creditNo});
    if (!lines)
        return lines.error();
    for (int i = 0; i < lines->size(); ++i) {
        const Money price = Money::fromVariant(lines->value(i, QStringLiteral("sales_price")));
        if (price.isZero()) {
            const QString barcode = lines->text(i, QStringLiteral("barcode_no")).trimmed();
            auto billed = returns::billedBySale(db, saleNo, barcode);
            if (!billed)
                return billed.error();
            if (!*billed)
                continue;
            auto tookBack = returns::tookBackFromItsSale(db, returnNo.toLongLong(), barcode);
            if (!tookBack)
                return tookBack.error();
            if (!*tookBack)
                continue;
        }
        const QVariant qty = lines->value(i, QStringLiteral("quantity"));
        if (auto s = add(Money::fromVariant(lines->value(i, QStringLiteral("unit_price"))), price,
                         qty.isNull() ? 1 : qty.toLongLong());
            !s)
            return s;
    }

    // A credit note without lines of its own: the return's units as its sale sold them.
    if (lines->isEmpty()) {
        auto units = db.select(q::CreditMarginReturned, {returnNo});
        if (!units)
            return units.error();
        for (int i = 0; i < units->size(); ++i) {
            const QString barcode = units->text(i, QStringLiteral("Barcode_No")).trimmed();
            if (barcode.isEmpty())
                continue;
            const QVariant qty = units->value(i, QStringLiteral("Quantity"));
            auto found = returns::unitAsSold(db, saleNo, barcode);
            if (!found)
                return found.error();
            if (!found->has_value())
                continue;
            if (auto s = add((**found).cost, (**found).price, qty.isNull() ? 1 : qty.toLongLong()); !s)
                return s;
        }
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
