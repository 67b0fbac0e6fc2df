#pragma once

// What the stock window tests share: a fresh database, the cached lists, the registered stock
// windows and scripted answers, and helpers to drive the windows as a user does.
#include "ui/AppContext.h"
#include "core/LookupCache.h"
#include "ui/RowSetModel.h"
#include "ui/WindowRegistry.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "stock/windows/UnitListWindow.h"
#include "support/ListRead.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "support/AppFixture.h"

// The program's navigator, except that the windows of subsystems still to come record what
// the stock windows ask of them instead of saying they are not there.
class StockNavigator : public AppNavigator {
public:
    using AppNavigator::AppNavigator;
    QStringList asked;        // "stockLine 12", "bundle 3", "addUnit", "salesOrder 12 U1,U2"
    ui::AddUnitLabels unitLabels;  // what the add-unit window was handed
    bool addUnitWindow = true;  // whether the add-unit window is there
    bool salesOrders = false;   // whether a sales-order window takes items

    void openStockLine(qint64 batchCode, Right) override { asked << QStringLiteral("stockLine %1").arg(batchCode); }
    void showBundle(qint64 bundleNo, Right) override { asked << QStringLiteral("bundle %1").arg(bundleNo); }
    bool addUnitToLine(const ui::AddUnitLabels& labels, Right) override
    {
        asked << QStringLiteral("addUnit");
        unitLabels = labels;
        return addUnitWindow;
    }
    void addToSalesOrder(qint64 batchCode, const QStringList& barcodes, Right) override
    {
        asked << QStringLiteral("salesOrder %1 %2").arg(batchCode).arg(barcodes.join(QLatin1Char(',')));
    }
    bool salesOrderTakesItems() override { return salesOrders || AppNavigator::salesOrderTakesItems(); }
    void showDespatchDetails(const ui::DespatchDetailsBoxes& boxes, Right) override
    {
        asked << QStringLiteral("despatchDetails");
        despatchBoxes = boxes;
    }
    void showLabelDesigner(const ui::LabelItem& item) override
    {
        asked << QStringLiteral("labelDesigner");
        labelItem = item;
    }
    ui::DespatchDetailsBoxes despatchBoxes;  // what the despatch details were handed
    ui::LabelItem labelItem;                 // what the label designer was handed
};

class StockUiTest : public AppFixture {
protected:
    StockNavigator nav{ctx};
    // The lines recounted, in order (a stand-in for the stock counters).
    QVector<qint64> recounted;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.navigator = &nav;
        registerStockWindows(ctx, [this](Database&, qint64 code) {
            recounted << code;
            return okStatus();
        });
    }

    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- who is logged in
    void asAdmin() { user(true, false, false); }
    void asSales() { user(false, false, true); }
    void asBookingIn(bool sales = false) { user(false, true, sales); }
    void user(bool admin, bool bookingIn, bool sales)
    {
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = admin;
        ctx.session.bookingInRight = bookingIn;
        ctx.session.salesRight = sales;
        ctx.session.heldRights = int(Right::Stock) | (bookingIn ? int(Right::BookingIn) : 0) | (sales ? int(Right::Sales) : 0);
    }

    void useCategories(const QStringList& names)
    {
        for (const QString& n : names)
            rows.category(n);
        cache.getStockCategories();
    }

    // ---- the windows
    StockMainWindow* openStock()
    {
        auto* w = static_cast<StockMainWindow*>(windows.open(kStockWindowName));
        w->resize(1100, 600);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    UnitListWindow* unitList() { return windows.find<UnitListWindow>(kUnitListName); }
    UnitCard* unitCard() { return windows.find<UnitCard>(kUnitCardName); }

    template <class T = QWidget>
    static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // A list's grid, once it shows what its window was reading (see untilListed).
    static DataGrid* grid(QWidget* w, const QString& name)
    {
        DataGrid* g = child<DataGrid>(w, name);
        untilListed(g);
        return g;
    }
    // A box's text, once the window's lists are in (the unit list counts its units as they are read).
    static QString boxText(QWidget* w, const QString& name)
    {
        untilListed(w);
        return child<QLineEdit>(w, name)->text();
    }

    // Clicks the button, and waits for what the window reads for it, as a user waits for the list.
    static void click(QWidget* w, const QString& name)
    {
        QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton);
        untilListed(w);
    }

    void clickTab(StockMainWindow* w, const QString& category)
    {
        QTabBar* tab = child<QTabBar>(w, QStringLiteral("stockTab"));
        for (int i = 0; i < tab->count(); ++i)
            if (tab->tabData(i).toString() == category) {
                QTest::mouseClick(tab, Qt::LeftButton, {}, tab->tabRect(i).center());
                untilListed(w);
                return;
            }
        ADD_FAILURE() << "no tab " << category.toStdString();
    }

    // Chooses an entry of a drop-down list as the user does, once the box offers it, and waits for
    // what the window reads for it (a box's own list is one of them: its window's are waited for).
    static void choose(QComboBox* combo, const QString& text)
    {
        untilListed(combo);
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        untilListed(combo->window());
    }

    // The batch codes (first column) of a grid's rows, in the order shown.
    static QList<qint64> codes(DataGrid* g)
    {
        untilListed(g);
        QList<qint64> out;
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            out << g->rows()->value(r, 0).toLongLong();
        return out;
    }
    static QString cell(DataGrid* g, int row, int column)
    {
        untilListed(g);
        return g->rows()->data(g->rows()->index(row, column)).toString();
    }
    static int rowOf(DataGrid* g, qint64 code)
    {
        untilListed(g);
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            if (g->rows()->value(r, 0).toLongLong() == code)
                return r;
        return -1;
    }

    static void selectRow(DataGrid* g, int row) { g->selectRowIndex(row); }
    static void clickRow(DataGrid* g, int row, Qt::MouseButton b = Qt::LeftButton)
    {
        const QRect r = g->visualRect(g->rows()->index(row, 1));
        QTest::mouseClick(g->viewport(), b, {}, r.center());
    }
    static void doubleClickRow(DataGrid* g, int row)
    {
        const QRect r = g->visualRect(g->rows()->index(row, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Opens a line of the stock window's list onto its unit list.
    UnitListWindow* openLine(StockMainWindow* w, qint64 code)
    {
        DataGrid* g = grid(w, QStringLiteral("batchGrid"));
        const int r = rowOf(g, code);
        EXPECT_GE(r, 0) << "line " << code << " not listed";
        if (r < 0)
            return nullptr;
        doubleClickRow(g, r);
        return unitList();
    }
};
