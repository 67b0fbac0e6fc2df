/*
 * Registers the shell's windows by name, each with a function that creates it; nothing is built
 * here, only when such a function is called.
 */
#include "shell/ShellWindows.h"

#include "data/AppContext.h"
#include "data/WindowRegistry.h"
#include "shell/ChangePasswordWindow.h"
#include "shell/LoginWindow.h"
#include "shell/MainWindow.h"
#include "shell/OptionsWindow.h"
#include "shell/SplashWindow.h"

void registerShellWindows(AppContext& ctx)
{
    // ctx.windows must be set before this call. The functions below hold ctx by reference, so it
    // has to outlive them.
    WindowRegistry& w = *ctx.windows;
    w.registerWindow(QStringLiteral("MainMenuFrm"), [&ctx] { return new MainWindow(ctx); }, false);
    w.registerWindow(QStringLiteral("frmSplash"), [&ctx] { return new SplashWindow(ctx); }, false);
    w.registerWindow(QStringLiteral("frmLogin"), [&ctx] { return new LoginWindow(ctx); });
    w.registerWindow(QStringLiteral("frmOptions"), [&ctx] { return new OptionsWindow(ctx); });
    w.registerWindow(QStringLiteral("changePwdFrm"), [&ctx] { return new ChangePasswordWindow(ctx); });
    w.registerWindow(QStringLiteral("frmProgress"), [] { return new ProgressWindow; });
}
