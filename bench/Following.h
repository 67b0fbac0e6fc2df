#pragma once

// Two workstations on one database, for the rows that time how a workstation follows the other:
// this one as the program runs it (a connection of its own that follows the others, its look-up
// lists read at its start, its windows opened through the program's navigator, on this thread),
// and another one that commits on a connection and a thread of its own.

#include "app/AppNavigator.h"
#include "core/LookupCache.h"
#include "core/db/Database.h"
#include "ui/AppContext.h"
#include "ui/QtUiServices.h"
#include "ui/WindowRegistry.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QWidget>
#include <functional>
#include <memory>

namespace bench {

// The program's own services, except that a message is printed (and fails the run) instead of
// waiting for a click.
class QuietServices : public ui::QtServices {
public:
    ui::Answer message(QWidget*, const QString& text, ui::Buttons, ui::Icon, const QString&) override;
    bool failed = false;
};

// This workstation: built at its first use, let go of before the program ends.
struct Workstation {
    explicit Workstation(const ConnectionTarget& target);
    ~Workstation();

    // What the other workstations committed and this one has not heard yet, heard now, so that a
    // run starts from a workstation that is up to date.
    void catchUp();
    // Every window closed, as its Close button closes it.
    void closeWindows();
    // Whether the kept contact of this account shows `contactName`; whether any contact of this
    // account is kept. Cheap to ask again and again.
    bool keptContactShows(const QString& accountNo, const QString& contactName) const;
    bool keeps(const QString& accountNo) const;

    QuietServices services;
    std::unique_ptr<Database> db;
    std::unique_ptr<LookupCache> cache;
    WindowRegistry windows;
    AppContext app;
    std::unique_ptr<AppNavigator> navigator;
    QString account;  // a customer's account number

private:
    void start(const ConnectionTarget& target);
};
Workstation& workstation();

// Another workstation: a connection of its own to the same database, following the others (so
// that what it commits is told to them), used on a thread of its own with its own event loop.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const ConnectionTarget& target);
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    // Runs `work` on the other's connection and returns once it is done. This thread answers no
    // event meanwhile, as a workstation busy at that moment: what the other commits is heard
    // here after it, all of it together. An exception `work` throws is thrown here.
    void run(const std::function<void(Database&)>& work);

private:
    QThread m_thread;
    QObject* m_context = nullptr;  // lives on m_thread
    std::unique_ptr<Database> m_db;
};
OtherWorkstation& otherWorkstation();

// What the connection's notices announced while it lives: the contacts and documents named, and
// whether a notice named no contact or none of a kind of document.
class Hearing {
public:
    explicit Hearing(ChangeNotices& notices);
    ~Hearing();
    Hearing(const Hearing&) = delete;
    Hearing& operator=(const Hearing&) = delete;

    bool contactNamed(const QString& accountNo) const { return m_accounts.contains(accountNo); }
    bool allContacts() const { return m_allContacts; }
    // Every one of `numbers` named, or a notice of that kind that named none.
    bool documentsNamed(ChangeNotices::Document kind, const QSet<qint64>& numbers) const;

private:
    QSet<QString> m_accounts;
    bool m_allContacts = false;
    QSet<qint64> m_documents[int(ChangeNotices::Document::PurchaseOrder) + 1];
    bool m_someDocuments[int(ChangeNotices::Document::PurchaseOrder) + 1] = {};
    QList<QMetaObject::Connection> m_connections;
};

// What this workstation's window thread went through while it heard what the other committed.
struct Pause {
    double longestMs = 0;  // the longest gap between two ticks of a 5 ms timer on the thread
    double inPlaceMs = 0;  // from the end of the other's commit until the change was in place
    double cpuMs = 0;      // the thread's own processor time meanwhile, its quarter of a second after included
};

// Runs this thread's event loop from now, as the program's does, with a 5 ms timer ticking on it,
// until `heard` says the notices came and `inPlace` says this workstation shows what the database
// now holds, and a quarter of a second more has passed, for what that left queued. Without
// `inPlace`, the quarter of a second after `heard`. However long a busy machine makes the reading
// take, the run waits for it: a run never ends with the change still on its way. Throws when
// nothing is heard for two minutes, or the change is not in place ten minutes after it was heard.
// `act`, when given, runs on the loop as its first event: what a user does, timed with the rest.
Pause followed(const std::function<bool()>& heard, const std::function<bool()>& inPlace = {},
               const std::function<void()>& act = {});

// The category of the most lines an administrator's list shows, its tab on this workstation, and
// those lines; read at its first use.
struct CategoryLines {
    QString category;
    int tab = -1;
    QList<qint64> codes;
};
const CategoryLines& largestCategory();

// Turns the event loop until no list of `window` is being read on a connection of its own: what
// a user sees once the window has taken in what it was reading.
void untilReadAside(const QWidget* window);

}  // namespace bench
