#pragma once

#include <QString>

struct AppContext;

// The windows of the stock browser, by the names the window registry knows them by.
inline const QString kStockWindowName = QStringLiteral("stockMainFrm");
inline const QString kSearchDialogName = QStringLiteral("stockSearchfrm");
inline const QString kUnitListName = QStringLiteral("StockItemListFrm");
inline const QString kUnitCardName = QStringLiteral("StockItemFrm");

// Windows of other subsystems that the stock browser opens, once they are registered:
//  - "AddStockFrm" (a stock line): Q_INVOKABLE void openExistingLine(qint64 batchCode)
//  - "FrmBundle" (a bundle): Q_INVOKABLE void showBundle(qint64 bundleNo)
//  - "frmAnotherModel" (a unit added to a line): Q_INVOKABLE void setBatchLabels(const QVariantMap& labels),
//    the label texts by label name ("lblBatch", "lblManufacturer", ..., "lblDate")
inline const QString kStockLineWindowName = QStringLiteral("AddStockFrm");
inline const QString kBundleWindowName = QStringLiteral("FrmBundle");
inline const QString kAddUnitWindowName = QStringLiteral("frmAnotherModel");

class QWidget;
// Puts a child window of the main window at the top-left corner of its client area; with
// `fill`, as large as the client area.
void placeInMainWindow(QWidget* w, bool fill);

// Registers the stock window, the advanced search dialog, the unit list and the unit card.
void registerStockWindows(AppContext& ctx);
