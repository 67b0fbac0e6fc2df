/*
 * Turns one code into an opened window or a message. The code is settled first, by asking if none
 * was given, and a single look-up then yields an error, nothing, several units, a stock line or
 * one unit. These outcomes are tested in that order and each of the earlier branches returns, so
 * the last step can count on there being one unit.
 */
#include "stock/windows/ItemCheck.h"

#include "stock/rules/ItemLookup.h"
#include "stock/windows/UnitCard.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"

void runItemCheck(AppContext& ctx, QWidget* parent, const QString& given, Right road)
{
    // Whichever window looks up an empty code, the user is asked for one.
    QString code = given;
    if (code.isEmpty())
        code = ui::services()
                   .input(parent, QStringLiteral("Scan the Unit's Barcode or Type in the Serial Number"),
                          QStringLiteral("Lookup Item"))
                   .value_or(QString());
    if (!stock::lookupWanted(code) || !ctx.db)
        return;
    // Kept in an optional so that each failing branch can end the busy cursor before its message
    // waits for the user.
    std::optional<ui::BusyCursor> busy(std::in_place);
    auto hit = stock::itemCheck(*ctx.db, code);
    if (!hit) {
        busy.reset();
        reportError(QStringLiteral("MainMenuFrm"), QStringLiteral("ItemCheck"), hit.error(), parent);
        return;
    }
    if (!*hit) {
        busy.reset();
        ui::message(parent, stock::itemNotFoundText(), ui::Buttons::Ok, ui::Icon::Exclamation,
                    stock::itemNotFoundTitle());
        return;
    }
    const stock::LookupHit& h = **hit;
    if (!h.units.isEmpty()) {
        busy.reset();
        ui::message(parent, stock::severalUnitsText(code, h.units), ui::Buttons::Ok, ui::Icon::Exclamation,
                    stock::itemNotFoundTitle());
        return;
    }
    if (h.line) {
        ctx.navigator->openStockLine(h.line->batchCode(), road);
        return;
    }
    // A purchase order that is not there leaves the card's delivery boxes empty, without a word.
    if (auto s = showUnitOnCard(ctx, *h.unit, false, road); !s) {
        busy.reset();
        reportError(QStringLiteral("MainMenuFrm"), QStringLiteral("ItemCheck"), s.error(), parent);
    }
}
