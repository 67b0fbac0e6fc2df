#pragma once

#include "core/Money.h"

#include <QString>
#include <QVector>
#include <optional>

// The totals of a sales order, computed from its lines and its pricing in one place. Amounts are
// exact (Money); a tax rate is an exact decimal per cent (17.5 is exactly 17.5 %), held as a Money
// value because it has at most four decimals.
namespace sales {

// One line of an order as the item grid shows it: the sale and cost prices are taken rounded to
// two places, as the grid shows them; a multi-item line counts its quantity.
struct TotalsLine {
    bool multiItem = false;
    Money sale;
    Money cost;
    qint64 quantity = 1;
};

struct TotalsInput {
    QVector<TotalsLine> lines;
    Money carriage;
    Money salesRatePercent;     // the goods tax rate, per cent
    Money carriageRatePercent;  // the carriage tax rate, per cent
    QString paymentType;        // a type containing "CREDIT" (any case) is charged the surcharge
    Money surchargePercent;
};

struct OrderTotals {
    Money net, salesVat, carriage, carriageVat, subtotal;
    Money surchargeTotal;  // the card surcharge with its VAT, as the order row stores it
    Money surchargeVat;
    Money surchargeNet;    // what the Surcharge box shows: the total less its VAT
    Money totalVat;        // goods VAT + surcharge VAT + carriage VAT
    Money gross, margin;
    Money surchargePercent;
};

// The card surcharge carries VAT at this fixed rate, whatever the order's tax codes.
inline constexpr qint64 kSurchargeVatPercentUnits = 175000;  // 17.5 %

// money(x): an amount taken to the nearest ten-thousandth and then rounded to two places by the
// one rounding routine (an exact half goes up).
MaybeMoney money(MaybeMoney x);
using ::moneyAtRate;  // the one per-cent rounding, in core/Money

// All totals of one order. nullopt when an amount leaves the range of amounts.
std::optional<OrderTotals> computeTotals(const TotalsInput& in);

// The VAT inside a card surcharge total as computeTotals makes it (the surcharge at 117.5 %,
// rounded to two places): that of the two-place surcharge whose total it is.
Money surchargeVatWithin(Money surchargeTotal);

}  // namespace sales
