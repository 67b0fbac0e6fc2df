#include "shell/windows/OptionsWindow.h"

#include "ui/AppContext.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/Icons.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/UserPage.h"
#include "shell/windows/WindowFrame.h"
#include "settings/windows/CompanyPage.h"
#include "settings/windows/DataPage.h"
#include "settings/windows/FinancialPage.h"
#include "settings/windows/LogoPage.h"
#include "settings/windows/MiscPage.h"
#include "settings/windows/ProductPage.h"
#include "ui/GridHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The narrowest the window gets (6,750 twips).
constexpr int kMinWidth = 450;

// The design size of each page (twips), in the order of pageKeys().
constexpr QSize kPageTwips[] = {{5535, 4935}, {11535, 5895}, {6495, 6855}, {6600, 8175},
                                {5895, 6495}, {5535, 6255}, {5535, 6255}};

// The Close button of each page. The Product page's is its own (closeCmd); the User page builds
// its Close into its own row of buttons.
const char* const kCloseButtons[] = {"cbtCancel_1", "cbtCancel_0", "cbtCancel_3", "closeCmd",
                                     "cbtCancel_2", "cbtCancel_4", "cbtCancel_5"};

// A page that asks for at least its design width and for the height its controls take, so that
// the window takes the size of the page shown. The design heights were drawn for another font:
// a page held to them stood taller than a small screen's main window.
class PageFrame : public QWidget {
public:
    PageFrame(const QSize& design, QWidget* parent) : QWidget(parent), m_design(design) {}
    QSize sizeHint() const override
    {
        const QSize wanted = QWidget::sizeHint();
        return {qMax(wanted.width(), m_design.width()), wanted.height()};
    }

private:
    QSize m_design;
};

}  // namespace

const QStringList& OptionsWindow::pageKeys()
{
    static const QStringList keys{"Logo", "Company", "Financial", "Product", "User", "Data", "Misc"};
    return keys;
}

OptionsWindow::OptionsWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    // Pictures without captions; the page's name shows as the button's tip.
    m_toolbar->setIconSize(QSize(64, 64));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("fraSettings"));
    m_stack->setMinimumWidth(kMinWidth);
    m_loaders.resize(pageKeys().size());

    for (int i = 0; i < pageKeys().size(); ++i) {
        const QString& key = pageKeys()[i];
        QAction* a = m_toolbar->addAction(icons::optionsIcon(key), key);
        a->setObjectName(QStringLiteral("Toolbar1_%1").arg(i + 1));
        a->setData(key);
        a->setToolTip(key);
        a->setCheckable(true);
        m_group->addAction(a);
        // Data and Misc exist but are never offered.
        if (i >= 5) {
            a->setVisible(false);
            a->setEnabled(false);
        }
        connect(a, &QAction::triggered, this, [this, i] { ClickToolbar(i + 1); });

        QWidget* page = nullptr;
        if (key == QLatin1String("User")) {
            m_userPage = new UserPage(ctx, *this, m_stack);
            page = m_userPage;
        } else {
            page = buildPage(i);
        }
        page->setObjectName(QStringLiteral("fraSettings_%1").arg(i));
        m_stack->addWidget(page);
    }
    m_group->actions().first()->setChecked(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_stack);

    // Every page's Close closes the window; Esc does the same from any page.
    for (const char* name : kCloseButtons)
        if (auto* close = findChild<QPushButton*>(QLatin1String(name)))
            connect(close, &QPushButton::clicked, this, [this] { m_ctx.windows->unload(this); });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] {
        if (closeOwnPopup())
            return;
        m_ctx.windows->unload(this);
    });
    // The shortcut would see the key before a list dropped down from one of the pages: while
    // one is open, Esc is the list's, which closes, and what was typed on the page stays.
    qApp->installEventFilter(this);

    // Load: the Logo page shows the stored logo.
    m_logoPage->PopulateImage();
    addUserTrue = false;
}

QWidget* OptionsWindow::buildPage(int index)
{
    auto* page = new PageFrame(
        QSize(grid::twipsToPixels(kPageTwips[index].width()), grid::twipsToPixels(kPageTwips[index].height())), m_stack);
    auto* layout = new QVBoxLayout(page);
    company::CompanyPage* details = nullptr;
    if (index == 0) {
        m_logoPage = new logo::LogoPage(m_ctx, page);
        layout->addWidget(m_logoPage);
    } else if (index == 1) {
        details = new company::CompanyPage(m_ctx, page);
        layout->addWidget(details);
        setPageLoader(index, [details] { details->DetailsInit(); });
    } else if (index == 2) {
        auto* financial = new financial::FinancialPage(m_ctx, page);
        layout->addWidget(financial);
        setPageLoader(index, [financial] { financial->FinancialInit(); });
    } else if (index == 3) {
        auto* lists = new product::ProductPage(m_ctx, page);
        layout->addWidget(lists);
        setPageLoader(index, [lists] { lists->ProductInit(); });
    } else if (index == 5) {
        auto* data = new switches::DataPage(m_ctx, page);
        layout->addWidget(data);
        setPageLoader(index, [data] { data->DataInit(); });
    } else if (index == 6) {
        auto* misc = new switches::MiscPage(m_ctx, page);
        layout->addWidget(misc);
        setPageLoader(index, [misc] { misc->MiscInit(); });
    }
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The Company page's Apply stands beside its Close.
    if (details)
        buttons->addWidget(details->applyButton());
    buttons->addWidget(namedButton(page, kCloseButtons[index], QStringLiteral("Close")));
    layout->addLayout(buttons);
    return page;
}

QWidget* OptionsWindow::pageFrame(int index) const
{
    return index >= 0 && index < m_stack->count() ? m_stack->widget(index) : nullptr;
}

void OptionsWindow::setPageLoader(int index, std::function<void()> loader)
{
    if (index >= 0 && index < m_loaders.size())
        m_loaders[index] = std::move(loader);
}

int OptionsWindow::currentPage() const { return m_stack->currentIndex(); }

void OptionsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    fitToPage();
    WindowRegistry::placeTopLeft(this);
}

void OptionsWindow::fitToPage()
{
    // Only the page shown counts for the size.
    for (int i = 0; i < m_stack->count(); ++i)
        m_stack->widget(i)->setSizePolicy(i == m_stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                          i == m_stack->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_stack->adjustSize();
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    frame::fitToContents(this);
}

void OptionsWindow::ClickToolbar(int index)
{
    if (index < 1 || index > pageKeys().size())
        return;
    ui::BusyCursor busy;
    UpdatesSuspender lock(this);
    m_group->actions().at(index - 1)->setChecked(true);
    m_stack->setCurrentIndex(index - 1);
    if (isVisible())
        fitToPage();
    const QString key = pageKeys().at(index - 1);
    if (key == QLatin1String("User"))
        m_userPage->ShowUserPage();
    else if (m_loaders[index - 1])
        m_loaders[index - 1]();
}

QWidget* OptionsWindow::ownPopup() const
{
    QWidget* popup = QApplication::activePopupWidget();
    // A popup is a window of its own: walk up to see whether one of this window's controls
    // dropped it.
    for (QWidget* owner = popup ? popup->parentWidget() : nullptr; owner; owner = owner->parentWidget())
        if (owner == this)
            return popup;
    return nullptr;
}

bool OptionsWindow::closeOwnPopup()
{
    QWidget* popup = ownPopup();
    if (!popup)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(popup->parentWidget()))
        combo->hidePopup();
    else
        popup->close();
    return true;
}

bool OptionsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the override hands the key to the open list as an ordinary key press.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && ownPopup()) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OptionsWindow::SelectChecks() { m_userPage->SelectChecks(); }

void offerFirstUse(AppContext& ctx, QWidget* parent)
{
    ui::message(parent, QStringLiteral("There are no users for this system!\n Add new users to start using this system"),
                ui::Buttons::Ok, ui::Icon::Critical);
    if (auto* options = qobject_cast<OptionsWindow*>(ctx.windows->open(kOptionsName))) {
        options->addUserTrue = true;
        options->ClickToolbar(5);
        options->SelectChecks();
        WindowRegistry::raise(options);
    }
}
