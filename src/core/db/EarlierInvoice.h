#pragma once

#include "core/Money.h"

#include <QString>
#include <QVector>
#include <optional>

// An invoice raised by the version before invoices kept their own figures, split into the parts
// its `Billed` is made of. That version billed an invoice by working out, at each hand-over or
// despatch that added to it, the totals of every row it had (goods), the order's carriage and
// the card surcharge at the order's codes as the settings then rated them, and keeping the
// gross as `Billed`; no part was kept, nor the codes or rates it billed at. What the database
// still holds of that billing is the invoice's rows (never changed after they were billed), the
// order's pricing as it was last saved (its codes may have changed since) and the codes' rates
// as the settings hold them now (a rate may have changed since).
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

// How the parts were told apart. The rules are tried in this order, the first that reproduces
// Billed winning, so that a rate the settings list now always goes before one they do not:
//  1. the order's own codes at the rates the settings give them now (an invoice nothing changed
//     since it billed);
//  2. one listed rate for goods and carriage (the order's goods code's first, then the others in
//     the settings' order, then no tax);
//  3. goods and carriage each at a listed rate, the order's own codes' first;
//  4. one rate for both that no code has now;
//  5. the carriage at a listed rate and the goods at one that no code has now;
//  6. the order's stored figures; 7. the remainder.
// A rate no code has is searched among the tenths of a per cent from 0 to 100; where several
// reproduce Billed, a whole per cent wins before a half and a half before any other tenth, each
// nearest the middle of the rates that reproduce it, and of two as near the lower.
enum class SplitRule {
    OneRate,       // its rows, the order's carriage and surcharge, goods and carriage at one rate (1, 2, 4)
    TwoRates,      // the same with goods and carriage at rates of their own (1, 3, 5)
    OrderFigures,  // the order's stored figures add up to Billed (billed before invoices kept Billed)
    Remainder,     // nothing reproduces Billed: carriage at the order's rate, the rest goods
};

struct BilledSplit {
    Money goodsNet, goodsTax, carriageNet, carriageTax;
    Money surcharge;  // with its VAT
    Money surchargeTax;
    // The pricing it was billed at, which the invoice keeps for what it bills later. A rate no
    // code has now takes the code whose rate now is nearest it, never one at 0 % beside VAT.
    QString taxCode, carriageTaxCode, paymentType;
    Money taxRate, carriageTaxRate, surchargePercent;
    SplitRule rule = SplitRule::OneRate;
};

// The parts of the invoice's `Billed`, which always add up to it. `codes` are the settings' tax
// codes in their order.
BilledSplit splitEarlierInvoice(const EarlierInvoice& invoice, const QVector<TaxCodeRate>& codes);

}  // namespace schema
