#include "ui/Notice.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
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
        if (isVisible())
            followModal();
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

namespace {

// Room left between a notice and what it stands beside, and what a window manager's frame adds
// around it (a title bar above, a border elsewhere): a notice placed by its inner rectangle keeps
// its frame off the boxes too.
constexpr int kGap = 8;
constexpr QMargins kFrame(8, 32, 8, 8);

QRect globalRectOf(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

bool isNotice(const QWidget* w)
{
    return qobject_cast<const Notice*>(w) != nullptr;
}

}  // namespace

QRect Notice::keyboardBox()
{
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !focused->isVisible() || isNotice(focused->window()))
        return {};
    return globalRectOf(focused);
}

Notice::KeptClear Notice::keptClear(const QWidget* mainWindow) const
{
    // The box with the keyboard, the dialogs the user answers or works in, and the notices already
    // up; the main window itself may be overlapped.
    KeptClear clear;
    clear.keyboard = keyboardBox();
    const QWidget* active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || w == mainWindow)
            continue;
        if (isNotice(w))
            clear.notices << w->frameGeometry();
        else if (w->isModal() || w == active || w == QApplication::activeModalWidget())
            clear.dialogs << w->frameGeometry();
    }
    return clear;
}

void Notice::placeOver(const QWidget* window)
{
    adjustSize();
    const QWidget* mainWindow = window && window->isVisible() ? window : nullptr;
    const QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    const KeptClear clear = keptClear(mainWindow);
    const QSize size = this->size();

    // Whole on the screen and clear of `rects`.
    auto fitsBeside = [&](const QPoint& at, const QList<QRect>& rects) {
        const QRect framed = QRect(at, size).marginsAdded(kFrame);
        if (free.isValid() && !free.contains(framed))
            return false;
        return std::none_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.intersects(framed); });
    };

    // The dialog the user is in (a modal one first), else the main window.
    const QWidget* anchor = QApplication::activeModalWidget();
    if (!anchor || anchor == this) {
        const QWidget* active = QApplication::activeWindow();
        anchor = active && active != this && !isNotice(active) ? active : mainWindow;
    }
    const QRect area = anchor ? anchor->frameGeometry() : free;

    QList<QPoint> tries;
    if (!anchor || anchor == mainWindow)
        tries << area.center() - rect().center();
    // Beside the anchor: its right, left, below and above, each stepping along that side so that
    // notices stack one after another.
    const int stepDown = size.height() + kFrame.top() + kFrame.bottom() + kGap;
    const int stepAcross = size.width() + kFrame.left() + kFrame.right() + kGap;
    const int right = area.right() + 1 + kGap + kFrame.left();
    const int left = area.left() - kGap - kFrame.right() - size.width();
    const int below = area.bottom() + 1 + kGap + kFrame.top();
    const int above = area.top() - kGap - kFrame.bottom() - size.height();
    const int top = free.isValid() ? free.top() + kFrame.top() : area.top();
    const int leftmost = free.isValid() ? free.left() + kFrame.left() : area.left();
    for (int k = 0; k < 16; ++k) {
        tries << QPoint(right, std::max(top, area.top() + kFrame.top()) + k * stepDown)
              << QPoint(left, std::max(top, area.top() + kFrame.top()) + k * stepDown)
              << QPoint(std::max(leftmost, area.left() + kFrame.left()) + k * stepAcross, below)
              << QPoint(std::max(leftmost, area.left() + kFrame.left()) + k * stepAcross, above);
    }
    if (!anchor || anchor == mainWindow)
        for (int k = 1; k < 16; ++k)
            tries << area.center() - rect().center() + QPoint(k * kCascade, k * kCascade);
    // With no room beside it: the screen's corners, the one farthest from the box with the keyboard
    // first, each stacking inwards.
    if (free.isValid()) {
        const QRect inner = free.marginsRemoved(kFrame);
        QList<QPoint> corners{inner.topLeft(), QPoint(inner.right() + 1 - size.width(), inner.top()),
                              QPoint(inner.left(), inner.bottom() + 1 - size.height()),
                              QPoint(inner.right() + 1 - size.width(), inner.bottom() + 1 - size.height())};
        const QPoint from = clear.keyboard.isValid() ? clear.keyboard.center() : area.center();
        std::stable_sort(corners.begin(), corners.end(), [&](const QPoint& a, const QPoint& b) {
            return (QRect(a, size).center() - from).manhattanLength() > (QRect(b, size).center() - from).manhattanLength();
        });
        for (int k = 0; k < 16; ++k)
            for (const QPoint& corner : corners)
                tries << corner + QPoint(0, corner.y() <= inner.top() ? k * stepDown : -k * stepDown);
    }

    // Clear of everything; else (a dialog that leaves no room) clear of the box with the keyboard
    // and the other notices; else of that box alone.
    QList<QRect> keyboard;
    if (clear.keyboard.isValid())
        keyboard << clear.keyboard;
    const QList<QList<QRect>> passes{keyboard + clear.dialogs + clear.notices, keyboard + clear.notices, keyboard};
    QPoint at = tries.isEmpty() ? QPoint() : tries.front();
    bool placed = false;
    for (const QList<QRect>& rects : passes) {
        const auto found = std::find_if(tries.begin(), tries.end(), [&](const QPoint& p) { return fitsBeside(p, rects); });
        if (found != tries.end()) {
            at = *found;
            placed = true;
            break;
        }
    }
    if (!placed && free.isValid()) {
        // A notice larger than the room beside the box: the corner farthest from it.
        const QRect box = clear.keyboard;
        const QRect inner = free.marginsRemoved(kFrame);
        const QList<QPoint> corners{inner.topLeft(), QPoint(inner.right() + 1 - size.width(), inner.top()),
                                    QPoint(inner.left(), inner.bottom() + 1 - size.height()),
                                    QPoint(inner.right() + 1 - size.width(), inner.bottom() + 1 - size.height())};
        at = *std::max_element(corners.begin(), corners.end(), [&](const QPoint& a, const QPoint& b) {
            return (QRect(a, size).center() - box.center()).manhattanLength()
                < (QRect(b, size).center() - box.center()).manhattanLength();
        });
    }
    if (free.isValid()) {
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - height())));
    }
    move(at);
}

void Notice::followModal()
{
    // A modal box blocks every window that is not its own: the notice becomes the box's while it is
    // open, so that its OK still closes it, and steps aside if the box or its keyboard came over it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this || !windowHandle())
        return;
    QWidget* owner = modal ? modal : (parentWidget() ? parentWidget()->window() : nullptr);
    QWindow* ownerWindow = owner ? owner->windowHandle() : nullptr;
    if (windowHandle()->transientParent() != ownerWindow)
        windowHandle()->setTransientParent(ownerWindow);
    const QRect framed = frameGeometry();
    const QRect box = keyboardBox();
    if ((modal && modal->frameGeometry().intersects(framed)) || (box.isValid() && box.intersects(framed)))
        placeOver(parentWidget() ? parentWidget()->window() : nullptr);
}

Notice* showNotice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title)
{
    auto* notice = new Notice(over, text, about, icon, title);
    notice->show();
    notice->followModal();
    return notice;
}

}  // namespace ui
