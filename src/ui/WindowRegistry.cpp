/*
 * Keeps a table of factories by name and a list of the windows built from them. A request returns
 * the live window of that name or builds one, passes it to the host and, when it got an MDI frame,
 * watches that frame and notes its opener. The list holds guarded pointers that turn null when a
 * window is destroyed, and lookups drop such entries first. Closing in front is handled in two
 * steps, the frame's close event and then its hide event.
 */
#include "ui/WindowRegistry.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QMdiSubWindow* frameOf(QWidget* w) { return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr; }

// The child window of w's area that is in front (the area's current one, also while the
// program itself is not the active application).
QWidget* childInFront(QWidget* w)
{
    QMdiSubWindow* sub = frameOf(w);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    QMdiSubWindow* current = area ? area->currentSubWindow() : nullptr;
    return current ? current->widget() : nullptr;
}

}  // namespace

void WindowRegistry::registerWindow(const QString& name, Factory factory, bool mdiChild)
{
    // Registering a name again replaces its factory; a window already loaded stays as it is.
    m_registrations.insert(name, Registration{std::move(factory), mdiChild});
}

void WindowRegistry::prune() const
{
    // The list is mutable so that const lookups can drop the entries of destroyed windows.
    m_loaded.erase(std::remove_if(m_loaded.begin(), m_loaded.end(), [](const Loaded& l) { return l.widget.isNull(); }),
                   m_loaded.end());
}

QStringList WindowRegistry::registeredNames() const
{
    QStringList names = m_registrations.keys();
    // The hash gives its keys in no particular order.
    names.sort();
    return names;
}

QWidget* WindowRegistry::find(const QString& name) const
{
    prune();
    for (const Loaded& l : m_loaded)
        if (l.name == name)
            return l.widget;
    return nullptr;
}

QWidget* WindowRegistry::window(const QString& name, bool checkAccess)
{
    // A loaded window is returned before the access check, which is therefore asked only when a
    // window has to be built.
    if (QWidget* w = find(name))
        return w;
    const auto it = m_registrations.constFind(name);
    if (it == m_registrations.constEnd())
        return nullptr;
    if (checkAccess && m_access && !m_access(name))
        return nullptr;
    QWidget* w = it->factory();
    if (!w)
        return nullptr;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    // Listed before the host and rememberOpener run, because the opener is stored in this entry.
    m_loaded.append(Loaded{name, w, {}, false, 0});
    if (it->mdiChild && m_host)
        m_host(w);
    // The frame exists only once the host has placed the window; a window of its own has none and
    // gets no opener.
    if (QMdiSubWindow* sub = frameOf(w)) {
        sub->installEventFilter(this);
        // A window loaded now and shown later is opened from what is in front now.
        rememberOpener(w);
    }
    emit windowLoaded(name, w);
    return w;
}

// The pointer leads into m_loaded and holds only until an entry is added or removed.
WindowRegistry::Loaded* WindowRegistry::entryOf(QWidget* w)
{
    for (Loaded& l : m_loaded)
        if (l.widget == w)
            return &l;
    return nullptr;
}

const WindowRegistry::Loaded* WindowRegistry::entryOf(QWidget* w) const
{
    for (const Loaded& l : m_loaded)
        if (l.widget == w)
            return &l;
    return nullptr;
}

void WindowRegistry::carryRight(QWidget* w, Right road)
{
    Loaded* l = entryOf(w);
    if (!l)
        return;
    l->road = int(road);
    // Only ever enables: a failed check leaves the window as it was, and the road is recorded
    // either way.
    if (!w->isEnabled() && m_usable && m_usable(l->name, l->road))
        w->setEnabled(true);
}

int WindowRegistry::rightsOf(QWidget* w) const
{
    const Loaded* l = entryOf(w);
    if (!l)
        return 0;
    // The road replaces the guard and is not combined with it: with a guard of 4, road 0 gives 4
    // and road 2 gives 2.
    return l->road != 0 ? l->road : guardOf(l->name);
}

void WindowRegistry::rememberOpener(QWidget* w)
{
    QWidget* front = childInFront(w);
    // Brought forward again from itself, it keeps the opener it had.
    if (!front || front == w)
        return;
    if (Loaded* l = entryOf(w))
        l->opener = front;
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close && event->type() != QEvent::Hide)
        return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    Loaded* l = sub ? entryOf(sub->widget()) : nullptr;
    if (!l)
        return false;
    if (event->type() == QEvent::Close) {
        // The area chooses another child before the frame hides, so "in front" is decided here.
        l->closingInFront = childInFront(sub->widget()) == sub->widget();
    } else if (l->closingInFront && sub->isHidden()) {
        // A frame hidden only along with its parent is not isHidden() itself, so hiding the main
        // window brings no opener forward.
        l->closingInFront = false;
        if (l->opener && l->opener->isVisible())
            raise(l->opener);
    }
    return false;
}

QWidget* WindowRegistry::open(const QString& name, bool checkAccess)
{
    QWidget* w = window(name, checkAccess);
    if (!w)
        return nullptr;
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (sub) {
        // Has to come before show(): once w is the current child, the window it was opened from
        // can no longer be told.
        rememberOpener(w);
        sub->show();
    }
    w->show();
    raise(w);
    return w;
}

void WindowRegistry::placeTopLeft(QWidget* w)
{
    if (!w)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->move(0, 0);
    else
        w->move(0, 0);
}

void WindowRegistry::raise(QWidget* w)
{
    if (!w)
        return;
    // A child is activated through its area, a window of its own through the window system.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        if (auto* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
        sub->setFocus();
    } else {
        w->raise();
        w->activateWindow();
    }
}

QList<QWidget*> WindowRegistry::loaded() const
{
    prune();
    QList<QWidget*> out;
    // Same filter and order as in loadedNames(), so the two lists match index by index.
    for (const Loaded& l : m_loaded)
        if (l.widget != m_main)
            out << l.widget;
    return out;
}

QStringList WindowRegistry::loadedNames() const
{
    prune();
    QStringList out;
    for (const Loaded& l : m_loaded)
        if (l.widget != m_main)
            out << l.name;
    return out;
}

bool WindowRegistry::unload(QWidget* w)
{
    if (!w)
        return true;
    bool closed = false;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
        // The frame is to be destroyed along with the window, not left empty in the area.
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        closed = sub->close();
    } else {
        closed = w->close();
    }
    if (closed) {
        // Deletion on close is deferred, so the pointer is still set here; without clearing it,
        // find() would return the closed window.
        for (Loaded& l : m_loaded)
            if (l.widget == w)
                l.widget.clear();
        prune();
    }
    return closed;
}

bool WindowRegistry::unloadAll()
{
    bool all = true;
    // Runs over a copy, since unload() removes entries from m_loaded. A refusal does not stop the
    // loop.
    for (QWidget* w : loaded()) {
        QPointer<QWidget> g(w);
        if (g && !unload(g))
            all = false;
    }
    return all;
}

void WindowRegistry::unloadForm(const QString& name)
{
    prune();
    QPointer<QWidget> target;
    for (const Loaded& l : m_loaded) {
        if (l.name == name) {
            target = l.widget;
            break;
        }
    }
    // Called after the loop, because unload() changes the list being searched. A refusal is not
    // reported to the caller.
    if (target)
        unload(target);
}
