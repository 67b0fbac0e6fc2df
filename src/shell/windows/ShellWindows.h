#pragma once

struct AppContext;

// Registers the shell's windows: the main window, the login, the splash and About window, the
// options window, the password change and the progress window.
void registerShellWindows(AppContext& ctx);
