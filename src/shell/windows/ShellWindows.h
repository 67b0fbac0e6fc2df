#pragma once

#include <QString>

struct AppContext;

// The shell's windows, by the names the window registry knows them by.
inline const QString kMainWindowName = QStringLiteral("MainMenuFrm");
inline const QString kSplashName = QStringLiteral("frmSplash");
inline const QString kLoginName = QStringLiteral("frmLogin");
inline const QString kOptionsName = QStringLiteral("frmOptions");
inline const QString kChangePasswordName = QStringLiteral("changePwdFrm");
inline const QString kProgressName = QStringLiteral("frmProgress");

// Registers the shell's windows: the main window, the login, the splash and About window, the
// options window, the password change and the progress window.
void registerShellWindows(AppContext& ctx);
