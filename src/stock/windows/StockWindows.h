#pragma once

#include "stock/rules/StockLine.h"

#include <QString>

struct AppContext;

// The windows of the stock browser and of the stock units, by the names the window registry
// knows them by.
inline const QString kStockWindowName = QStringLiteral("stockMainFrm");
inline const QString kSearchDialogName = QStringLiteral("stockSearchfrm");
inline const QString kUnitListName = QStringLiteral("StockItemListFrm");
inline const QString kUnitCardName = QStringLiteral("StockItemFrm");
// Adds units to a line.
inline const QString kAddUnitWindowName = QStringLiteral("frmAnotherModel");

class QWidget;
// Puts a child window of the main window at the top-left corner of its client area; with
// `fill`, as large as the client area.
void placeInMainWindow(QWidget* w, bool fill);

// Registers the stock window, the advanced search dialog, the unit list, the unit card and the
// window that adds units to a line. The windows that recount lines recount them with `recount` (a
// test hands in a stand-in).
void registerStockWindows(AppContext& ctx, const stock::RecountFn& recount = stock::recountLine);
