#include "ui/Notice.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <optional>

namespace ui {

namespace {

std::optional<QStyle::StandardPixmap> pixmapOf(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QStyle::SP_MessageBoxInformation;
    case Icon::Exclamation: return QStyle::SP_MessageBoxWarning;
    case Icon::Critical: return QStyle::SP_MessageBoxCritical;
    case Icon::Question: return QStyle::SP_MessageBoxQuestion;
    case Icon::None: break;
    }
    return std::nullopt;
}

QLabel* plainLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Notices of one window that come one after another stand apart, each a step lower and to the right.
constexpr int kCascade = 24;

}  // namespace

Notice::Notice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title)
    : QWidget(over ? over->window() : nullptr, Qt::Dialog | Qt::WindowDoesNotAcceptFocus), m_text(text), m_about(about)
{
    setObjectName(QStringLiteral("Notice"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Orvanta") : title);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Left open when the program ends, it does not keep it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    if (const auto pixmap = pixmapOf(icon)) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("lblNoticeIcon"));
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(*pixmap, nullptr, this).pixmap(size, size));
        picture->setAlignment(Qt::AlignTop);
        grid->addWidget(picture, 0, 0, 2, 1);
    }
    grid->addWidget(plainLabel(this, "lblNoticeText", text), 0, 1);
    // The message of a list handed to its viewer does not say which file: the notice does.
    const QString shown = QDir::toNativeSeparators(about);
    if (!about.isEmpty() && !text.contains(shown))
        grid->addWidget(plainLabel(this, "lblNoticeFile", QStringLiteral("File: %1").arg(shown)), 1, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cbtNoticeOK"));
    // Neither focus nor a default: Return and Space belong to whatever the user is typing in.
    ok->setFocusPolicy(Qt::NoFocus);
    ok->setAutoDefault(false);
    ok->setDefault(false);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 2);

    placeOver(parentWidget());
    m_keyboardWith = QApplication::activeWindow();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() != this)
            m_keyboardWith = now->window();
    });
}

bool Notice::event(QEvent* e)
{
    // A desktop that gives every new window the keyboard whatever it asks (or a click on it) would
    // send the next keys of a scan here: they go back to where the user was typing.
    if (e->type() == QEvent::WindowActivate)
        handTheKeyboardBack();
    return QWidget::event(e);
}

void Notice::handTheKeyboardBack()
{
    QWidget* back = QApplication::activeModalWidget();
    if (!back || back == this)
        back = m_keyboardWith;
    if ((!back || back == this || !back->isVisible()) && parentWidget())
        back = parentWidget()->window();
    if (back && back != this && back->isVisible())
        back->activateWindow();
}

void Notice::placeOver(const QWidget* window)
{
    adjustSize();
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    const QRect area = window && window->isVisible() ? window->frameGeometry() : free;
    QPoint at = area.center() - rect().center();
    bool taken = true;
    while (taken) {
        taken = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && qobject_cast<Notice*>(w) && w->pos() == at) {
                at += QPoint(kCascade, kCascade);
                taken = true;
            }
    }
    if (free.isValid()) {
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height())));
    }
    move(at);
}

Notice* showNotice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title)
{
    auto* notice = new Notice(over, text, about, icon, title);
    notice->show();
    return notice;
}

}  // namespace ui
