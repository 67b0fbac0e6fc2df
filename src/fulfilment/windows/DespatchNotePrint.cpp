#include "fulfilment/windows/DespatchNotePrint.h"

#include "ui/AppContext.h"
#include "ui/UiServices.h"

void printDespatchNote(AppContext&, const despatch::OpenedDespatch&, const QString&, QWidget* parent)
{
    ui::message(parent, QStringLiteral("Printing despatch notes is not available yet."), ui::Buttons::Ok,
                ui::Icon::Information);
}
