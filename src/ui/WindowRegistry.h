#pragma once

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
    };
    bool eventFilter(QObject* watched, QEvent* event) override;
    void prune() const;
    Loaded* entryOf(QWidget* w);
    void rememberOpener(QWidget* w);

    QHash<QString, Registration> m_registrations;
    QHash<QString, int> m_guards;
    mutable QList<Loaded> m_loaded;
    Host m_host;
    AccessCheck m_access;
    QPointer<QWidget> m_main;
};
