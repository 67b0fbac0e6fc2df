#pragma once

#include <QList>
#include <QSet>

#include <utility>

// The rows a notice from another workstation named that an open list could not put in place: the
// statement that reads them, or the server's comparison that places them, failed (a connection
// lost on the way). The list owes them to its user until the next notice's work puts them in place
// with its own rows, or the list is read whole; a row is not left out of an open list while later
// notices are followed. A failure is told once until a work succeeds.
template <class Key>
class RowsOwed {
public:
    // The keys a notice's work puts in place: those it names, then those still owed, each once.
    // They are owed no longer: the work owes them again if it fails.
    QList<Key> with(const QList<Key>& named)
    {
        QList<Key> keys;
        QSet<Key> once;
        for (const QList<Key>* from : {&named, static_cast<const QList<Key>*>(&m_keys)})
            for (const Key& k : *from)
                if (!once.contains(k)) {
                    once.insert(k);
                    keys << k;
                }
        m_keys.clear();
        return keys;
    }
    // A work could not put these in place. Whether to tell the user: no when a failure since the
    // last work that succeeded was told.
    bool owe(const QList<Key>& keys)
    {
        m_keys = keys;
        return !std::exchange(m_told, true);
    }
    // A work put its rows in place.
    void placed() { m_told = false; }
    // The list was read whole: it holds every row there is.
    void settle()
    {
        m_keys.clear();
        m_told = false;
    }

private:
    QList<Key> m_keys;
    bool m_told = false;
};
