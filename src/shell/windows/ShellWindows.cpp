/*
 * Hands the window registry one factory per shell window, keyed by the names that the rest of the
 * shell looks windows up by. Each call of a factory makes a new window; those that capture ctx
 * hold a reference, so ctx must outlive them.
 */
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
    w.registerWindow(kMainWindowName, [&ctx] { return new MainWindow(ctx); }, false);
    w.registerWindow(kSplashName, [&ctx] { return new SplashWindow(ctx); }, false);
    w.registerWindow(kLoginName, [&ctx] { return new LoginWindow(ctx); });
    w.registerWindow(kOptionsName, [&ctx] { return new OptionsWindow(ctx); });
    w.registerWindow(kChangePasswordName, [&ctx] { return new ChangePasswordWindow(ctx); });
    w.registerWindow(kProgressName, [] { return new ProgressWindow; });
}
