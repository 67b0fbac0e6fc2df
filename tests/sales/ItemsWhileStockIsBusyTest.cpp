// The order window's item actions stopped by another workstation: work over several units of
// the same line (a despatch's completion) that holds the line and then wants this very unit. The
// server stops one of the two (on SQLite the other holds the database until the window has given
// up its wait and tells the user); the user is told in the program's words to try again, and
// nothing of the action is written.
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockCounters.h"
#include "stock/windows/StockWindows.h"
#include "support/AppFixture.h"
#include "support/SecondWorkstation.h"
#include "support/ServerWait.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>
#include <iostream>
#include <semaphore>
#include <thread>
#include <utility>

namespace {

const QString kTryAgain = QStringLiteral("Another user is changing stock at this moment; please try again.");

struct ItemAction {
    const char* name;
    bool onOrderFirst;  // the unit is on the order before the press (Delete Item) or added by it
    const char* counters;  // the line's available/allocated/faulty after the press
};

class ItemsWhileStockIsBusy : public AppFixture, public ::testing::WithParamInterface<ItemAction> {
protected:
    SalesOrderWindow* w = nullptr;
    qint64 line = 0;
    qint64 unit = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = "ANN";
        ctx.session.salesRight = true;
        ctx.session.heldRights = int(Right::Sales);
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        rows.setting("Tax_Code", "T1", "20");
        line = rows.stockLine({{"Sales_Price", "50"}});
        unit = rows.unit(line, {{"Sales_Price", "60"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        registerStockWindows(ctx);
        registerSalesWindows(ctx);
        w = qobject_cast<SalesOrderWindow*>(windows.open(kSalesOrderName));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void click(const char* name) { QTest::mouseClick(w->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton); }
    QString barcode() { return rows.valueOf("stock_items", "id", unit, "Barcode_No").toString(); }
    QString counted()
    {
        auto r = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?", {line});
        return QStringLiteral("%1/%2/%3").arg(r->rows[0][0].toLongLong()).arg(r->rows[0][1].toLongLong()).arg(r->rows[0][2].toLongLong());
    }
};

TEST_P(ItemsWhileStockIsBusy, TheUserIsToldToTryAgainAndNothingIsWritten)
{
    if (!t.isPostgres())
        t->setWriteWait(1000);
    // PostgreSQL ends a deadlock by failing the wait whose own check comes first. The window waits
    // first, so its check is due first; on a server short of processor time the other's may still
    // run before it, and the window's work then goes on, as it should. The story is then told
    // again on a line and unit of their own, until the server chooses the window.
    for (int story = 1;; ++story) {
        if (story > 1) {
            line = rows.stockLine({{"Sales_Price", "50"}});
            unit = rows.unit(line, {{"Sales_Price", "60"}});
            ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        }
        click("cbtNewSO");
        const qint64 order = ctx.pick.currentSONum;
        ASSERT_GT(order, 0);
        if (GetParam().onOrderFirst) {
            navigator.addToSalesOrder(line, {barcode()}, Right::Sales);
            ASSERT_EQ(rows.valueOf("stock_items", "id", unit, "Sales_Order_No").toLongLong(), order);
        }

        // The other workstation holds the line; once this one waits for it, it wants the unit.
        std::binary_semaphore holding{0};
        QString otherFailure;
        bool otherStopped = false;  // the server failed the other's wait, not the window's
        const ConnectionTarget target = t.target();
        const qint64 window = backendOf(t.db());
        std::atomic<bool> pressed{false};
        // SQLite: the window's message is the sign that its wait is over; the other lets go while
        // the message is up, before the window goes on to its next step (its totals).
        std::binary_semaphore told{0};
        std::binary_semaphore letGo{0};
        ui.whileAsked = [&, first = true](const ScriptedUi::Asked&) mutable {
            if (!std::exchange(first, false) || t.isPostgres())
                return;
            told.release();
            letGo.acquire();
        };
        std::thread other([&] {
            DbError err;
            auto db = openWaitingForTheServer(target, &err);
            if (!db) {
                otherFailure = err.description;
                holding.release();
                return;
            }
            Transaction tx(*db);
            if (db->dialect().isPostgres() && tx.ok()) {
                if (auto l = db->selectRaw("SELECT Batch_Code FROM stock_batch WHERE Batch_Code = ? FOR UPDATE", {line}); !l)
                    otherFailure = l.error().description;
            }
            holding.release();
            if (db->dialect().isPostgres()) {
                untilTheOtherWaits(target, window, pressed);
                auto u = db->selectRaw("SELECT id FROM stock_items WHERE id = ? FOR UPDATE", {unit});
                otherStopped = !u && u.error().kind == DbError::Kind::Busy;
                return;
            }
            while (!told.try_acquire_for(std::chrono::milliseconds(10)) && !pressed) {
            }
            tx.rollback();
            letGo.release();
        });
        holding.acquire();
        const int before = ui.messages().size();
        if (GetParam().onOrderFirst) {
            w->findChild<DataGrid*>(QStringLiteral("salesItemsGrd"))->selectRowIndex(0);
            click("cbtDelItem");
        } else {
            navigator.addToSalesOrder(line, {barcode()}, Right::Sales);
        }
        pressed = true;
        other.join();
        ui.whileAsked = {};
        EXPECT_EQ(otherFailure, QString());
        if (otherStopped) {
            std::cout << "[ RETRYING ] the server failed the other workstation's wait, not the window's (story "
                      << story << ")" << std::endl;
            continue;
        }

        EXPECT_EQ(ui.messages().mid(before), QStringList{kTryAgain});
        EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Sales_Order_No").toLongLong(), GetParam().onOrderFirst ? order : 0);
        EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Allocated").toString(), GetParam().onOrderFirst ? "TRUE" : "FALSE");
        EXPECT_EQ(counted(), QLatin1String(GetParam().counters));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, ItemsWhileStockIsBusy,
                         ::testing::Values(ItemAction{"AddingAUnit", false, "1/0/0"},
                                           ItemAction{"DeletingAnItem", true, "0/1/0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
