/*
 * Gives a test the main window over a fresh database, with plain windows registered under the
 * names of other subsystems' windows, and helpers that seed users and work widgets by object name.
 * SetUp registers the windows before it asks the registry for the main one. A user gets logged in
 * by one of two ways: loginAs goes through the login window, while sessionOf fills the shared
 * session itself and then has the main window redo its menus and toolbar.
 */
#pragma once

#include "ui/AppContext.h"
#include "core/LookupCache.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/ShellWindows.h"
#include "shell/rules/UserAccounts.h"
#include "UserRows.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QToolBar>
#include <QAction>
#include <gtest/gtest.h>

#include "support/AppFixture.h"

// A window of another subsystem as the shell sees it: one more loaded window, which may refuse
// to close.
class StandInWindow : public QWidget {
    Q_OBJECT
public:
    // Set by a test before closing: an ignored close event makes QWidget::close() return false and
    // leaves the window open.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose)
            e->ignore();
        else
            e->accept();
    }
};

// The shell's windows on a fresh database: a main window shown, no user logged in.
class ShellTest : public AppFixture {
protected:
    // Turns null by itself when the window is deleted, so TearDown may delete through it even if
    // the window has already gone.
    QPointer<MainWindow> main;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerShellWindows(ctx);
        // Stand-ins for the windows of the other subsystems, guarded as those subsystems guard them.
        const std::pair<const char*, int> standIns[] = {
            {"stockMainFrm", int(Right::Stock) | int(Right::Sales) | int(Right::BookingIn)},
            {"SalesOrderFrm", int(Right::Sales)},
            {"InvoiceFrm", int(Right::Invoices)},
            {"POMainFrm", int(Right::Purchases)},
            {"returnsFrm", int(Right::Returns)},
            {"creditsFrm", int(Right::Credits)},
            {"DespatchFrm", int(Right::Despatch)},
            {"ReportBuilderFrm", int(Right::Reports)},
            {"StockItemFrm", 0},
        };
        for (const auto& [name, guard] : standIns) {
            windows.registerWindow(QLatin1String(name), [] {
                auto* w = new StandInWindow;
                w->resize(300, 200);
                return w;
            });
            // A guard of 0 registers none, as for StockItemFrm, which asks for no right.
            if (guard)
                windows.guardWindow(QLatin1String(name), guard);
        }
        main = windows.window<MainWindow>(QStringLiteral("MainMenuFrm"));
        main->show();
    }

    void TearDown() override
    {
        const QList<QWidget*> open = windows.loaded();
        for (QWidget* w : open)
            if (!w->parentWidget())
                delete w;
        delete main.data();
    }

    // The default 4095 sets all twelve bits, so a test names a value only to take rights away. The
    // record is read back from the database and so carries the id the row was given.
    UserRecord addUser(const QString& name, const QString& pwd, bool admin = false, int rightsValue = 4095)
    {
        seedUser(t.db(), name, pwd, admin, rightsValue);
        return **UserAccounts(t.db()).findUser(name);
    }

    template <class T = QWidget>
    T* child(QWidget* in, const QString& name)
    {
        // A null parent counts as not found: the failure is recorded under the name looked for,
        // and the test goes on with null.
        T* c = in ? in->findChild<T*>(name) : nullptr;
        EXPECT_NE(c, nullptr) << qPrintable(name);
        return c;
    }

    void type(QWidget* in, const QString& name, const QString& text)
    {
        auto* e = child<QLineEdit>(in, name);
        // Emptied first, since key clicks add to what the field already holds.
        e->clear();
        // QTest has keys for Latin-1 only; other text arrives as an input method commits it.
        if (QString::fromLatin1(text.toLatin1()) == text) {
            QTest::keyClicks(e, text);
        } else {
            // Reached when going to Latin-1 and back has changed the text, as it does for a Polish
            // or Greek letter. The whole text goes in as one commit, with no key events.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(e, &commit);
        }
    }

    void click(QWidget* in, const QString& name) { QTest::mouseClick(child<QPushButton>(in, name), Qt::LeftButton); }

    // Unlike child, gives null without recording a failure.
    QAction* action(const QString& name) { return main->findChild<QAction*>(name); }

    // Logs in through the login window.
    void loginAs(const QString& name, const QString& pwd)
    {
        QWidget* login = windows.open(QStringLiteral("frmLogin"));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(login, nullptr);
        type(login, QStringLiteral("txtUserName"), name);
        type(login, QStringLiteral("txtPassword"), pwd);
        click(login, QStringLiteral("cmdOK"));
    }

    // Sets the logged-in user directly (tests of what a login leads to).
    void sessionOf(const UserRecord& u)
    {
        ctx.session.userId = u.id;
        ctx.session.currentUser = u.plainName;
        ctx.session.adminUser = u.admin;
        ctx.session.toolbarValue = u.toolbarValue;
        // Both calls take no arguments, so the session has to be filled before them.
        main->SetMenus();
        main->SetToolbar();
    }

    // Keeps the order of the buttons, so a comparison with a list of keys checks their places as
    // well.
    QStringList toolbarKeys() const
    {
        QStringList keys;
        for (QAction* a : main->toolbar()->actions())
            keys << a->data().toString();
        return keys;
    }

    QVariant userColumn(qint64 id, const QString& col) { return rows.valueOf(QStringLiteral("users"), QStringLiteral("id"), id, col); }
};
