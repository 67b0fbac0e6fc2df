#pragma once

#include "core/Money.h"

#include <QString>
#include <QVector>
#include <optional>

// The totals of a purchase order: the one routine behind what the editor shows, what Save
// stores, what the printed order and the HTML page show.
namespace purchasing {

struct TotalsLine {
    qint64 quantity = 0;
    Money unitPrice;
};

struct TotalsInput {
    QVector<TotalsLine> lines;
    double salesRatePercent = 0;     // 17.5 for 17.5 %
    double carriageRatePercent = 0;
    Money carriageNet;
    // A surcharge is added only when asked for and the payment type allows one.
    bool surcharge = false;
    double surchargePercent = 0;     // 2.5 for 2.5 %; 0 or less adds none
};

struct Totals {
    Money net, tax, carriageNet, carriageTax, surcharge, gross;
};

// Net is the sum of quantity x unit price, each price rounded to two places first; the VAT of the
// goods and of the carriage are each rounded to two places; the surcharge is a percentage of the
// whole VAT-inclusive total, itself without VAT. nullopt when an amount leaves the range of Money.
std::optional<Totals> computeTotals(const TotalsInput& in);

// `percent` % of an amount, rounded to two places.
MaybeMoney percentOf(Money amount, double percent);

// A payment type allows a card surcharge when it names a card, in any letter case.
bool paymentAllowsSurcharge(const QString& paymentType);

}  // namespace purchasing
