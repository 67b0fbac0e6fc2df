#include "ui/OverNote.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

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
    if (watched == m_over && m_saying)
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
    // A box of one line stays as it is, what the user types in it seen: the note goes under it.
    if (!ownParent && (qobject_cast<QComboBox*>(m_over) || qobject_cast<QLineEdit*>(m_over))) {
        r.moveTop(r.bottom() + 2);
        r.setHeight(needed.height());
    }
    r.setHeight(std::max(r.height(), needed.height()));
    r.setWidth(std::max(r.width(), std::min(needed.width(), 360)));
    m_label->setGeometry(r);
    m_label->setVisible(m_saying && (ownParent || m_over->isVisible()));
    m_label->raise();
}
