#pragma once

#include <QString>

struct AppContext;

// The accounting interchange's windows, by the names the window registry knows them by.
inline const QString kSageContactsName = QStringLiteral("frmSageContacts");
inline const QString kExportContactsName = QStringLiteral("frmExportContacts");

// Registers the selective import window and the Export Contacts window.
void registerSageWindows(AppContext& ctx);
