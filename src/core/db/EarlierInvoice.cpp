#include "core/db/EarlierInvoice.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace schema {

namespace {

// The earlier version's arithmetic, kept here as it was: the database's figures were made by it.

// The card surcharge's VAT was always 17.5 %, whatever the settings said.
constexpr qint64 kSurchargeVatUnits = 175000;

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
bool isCard(const QString& paymentType) { return paymentType.contains(QLatin1String("CREDIT"), Qt::CaseInsensitive); }

// ---- the rate that reproduces a figure

constexpr int kMostTenths = 1000;  // 100 %

Money tenthsRate(int tenths) { return *Money::fromUnits(qint64(tenths) * (Money::kScale / 10)); }

// A whole per cent before a half, a half before any other tenth.
int roundness(int tenths) { return tenths % 10 == 0 ? 0 : tenths % 5 == 0 ? 1 : 2; }

// The first of `listed` at which `valueAt` gives `wanted`.
template <class ValueAt>
std::optional<Money> firstListed(const ValueAt& valueAt, Money wanted, const QVector<Money>& listed)
{
    for (const Money& rate : listed)
        if (valueAt(rate) == MaybeMoney(wanted))
            return rate;
    return std::nullopt;
}

// The likeliest tenth of a per cent from 0 to 100 at which `valueAt` gives `wanted`: of those
// that do, the roundest, nearest the middle of them (where the rate the earlier version applied
// most likely lay), of two as near the lower.
// `rising`: the value never falls as the rate rises (no amount in it is below nothing), so the
// tenths that give `wanted` are one run, found by halving; otherwise each tenth is tried.
template <class ValueAt>
std::optional<Money> likeliestTenth(const ValueAt& valueAt, Money wanted, bool rising)
{
    QVector<int> candidates;
    int low = 0, high = 0;  // the tenths that give `wanted` lie in [low, high)
    if (rising) {
        // The first tenth whose value is past `wanted`, or at it when `orAt`; a value out of
        // range is past everything.
        const auto firstPast = [&](bool orAt) {
            int lo = 0, hi = kMostTenths + 1;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                const MaybeMoney v = valueAt(tenthsRate(mid));
                if (!v || *v > wanted || (orAt && *v == wanted))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        low = firstPast(true);
        high = firstPast(false);
        if (low >= high)
            return std::nullopt;
        // Of each roundness, the two nearest the middle of the run.
        const int twiceMiddle = low + high - 1;
        for (int step : {10, 5, 1}) {
            const int below = twiceMiddle / (2 * step) * step;
            for (int t : {below, below + step})
                if (t >= low && t < high)
                    candidates.append(t);
        }
    } else {
        for (int t = 0; t <= kMostTenths; ++t)
            if (valueAt(tenthsRate(t)) == MaybeMoney(wanted))
                candidates.append(t);
        if (candidates.isEmpty())
            return std::nullopt;
        low = candidates.first();
        high = candidates.last() + 1;
    }
    const int twiceMiddle = low + high - 1;
    const auto likelier = [&](int a, int b) {
        return std::tuple(roundness(a), std::abs(2 * a - twiceMiddle), a) <
               std::tuple(roundness(b), std::abs(2 * b - twiceMiddle), b);
    };
    return tenthsRate(*std::min_element(candidates.begin(), candidates.end(), likelier));
}

// A listed rate at which `valueAt` gives `wanted`, else the likeliest tenth.
template <class ValueAt>
std::optional<Money> likeliestRate(const ValueAt& valueAt, Money wanted, const QVector<Money>& listed, bool rising)
{
    if (const auto rate = firstListed(valueAt, wanted, listed))
        return rate;
    return likeliestTenth(valueAt, wanted, rising);
}

// ---- the codes

struct Rated {
    QString code;
    Money rate;
};

// What the settings rate `code` now: no code is no tax; nullopt for a code they do not list.
std::optional<Money> rateNow(const QString& code, const QVector<TaxCodeRate>& codes)
{
    if (code.isEmpty())
        return Money();
    for (const TaxCodeRate& c : codes)
        if (sameCode(c.code, code))
            return c.rate;
    return std::nullopt;
}

// The rates the settings list now, `code`'s own first, then no tax.
QVector<Money> listedRates(const QString& code, const QVector<TaxCodeRate>& codes)
{
    QVector<Money> out;
    if (const auto own = rateNow(code, codes))
        out.append(*own);
    for (const TaxCodeRate& c : codes)
        if (!out.contains(c.rate))
            out.append(c.rate);
    if (!out.contains(Money()))
        out.append(Money());
    return out;
}

// The code a billing at `rate` is given. The books keep no code a billing was made at, only
// what each code rates now: the order's own code where it rates `rate` now, else a code that
// does (the first listed), else the code whose rate now is nearest (the order's own of two as
// near, else the first listed). A code at 0 % is never given beside VAT: the ledger would take
// the goods for zero-rated. No tax with no code at 0 % is no code, and so is VAT where no code
// charges any.
QString codeFor(Money rate, const QString& orderCode, const QVector<TaxCodeRate>& codes)
{
    if (rateNow(orderCode, codes) == rate)
        return orderCode;
    const TaxCodeRate* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (const TaxCodeRate& c : codes) {
        if (c.rate.isZero() && !rate.isZero())
            continue;
        const qint64 distance = std::abs(c.rate.units() - rate.units());
        if (!nearest || distance < nearestDistance || (distance == nearestDistance && sameCode(c.code, orderCode))) {
            nearest = &c;
            nearestDistance = distance;
        }
    }
    if (!nearest || (rate.isZero() && nearestDistance != 0))
        return QString();
    return nearest->code;
}

// ---- the rules

// What every rule works from: the invoice, the settings' codes and the rates they list.
struct Search {
    const EarlierInvoice& in;
    const QVector<TaxCodeRate>& codes;
    bool card = false;
    bool oneCode = false;  // the order bills goods and carriage at one code
    Money goodsNow, carriageNow;  // the order's codes' rates now (no tax for a code not listed)
    QVector<Money> goodsListed, carriageListed;

    Search(const EarlierInvoice& invoice, const QVector<TaxCodeRate>& settings)
        : in(invoice), codes(settings), card(isCard(invoice.paymentType)),
          oneCode(sameCode(invoice.taxCode, invoice.carriageTaxCode)),
          goodsNow(rateNow(invoice.taxCode, settings).value_or(Money())),
          carriageNow(rateNow(invoice.carriageTaxCode, settings).value_or(Money())),
          goodsListed(listedRates(invoice.taxCode, settings)), carriageListed(listedRates(invoice.carriageTaxCode, settings))
    {
    }

    std::optional<Totals> totals(Money goodsRate, Money carriageRate) const
    {
        return earlierTotals(in.rowsNet, in.carriage, goodsRate, carriageRate, card, in.surchargePercent);
    }
    // Billed rises with the goods rate while the rows and the card surcharge are not below nothing.
    bool risesWithGoodsRate() const { return in.rowsNet >= Money() && (!card || in.surchargePercent >= Money()); }

    Rated goodsAt(Money rate) const { return {codeFor(rate, in.taxCode, codes), rate}; }
    // A carriage of nothing is billed alike at every rate: it goes with the goods when the order
    // has one code for both, and otherwise keeps its own code at the rate the settings give it.
    Rated carriageAt(Money rate, const Rated& goods) const
    {
        if (!in.carriage.isZero())
            return {codeFor(rate, in.carriageTaxCode, codes), rate};
        if (oneCode)
            return goods;
        return {codeFor(carriageNow, in.carriageTaxCode, codes), carriageNow};
    }

    BilledSplit split(const Totals& t, const Rated& goods, const Rated& carriage, SplitRule rule) const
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
};

// The split of Billed as goods billed at `goodsRate` and carriage at `carriageRate`, when
// those rates reproduce it.
std::optional<BilledSplit> billedAt(const Search& s, Money goodsRate, Money carriageRate)
{
    const auto t = s.totals(goodsRate, carriageRate);
    if (!t || t->gross != s.in.billed)
        return std::nullopt;
    const Rated goods = s.goodsAt(goodsRate);
    const bool oneRate = s.in.carriage.isZero() || goodsRate == carriageRate;
    return s.split(*t, goods, s.carriageAt(carriageRate, goods), oneRate ? SplitRule::OneRate : SplitRule::TwoRates);
}

// An invoice nothing changed since it billed: the order's own codes at the rates the settings
// give them. Most invoices are such, so no other rate that happens to reproduce Billed goes first.
std::optional<BilledSplit> ownCodes(const Search& s)
{
    const auto goods = rateNow(s.in.taxCode, s.codes);
    const auto carriage = s.in.carriage.isZero() ? goods : rateNow(s.in.carriageTaxCode, s.codes);
    if (!goods || !carriage)
        return std::nullopt;
    return billedAt(s, *goods, *carriage);
}

// Goods and carriage at one rate the settings list now: an order recoded after billing.
std::optional<BilledSplit> oneListedRate(const Search& s)
{
    for (const Money& rate : s.goodsListed)
        if (auto found = billedAt(s, rate, rate))
            return found;
    return std::nullopt;
}

// Goods and carriage each at a rate the settings list now, the order's own codes' first (its
// goods code's before its carriage code's).
std::optional<BilledSplit> twoListedRates(const Search& s)
{
    if (s.in.carriage.isZero())  // no carriage rate bills it otherwise than one rate did
        return std::nullopt;
    for (const Money& goodsRate : s.goodsListed)
        for (const Money& carriageRate : s.carriageListed)
            if (auto found = billedAt(s, goodsRate, carriageRate))
                return found;
    return std::nullopt;
}

// Goods and carriage at one rate that no code has now: a rate changed in the settings since it
// billed, with or without a recoding.
std::optional<BilledSplit> oneUnlistedRate(const Search& s)
{
    const auto grossAt = [&](Money rate) {
        const auto t = s.totals(rate, rate);
        return t ? MaybeMoney(t->gross) : std::nullopt;
    };
    const bool rising = s.risesWithGoodsRate() && s.in.carriage >= Money();
    const auto rate = likeliestTenth(grossAt, s.in.billed, rising);
    return rate ? billedAt(s, *rate, *rate) : std::nullopt;
}

// The carriage at a rate the settings list now (its own code's first) and the goods at a rate
// no code has now, which makes up the rest of Billed.
std::optional<BilledSplit> goodsAtAnUnlistedRate(const Search& s)
{
    if (s.in.carriage.isZero())
        return std::nullopt;
    for (const Money& carriageRate : s.carriageListed) {
        const auto grossAt = [&](Money rate) {
            const auto t = s.totals(rate, carriageRate);
            return t ? MaybeMoney(t->gross) : std::nullopt;
        };
        if (const auto rate = likeliestTenth(grossAt, s.in.billed, s.risesWithGoodsRate()))
            return billedAt(s, *rate, carriageRate);
    }
    return std::nullopt;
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

// OrderFigures: an invoice given its order's gross when the billed figure was first kept; the
// rates are those at which the order's net and carriage give its VAT.
std::optional<BilledSplit> orderFigures(const Search& s)
{
    const EarlierInvoice& in = s.in;
    const MaybeMoney sum = MaybeMoney(in.orderNet) + in.orderTax + in.carriage + in.orderCarriageTax + in.orderSurcharge;
    if (!sum || *sum != in.billed)
        return std::nullopt;
    const auto rateOf = [](Money net, Money tax, const QVector<Money>& listed, Money otherwise) {
        const auto vatAt = [&](Money rate) { return moneyAtRate(net, rate); };
        return likeliestRate(vatAt, tax, listed, net >= Money()).value_or(otherwise);
    };
    const Totals t{in.orderNet, in.orderTax, in.carriage, in.orderCarriageTax, in.orderSurcharge,
                   share(in.orderSurcharge, 7, 47), in.billed};
    const Rated goods = s.goodsAt(rateOf(in.orderNet, in.orderTax, s.goodsListed, s.goodsNow));
    return s.split(t, goods, s.carriageAt(rateOf(in.carriage, in.orderCarriageTax, s.carriageListed, s.carriageNow), goods),
                   SplitRule::OrderFigures);
}

// Remainder: every billing carried the order's carriage, so it is taken at the order's rate and
// the rest is goods with their VAT taken out at the order's rate. A Billed smaller than the
// carriage is goods alone. No surcharge is found in it.
BilledSplit remainder(const Search& s)
{
    const EarlierInvoice& in = s.in;
    Totals t;
    t.gross = in.billed;
    const MaybeMoney carriageTax = moneyAtRate(in.carriage, s.carriageNow);
    MaybeMoney rest = MaybeMoney(in.billed) - in.carriage - carriageTax;
    if (rest && carriageTax && *rest >= Money()) {
        t.carriage = in.carriage;
        t.carriageTax = *carriageTax;
    } else {
        rest = in.billed;
    }
    const qint64 hundred = 100 * Money::kScale;
    t.tax = share(*rest, s.goodsNow.units(), hundred + s.goodsNow.units());
    t.net = (rest - t.tax).value_or(Money());
    const Rated goods = s.goodsAt(s.goodsNow);
    return s.split(t, goods, s.carriageAt(s.carriageNow, goods), SplitRule::Remainder);
}

}  // namespace

BilledSplit splitEarlierInvoice(const EarlierInvoice& in, const QVector<TaxCodeRate>& codes)
{
    const Search s(in, codes);
    // A rate the settings list now goes before any they do not.
    for (auto rule : {ownCodes, oneListedRate, twoListedRates, oneUnlistedRate, goodsAtAnUnlistedRate, orderFigures})
        if (auto found = rule(s))
            return *found;
    return remainder(s);
}

}  // namespace schema
