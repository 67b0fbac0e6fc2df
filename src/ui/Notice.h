#pragma once

#include "ui/UiServices.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

// A message that comes while the user may be busy elsewhere (a hand-off the desktop said had failed,
// seconds after the click): a window of its own over the program that stays until the user closes
// it and never holds the keyboard. What the user types or scans goes on to the window or dialog
// they are working in, so no key of theirs closes it unread; it is closed with the mouse, by its
// OK or the window's close box.
class Notice : public QWidget {
    Q_OBJECT
public:
    // Made hidden and placed (see placeOver) for the window of `over` (nullptr: no window);
    // showNotice() shows it.
    Notice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title);

    QString text() const { return m_text; }
    // The file or document it is about ("" when none was named).
    QString about() const { return m_about; }

    // Once shown: while a modal box is open the notice is that box's, so its OK still works; it
    // steps aside if the box or the box with the keyboard has come over it.
    void followModal();

protected:
    bool event(QEvent* e) override;

private:
    // Centred over the main window `window` while the user works there, else beside the dialog
    // they are in; never over a modal or active dialog, the box with the keyboard or another
    // notice; where there is no room beside them, a corner of the screen away from that box;
    // always whole on the screen.
    void placeOver(const QWidget* window);
    struct KeptClear {
        QRect keyboard;
        QList<QRect> dialogs;
        QList<QRect> notices;
    };
    KeptClear keptClear(const QWidget* mainWindow) const;
    static QRect keyboardBox();
    void handTheKeyboardBack();

    QString m_text;
    QString m_about;
    // The window that last had the keyboard: it gets it back should the desktop give it to the notice.
    QPointer<QWidget> m_keyboardWith;
};

// Shows a notice (see Notice) and returns at once.
Notice* showNotice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title);

}  // namespace ui
