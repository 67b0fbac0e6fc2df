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
    // Made hidden, placed over the window of `over` (nullptr: over no window); showNotice() shows it.
    Notice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title);

    QString text() const { return m_text; }
    // The file or document it is about ("" when none was named).
    QString about() const { return m_about; }

protected:
    bool event(QEvent* e) override;

private:
    void placeOver(const QWidget* window);
    void handTheKeyboardBack();

    QString m_text;
    QString m_about;
    // The window that last had the keyboard: it gets it back should the desktop give it to the notice.
    QPointer<QWidget> m_keyboardWith;
};

// Shows a notice (see Notice) and returns at once.
Notice* showNotice(QWidget* over, const QString& text, const QString& about, Icon icon, const QString& title);

}  // namespace ui
