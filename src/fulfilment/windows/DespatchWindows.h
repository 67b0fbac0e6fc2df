#pragma once

#include <QString>

struct AppContext;

// The despatch windows, by the names the window registry knows them by.
inline const QString kDespatchListName = QStringLiteral("DespatchFrm");
inline const QString kDespatchItemsName = QStringLiteral("DespatchItemsFrm");
inline const QString kDespatchScanName = QStringLiteral("frmDespatchItems");
inline const QString kDespatchDetailsName = QStringLiteral("despatchDetailsFrm");

// Registers the despatch list, the despatch items window and the despatch details window.
void registerDespatchWindows(AppContext& ctx);
