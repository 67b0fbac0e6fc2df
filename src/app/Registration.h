#pragma once

struct AppContext;

// Registers every window of the program with the window registry of `ctx`.
void registerAllWindows(AppContext& ctx);
