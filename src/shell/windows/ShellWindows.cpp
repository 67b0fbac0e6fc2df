#include "shell/windows/ShellWindows.h"

#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/ChangePasswordWindow.h"
#include "shell/windows/LoginWindow.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/SplashWindow.h"

void registerShellWindows(AppContext& ctx)
{
    WindowRegistry& w = *ctx.windows;
    w.registerWindow(QStringLiteral("MainMenuFrm"), [&ctx] { return new MainWindow(ctx); }, false);
    w.registerWindow(QStringLiteral("frmSplash"), [&ctx] { return new SplashWindow(ctx); }, false);
    w.registerWindow(QStringLiteral("frmLogin"), [&ctx] { return new LoginWindow(ctx); });
    w.registerWindow(QStringLiteral("frmOptions"), [&ctx] { return new OptionsWindow(ctx); });
    w.registerWindow(QStringLiteral("changePwdFrm"), [&ctx] { return new ChangePasswordWindow(ctx); });
    w.registerWindow(QStringLiteral("frmProgress"), [] { return new ProgressWindow; });
}
