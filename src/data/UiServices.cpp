/*
 * Holds one program-wide pointer to the UI services; setServices() must run before services()
 * dereferences it.
 */
#include "data/UiServices.h"

namespace ui {

namespace {
Services* g_services = nullptr;
}

Services& services()
{
    Q_ASSERT_X(g_services, "ui::services", "no UI services were set");
    return *g_services;
}

void setServices(Services* s) { g_services = s; }

}  // namespace ui
