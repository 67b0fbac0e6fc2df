#pragma once

#include <QString>

struct AppContext;

// The windows of the returns and credit notes, by the names the window registry knows them by.
inline const QString kReturnsListName = QStringLiteral("returnsFrm");
inline const QString kReturnedUnitName = QStringLiteral("retItemFrm");
inline const QString kReturnRecordName = QStringLiteral("ReturnDetailsFrm");
inline const QString kCreditListName = QStringLiteral("creditsFrm");
inline const QString kCreditNoteName = QStringLiteral("CreditDetailsFrm");
inline const QString kNewCreditName = QStringLiteral("frmNewCredit");

// Registers the returns and credit windows the program has.
void registerReturnWindows(AppContext& ctx);
