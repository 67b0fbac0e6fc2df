#pragma once

#include "fulfilment/rules/DespatchNoteData.h"
#include "report/Report.h"

#include <QDate>

// The two despatch notes as banded reports: the note of a sale ("Despatch Note", portrait) and
// the note of a return sent back to the customer ("D E S P A T C H  N O T E", landscape, dated
// the day it is printed).
report::Report saleDespatchNote(const despatch::DespatchNoteData& data);
report::Report returnDespatchNote(const despatch::DespatchNoteData& data, const QDate& today);
