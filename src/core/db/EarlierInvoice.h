#pragma once

#include "core/Money.h"

#include <QString>
#include <QVector>
#include <optional>

// An invoice raised by the version before invoices kept their own figures, split into the parts
// its `Billed` is made of. That version billed an invoice by working out, at each hand-over or
// despatch that added to it, the totals of every row it had (goods), the order's carriage and
// the card surcharge at the order's codes as the settings then rated them, and keeping the
// gross as `Billed`; no part was kept. What the database still holds of that billing is the
// invoice's rows (never changed after they were billed), the order's pricing as it was last
// saved and the codes' rates as the settings hold them now.
namespace schema {

struct TaxCodeRate {
    QString code;  // trimmed
    Money rate;    // per cent
};

struct EarlierInvoice {
    Money billed;
    Money rowsNet;  // the values of its rows, added up
    // The order's pricing as it was last saved.
    QString taxCode, carriageTaxCode, paymentType;
    Money surchargePercent, carriage;
    // The order's stored figures (worked out when it was saved; Surcharge holds its VAT).
    Money orderNet, orderTax, orderCarriageTax, orderSurcharge;
};

// How the parts were told apart.
enum class SplitRule {
    Repriced,      // its rows, the order's carriage and surcharge at the codes' rates reproduce Billed
    RateFound,     // the same at the one rate that reproduces Billed (changed in the settings since)
    OrderFigures,  // the order's stored figures add up to Billed (billed before invoices kept Billed)
    Remainder,     // nothing reproduces Billed: carriage at the order's rate, the rest goods
};

struct BilledSplit {
    Money goodsNet, goodsTax, carriageNet, carriageTax;
    Money surcharge;  // with its VAT
    Money surchargeTax;
    // The pricing it was billed at, which the invoice keeps for what it bills later.
    QString taxCode, carriageTaxCode, paymentType;
    Money taxRate, carriageTaxRate, surchargePercent;
    SplitRule rule = SplitRule::Repriced;
};

// The parts of the invoice's `Billed`, which always add up to it. `codes` are the settings' tax
// codes in their order.
BilledSplit splitEarlierInvoice(const EarlierInvoice& invoice, const QVector<TaxCodeRate>& codes);

}  // namespace schema
