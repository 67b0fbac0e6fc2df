#include "returns/windows/ReturnWindows.h"

#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerReturnWindows(AppContext& ctx)
{
    WindowRegistry& reg = *ctx.windows;
    (void)reg;
}
