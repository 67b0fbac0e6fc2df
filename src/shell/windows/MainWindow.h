#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

struct AppContext;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QToolBar;

// The program's main window (MainMenuFrm): the parent of every list and detail window, its menus,
// the toolbar of the logged-in user's rights, the status line, logout, exit and closing.
// Menu entries and popup entries are QActions named as the stored layout names them (fileLogout,
// mnuSingleItem, stockCategoryMnu_0 ...); the windows they open are reached through the navigator.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Public procedures the shell's other windows call.
    void MainLogOut();
    void SetLogoutEnabled(bool enabled);
    // The look-up of a scanned code; asks for the code when it is empty.
    void ItemCheck(const QString& barcode);

    // The menus and the caption by the logged-in user, and the toolbar of the user's rights.
    void SetMenus();
    void SetToolbar();
    // The logged-in user's rights as stored now (another workstation's administrator may have
    // changed them): the toolbar and menus show what they give, and every open window that the
    // user may no longer use is disabled (enabled again when the right comes back).
    void followRights();
    // Rebuilds the Stock button's category menu from the cached categories.
    void PopulateStockMenu();

    // Runs the toolbar button of that key, as a click on it does.
    void dispatch(const QString& key);
    // Ends the program at once (no question): marks the user off line and leaves the event loop.
    void endProgram(int code = 0);
    bool hasEnded() const { return m_ended; }

    QToolBar* toolbar() const { return m_toolbar; }
    QMdiArea* mdiArea() const { return m_area; }
    QMenu* popup(const QString& name) const;

    // The report viewer setting (true: use the stored viewer when there is one).
    std::function<void(bool useStored)> getReportViewer;

signals:
    // The main window closed for good: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildPopups();
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {});
    void installHost();
    void keepMenuShortcuts(QMdiSubWindow* sub);
    // Moves the frame, as little as it must, to lie inside the area (its top-left corner when
    // it is the larger).
    void keepInsideArea(QMdiSubWindow* sub);
    void installAccessCheck();
    void setUserOffline();
    void showPopupUnder(QMenu* menu, QAction* button);
    void exitApplication();
    void login();
    void openOptions();
    void databaseConnect();
    void about();
    void openManual();
    void printSetup();

    AppContext& m_ctx;
    QMdiArea* m_area = nullptr;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_statusPanel = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QMenu* m_stockPopup = nullptr;
    QMenu* m_bookPopup = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    bool m_exitConfirmed = false;
    bool m_ended = false;
};
