#include "ui/AsideList.h"

#include "core/ReadFailures.h"
#include "ui/KeptWait.h"
#include "ui/OverNote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace ui {

namespace {

std::mutex holdLock;
AsideListBase::Hold& heldBy()
{
    static AsideListBase::Hold hold;
    return hold;
}

}  // namespace

AsideListBase::AsideListBase(Database& db, QWidget* over, const QString& list, std::function<void(const DbError&)> failed)
    : QObject(over), m_db(db), m_over(over), m_list(list), m_note(new OverNote(over)), m_failed(std::move(failed))
{
    setObjectName(QStringLiteral("asideList-") + list);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { again(); });
}

AsideListBase::~AsideListBase() { delete m_note; }

QString AsideListBase::note() const { return m_note->text(); }

void AsideListBase::holdReads(Hold hold)
{
    std::lock_guard<std::mutex> held(holdLock);
    heldBy() = std::move(hold);
}

bool AsideListBase::anyReading(const QWidget* window)
{
    if (!window)
        return false;
    const auto lists = window->findChildren<AsideListBase*>();
    return std::any_of(lists.begin(), lists.end(), [](const AsideListBase* l) { return l->reading(); });
}

void AsideListBase::untilRead(const QWidget* widget)
{
    if (!widget)
        return;
    const QWidget* top = widget;
    while (top->parentWidget() && !top->findChild<AsideListBase*>())
        top = top->parentWidget();
    const QPointer<const QWidget> window(top);
    // Each turn waits for the next event (a read's end comes as one), so a long read costs the
    // waiting thread no processor time; the tick bounds a wait no event ends.
    QTimer tick;
    tick.start(20);
    while (window && anyReading(window))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void AsideListBase::holdIfAsked(const QString& list, Database& on)
{
    Hold hold;
    {
        std::lock_guard<std::mutex> held(holdLock);
        hold = heldBy();
    }
    if (hold)
        hold(list, on);
}

int AsideListBase::silenceMs() const
{
    // As long as the listener waits for the server's answer before it counts the server as gone.
    const ServerChecks& checks = m_db.serverChecks();
    return checks.checkEveryMs + checks.answerWithinMs;
}

void AsideListBase::started()
{
    m_retry.stop();
    // A read again after a failure goes on saying so, until one succeeds.
    m_note->say(m_failureTold ? unreadText(m_list) : readingText(m_list));
    if (m_over)
        m_over->setCursor(Qt::BusyCursor);
}

void AsideListBase::landed()
{
    m_failureTold = false;
    ReadFailures::of(m_db).listIn();
    m_note->clear();
    if (m_over)
        m_over->unsetCursor();
}

void AsideListBase::failedWith(const DbError& error)
{
    m_note->say(unreadText(m_list));
    if (m_over)
        m_over->unsetCursor();
    m_retry.start(m_db.serverChecks().tryAgainMs);
    if (std::exchange(m_failureTold, true) || !m_failed)
        return;
    // A server out of reach is told once for every list read meanwhile.
    if (!ReadFailures::of(m_db).toBeTold(error))
        return;
    m_failed(DbError::unread(m_list, error));
}

void offerEntries(QComboBox* box, QStringList entries)
{
    auto* model = qobject_cast<QStringListModel*>(box->model());
    QLineEdit* edit = box->lineEdit();
    const QString typed = edit ? edit->text() : QString();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const QSignalBlocker block(box);
    if (!model) {
        // The width comes from the box's own minimum, not from its widest entry.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        model = new QStringListModel(box);
        box->setModel(model);
    }
    model->setStringList(std::move(entries));
    box->setCurrentIndex(-1);
    if (edit && edit->text() != typed) {
        edit->setText(typed);
        edit->setCursorPosition(cursor);
    }
}

}  // namespace ui
