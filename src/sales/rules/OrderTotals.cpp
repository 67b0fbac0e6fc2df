/*
 * Works out a sales order's money, and takes a stored surcharge total apart again. The lines give
 * net and margin; net and carriage give the VAT and the subtotal; the surcharge, charged on all of
 * these but the margin, completes the gross. An amount that cannot be held ends the computation,
 * so a caller gets a full set of totals or none.
 */
#include "sales/rules/OrderTotals.h"

namespace sales {

MaybeMoney money(MaybeMoney x) { return roundCurrency(x, 2); }

std::optional<OrderTotals> computeTotals(const TotalsInput& in)
{
    MaybeMoney net = Money();
    MaybeMoney margin = Money();
    for (const TotalsLine& line : in.lines) {
        MaybeMoney sale = line.sale;
        MaybeMoney cost = line.cost;
        // Prices are per unit here: three at a sale of 10.00 and a cost of 6.00 add 30.00 to net
        // and 12.00 to margin. Other lines ignore their quantity.
        if (line.multiItem) {
            sale = sale * line.quantity;
            cost = cost * line.quantity;
        }
        margin = money(sale - cost + margin);
        net = money(sale + net);
    }
    if (!net || !margin)
        return std::nullopt;

    OrderTotals t;
    t.net = *net;
    t.margin = *margin;
    t.carriage = in.carriage;
    t.surchargePercent = in.surchargePercent;
    const MaybeMoney salesVat = moneyAtRate(t.net, in.salesRatePercent);
    const MaybeMoney carriageVat = moneyAtRate(t.carriage, in.carriageRatePercent);
    const MaybeMoney subtotal = money(carriageVat + t.carriage + t.net + salesVat);
    if (!salesVat || !carriageVat || !subtotal)
        return std::nullopt;
    t.salesVat = *salesVat;
    t.carriageVat = *carriageVat;
    t.subtotal = *subtotal;

    // With net 100.00 at 17.5 %, no carriage and a 2 % surcharge, the base is 117.50, the
    // surcharge 2.35, its VAT 0.41 and its total 2.76. Other payment types leave these at zero, so
    // gross equals subtotal.
    if (in.paymentType.toUpper().contains(QLatin1String("CREDIT"))) {
        const MaybeMoney base = MaybeMoney(t.net) + t.carriage + t.salesVat + t.carriageVat;
        if (!base)
            return std::nullopt;
        const MaybeMoney surcharge = moneyAtRate(*base, in.surchargePercent);
        if (!surcharge)
            return std::nullopt;
        const Money vatRate = *Money::fromUnits(kSurchargeVatPercentUnits);
        const MaybeMoney withVat = MaybeMoney(vatRate) + Money::fromInt(100);
        const MaybeMoney vat = moneyAtRate(*surcharge, vatRate);
        const MaybeMoney total = withVat ? moneyAtRate(*surcharge, *withVat) : std::nullopt;
        if (!vat || !total)
            return std::nullopt;
        t.surchargeVat = *vat;
        t.surchargeTotal = *total;
    }
    const MaybeMoney surchargeNet = MaybeMoney(t.surchargeTotal) - t.surchargeVat;
    const MaybeMoney totalVat = MaybeMoney(t.salesVat) + t.surchargeVat + t.carriageVat;
    const MaybeMoney gross = money(MaybeMoney(t.subtotal) + t.surchargeTotal);
    if (!surchargeNet || !totalVat || !gross)
        return std::nullopt;
    t.surchargeNet = *surchargeNet;
    t.totalVat = *totalVat;
    t.gross = *gross;
    return t;
}

Money surchargeVatWithin(Money surchargeTotal)
{
    // A total is the surcharge times 1.175 to the nearest penny, so the total over 1.175 lies
    // within 0.0043 of the surcharge: taken to the nearest penny, it is the surcharge.
    // In pennies: total units / 1.175 / 100 = total units x 2 / 235.
    const qint64 twice = surchargeTotal.units() * 2;
    qint64 pennies = twice / 235;
    const qint64 rest = twice % 235;
    // A total of 2.76 gives 55200 / 235 = 234 rest 210, which rounds to 235 pennies. Division
    // truncates toward zero, so a negative total has a negative rest and steps down instead.
    if (2 * (rest < 0 ? -rest : rest) >= 235)
        pennies += rest < 0 ? -1 : 1;
    const MaybeMoney surcharge = Money::fromUnits(pennies * 100);
    const Money vatRate = *Money::fromUnits(kSurchargeVatPercentUnits);
    return surcharge ? moneyAtRate(*surcharge, vatRate).value_or(Money()) : Money();
}

}  // namespace sales
