#include "ui/KeptWait.h"

#include "core/LookupCache.h"
#include "ui/OverNote.h"

#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// A list that a failed read left as an earlier whole read gave it is offered as it is, while it is
// read again (the failure was told); one never read whole yet is waited for.
LookupCache::ReadState settled(const LookupCache& cache, LookupCache::List which, LookupCache::ReadState state)
{
    return state == LookupCache::ReadState::Failed && cache.holdsWholeList(which) ? LookupCache::ReadState::In : state;
}

// One wait of one widget for one list: the note over the widget, and what runs once the list is in.
class KeptWait : public QObject {
public:
    KeptWait(LookupCache& cache, LookupCache::List which, QWidget* over)
        : QObject(over), m_which(which), m_note(new OverNote(over))
    {
        setObjectName(nameFor(which));
        connect(&cache, &LookupCache::readStateChanged, this,
                [this, &cache](LookupCache::List list, LookupCache::ReadState state) {
                    if (list == m_which)
                        stateIs(settled(cache, m_which, state));
                });
    }
    ~KeptWait() override { delete m_note.data(); }

    static QString nameFor(LookupCache::List which)
    {
        return which == LookupCache::List::Contacts ? QStringLiteral("keptWait-contacts")
                                                    : QStringLiteral("keptWait-orders");
    }

    void waitFor(std::function<void()> fill, LookupCache::ReadState state)
    {
        m_fill = std::move(fill);
        stateIs(state);
    }
    QString note() const { return m_note ? m_note->text() : QString(); }

private:
    QString listName() const
    {
        return m_which == LookupCache::List::Contacts ? QStringLiteral("contacts") : QStringLiteral("purchase orders");
    }

    void stateIs(LookupCache::ReadState state)
    {
        if (state == LookupCache::ReadState::In) {
            // The wait ends before what it waited for runs: a fill that waits again starts anew.
            auto fill = std::move(m_fill);
            setParent(nullptr);
            deleteLater();
            if (m_note)
                m_note->clear();
            if (fill)
                fill();
            return;
        }
        if (m_note)
            m_note->say(state == LookupCache::ReadState::Reading ? readingText(listName()) : unreadText(listName()));
    }

    LookupCache::List m_which;
    QPointer<OverNote> m_note;
    std::function<void()> m_fill;
};

KeptWait* waitOf(QWidget* over, LookupCache::List which)
{
    return over->findChild<KeptWait*>(KeptWait::nameFor(which), Qt::FindDirectChildrenOnly);
}

void whenIn(LookupCache& cache, LookupCache::List which, LookupCache::ReadState state, QWidget* over,
            std::function<void()> fill)
{
    KeptWait* wait = waitOf(over, which);
    if (state == LookupCache::ReadState::In) {
        delete wait;
        fill();
        return;
    }
    if (!wait)
        wait = new KeptWait(cache, which, over);
    wait->waitFor(std::move(fill), state);
}

}  // namespace

void whenContactsIn(LookupCache& cache, QWidget* over, std::function<void()> fill)
{
    const auto which = LookupCache::List::Contacts;
    whenIn(cache, which, settled(cache, which, cache.contactsWanted()), over, std::move(fill));
}

void whenOrdersIn(LookupCache& cache, QWidget* over, std::function<void()> fill)
{
    const auto which = LookupCache::List::PONums;
    whenIn(cache, which, settled(cache, which, cache.ordersWanted()), over, std::move(fill));
}

QString waitNote(QWidget* over)
{
    for (LookupCache::List which : {LookupCache::List::Contacts, LookupCache::List::PONums})
        if (KeptWait* wait = waitOf(over, which))
            return wait->note();
    return {};
}

QString readingText(const QString& list) { return QStringLiteral("Reading the %1\u2026").arg(list); }

QString unreadText(const QString& list)
{
    return QStringLiteral("The %1 could not be read. Orvanta reads them again\u2026").arg(list);
}

}  // namespace ui
