/*
 * Works out an order's totals from its lines, rates, carriage and surcharge, without touching the
 * database. An amount out of range empties the MaybeMoney it arises in, and computeTotals then
 * returns nullopt rather than partial totals.
 */
#include "purchasing/rules/PoTotals.h"

namespace purchasing {

MaybeMoney percentOf(Money amount, double percent)
{
    // The product is taken to four places and then to two, both through the rounding routine.
    return roundCurrency(Money::fromDouble(amount.toDouble() * percent / 100.0), 2);
}

std::optional<Totals> computeTotals(const TotalsInput& in)
{
    MaybeMoney net = Money();
    // The price is rounded before multiplying: 10 at 1.004 add 10.00.
    for (const TotalsLine& line : in.lines)
        net = net + roundCurrency(line.unitPrice, 2) * line.quantity;
    if (!net)
        return std::nullopt;

    const MaybeMoney tax = percentOf(*net, in.salesRatePercent);
    const MaybeMoney carriageTax = percentOf(in.carriageNet, in.carriageRatePercent);
    const MaybeMoney sum = roundCurrency(net + tax + MaybeMoney(in.carriageNet) + carriageTax, 2);
    if (!tax || !carriageTax || !sum)
        return std::nullopt;

    Totals t{*net, *tax, in.carriageNet, *carriageTax, Money(), *sum};
    if (in.surcharge && in.surchargePercent > 0) {
        // Taken on the sum with VAT: 200.00 + 35.00 + 10.00 + 1.75 is 246.75, 2.5 % of it is 6.17,
        // and the gross becomes 252.92.
        const MaybeMoney surcharge = percentOf(*sum, in.surchargePercent);
        const MaybeMoney gross = surcharge + MaybeMoney(*sum);
        if (!surcharge || !gross)
            return std::nullopt;
        t.surcharge = *surcharge;
        t.gross = *gross;
    }
    return t;
}

bool paymentAllowsSurcharge(const QString& paymentType)
{
    return paymentType.contains(QLatin1String("CARD"), Qt::CaseInsensitive);
}

}  // namespace purchasing
