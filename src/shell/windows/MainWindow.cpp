#include "shell/windows/MainWindow.h"

#include "ui/ReportViewer.h"
#include "ui/ReportWindow.h"
#include "ui/AppContext.h"
#include "shell/windows/DbConnection.h"
#include "ui/ErrorBox.h"
#include "core/LookupCache.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/Icons.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/rules/Rights.h"
#include "shell/rules/ShellText.h"
#include "shell/windows/ShellWindows.h"
#include "shell/rules/UserAccounts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>

MainWindow::MainWindow(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(kMainWindowName);
    setWindowTitle(QStringLiteral("Orvanta"));
    setWindowIcon(icons::appIcon());
    resize(1024, 720);

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(0xF9, 0xF9, 0xF9));
    setCentralWidget(m_area);

    // The toolbar holds one button per right of the logged-in user; it is shown only with buttons.
    m_toolbar = new QToolBar(QStringLiteral("Toolbar1"), this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(40, 40));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_toolbar->hide();
    connect(m_toolbar, &QToolBar::actionTriggered, this, [this](QAction* a) { dispatch(a->data().toString()); });
    setContextMenuPolicy(Qt::NoContextMenu);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName(QStringLiteral("statusPanel1"));
    m_statusPanel->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(m_statusPanel, 1);
    // The status text shows in panel 1; long work shows its progress in the progress window.
    ui::services().setStatusPanel(m_statusPanel);
    ui::services().setProgressDisplay([this](int value, int maximum) { m_ctx.navigator->showProgress(value, maximum); });

    buildMenus();
    buildPopups();
    installHost();
    installAccessCheck();
    m_ctx.windows->setMainWindow(this);

    getReportViewer = [this](bool useStored) { reports::getReportViewer(m_ctx, useStored, this); };

    // Load: nobody is logged in yet; the category menu follows the cached categories.
    SetLogoutEnabled(false);
    PopulateStockMenu();
    if (m_ctx.cache)
        connect(m_ctx.cache, &LookupCache::changed, this, [this](LookupCache::List which) {
            if (which == LookupCache::List::Categories)
                PopulateStockMenu();
        });
    // Users changed on another workstation: the logged-in user's rights may be among them. (This
    // workstation's own changes to users are followed by the Options window's User page.)
    if (m_ctx.db)
        connect(&m_ctx.db->notices(), &ChangeNotices::tablesChanged, this,
                [this](const QList<ChangeNotices::Table>& tables) {
                    if (m_ctx.db->notices().elsewhere() && tables.contains(ChangeNotices::Table::Users))
                        followRights();
                });
}

MainWindow::~MainWindow()
{
    ui::services().setProgressDisplay({});
    ui::services().setStatusPanel(nullptr);
}

QAction* MainWindow::addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!keys.isEmpty())
        a->setShortcut(keys);
    menu->addAction(a);
    return a;
}

static QMenu* subMenu(QWidget* owner, QMenu* parentMenu, const char* name, const QString& caption)
{
    auto* m = new QMenu(caption, owner);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    parentMenu->addMenu(m);
    return m;
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    // The accounting interchange: its entries exist but are never shown.
    QMenu* imp = subMenu(this, file, "mnuImportSage", QStringLiteral("Import"));
    auto interchange = [this](QAction* entry, ui::Navigator::Interchange what) {
        connect(entry, &QAction::triggered, this, [this, what] {
            if (m_ctx.navigator)
                m_ctx.navigator->runInterchange(what);
        });
    };
    interchange(addEntry(imp, "mnuImportSageCustomer", QStringLiteral("Customer")),
                ui::Navigator::Interchange::ImportCustomers);
    interchange(addEntry(imp, "mnuImportSageSupplier", QStringLiteral("Supplier")),
                ui::Navigator::Interchange::ImportSuppliers);
    interchange(addEntry(imp, "mnuSageImportSel", QStringLiteral("Selective")),
                ui::Navigator::Interchange::ImportSelective);
    imp->menuAction()->setVisible(false);
    imp->menuAction()->setEnabled(false);
    QMenu* exp = subMenu(this, file, "mnuFileExport", QStringLiteral("Export"));
    QMenu* contacts = subMenu(this, exp, "mnuFileExpCont", QStringLiteral("Contacts"));
    addEntry(contacts, "mnuFileExpCust", QStringLiteral("Customer Data"))->setVisible(false);
    addEntry(contacts, "mnuFileExpSupp", QStringLiteral("Supplier Data"));
    exp->addSeparator();
    interchange(addEntry(exp, "mnuFileExpInv", QStringLiteral("Transactions")),
                ui::Navigator::Interchange::ExportTransactions);
    exp->menuAction()->setVisible(false);
    exp->menuAction()->setEnabled(false);
    file->addSeparator()->setVisible(false);
    QAction* printSetup = addEntry(file, "mnuPrintSetup", QStringLiteral("P&rint Setup"));
    printSetup->setEnabled(false);
    connect(printSetup, &QAction::triggered, this, &MainWindow::printSetup);
    file->addSeparator();
    connect(addEntry(file, "fileLogin", QStringLiteral("&Login")), &QAction::triggered, this, &MainWindow::login);
    connect(addEntry(file, "fileLogout", QStringLiteral("Log&out"), QKeySequence(QStringLiteral("Ctrl+W"))),
            &QAction::triggered, this, &MainWindow::MainLogOut);
    file->addSeparator();
    connect(addEntry(file, "mainExitmnu", QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Ctrl+Q"))),
            &QAction::triggered, this, &MainWindow::exitApplication);

    m_settingsMenu = menuBar()->addMenu(QStringLiteral("&Settings"));
    m_settingsMenu->setObjectName(QStringLiteral("mainSettingsMnu"));
    m_settingsMenu->menuAction()->setObjectName(QStringLiteral("mainSettingsMnu"));
    m_settingsMenu->menuAction()->setEnabled(false);
    connect(addEntry(m_settingsMenu, "mnuMainOptions", QStringLiteral("&Options")), &QAction::triggered, this,
            &MainWindow::openOptions);
    connect(addEntry(m_settingsMenu, "mnuLabelDesigner", QStringLiteral("Label Designer")), &QAction::triggered,
            this, [this] { m_ctx.navigator->openLabelDesigner(); });
    m_settingsMenu->addSeparator();
    connect(addEntry(m_settingsMenu, "dbSettingsMnu", QStringLiteral("&Database Connect")), &QAction::triggered,
            this, &MainWindow::databaseConnect);
    QAction* pwd = addEntry(m_settingsMenu, "pwdSettingsMnu", QStringLiteral("&Change Password"));
    pwd->setEnabled(false);
    connect(pwd, &QAction::triggered, this, [this] { m_ctx.navigator->openChangePassword(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* viewer = addEntry(help, "mnuReportViewer", QStringLiteral("&Reports Viewer"));
    viewer->setEnabled(false);
    connect(viewer, &QAction::triggered, this, [this] {
        if (getReportViewer)
            getReportViewer(false);
    });
    help->addSeparator();
    connect(addEntry(help, "mainHelpAboutMnu", QStringLiteral("&About")), &QAction::triggered, this,
            &MainWindow::about);
    connect(addEntry(help, "mnuHelpOpenManual", QStringLiteral("Open &Manual")), &QAction::triggered, this,
            &MainWindow::openManual);
}

void MainWindow::buildPopups()
{
    auto popupMenu = [this](const char* name, const QString& caption) {
        auto* m = new QMenu(caption, this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    m_stockPopup = popupMenu("stockPopupMnu", QStringLiteral("StockPop"));
    // The credit note window's popup: its entries act on that window's grid (nothing pops it up
    // until the credit notes are there).
    QMenu* credits = popupMenu("mnuCreditsPop", QStringLiteral("mnuCreditsPop"));
    addEntry(credits, "mnuReturnStock", QStringLiteral("Return to Stock"));
    addEntry(credits, "mnuFaultyStock", QStringLiteral("Return as Faulty"));
    m_bookPopup = popupMenu("mnuBookStockPop", QStringLiteral("BookStockPop"));
    using BookIn = ui::Navigator::BookIn;
    auto bookIn = [this](const char* name, const QString& caption, BookIn how) {
        connect(addEntry(m_bookPopup, name, caption), &QAction::triggered, this,
                [this, how] { m_ctx.navigator->bookIn(how, Right::BookingIn); });
    };
    bookIn("mnuSingleItem", QStringLiteral("Single Barcoded Item"), BookIn::SingleItem);
    bookIn("mnuMultiItems", QStringLiteral("Multiple Items"), BookIn::MultipleItems);
    bookIn("mnuDirectItems", QStringLiteral("Direct Items"), BookIn::DirectItems);
    bookIn("mnuBundle", QStringLiteral("Bundle"), BookIn::Bundle);
}

QMenu* MainWindow::popup(const QString& name) const { return findChild<QMenu*>(name); }

void MainWindow::installHost()
{
    m_ctx.windows->setHost([this](QWidget* w) {
        // A window that asks for a border of its own (hint flags set) gets just that frame.
        const Qt::WindowFlags hints = w->windowFlags() & ~Qt::WindowType_Mask;
        // A window that gave itself a size keeps it; the frame would otherwise shrink it to what
        // its layout asks for at the least (a list a few columns wide).
        const bool sized = w->testAttribute(Qt::WA_Resized);
        const QSize wanted = w->size();
        QMdiSubWindow* sub = hints.testFlag(Qt::CustomizeWindowHint) ? m_area->addSubWindow(w, Qt::SubWindow | hints)
                                                                     : m_area->addSubWindow(w);
        if (sized) {
            // The frame adds its title bar and borders to the window's own size, nothing more.
            QMargins frame = sub->contentsMargins();
            if (sub->layout())
                frame += sub->layout()->contentsMargins();
            QSize size = wanted;
            // On a small screen a window opens no larger than the area shows whole, down to its
            // least size, so that its foot (the buttons) can be reached.
            if (m_area->isVisible())
                size = size.boundedTo(m_area->viewport()->size().shrunkBy(frame)).expandedTo(w->minimumSize());
            sub->resize(size.grownBy(frame));
            // The area found room for the frame at the size it had before: grown, it may reach
            // past the area's edge (a window opened beside another, its buttons off the screen).
            if (m_area->isVisible())
                keepInsideArea(sub);
        }
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(w->objectName() + QStringLiteral("_frame"));
        keepMenuShortcuts(sub);
        // A window that closes itself takes its frame with it.
        connect(w, &QObject::destroyed, sub, &QObject::deleteLater);
    });
}

void MainWindow::keepInsideArea(QMdiSubWindow* sub)
{
    const QSize room = m_area->viewport()->size();
    sub->move(qMax(0, qMin(sub->x(), room.width() - sub->width())),
              qMax(0, qMin(sub->y(), room.height() - sub->height())));
}

void MainWindow::keepMenuShortcuts(QMdiSubWindow* sub)
{
    // A child's frame closes itself with Ctrl+W, the key of File > Logout; two owners of one key
    // make Qt run neither, so the menu keeps its keys and the frame gives them up.
    QList<QKeySequence> menuKeys;
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        menuKeys << a->shortcuts();
    QMenu* frameMenu = sub->systemMenu();
    if (!frameMenu)
        return;
    for (QAction* a : frameMenu->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeIf([&](const QKeySequence& k) { return menuKeys.contains(k); }) > 0)
            a->setShortcuts(keys);
    }
}

void MainWindow::installAccessCheck()
{
    m_ctx.windows->setAccessCheck([this](const QString& name) {
        auto usersExist = [this] {
            if (!m_ctx.db)
                return true;
            auto any = UserAccounts(*m_ctx.db).anyUsers();
            return !any.ok() || *any;
        };
        if (rights::mayOpen(name, m_ctx.windows->guardOf(name), m_ctx.session, usersExist))
            return true;
        ui::message(this, name == kOptionsName ? shelltext::optionsRefused() : shelltext::windowRefused(),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    });
    // A window reached through a road is usable as the rights the last notice left say.
    m_ctx.windows->setUsableCheck([this](const QString& name, int rights) {
        return rights::mayOpen(name, rights, m_ctx.session, [] { return true; });
    });
}

void MainWindow::SetLogoutEnabled(bool enabled)
{
    if (auto* a = findChild<QAction*>(QStringLiteral("fileLogout")))
        a->setEnabled(enabled);
}

void MainWindow::SetMenus()
{
    const Session& s = m_ctx.session;
    const bool admin = s.adminUser;
    const bool in = s.loggedIn();
    auto action = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    // Import and Export stay hidden whatever their state.
    findChild<QMenu*>(QStringLiteral("mnuFileExport"))->menuAction()->setEnabled(admin);
    findChild<QMenu*>(QStringLiteral("mnuImportSage"))->menuAction()->setEnabled(admin);
    action("mnuPrintSetup")->setEnabled(true);
    action("mnuReportViewer")->setEnabled(true);
    // Administrators get the whole Settings menu; other users reach only their password change.
    m_settingsMenu->menuAction()->setEnabled(admin || in);
    action("mnuMainOptions")->setVisible(admin);
    action("mnuLabelDesigner")->setEnabled(admin);
    action("dbSettingsMnu")->setEnabled(admin);
    action("pwdSettingsMnu")->setEnabled(in);
    if (in)
        setWindowTitle(QStringLiteral("Orvanta - [") + s.currentUser.toUpper() + QLatin1Char(']'));
    SetLogoutEnabled(in);
}

void MainWindow::SetToolbar()
{
    Session& s = m_ctx.session;
    const rights::Decoded d = rights::decode(s.toolbarValue);
    s.heldRights = d.held;
    s.bookingInRight = d.bookingIn;
    s.salesRight = d.sales;
    const QList<QAction*> old = m_toolbar->actions();
    for (QAction* a : old) {
        m_toolbar->removeAction(a);
        delete a;
    }
    for (const QString& key : d.keys) {
        setStatusText(key);
        QAction* a = m_toolbar->addAction(icons::toolbarIcon(key), key);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(key);
    }
    setStatusText(QString());
    m_toolbar->setVisible(!d.keys.isEmpty());
}

void MainWindow::followRights()
{
    Session& s = m_ctx.session;
    if (!s.loggedIn() || s.userId <= 0 || !m_ctx.db)
        return;
    auto user = UserAccounts(*m_ctx.db).findUser(s.userId);
    if (!user.ok())
        return;  // read again at the next notice; the rules read the rights for themselves
    // A user deleted meanwhile keeps the session to its logout, with no rights.
    const int value = *user ? (*user)->toolbarValue : 0;
    const bool admin = *user && (*user)->admin;
    if (value == s.toolbarValue && admin == s.adminUser)
        return;
    s.toolbarValue = value;
    s.adminUser = admin;
    SetToolbar();
    SetMenus();
    // A window is usable as it could be opened now (the Options window by an administrator only),
    // one reached through a road while the user holds that road's right.
    for (const QString& name : m_ctx.windows->loadedNames())
        if (QWidget* w = m_ctx.windows->find(name))
            w->setEnabled(rights::mayOpen(name, m_ctx.windows->rightsOf(w), s, [] { return true; }));
    emit m_ctx.windows->rightsChanged();
}

void MainWindow::PopulateStockMenu()
{
    const QList<QAction*> old = m_stockPopup->actions();
    for (QAction* a : old) {
        m_stockPopup->removeAction(a);
        delete a;
    }
    QStringList captions = m_ctx.cache ? m_ctx.cache->categoryList : QStringList();
    if (captions.isEmpty())
        captions << QStringLiteral("stock");  // the categories were never loaded
    for (int i = 0; i < captions.size(); ++i) {
        QString caption = captions[i];
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(caption, this);
        a->setObjectName(QStringLiteral("stockCategoryMnu_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { m_ctx.navigator->openStockCategory(i, Right::Stock); });
        m_stockPopup->addAction(a);
    }
}

void MainWindow::dispatch(const QString& key)
{
    if (key == QLatin1String("Item Check")) {
        ItemCheck(QString());
        return;
    }
    ui::BusyCursor busy;
    ui::Navigator& nav = *m_ctx.navigator;
    if (key == QLatin1String("Customer") || key == QLatin1String("Supplier") || key == QLatin1String("Prospect")) {
        nav.openContacts(key);
    } else if (key == QLatin1String("Sales")) {
        nav.openSalesOrders();
    } else if (key == QLatin1String("Invoices")) {
        nav.openInvoices();
    } else if (key == QLatin1String("Purchases")) {
        nav.openPurchaseOrders();
    } else if (key == QLatin1String("Booking In")) {
        m_ctx.pick.singleItemMode = false;
        showPopupUnder(m_bookPopup, m_toolbar->findChild<QAction*>(key));
    } else if (key == QLatin1String("Stock")) {
        showPopupUnder(m_stockPopup, m_toolbar->findChild<QAction*>(key));
    } else if (key == QLatin1String("Returns")) {
        nav.openReturns();
    } else if (key == QLatin1String("Credits")) {
        nav.openCredits();
    } else if (key == QLatin1String("Reports")) {
        if (getReportViewer)
            getReportViewer(true);
        nav.openReportBuilder();
    } else if (key == QLatin1String("Despatch")) {
        nav.openDespatch();
    }
}

void MainWindow::showPopupUnder(QMenu* menu, QAction* button)
{
    QWidget* anchor = button ? m_toolbar->widgetForAction(button) : nullptr;
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : m_area->mapToGlobal(QPoint(0, 0));
    menu->popup(at);
}

void MainWindow::ItemCheck(const QString& barcode) { m_ctx.navigator->lookUpItem(barcode, Right::ItemCheck); }

void MainWindow::setUserOffline()
{
    if (!m_ctx.db || m_ctx.session.userId <= 0)
        return;
    if (auto s = UserAccounts(*m_ctx.db).setUserOffline(m_ctx.session.userId); !s)
        reportError(QStringLiteral("ControlUser"), QStringLiteral("SetUserOffline"), s.error(), this);
}

void MainWindow::MainLogOut()
{
    ui::BusyCursor busy;
    // A window that refuses to close (its own question answered Cancel) keeps the user logged in.
    if (!m_ctx.windows->unloadAll())
        return;
    ui::closeReportWindows();
    setUserOffline();
    m_ctx.session.clear();
    SetMenus();
    SetToolbar();
    ui::message(this, QStringLiteral("Logout completed"), ui::Buttons::Ok, ui::Icon::Information);
    m_ctx.navigator->openLogin();
}

void MainWindow::login()
{
    if (m_ctx.session.loggedIn())
        return;
    // Nobody can log in before the first user exists (the first use's options window was
    // closed): the first use is offered again.
    if (m_ctx.db) {
        const auto any = UserAccounts(*m_ctx.db).anyUsers();
        if (any.ok() && !*any)
            return offerFirstUse(m_ctx, this);
    }
    m_ctx.navigator->openLogin();
}

void MainWindow::openOptions()
{
    if (!m_ctx.session.adminUser) {
        ui::message(this, shelltext::optionsRefused(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    m_ctx.navigator->openOptions();
}

void MainWindow::databaseConnect()
{
    DbConnection conn(m_ctx.paths);
    if (conn.setDBConnection(this) == DbConnection::Browse::Chosen)
        endProgram(0);
}

void MainWindow::about() { m_ctx.navigator->showAbout(); }

void MainWindow::openManual()
{
    ui::showFile(this, m_ctx.paths.program + QStringLiteral("Orvanta_userguide.pdf"), QStringLiteral("Open Manual"));
}

void MainWindow::printSetup()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    ui::services().pageSetup(this, m_printer.get());
}

void MainWindow::exitApplication()
{
    if (!m_ctx.windows->loaded().isEmpty()) {
        const auto a = ui::message(this, QStringLiteral("Do you really wish to exit the application?\nUnsaved data will be lost"),
                                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Application Exit"));
        if (a != ui::Answer::Yes)
            return;
    }
    if (!m_ctx.windows->unloadAll())
        return;
    setUserOffline();
    // The close that follows asks nothing more: no other window is left.
    m_exitConfirmed = true;
    close();
    m_exitConfirmed = false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_ended) {
        if (!m_exitConfirmed && !m_ctx.windows->loaded().isEmpty()) {
            const auto a = ui::message(this, QStringLiteral("Do you really wish to exit the application?\nUnsaved data will be lost"),
                                       ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Application Exit"));
            if (a != ui::Answer::Yes) {
                event->ignore();
                return;
            }
        }
        m_ended = true;
        if (!m_ctx.windows->unloadAll()) {
            m_ended = false;
            event->ignore();
            return;
        }
        ui::closeReportWindows();
        setUserOffline();
    }
    event->accept();
    emit closed();
}

void MainWindow::endProgram(int code)
{
    if (m_ended)
        return;
    m_ended = true;
    m_ctx.windows->unloadAll();
    ui::closeReportWindows();
    setUserOffline();
    close();
    QCoreApplication::exit(code);
}
