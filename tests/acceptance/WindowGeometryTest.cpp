// Every registered window as it opens inside the main window on a database with rows in it: each
// control whole, apart from the others and wide enough for its caption, each grid column as wide
// as its heading, and the window inside the main window. The cases come from the window registry,
// so a window added later is measured without anyone listing it here.
#include "ProgramFixture.h"
#include "WindowGeometry.h"

#include "app/Registration.h"
#include "bench/Seed.h"
#include "bench/SeedFile.h"
#include "core/db/Schema.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "support/ListRead.h"
#include "support/KeptPictures.h"
#include "support/ServerWait.h"
#include "ui/RowSetModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QHash>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// ---- what the windows themselves ask for

struct Exemption {
    bool ownWindow = false;  // a window of its own, not inside the main window
    QStringList laidOver;    // controls drawn over others while they are in use
    bool openedOnce = false;  // closing it ends the program: a test opens it once
};

// Each window that may break a rule of the measure, and why. Controls that live inside a grid
// (the supplier combos of the sales order's lines) belong to the grid and are not measured.
const QHash<QString, Exemption>& exemptions()
{
    static const QHash<QString, Exemption> e = {
        // The label designer stands beside the main window, centred on the screen, so that a
        // label can be laid out next to the window it is printed from.
        {QStringLiteral("frmLabelDesigner"), {true, {}}},
        // The splash and the advanced stock search are windows of their own as well: the first
        // shows before the main window exists, the second is a dialog of the stock window.
        {QStringLiteral("frmSplash"), {true, {}}},
        {QStringLiteral("stockSearchfrm"), {true, {}}},
        // The booking-in window's list of purchase orders drops over the supplier box, from
        // which the user chose it.
        {QStringLiteral("BookInFrm"), {false, {QStringLiteral("lstPONum")}}},
        // Leaving the login window before a login ends the program.
        {QStringLiteral("frmLogin"), {false, {}, true}},
    };
    return e;
}

// The screens the program is measured on, and what a maximised main window leaves of them: a task
// bar along the bottom and the window's own title bar. The smaller is the office workstation's,
// which every window must still fit.
constexpr QSize kScreen{1280, 800};
constexpr QSize kSmallScreen{1024, 768};
constexpr int kTaskbarAndTitle = 70;

std::string screenName(QSize screen) { return std::to_string(screen.width()) + "x" + std::to_string(screen.height()); }

// ---- the cases: every registered window but the main window around them

std::vector<std::string> registeredWindows()
{
    AppContext ctx;
    WindowRegistry registry;
    ctx.windows = &registry;
    registerAllWindows(ctx);
    std::vector<std::string> names;
    for (const QString& name : registry.registeredNames())
        if (name != kMainWindowName)
            names.push_back(name.toStdString());
    return names;
}

// A small trading business: enough rows that every list has some, made once for the process on
// SQLite, and afresh in each test's own database on a server.
const seed::Scale kBusiness{60, 6, 400, 30, 60, 11};

Status fillBusiness(Database& db)
{
    if (auto s = schema::migrate(db); !s)
        return s;
    auto made = seed::generate(db, kBusiness);
    if (!made)
        return made.error();
    return okStatus();
}

QString seededFile()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("business.db"));
        auto built = seed::buildFile(file, true, fillBusiness);
        if (!built)
            ADD_FAILURE() << built.error().description.toStdString();
        return file;
    }();
    return path;
}

// The program started on a database of that business.
class SeededProgram : public ProgramFixture {
protected:
    void prepareHome(const AppPaths& paths) override
    {
        if (server) {
            DbError err;
            auto target = ConnectionTarget::parse(server->iniLine());
            ASSERT_TRUE(target);
            auto db = openWaitingForTheServer(*target, &err);
            ASSERT_TRUE(db) << err.description.toStdString();
            auto filled = fillBusiness(*db);
            ASSERT_TRUE(filled) << filled.error().description.toStdString();
            return;
        }
        QDir().mkpath(paths.roaming);
        ASSERT_TRUE(QFile::copy(seededFile(), paths.roaming + QStringLiteral("Orvanta.db")));
    }

    // The main window as a maximised window of a screen of this size.
    void maximiseOn(QSize screen)
    {
        main()->setWindowState(Qt::WindowNoState);
        main()->setGeometry(QRect(QPoint(0, 0), screen - QSize(0, kTaskbarAndTitle)));
        QCoreApplication::processEvents();
    }

    QRect area() { return main()->mdiArea()->viewport()->rect(); }
};

class WindowGeometry : public SeededProgram, public ::testing::WithParamInterface<std::tuple<std::string, QSize>> {};

TEST_P(WindowGeometry, EveryControlShowsWholeAtTheOpeningSize)
{
    const QString name = QString::fromStdString(std::get<0>(GetParam()));
    const QSize screen = std::get<1>(GetParam());
    const Exemption exempt = exemptions().value(name);
    maximiseOn(screen);
    QWidget* w = windows().open(name);
    ASSERT_NE(w, nullptr) << "the window does not open";
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->isVisible());
    const QString picture = QStringLiteral("%1-%2").arg(name, QString::fromStdString(screenName(screen)));
    keptPictures::keep(w, picture);

    QStringList faults;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        faults << geometry::placementFaults(QStringLiteral("the window"), w->geometry(), frame->rect());
        // A frame larger than its window shows bands of nothing around it.
        QMargins borders = frame->contentsMargins();
        if (frame->layout())
            borders += frame->layout()->contentsMargins();
        if (frame->size().shrunkBy(borders) != w->size())
            faults << QStringLiteral("the frame holds %1x%2 for a window of %3x%4")
                          .arg(frame->width() - borders.left() - borders.right())
                          .arg(frame->height() - borders.top() - borders.bottom())
                          .arg(w->width())
                          .arg(w->height());
        faults << geometry::placementFaults(QStringLiteral("the window's frame"), frame->geometry(), area());
    } else {
        EXPECT_TRUE(exempt.ownWindow) << "a window of its own that nobody says should stand outside the main window";
        faults << geometry::placementFaults(QStringLiteral("the window"), QRect(QPoint(0, 0), w->frameGeometry().size()),
                                            QRect(QPoint(0, 0), screen));
    }
    geometry::Allowances allowances;
    // A list on its way is said by a note drawn over the control it fills, in every window.
    allowances.laidOver.insert(QStringLiteral("overNote"));
    for (const QString& control : exempt.laidOver)
        allowances.laidOver.insert(control);
    faults << geometry::controlFaults(w, allowances);

    // Each tab the user can choose shows its page as whole as the first.
    for (QTabBar* tabs : w->findChildren<QTabBar*>()) {
        if (!tabs->isVisible())
            continue;
        const int first = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == first || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            untilListed(w);  // the note that the tab's list is being read is gone once it is in
            keptPictures::keep(w, QStringLiteral("%1-%2").arg(picture, tabs->tabText(i)));
            for (const QString& fault : geometry::controlFaults(w, allowances))
                faults << QStringLiteral("on the tab %1: %2").arg(tabs->tabText(i), fault);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Registered, WindowGeometry,
                         ::testing::Combine(::testing::ValuesIn(registeredWindows()),
                                            ::testing::Values(kScreen, kSmallScreen)),
                         [](const ::testing::TestParamInfo<WindowGeometry::ParamType>& i) {
                             return std::get<0>(i.param) + "_" + screenName(std::get<1>(i.param));
                         });

// ---- every window opened beside another

std::vector<std::tuple<std::string, QSize>> windowsOfTheMainWindow()
{
    std::vector<std::tuple<std::string, QSize>> cases;
    for (const std::string& name : registeredWindows())
        if (!exemptions().value(QString::fromStdString(name)).ownWindow)
            for (QSize screen : {kScreen, kSmallScreen})
                cases.emplace_back(name, screen);
    return cases;
}

class WindowBesideAnother : public SeededProgram,
                            public ::testing::WithParamInterface<std::tuple<std::string, QSize>> {};

// A window opens where the main window's area finds room for it beside the windows already open
// there (the order editor a line window is opened from, the list an editor is opened from).
// Wherever that is, the window lies inside the area, however wide the window the user left at
// its top-left corner.
TEST_P(WindowBesideAnother, OpensInsideTheMainWindow)
{
    const QString name = QString::fromStdString(std::get<0>(GetParam()));
    const bool once = exemptions().value(name).openedOnce;
    maximiseOn(std::get<1>(GetParam()));
    QStringList faults;
    for (int width = once ? area().width() / 2 : 100; width < area().width(); width += 60) {
        auto* other = new QWidget;
        other->setWindowTitle(QStringLiteral("Another window"));
        QMdiSubWindow* otherFrame = main()->mdiArea()->addSubWindow(other);
        otherFrame->setGeometry(0, 0, width, area().height() / 2);
        otherFrame->show();
        QWidget* w = windows().open(name);
        ASSERT_NE(w, nullptr) << "the window does not open";
        QCoreApplication::processEvents();
        auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(frame, nullptr);
        faults << geometry::placementFaults(QStringLiteral("beside a window %1 wide, the window's frame").arg(width),
                                            frame->geometry(), area());
        if (once)
            break;
        ASSERT_TRUE(windows().unload(w));
        delete otherFrame;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Registered, WindowBesideAnother, ::testing::ValuesIn(windowsOfTheMainWindow()),
                         [](const ::testing::TestParamInfo<WindowBesideAnother::ParamType>& i) {
                             return std::get<0>(i.param) + "_" + screenName(std::get<1>(i.param));
                         });

// ---- the same windows where Arial is drawn with a taller line

// Where a desktop has no Arial, fontconfig draws it with a metric-compatible substitute: the same
// widths, but the line may be taller. A PDF viewer brings the URW fonts with it, and with them
// Arial is drawn as Nimbus Sans, whose line is taller than the default one's. The test's own
// configuration makes that substitution, so that it does not hang on what fonts the machine has
// beyond the project's packages (fonts-urw-base35, which the install script adds).
constexpr char kTallerArial[] = "Nimbus Sans";

QByteArray tallerArialConfig(const QString& cacheFolder)
{
    return QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <!-- First, so that a cache this configuration has to make is written here. -->
  <cachedir>%1</cachedir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/fonts/opentype/urw-base35</dir>
  <!-- Only where Arial itself is asked for: other fonts keep their own substitutes. -->
  <match target="pattern">
    <test name="family" qual="first"><string>Arial</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>%2</string></edit>
  </match>
</fontconfig>
)")
        .arg(cacheFolder, QLatin1String(kTallerArial))
        .toUtf8();
}

// Every window measured again, in a process of its own whose fonts draw Arial with the taller line.
// The windows are measured in a few parts, each a process of its own, so that no one test holds
// every window's work.
constexpr int kTallerArialParts = 4;

class WindowGeometryWithATallerArial : public ::testing::TestWithParam<int> {};

TEST_P(WindowGeometryWithATallerArial, EveryControlShowsWholeWhereArialDrawsATallerLine)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("fonts.conf"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A fonts' cache it makes is kept under the build, where the next run finds it: made afresh
    // in a new folder each time, it cost every run its making.
    f.write(tallerArialConfig(QStringLiteral(ORVANTA_FONT_CACHE)));
    f.close();

    // This part's windows, each at both screen sizes, named whole.
    QStringList measured;
    const std::vector<std::string> windows = registeredWindows();
    for (size_t i = size_t(GetParam()); i < windows.size(); i += kTallerArialParts)
        for (QSize screen : {kScreen, kSmallScreen})
            measured << QStringLiteral("Registered/WindowGeometry.EveryControlShowsWholeAtTheOpeningSize/%1_%2")
                            .arg(QString::fromStdString(windows[i]), QString::fromStdString(screenName(screen)));
    ASSERT_FALSE(measured.isEmpty());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "ORVANTA_TEST_SUPERVISE"})
        env.remove(QLatin1String(shard));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=TallerArialChild.*:") + measured.join(QLatin1Char(':')),
                   QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForFinished(-1)) << "the program did not run";
    const QByteArray output = program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[       OK ] TallerArialChild.DISABLED_ArialIsDrawnWithTheTallerSubstitute"))
        << output.toStdString();
    for (const QString& test : measured)
        EXPECT_TRUE(output.contains(("[       OK ] " + test).toUtf8())) << test.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowGeometryWithATallerArial, ::testing::Range(0, kTallerArialParts),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Part" + std::to_string(i.param + 1) + "Of" + std::to_string(kTallerArialParts);
                         });

// Run only by the test above, in its process: the substitution is in force there, or the
// measure would prove nothing.
TEST(TallerArialChild, DISABLED_ArialIsDrawnWithTheTallerSubstitute)
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(15.75);
    arial.setBold(true);
    // The family may come with its foundry ("Nimbus Sans [UKWN]").
    EXPECT_TRUE(QFontInfo(arial).family().startsWith(QLatin1String(kTallerArial)))
        << QFontInfo(arial).family().toStdString() << ": fonts-urw-base35 is missing (./scripts/deps.sh installs it)";
    EXPECT_FALSE(QFontInfo(QFont(QStringLiteral("Tahoma"))).family().startsWith(QLatin1String(kTallerArial)))
        << "the substitute stands in for more than Arial";
}

// ---- the label designer: the picture of a label above, the buttons at the foot

TEST_F(SeededProgram, LabelDesignerHasItsPictureAtTheTopAndItsButtonsAtTheFoot)
{
    QWidget* designer = windows().open(QStringLiteral("frmLabelDesigner"));
    ASSERT_NE(designer, nullptr);
    QCoreApplication::processEvents();
    auto* preview = child<QWidget>(designer, "fraContainer");
    auto* templates = child<QWidget>(designer, "cboTemplate");
    ASSERT_TRUE(preview && templates);
    const auto placed = [designer](const char* name) {
        QWidget* w = designer->findChild<QWidget*>(QLatin1String(name));
        return w ? QRect(w->mapTo(designer, QPoint(0, 0)), w->size()) : QRect();
    };
    EXPECT_LE(placed("fraContainer").top(), placed("cboTemplate").top());
    for (const char* button : {"cbtSave", "cbtTestPrint", "cbtClose"}) {
        EXPECT_GT(placed(button).top(), placed("fraContainer").bottom()) << button;
        // No more below it than the window's margin.
        EXPECT_LE(designer->height() - placed(button).bottom(), 16) << button;
    }
}

// ---- the purchase order's line window, opened from the editor beside it

struct LineWindowCase {
    const char* name;
    QSize screen;
    bool existingLine;  // a line of a pending order double-clicked, else Add New Item of a new order
};

class PurchaseOrderLineOnScreen : public SeededProgram, public ::testing::WithParamInterface<LineWindowCase> {};

// The editor opens from the order list and the line window from the editor, each where the
// windows already open leave it room: the line window lies inside the main window, and its
// Close and Add (or Update) are on the screen without the window being dragged.
TEST_P(PurchaseOrderLineOnScreen, OpensInsideTheMainWindowWithItsButtonsReachable)
{
    const LineWindowCase& c = GetParam();
    maximiseOn(c.screen);
    toolbar(QStringLiteral("Purchases"));
    QWidget* list = windows().find(kOrderListName);
    ASSERT_NE(list, nullptr);
    QWidget* editor = nullptr;
    if (c.existingLine) {
        auto* orders = child<DataGrid>(list, "POGrd");
        ASSERT_NE(orders, nullptr);
        // The first pending order with a line.
        QTableWidget* lines = nullptr;
        for (int row = 0; row < orders->rows()->rowCount() && !(lines && lines->rowCount() > 0); ++row) {
            emit orders->rowDoubleClicked(row);
            editor = windows().find(kOrderEditorName);
            lines = editor ? editor->findChild<QTableWidget*>(QStringLiteral("POItemsGrd")) : nullptr;
        }
        ASSERT_TRUE(lines && lines->rowCount() > 0);
        emit lines->cellDoubleClicked(0, 0);
    } else {
        click(list, "cbtNew");
        editor = windows().find(kOrderEditorName);
        ASSERT_NE(editor, nullptr);
        click(editor, "addItemCbt");
    }
    QWidget* line = windows().find(kOrderLineName);
    ASSERT_TRUE(line && line->isVisible());
    QCoreApplication::processEvents();
    keptPictures::keep(main(), QStringLiteral("purchase-order-line-%1").arg(QLatin1String(c.name)));

    auto* frame = qobject_cast<QMdiSubWindow*>(line->parentWidget());
    ASSERT_NE(frame, nullptr);
    QStringList faults = geometry::placementFaults(QStringLiteral("the window's frame"), frame->geometry(), area());
    QWidget* viewport = main()->mdiArea()->viewport();
    for (const char* name : {"cancelCbt", "cbtAdd"}) {
        auto* button = child<QWidget>(line, name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        const QRect placed(button->mapTo(viewport, QPoint(0, 0)), button->size());
        faults << geometry::placementFaults(QLatin1String(name), placed, area());
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    PurchaseOrderLine, PurchaseOrderLineOnScreen,
    ::testing::Values(LineWindowCase{"AddNewItem1024x768", kSmallScreen, false},
                      LineWindowCase{"AddNewItem1280x800", kScreen, false},
                      LineWindowCase{"LineOfAPendingOrder1024x768", kSmallScreen, true},
                      LineWindowCase{"LineOfAPendingOrder1280x800", kScreen, true}),
    [](const ::testing::TestParamInfo<LineWindowCase>& i) { return std::string(i.param.name); });

// ---- the options window, whose size follows the page shown

// ---- the despatch window on a despatch of each kind, on both screens

struct DespatchCase {
    const char* name;
    QSize screen;
    int tab;              // the despatch list's tab the despatch is opened from: 0 pending, 1 complete
    QStringList columns;  // the grid's columns whose every value must show whole
};

class DespatchOnScreen : public SeededProgram, public ::testing::WithParamInterface<DespatchCase> {};

// The boxes of a despatch opened from the list show their values whole, its date and time
// among them, and so do the grid's columns the despatcher reads a unit by.
TEST_P(DespatchOnScreen, ShowsItsDateAndItsUnitsStatusWhole)
{
    const DespatchCase& c = GetParam();
    // The hand-over puts an order's units on its despatch: the seeded pending despatches await theirs.
    ASSERT_TRUE(db().selectRaw(QStringLiteral(
                                   "UPDATE stock_items SET Despatch_No = (SELECT MIN(d.Despatch_No) FROM despatch d "
                                   "WHERE d.Sales_Order_No = stock_items.Sales_Order_No AND d.Status = 'Pending') "
                                   "WHERE Despatch_No IS NULL AND Sales_Order_No IS NOT NULL"))
                    .ok());
    maximiseOn(c.screen);
    toolbar(QStringLiteral("Despatch"));
    auto* list = windows().find<DespatchListWindow>(kDespatchListName);
    ASSERT_NE(list, nullptr);
    list->selectTab(c.tab);
    auto* despatches = child<DataGrid>(list, "DespatchListGrd");
    ASSERT_NE(despatches, nullptr);
    // The first despatch that carries units (a part despatch's remainder may carry none yet).
    QWidget* w = nullptr;
    DataGrid* items = nullptr;
    for (int row = 0; row < despatches->rows()->rowCount() && !(items && items->rows()->rowCount() > 0); ++row) {
        list->openRow(row);
        w = windows().find(kDespatchItemsName);
        items = w ? w->findChild<DataGrid*>(QStringLiteral("DesBatchItemsGrd")) : nullptr;
    }
    ASSERT_TRUE(w && w->isVisible() && items && items->rows()->rowCount() > 0);
    QCoreApplication::processEvents();
    keptPictures::keep(w, QStringLiteral("despatch-%1").arg(QLatin1String(c.name)));
    ASSERT_FALSE(text(w, "txtDespatchDate").isEmpty());
    QStringList faults = geometry::controlFaults(w);
    faults << geometry::textFaults(w) << geometry::valueFaults(items, c.columns);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        faults << geometry::placementFaults(QStringLiteral("the window's frame"), frame->geometry(), area());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Despatch, DespatchOnScreen,
    ::testing::Values(DespatchCase{"Pending1024x768", kSmallScreen, 0, {"Barcode_No", "Status", "Quantity"}},
                      DespatchCase{"Pending1280x800", kScreen, 0, {"Barcode_No", "Status", "Quantity"}},
                      DespatchCase{"Complete1024x768", kSmallScreen, 1, {"Barcode_No", "Quantity"}},
                      DespatchCase{"Complete1280x800", kScreen, 1, {"Barcode_No", "Quantity"}}),
    [](const ::testing::TestParamInfo<DespatchCase>& i) { return std::string(i.param.name); });

struct PageCase {
    const char* label;
    std::vector<int> pages;  // toolbar buttons clicked in turn, the last one's page measured
};

class OptionsPages : public SeededProgram, public ::testing::WithParamInterface<PageCase> {};

// Whichever page the user went through before, the window is as tall as the page shown needs
// and lies, with every control of that page, inside the main window of a small screen.
TEST_P(OptionsPages, TheWindowFitsThePageShown)
{
    const PageCase c = GetParam();
    maximiseOn(kSmallScreen);
    menu("mnuMainOptions");
    auto* options = windows().find<OptionsWindow>(kOptionsName);
    ASSERT_NE(options, nullptr);
    auto* toolbar = child<QToolBar>(options, "Toolbar1");
    ASSERT_NE(toolbar, nullptr);
    for (int page : c.pages) {
        auto* button = options->findChild<QAction*>(QStringLiteral("Toolbar1_%1").arg(page));
        ASSERT_NE(button, nullptr) << page;
        button->trigger();
        QCoreApplication::processEvents();
    }
    QWidget* page = options->pageFrame(c.pages.back() - 1);
    ASSERT_TRUE(page->isVisible());

    keptPictures::keep(main(), QStringLiteral("options-%1").arg(QLatin1String(c.label)));
    auto* frame = qobject_cast<QMdiSubWindow*>(options->parentWidget());
    ASSERT_NE(frame, nullptr);
    QStringList faults = geometry::placementFaults(QStringLiteral("the window's frame"), frame->geometry(), area());
    faults << geometry::controlFaults(options);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(options->height(), toolbar->height() + page->sizeHint().height() + 2)
        << "the page needs " << page->sizeHint().height() << " pixels below the toolbar";
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionsPages,
    ::testing::Values(PageCase{"Logo", {1}}, PageCase{"Company", {2}}, PageCase{"Financial", {3}},
                      PageCase{"Product", {4}}, PageCase{"User", {5}}, PageCase{"ProductAfterCompany", {2, 4}},
                      PageCase{"LogoAfterProduct", {4, 1}}, PageCase{"CompanyAfterUser", {5, 2}}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.label); });

// ---- the report window, a window of its own on the screen

struct ScreenCase {
    const char* name;
    QSize size;  // the screen's free area: what task bars leave of it
};

class ReportWindowOnScreen : public ::testing::TestWithParam<ScreenCase> {};

// A document's report window lies, frame and all, inside the free area of the screen, so that
// its foot (an invoice's totals) can be reached. The program runs in a process of its own whose
// screen has that free area (the offscreen screens have no task bar).
TEST_P(ReportWindowOnScreen, APrintedInvoiceOpensInsideTheScreen)
{
    const ScreenCase c = GetParam();
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({"screens": [{"name": "%1", "x": 0, "y": 0, "width": %2, "height": %3}]})")
                .arg(QLatin1String(c.name))
                .arg(c.size.width())
                .arg(c.size.height())
                .toUtf8());
    f.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // The one test, in the process alone: not a shard of this program's tests.
    for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "ORVANTA_TEST_SUPERVISE"})
        env.remove(QLatin1String(shard));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=ReportWindowChild.*"), QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForFinished(-1)) << "the program did not run";
    const QByteArray output = program.readAll();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, ReportWindowOnScreen,
                         ::testing::Values(ScreenCase{"Laptop1280x800", {1280, 800}},
                                           ScreenCase{"Office1024x768", {1024, 768}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& i) { return std::string(i.param.name); });

// Run only by ReportWindowOnScreen, in a process whose screen it chose: the user prints an
// invoice from the invoice window of the maximised main window.
class ReportWindowChild : public SeededProgram {};

TEST_F(ReportWindowChild, DISABLED_PrintsAnInvoiceAndMeasuresItsWindow)
{
    const QRect free = main()->screen()->availableGeometry();
    toolbar(QStringLiteral("Invoices"));
    QWidget* invoices = windows().find(kInvoiceWindowName);
    ASSERT_NE(invoices, nullptr);
    auto* grid = child<DataGrid>(invoices, "InvoiceGrd");
    ASSERT_TRUE(grid && grid->rows()->rowCount() > 0);
    const QRect first = grid->visualRect(grid->rows()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    ui.answerPrint(true);
    click(invoices, "cbtPrint");
    ASSERT_EQ(ui.reports.size(), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    QWidget* report = ui.reports[0].window;
    ASSERT_TRUE(report && report->isVisible());
    QCoreApplication::processEvents();
    keptPictures::keep(report, QStringLiteral("report-window-%1x%2").arg(free.width()).arg(free.height()));
    const QRect framed = report->frameGeometry();
    EXPECT_TRUE(free.contains(framed)) << "the window lies at " << framed.x() << "," << framed.y() << " "
                                       << framed.width() << "x" << framed.height() << " on a screen of "
                                       << free.width() << "x" << free.height();
}

}  // namespace
