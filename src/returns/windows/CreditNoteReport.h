#pragma once

#include "report/Report.h"
#include "returns/rules/CreditNoteData.h"

#include <QByteArray>

// The printed credit notes, both captioned "Credit Note": the logo, the note's numbers and the
// customer's address on the first page, the goods, VAT and credit note totals at the foot of
// every page.

// Without item lines ("MisccreditsRpt"): the note's description as its body.
report::Report creditNoteReport(const credit::PrintedCreditNote& note, const QByteArray& logo);
// With item lines ("CreditsRpt"): the column headings on every page and one band per credited unit.
report::Report itemisedCreditNoteReport(const credit::PrintedCreditNote& note, const QByteArray& logo);
