/*
 * Shows the refusal box shared by the settings pages, so that its wording is kept in one place.
 */
#include "settings/windows/PageMessages.h"

#include "ui/UiServices.h"

namespace settings {

void refuseNotAdmin(QWidget* parent)
{
    ui::message(parent, QStringLiteral("Only an administrator may change these settings."), ui::Buttons::Ok,
                ui::Icon::Exclamation, QStringLiteral("Invalid Option"));
}

}  // namespace settings
