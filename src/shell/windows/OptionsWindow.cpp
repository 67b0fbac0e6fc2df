#include "shell/windows/OptionsWindow.h"

#include "ui/AppContext.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/Icons.h"
#include "shell/windows/UserPage.h"
#include "shell/windows/WindowFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The narrowest the window gets (6,750 twips).
constexpr int kMinWidth = 450;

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
            page = new QWidget(m_stack);
            new QVBoxLayout(page);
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
    addUserTrue = false;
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
    setMinimumWidth(kMinWidth);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMinimumSize(kMinWidth, 0);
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

void OptionsWindow::SelectChecks() { m_userPage->SelectChecks(); }

void offerFirstUse(AppContext& ctx, QWidget* parent)
{
    ui::message(parent, QStringLiteral("There are no users for this system!\n Add new users to start using this system"),
                ui::Buttons::Ok, ui::Icon::Critical);
    if (auto* options = qobject_cast<OptionsWindow*>(ctx.windows->open(QStringLiteral("frmOptions")))) {
        options->addUserTrue = true;
        options->ClickToolbar(5);
        options->SelectChecks();
        WindowRegistry::raise(options);
    }
}
