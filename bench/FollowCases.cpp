#include "bench/BenchCases.h"

#include "core/LookupCache.h"
#include "core/db/Database.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "ui/AppContext.h"
#include "ui/QtUiServices.h"

#include <QApplication>
#include <QPushButton>
#include <cstdio>

namespace bench {

namespace {

// The program's own services, except that a message is printed (and fails the run) instead of
// waiting for a click.
class QuietServices : public ui::QtServices {
public:
    ui::Answer message(QWidget*, const QString& text, ui::Buttons, ui::Icon, const QString&) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        failed = true;
        return ui::Answer::Ok;
    }
    bool failed = false;
};

// A workstation as it runs: following the others, every list read at its start.
struct Workstation {
    QuietServices services;
    AppContext app;
    std::unique_ptr<LookupCache> cache;
    QString account;  // a customer's account number
};

Workstation& workstation()
{
    static Workstation w;
    if (!w.cache) {
        ui::setServices(&w.services);
        Database& db = *ctx().db;
        if (auto s = db.followOtherWorkstations(); !s)
            std::fprintf(stderr, "not following: %s\n", qPrintable(s.error().description));
        w.app.db = &db;
        w.cache = std::make_unique<LookupCache>(db);
        for (auto& step : w.cache->startupSteps())
            step.run();
        w.app.cache = w.cache.get();
        w.app.session = adminUser();
        for (const ContactRow& c : w.cache->contactList)
            if (c.status == QLatin1String("Customer")) {
                w.account = c.accountNo;
                break;
            }
        atEnd().push_back([] { ui::setServices(nullptr); });
    }
    return w;
}

void failedIfSaid(benchmark::State& state)
{
    if (workstation().services.failed)
        state.SkipWithError("a window showed a message");
}

// The purchase-order editor's supplier "..." pressed open and closed: the kept contacts offered.
void programSupplierPress(benchmark::State& state)
{
    Workstation& w = workstation();
    PurchaseOrderEditor editor(w.app);
    editor.show();
    QApplication::processEvents();
    auto* press = editor.findChild<QPushButton*>(QStringLiteral("cbtSupplier"));
    for (auto _ : state) {
        press->click();
        QApplication::processEvents();
        press->click();
    }
    failedIfSaid(state);
}

// Another workstation's notice naming one contact: that contact's row read again.
void programContactNotice(benchmark::State& state)
{
    Workstation& w = workstation();
    const QString notice = QStringLiteral("{\"c\":[\"Customer\"],\"a\":[\"%1\"]}").arg(w.account);
    for (auto _ : state)
        ctx().db->notices().heard(notice);
    failedIfSaid(state);
}

// A notice that named no contact (a ledger import too long to name them): the whole list again.
void programContactNoticeWhole(benchmark::State& state)
{
    workstation();
    for (auto _ : state)
        ctx().db->notices().heard(QStringLiteral("{\"c\":[\"Customer\"],\"all\":true}"));
    failedIfSaid(state);
}

// The invoice window opened (its list, its customers, the names of invoices without one) and
// closed.
void programInvoiceWindow(benchmark::State& state)
{
    Workstation& w = workstation();
    for (auto _ : state) {
        auto window = std::make_unique<InvoiceWindow>(w.app);
        window->show();
        QApplication::processEvents();
    }
    failedIfSaid(state);
}

}  // namespace

void registerFollowCases()
{
    pair("SupplierPress", {0, 100, "", "the purchase order's supplier \"...\" opened and closed, contacts kept"},
         programSupplierPress);
    pair("ContactNotice", {0, 20, "", "another workstation's notice of one contact: its row read again"},
         programContactNotice);
    pair("ContactNoticeWhole", {0, 3000, "", "a notice that names no contact: the whole list read again"},
         programContactNoticeWhole);
    pair("InvoiceWindowOpen", {0, 2000, "", "the invoice window opened, its list and names filled, and closed"},
         programInvoiceWindow);
}

}  // namespace bench
