#pragma once

#include "core/Session.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// One instance of each window class for the program, created ("loaded") on first use and
// destroyed when closed. Windows reach each other only through here, public methods and signals.
// A child window remembers the child window that was in front when it was opened (its opener);
// when it closes while in front, the opener comes to the front again if it is still open.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;
    // Decides whether the logged-in user may open a window; shows its own refusal.
    using AccessCheck = std::function<bool(const QString& name)>;
    // Puts a newly created child window into the main window (the MDI area).
    using Host = std::function<void(QWidget* window)>;

    struct Registration {
        Factory factory;
        bool mdiChild = true;  // a child of the main window; else a window of its own
    };

    void registerWindow(const QString& name, Factory factory, bool mdiChild = true);
    bool isRegistered(const QString& name) const { return m_registrations.contains(name); }
    // Every registered window name, sorted.
    QStringList registeredNames() const;
    // A window that only a user holding one of `anyOfRights` (bits of the rights value) opens;
    // each subsystem says so where it registers the window.
    void guardWindow(const QString& name, int anyOfRights) { m_guards.insert(name, anyOfRights); }
    // The rights guarding a window, 0 when any logged-in user may open it.
    int guardOf(const QString& name) const { return m_guards.value(name, 0); }
    // ---- the road a window was opened through
    // A window opened through a guarded list, another window or a toolbar's popup carries the
    // right of that road, which it is given as it is opened: the user may use it while holding
    // that right, as a guarded window while holding its guard, and the notice that the right was
    // taken away disables it. Reached again through another road, it carries that road's right.
    void carryRight(QWidget* w, Right road);
    // What a loaded window needs to be usable: the right of its road, else its guard; 0 when any
    // logged-in user may use it.
    int rightsOf(QWidget* w) const;
    // Whether the logged-in user may use the window `name` that needs `rights`, as the user's
    // rights stand now (the main window installs it). carryRight asks it, so a window that a
    // notice disabled is usable again when it is reached through a road whose right the user
    // holds; what a road opens is otherwise left as it is until the next notice of the rights.
    using UsableCheck = std::function<bool(const QString& name, int rights)>;
    void setUsableCheck(UsableCheck check) { m_usable = std::move(check); }

    void setHost(Host host) { m_host = std::move(host); }
    void setAccessCheck(AccessCheck check) { m_access = std::move(check); }
    // The main window, which the registry never closes.
    void setMainWindow(QWidget* w) { m_main = w; }
    QWidget* mainWindow() const { return m_main; }

    // The window, loaded when it is not (nullptr when the user may not open it). A window that
    // another window opens on one of its own records (the invoice of a contact) is loaded with
    // `checkAccess` false: the opener's right covers it.
    QWidget* window(const QString& name, bool checkAccess = true);
    template <class T>
    T* window(const QString& name) { return qobject_cast<T*>(window(name)); }
    // The window when it is loaded, else nullptr; never loads it.
    QWidget* find(const QString& name) const;
    template <class T>
    T* find(const QString& name) const { return qobject_cast<T*>(find(name)); }
    bool isLoaded(const QString& name) const { return find(name) != nullptr; }
    // Loads (when needed), shows and brings the window to the front; the child window in front
    // before becomes its opener.
    QWidget* open(const QString& name, bool checkAccess = true);
    // Moves a child window to the top-left corner of the main window's client area.
    static void placeTopLeft(QWidget* w);
    static void raise(QWidget* w);

    // Loaded windows in load order (the main window not included).
    QList<QWidget*> loaded() const;
    QStringList loadedNames() const;
    // Asks every loaded window but the main window to close, once each, in load order.
    // A window that refuses stays; the answer is true when none refused.
    bool unloadAll();
    // Closes the first loaded window whose name equals `name` exactly.
    void unloadForm(const QString& name);
    // Closes one window (its MDI frame too); false when it refused. A closed window is
    // forgotten at once, so the next use loads a fresh instance.
    bool unload(QWidget* w);

signals:
    void windowLoaded(const QString& name, QWidget* window);
    // The logged-in user's rights changed while the windows were open: a window that shows or
    // enables a control by them shows it as they now say.
    void rightsChanged();

private:
    struct Loaded {
        QString name;
        QPointer<QWidget> widget;
        QPointer<QWidget> opener;
        // Its frame was the area's current child when it was last asked to close.
        bool closingInFront = false;
        // The right of the road it was last opened through (0: none given).
        int road = 0;
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    void prune() const;
    Loaded* entryOf(QWidget* w);
    const Loaded* entryOf(QWidget* w) const;
    void rememberOpener(QWidget* w);

    QHash<QString, Registration> m_registrations;
    QHash<QString, int> m_guards;
    mutable QList<Loaded> m_loaded;
    Host m_host;
    AccessCheck m_access;
    UsableCheck m_usable;
    QPointer<QWidget> m_main;
};
