#pragma once

#include "core/AsideRead.h"
#include "core/db/Database.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class OverNote;
class QComboBox;

class QWidget;

namespace ui {

// A window's list read whole on a connection of its own (kept::AsideRead), and made ready there:
// its rows in the order they are shown, and what its boxes offer. The window's thread is only
// handed what was read, through the event loop. Meanwhile a note over the widget the list fills
// says that it is being read, and the window repaints and takes keys. The read is bound as the
// workstation's server checks bound a silent server; a failed read is said once (until a read
// succeeds), the note says that it is read again, and so it is after the server checks' pause.
// The window's end, and the program's, stop a read under way rather than wait for it.
//
// This part holds what every such list shares, whatever its rows are (AsideList below).
class AsideListBase : public QObject {
    Q_OBJECT
public:
    ~AsideListBase() override;

    // Whether the list is being read just now.
    virtual bool reading() const = 0;
    // What the note says; "" when it says nothing.
    QString note() const;

    // For tests: `hold` runs on the reading thread of every list read aside from now on, with the
    // list's words and its connection, once the list is read and before it is handed over (or its
    // failure told); empty to hold none.
    using Hold = std::function<void(const QString& list, Database& on)>;
    static void holdReads(Hold hold);

    // Whether a list of `window` (or of a widget in it) is being read aside just now.
    static bool anyReading(const QWidget* window);
    // For tests and measures that look at a list once it is in: turns the event loop until no list
    // of the window that holds `widget` is being read. It has no bound of its own, and ends at
    // once when that window goes (its reads then stop).
    static void untilRead(const QWidget* widget);

protected:
    // `over` is the widget the list fills, which the note lies over and the reader belongs to;
    // `list` names it in the note ("despatches"); `failed` tells a failed read, in the list's
    // words, once until a read succeeds.
    AsideListBase(Database& db, QWidget* over, const QString& list, std::function<void(const DbError&)> failed);

    Database& db() const { return m_db; }
    int silenceMs() const;
    const QString& list() const { return m_list; }
    static void holdIfAsked(const QString& list, Database& on);

    // A read started (it says so); the one running landed, read or failed.
    void started();
    void landed();
    void failedWith(const DbError& error);
    // Starts the last read again.
    virtual void again() = 0;

private:
    Database& m_db;
    QPointer<QWidget> m_over;
    QString m_list;
    OverNote* m_note;
    std::function<void(const DbError&)> m_failed;
    bool m_failureTold = false;
    QTimer m_retry;
};

template <class Rows>
class AsideList : public AsideListBase {
public:
    using Read = std::function<Result<Rows>(Database&)>;
    using Shown = std::function<void(Rows)>;

    AsideList(Database& db, QWidget* over, const QString& list, std::function<void(const DbError&)> failed)
        : AsideListBase(db, over, list, std::move(failed))
    {
    }

    // Reads the list by `read`, on a connection of its own, in place of a read under way (which
    // is given up); `shown` takes what it read, on the window's thread, once it is in.
    void read(Read read, Shown shown)
    {
        m_read = std::move(read);
        m_shown = std::move(shown);
        again();
    }
    bool reading() const override { return m_aside.running(); }

private:
    void again() override
    {
        const QString words = list();
        m_aside.start(
            db().target(), silenceMs(),
            [read = m_read, words](Database& on) {
                Result<Rows> rows = read(on);
                holdIfAsked(words, on);
                return rows;
            },
            [this](quint64) { arrived(); });
        started();
    }
    void arrived()
    {
        Result<Rows> rows = m_aside.take();
        if (!rows) {
            failedWith(rows.error());
            return;
        }
        landed();
        if (m_shown)
            m_shown(std::move(*rows));
    }

    kept::AsideRead<Rows> m_aside;
    Read m_read;
    Shown m_shown;
};

// The box offers `entries`, in their order, from a model over them: no item of its own each, and
// no measuring of every entry for the box's width. What is typed in the box stays.
void offerEntries(QComboBox* box, QStringList entries);

}  // namespace ui
