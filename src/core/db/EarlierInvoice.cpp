#include "core/db/EarlierInvoice.h"

#include <cstdlib>

namespace schema {

namespace {

// The earlier version's arithmetic, kept here as it was: the database's figures were made by it.

// The card surcharge's VAT was always 17.5 %, whatever the settings said.
constexpr qint64 kSurchargeVatUnits = 175000;

struct Rated {
    QString code;
    Money rate;
};

struct Totals {
    Money net, tax, carriage, carriageTax, surcharge, surchargeTax, gross;
};

std::optional<Totals> earlierTotals(Money net, Money carriage, Money goodsRate, Money carriageRate, bool card,
                                    Money surchargePercent)
{
    Totals t;
    t.net = net;
    t.carriage = carriage;
    const MaybeMoney tax = moneyAtRate(net, goodsRate);
    const MaybeMoney carriageTax = moneyAtRate(carriage, carriageRate);
    const MaybeMoney subtotal = roundCurrency(carriageTax + carriage + net + tax, 2);
    if (!tax || !carriageTax || !subtotal)
        return std::nullopt;
    t.tax = *tax;
    t.carriageTax = *carriageTax;
    if (card) {
        const MaybeMoney base = MaybeMoney(net) + carriage + *tax + *carriageTax;
        const MaybeMoney surcharge = base ? moneyAtRate(*base, surchargePercent) : std::nullopt;
        const Money vatRate = *Money::fromUnits(kSurchargeVatUnits);
        const MaybeMoney withVat = MaybeMoney(vatRate) + Money::fromInt(100);
        const MaybeMoney vat = surcharge ? moneyAtRate(*surcharge, vatRate) : std::nullopt;
        const MaybeMoney total = surcharge && withVat ? moneyAtRate(*surcharge, *withVat) : std::nullopt;
        if (!vat || !total)
            return std::nullopt;
        t.surchargeTax = *vat;
        t.surcharge = *total;
    }
    const MaybeMoney gross = roundCurrency(MaybeMoney(*subtotal) + t.surcharge, 2);
    if (!gross)
        return std::nullopt;
    t.gross = *gross;
    return t;
}

bool sameCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The rates a code could have been billed at: the order's own code as the settings rate it now,
// then every other code of the settings, then no tax at all when no code rates it.
QVector<Rated> ratesToTry(const QString& orderCode, const QVector<TaxCodeRate>& codes)
{
    QVector<Rated> out;
    if (orderCode.isEmpty())
        out.append({QString(), Money()});
    for (const TaxCodeRate& c : codes)
        if (!orderCode.isEmpty() && sameCode(c.code, orderCode))
            out.append({c.code, c.rate});
    bool zero = orderCode.isEmpty();
    for (const TaxCodeRate& c : codes) {
        if (sameCode(c.code, orderCode))
            continue;
        out.append({c.code, c.rate});
        zero = zero || c.rate.isZero();
    }
    if (!zero)
        out.append({QString(), Money()});
    return out;
}

BilledSplit fromTotals(const Totals& t, const Rated& goods, const Rated& carriage, const EarlierInvoice& in,
                       SplitRule rule)
{
    BilledSplit s;
    s.goodsNet = t.net;
    s.goodsTax = t.tax;
    s.carriageNet = t.carriage;
    s.carriageTax = t.carriageTax;
    s.surcharge = t.surcharge;
    s.surchargeTax = t.surchargeTax;
    s.taxCode = goods.code;
    s.taxRate = goods.rate;
    s.carriageTaxCode = carriage.code;
    s.carriageTaxRate = carriage.rate;
    s.paymentType = in.paymentType;
    s.surchargePercent = in.surchargePercent;
    s.rule = rule;
    return s;
}

bool isCard(const QString& paymentType) { return paymentType.contains(QLatin1String("CREDIT"), Qt::CaseInsensitive); }

// Repriced: the codes at the rates the settings hold. Several may reproduce Billed (a carriage
// of nothing is billed alike at every rate): the one closest to the order's own codes wins.
std::optional<BilledSplit> repriced(const EarlierInvoice& in, const QVector<Rated>& goods,
                                    const QVector<Rated>& carriage)
{
    const bool oneCode = sameCode(in.taxCode, in.carriageTaxCode);
    std::optional<BilledSplit> best;
    int bestScore = 0;
    for (int g = 0; g < goods.size(); ++g)
        for (int c = 0; c < carriage.size(); ++c) {
            const auto t = earlierTotals(in.rowsNet, in.carriage, goods[g].rate, carriage[c].rate,
                                         isCard(in.paymentType), in.surchargePercent);
            if (!t || t->gross != in.billed)
                continue;
            const int score = (g != 0) + (c != 0) + (oneCode && !sameCode(goods[g].code, carriage[c].code));
            if (!best || score < bestScore) {
                best = fromTotals(*t, goods[g], carriage[c], in, SplitRule::Repriced);
                bestScore = score;
            }
        }
    return best;
}

// Rates in tenths of a per cent from 0 to 100, the whole ones first, then the halves, then the
// rest, each nearest `near` first; the first that `fits` wins.
template <class Fits>
std::optional<Money> roundestRate(Money near, Fits fits)
{
    std::optional<Money> best;
    int bestRank = 0;
    qint64 bestDistance = 0;
    for (qint64 tenths = 0; tenths <= 1000; ++tenths) {
        const Money rate = *Money::fromUnits(tenths * Money::kScale / 10);
        const int rank = tenths % 10 == 0 ? 0 : tenths % 5 == 0 ? 1 : 2;
        const qint64 distance = std::abs(rate.units() - near.units());
        if (best && (rank > bestRank || (rank == bestRank && distance >= bestDistance)))
            continue;
        if (!fits(rate))
            continue;
        best = rate;
        bestRank = rank;
        bestDistance = distance;
    }
    return best;
}

// The code the settings give `rate` now, else the order's.
Rated codeFor(Money rate, const QString& orderCode, const QVector<TaxCodeRate>& codes)
{
    for (const TaxCodeRate& c : codes)
        if (sameCode(c.code, orderCode) && c.rate == rate)
            return {c.code, rate};
    for (const TaxCodeRate& c : codes)
        if (c.rate == rate)
            return {c.code, rate};
    return {orderCode, rate};
}

// RateFound: the goods rate changed in the settings after the invoice billed. One order code for
// goods and carriage moves both; a carriage code of its own is tried at the settings' rates.
std::optional<BilledSplit> rateFound(const EarlierInvoice& in, const QVector<Rated>& goods,
                                     const QVector<Rated>& carriage, const QVector<TaxCodeRate>& codes)
{
    const bool oneCode = sameCode(in.taxCode, in.carriageTaxCode);
    std::optional<BilledSplit> found;
    const auto fits = [&](Money rate) {
        for (int c = 0; c < (oneCode ? 1 : carriage.size()); ++c) {
            const Money carriageRate = oneCode ? rate : carriage[c].rate;
            const auto t = earlierTotals(in.rowsNet, in.carriage, rate, carriageRate, isCard(in.paymentType),
                                         in.surchargePercent);
            if (t && t->gross == in.billed) {
                const Rated g = codeFor(rate, in.taxCode, codes);
                found = fromTotals(*t, g, oneCode ? Rated{g.code, rate} : carriage[c], in, SplitRule::RateFound);
                return true;
            }
        }
        return false;
    };
    // The best rate is the last that fitted.
    if (!roundestRate(goods.value(0).rate, fits))
        return std::nullopt;
    return found;
}

// The rate at which `net` gave `tax`: one of the codes' rates, else the roundest that does.
Rated rateOf(Money net, Money tax, const QVector<Rated>& tried, const QString& orderCode,
             const QVector<TaxCodeRate>& codes)
{
    for (const Rated& r : tried)
        if (moneyAtRate(net, r.rate) == MaybeMoney(tax))
            return r;
    if (const auto rate = roundestRate(tried.value(0).rate, [&](Money r) { return moneyAtRate(net, r) == MaybeMoney(tax); }))
        return codeFor(*rate, orderCode, codes);
    return tried.value(0);
}

// `amount` × numerator / denominator to the nearest ten-thousandth (an exact half away from
// zero), then to two places.
Money share(Money amount, qint64 numerator, qint64 denominator)
{
    const __int128 product = static_cast<__int128>(amount.units()) * numerator;
    __int128 q = product / denominator;
    const __int128 r = product % denominator;
    if (2 * (r < 0 ? -r : r) >= denominator)
        q += product < 0 ? -1 : 1;
    return roundCurrency(Money::fromUnits(static_cast<qint64>(q)), 2).value_or(Money());
}

// OrderFigures: an invoice given its order's gross when the billed figure was first kept.
std::optional<BilledSplit> orderFigures(const EarlierInvoice& in, const QVector<Rated>& goods,
                                        const QVector<Rated>& carriage, const QVector<TaxCodeRate>& codes)
{
    const MaybeMoney sum = MaybeMoney(in.orderNet) + in.orderTax + in.carriage + in.orderCarriageTax + in.orderSurcharge;
    if (!sum || *sum != in.billed)
        return std::nullopt;
    Totals t{in.orderNet, in.orderTax, in.carriage, in.orderCarriageTax, in.orderSurcharge,
             share(in.orderSurcharge, 7, 47), in.billed};
    return fromTotals(t, rateOf(in.orderNet, in.orderTax, goods, in.taxCode, codes),
                      rateOf(in.carriage, in.orderCarriageTax, carriage, in.carriageTaxCode, codes), in,
                      SplitRule::OrderFigures);
}

// Remainder: every billing carried the order's carriage, so it is taken at the order's rate and
// the rest is goods with their VAT taken out at the order's rate. A Billed smaller than the
// carriage is goods alone.
BilledSplit remainder(const EarlierInvoice& in, const QVector<Rated>& goods, const QVector<Rated>& carriage)
{
    Totals t;
    t.gross = in.billed;
    const MaybeMoney carriageTax = moneyAtRate(in.carriage, carriage.value(0).rate);
    MaybeMoney rest = MaybeMoney(in.billed) - in.carriage - carriageTax;
    if (rest && carriageTax && *rest >= Money()) {
        t.carriage = in.carriage;
        t.carriageTax = *carriageTax;
    } else {
        rest = in.billed;
    }
    const qint64 hundred = 100 * Money::kScale;
    const Money rate = goods.value(0).rate;
    t.tax = share(*rest, rate.units(), hundred + rate.units());
    t.net = (rest - t.tax).value_or(Money());
    return fromTotals(t, goods.value(0), carriage.value(0), in, SplitRule::Remainder);
}

}  // namespace

BilledSplit splitEarlierInvoice(const EarlierInvoice& in, const QVector<TaxCodeRate>& codes)
{
    const QVector<Rated> goods = ratesToTry(in.taxCode, codes);
    const QVector<Rated> carriage = ratesToTry(in.carriageTaxCode, codes);
    if (auto s = repriced(in, goods, carriage))
        return *s;
    if (auto s = rateFound(in, goods, carriage, codes))
        return *s;
    if (auto s = orderFigures(in, goods, carriage, codes))
        return *s;
    return remainder(in, goods, carriage);
}

}  // namespace schema
