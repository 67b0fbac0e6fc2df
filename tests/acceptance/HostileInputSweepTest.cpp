// Every window the program registers, opened by a logged-in administrator, has hostile text typed
// into each of its boxes and then every button pressed, with every question answered No or
// Cancel and every dialog cancelled. Nothing may crash, hang, throw, break the database or show
// the error box. The windows come from the registry, so a new window is swept without new code.
//
// CI runs two texts; ORVANTA_SWEEP=full runs them all; ORVANTA_SWEEP_TRACE=1 names each button as
// it is pressed.
#include "ProgramFixture.h"

#include "core/LookupCache.h"
#include "shell/windows/ShellWindows.h"
#include "sage/LedgerFixture.h"
#include "support/Rows.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <ctime>
#include <pthread.h>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

struct HostileText {
    const char* name;
    QString text;
};

QVector<HostileText> hostileTexts()
{
    QString nul = QStringLiteral("AB");
    nul.append(QChar(0));
    nul.append(QStringLiteral("CD"));
    const QVector<HostileText> all = {
        {"sql", QStringLiteral("x'); DELETE FROM contacts; --\"")},
        {"nul-greek-emoji", nul + QStringLiteral(" \u03A9\u03BC\u03AD\u03B3\u03B1 \U0001F600")},
        {"apostrophe", QStringLiteral("O'Brien's")},
        {"wildcards", QStringLiteral("%_%")},
        {"ten-kilobytes", QString(10240, QLatin1Char('W'))},
        {"formula", QStringLiteral("=HYPERLINK(\"http://x\",\"y\")")},
        {"letters", QStringLiteral("abc")},
        {"empty", QString()},
    };
    if (qEnvironmentVariable("ORVANTA_SWEEP") == QLatin1String("full"))
        return all;
    return all.mid(0, 2);
}

// Ends the process, naming what it was doing, when one step of the sweep hangs: it has used its
// bound of processor time (a loop that never ends), or none at all for as long (a wait for what
// never comes). A step a busy machine makes slow goes on. A hang inside the GUI thread stops
// every timer of that thread, so the guard is a thread of its own.
class HangGuard {
public:
    explicit HangGuard(std::chrono::seconds bound) : m_bound(bound)
    {
        ::pthread_getcpuclockid(::pthread_self(), &m_guiClock);
        m_thread = std::thread([this] { watch(); });
    }
    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void start(const QString& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_what = what.toStdString();
        m_startCpu = m_lastCpu = processorTime();
        m_lastWork = std::chrono::steady_clock::now();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(200));
            if (m_what.empty())
                continue;
            const auto now = std::chrono::steady_clock::now();
            const std::chrono::nanoseconds cpu = processorTime();
            if (cpu > m_lastCpu) {
                m_lastCpu = cpu;
                m_lastWork = now;
            }
            const bool spins = cpu - m_startCpu > m_bound;
            if (spins || now - m_lastWork > m_bound) {
                std::fprintf(stderr, "\nHANG: %s %s %lld s\n", m_what.c_str(),
                             spins ? "used processor time past" : "used no processor time for",
                             (long long)m_bound.count());
                std::fflush(stderr);
                std::abort();
            }
        }
    }
    std::chrono::seconds m_bound;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::string m_what;
    // The GUI thread's own (the guard's wake-ups would keep the process's ever moving).
    std::chrono::nanoseconds processorTime() const
    {
        timespec t{};
        ::clock_gettime(m_guiClock, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    clockid_t m_guiClock = CLOCK_THREAD_CPUTIME_ID;
    std::chrono::nanoseconds m_startCpu{0}, m_lastCpu{0};
    std::chrono::steady_clock::time_point m_lastWork;
    std::thread m_thread;
};

// Cancels whatever modal dialog or popup menu comes up while a button runs: the scripted services
// answer the program's own questions, this answers the dialogs a window makes itself.
class DialogCanceller : public QObject {
public:
    DialogCanceller()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class HostileInputSweep : public ProgramFixture {
protected:
    // The accounting data source: the program opens the selective import only when one is named.
    LedgerFile ledgers;

    // A little of everything, so that lists and grids have rows to act on.
    void seed()
    {
        Rows rows(db());
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.setting(QStringLiteral("Payment"), QStringLiteral("Credit Card"));
        rows.category(QStringLiteral("LAPTOP"));
        rows.setting(QStringLiteral("SageODBC"), LedgerFile::kDataSource);
        ledgers.add(sage::Ledger::Sales, QStringLiteral("LEDGER1"), {{QStringLiteral("NAME"), QStringLiteral("LEDGER ONE")}});
        rows.contact(QStringLiteral("ACME"), QStringLiteral("Customer"), {{"Account_Name", "ACME LTD"}, {"Credit_Limit", "0"}});
        rows.contact(QStringLiteral("PARTS"), QStringLiteral("Supplier"), {{"Account_Name", "PARTS LTD"}, {"Credit_Limit", "0"}});
        const qint64 line = rows.stockLine({{"Quantity_available", 1}});
        rows.unit(line, {{"Barcode_No", "SWEEP-1"}});
        ctx().cache->getTaxCodes();
        ctx().cache->getPaymentTypes();
        ctx().cache->getStockCategories();
        ctx().cache->getContacts();
    }

    // The user logged in again when a button logged the administrator out. The login window is
    // left only by logging in: closed before, it ends the program.
    void stayLoggedIn()
    {
        if (ctx().session.adminUser && !windows().isLoaded(kLoginName))
            return;
        QWidget* login = windows().open(kLoginName);
        ASSERT_NE(login, nullptr);
        type(login, "txtUserName", QStringLiteral("manager"));
        type(login, "txtPassword", QStringLiteral("Start123"));
        click(login, "cmdOK");
        ASSERT_TRUE(ctx().session.adminUser);
    }

    // Every box of the window that takes typing gets the text as if pasted, then Enter.
    static int fillBoxes(QWidget* w, const QString& text)
    {
        int filled = 0;
        const auto lineEdits = w->findChildren<QLineEdit*>();
        for (QPointer<QLineEdit> box : lineEdits) {
            if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
                continue;
            box->setFocus();
            box->selectAll();
            box->insert(text);
            if (box)
                box->clearFocus();
            ++filled;
        }
        for (QPointer<QPlainTextEdit> memo : w->findChildren<QPlainTextEdit*>()) {
            if (!memo || !memo->isVisible() || !memo->isEnabled() || memo->isReadOnly())
                continue;
            memo->selectAll();
            memo->insertPlainText(text);
            ++filled;
        }
        for (QPointer<QTextEdit> memo : w->findChildren<QTextEdit*>()) {
            if (!memo || !memo->isVisible() || !memo->isEnabled() || memo->isReadOnly())
                continue;
            memo->selectAll();
            memo->insertPlainText(text);
            ++filled;
        }
        return filled;
    }

    // The names of the window's buttons a user can press now, in the order they were made.
    static QStringList pressable(QWidget* w)
    {
        QStringList names;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && !b->objectName().isEmpty() && !names.contains(b->objectName()))
                names << b->objectName();
        return names;
    }

    // Buttons the sweep leaves alone, each for its reason.
    static bool skipped(const QString& window, const QString& button)
    {
        // Exit on the login window ends the program, as it must before anyone has logged in.
        return window == kLoginName && button == QLatin1String("cmdCancel");
    }

    QStringList errorBoxes() const
    {
        QStringList out;
        for (const QString& m : ui.messages())
            if (m.startsWith(QLatin1String("Error in ")))
                out << m;
        return out;
    }
};

TEST_F(HostileInputSweep, EveryBoxOfEveryWindowTakesHostileTextAndEveryButtonAfterIt)
{
    seed();
    HangGuard guard(std::chrono::seconds(qEnvironmentVariable("ORVANTA_SWEEP") == QLatin1String("full") ? 120 : 30));
    DialogCanceller canceller;
    const QVector<HostileText> texts = hostileTexts();
    QStringList swept;
    for (const QString& name : windows().registeredNames()) {
        // The main window is always there; its menus and toolbar open the windows swept here.
        if (name == kMainWindowName)
            continue;
        for (const HostileText& hostile : texts) {
            SCOPED_TRACE(QStringLiteral("%1 with %2").arg(name, QLatin1String(hostile.name)).toStdString());
            stayLoggedIn();
            ui.clear();
            guard.start(QStringLiteral("%1 with %2").arg(name, QLatin1String(hostile.name)));
            QPointer<QWidget> w = windows().open(name);
            if (!w)
                break;  // not a window an administrator opens on its own
            swept << name;
            fillBoxes(w, hostile.text);
            const QStringList buttons = pressable(w);
            for (const QString& button : buttons) {
                if (!w || !w->isVisible())
                    break;
                if (skipped(name, button))
                    continue;
                auto* b = w->findChild<QPushButton*>(button);
                if (!b || !b->isVisible() || !b->isEnabled())
                    continue;
                guard.start(QStringLiteral("%1 with %2, button %3").arg(name, QLatin1String(hostile.name), button));
                if (qEnvironmentVariableIsSet("ORVANTA_SWEEP_TRACE"))
                    std::fprintf(stderr, "sweep: %s %s %s\n", qPrintable(name), hostile.name, qPrintable(button));
                try {
                    QTest::mouseClick(b, Qt::LeftButton);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << button.toStdString() << " threw " << e.what();
                }
                // A button that filled the boxes afresh gets the text again before the next one.
                if (w)
                    fillBoxes(w, hostile.text);
            }
            EXPECT_EQ(errorBoxes(), QStringList());
            stayLoggedIn();
            windows().unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(integrityFaults(), QStringList());
        }
    }
    guard.start(QString());
    swept.removeDuplicates();
    EXPECT_GE(swept.size(), 20) << swept.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
