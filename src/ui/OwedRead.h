#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QMdiSubWindow;
class QWidget;

// An open list that a notice from another workstation left to be read whole: the notice named no
// rows the list could put in place ("all of them", or more than a notice names). Nothing is read
// as the notice comes; the list is read once, when its window is next brought to the front (its
// frame in the main window made the active one, or its own window activated), and not again
// until another such notice comes. The list's own whole reads (its Refresh, a tab chosen) settle
// what is owed.
class OwedRead : public QObject {
    Q_OBJECT
public:
    // `read` reads the list as the window lists it now; it is to settle() what is owed.
    OwedRead(QWidget* window, std::function<void()> read);

    void owe() { m_owed = true; }
    // The list was read whole.
    void settle() { m_owed = false; }
    bool owed() const { return m_owed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchFrame();
    void activated();

    QWidget* m_window;
    std::function<void()> m_read;
    bool m_owed = false;
    QPointer<QMdiSubWindow> m_frame;
};
