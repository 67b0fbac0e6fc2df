#pragma once

#include <QVector>
#include <QWidget>
#include <functional>

struct AppContext;
class QActionGroup;
class QStackedWidget;
class QToolBar;
class UserPage;
namespace logo {
class LogoPage;
}

// The options window (frmOptions): seven stacked pages chosen from its toolbar. The User page is
// the shell's own; the Logo, Company, Financial, Product, Data and Misc pages are the settings
// pages, each put into its frame (pageFrame) with its loader (setPageLoader). Each page but the
// User page ends with a row holding its Close button at the right; a page's controls go above it.
// Every Close, and Esc on any page, closes the window.
class OptionsWindow : public QWidget {
    Q_OBJECT
public:
    explicit OptionsWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The User page is in add-user mode. The window's load clears it: openers set it after
    // showing the window and before choosing the page.
    bool addUserTrue = false;

    // Acts as a click on toolbar button `index` (1 Logo, 2 Company, 3 Financial, 4 Product, 5 User,
    // 6 Data, 7 Misc), hidden buttons included; other numbers do nothing.
    Q_INVOKABLE void ClickToolbar(int index);
    // Ticks the User page's twelve rights boxes and its administrator box.
    Q_INVOKABLE void SelectChecks();

    // The frame of page `index` (0 to 6) and the loader run when button index + 1 is chosen.
    QWidget* pageFrame(int index) const;
    void setPageLoader(int index, std::function<void()> loader);
    int currentPage() const;
    UserPage* userPage() const { return m_userPage; }
    logo::LogoPage* logoPage() const { return m_logoPage; }

    static const QStringList& pageKeys();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToPage();
    // The list (or other popup) dropped down from a control of this window, if one is open.
    QWidget* ownPopup() const;
    // Closes that popup; false when none is open.
    bool closeOwnPopup();
    QWidget* buildPage(int index);

    AppContext& m_ctx;
    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_group = nullptr;
    QStackedWidget* m_stack = nullptr;
    UserPage* m_userPage = nullptr;
    logo::LogoPage* m_logoPage = nullptr;
    QVector<std::function<void()>> m_loaders;
    bool m_placed = false;
};

// The first use, while the users table is empty: tells the user there are no users yet and opens
// the options window on its User page, in add mode with every right ticked, for the first one.
void offerFirstUse(AppContext& ctx, QWidget* parent);
