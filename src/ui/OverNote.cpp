#include "ui/OverNote.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

namespace {

bool isOneLineBox(QWidget* w) { return qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w); }

// The widget of the window `w` lies in: a window of its own, or the widget a subwindow of the
// main window's area holds.
QWidget* windowOf(QWidget* w)
{
    QWidget* host = w->parentWidget() ? w->parentWidget() : w;
    while (host->parentWidget() && !host->isWindow() && !qobject_cast<QMdiSubWindow*>(host->parentWidget()))
        host = host->parentWidget();
    return host;
}

}  // namespace

OverNote::OverNote(QWidget* over) : QObject(over), m_over(over)
{
    m_label = new QLabel(over->parentWidget() ? over->parentWidget() : over);
    m_label->setObjectName(QStringLiteral("overNote"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFrameShape(QFrame::Box);
    m_label->setAutoFillBackground(true);
    m_label->setBackgroundRole(QPalette::ToolTipBase);
    m_label->setForegroundRole(QPalette::ToolTipText);
    // What is clicked is what lies under it: the note only says why it is empty.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->hide();
    over->installEventFilter(this);
    // A box's note lies under the box, outside the bar that holds it: it follows the bar too.
    if (isOneLineBox(over) && over->parentWidget())
        over->parentWidget()->installEventFilter(this);
}

OverNote::~OverNote() { delete m_label.data(); }

void OverNote::say(const QString& text)
{
    m_saying = true;
    m_label->setText(text);
    place();
}

void OverNote::clear()
{
    m_saying = false;
    if (m_label)
        m_label->hide();
}

QString OverNote::text() const { return m_saying && m_label ? m_label->text() : QString(); }

bool OverNote::eventFilter(QObject* watched, QEvent* e)
{
    if (m_saying && m_over && (watched == m_over || watched == m_over->parentWidget()))
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    return QObject::eventFilter(watched, e);
}

void OverNote::place()
{
    if (!m_over || !m_label)
        return;
    const bool ownParent = m_label->parentWidget() == m_over;
    QRect r = ownParent ? m_over->rect() : m_over->geometry();
    const QSize needed = m_label->sizeHint();
    // A box of one line stays as it is, what the user types in it seen: the note goes under it,
    // laid in the box's window rather than in the bar of boxes that holds it, which it would
    // overflow.
    if (!ownParent && isOneLineBox(m_over)) {
        QWidget* host = windowOf(m_over);
        if (m_label->parentWidget() != host)
            m_label->setParent(host);
        r = QRect(m_over->mapTo(host, QPoint(0, 0)), m_over->size());
        r.moveTop(r.bottom() + 2);
        r.setHeight(needed.height());
    }
    r.setHeight(std::max(r.height(), needed.height()));
    r.setWidth(std::max(r.width(), std::min(needed.width(), 360)));
    m_label->setGeometry(r);
    m_label->setVisible(m_saying && (ownParent || m_over->isVisible()));
    m_label->raise();
    // A box's note is small and may lie across a list's note below the box: it stays on top.
    m_label->setProperty("underBox", !ownParent && isOneLineBox(m_over));
    if (!m_label->property("underBox").toBool() && m_label->parentWidget())
        for (QLabel* other : m_label->parentWidget()->findChildren<QLabel*>(QStringLiteral("overNote"), Qt::FindDirectChildrenOnly))
            if (other->property("underBox").toBool())
                other->raise();
}
