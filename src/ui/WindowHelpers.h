#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Suspends a window's drawing while its grids are refilled; released on every path.
class UpdatesSuspender {
public:
    // Only a window suspended by a call of its own stays suspended afterwards: one that is
    // suspended through its parent (nested suspenders) gets its drawing back with the parent.
    explicit UpdatesSuspender(QWidget* w) : m_w(w), m_was(w && !w->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        if (m_w)
            m_w->setUpdatesEnabled(false);
    }
    ~UpdatesSuspender()
    {
        if (m_w && m_was)
            m_w->setUpdatesEnabled(true);
    }
    UpdatesSuspender(const UpdatesSuspender&) = delete;
    UpdatesSuspender& operator=(const UpdatesSuspender&) = delete;

private:
    QPointer<QWidget> m_w;
    bool m_was;
};

// The one font of every window, set for the whole program when it starts: no window sets its
// own, so a window's text is measured the same way in every window.
QFont programFont();

// The text box selects all its text when it gets the focus.
void selectAllOnFocus(QLineEdit* edit);
// The combo box's drop-down list may be wider than the box (pixels).
void setComboDropWidth(QComboBox* combo, int width);
void setCaret(QLineEdit* edit, int position);
void caretToEnd(QLineEdit* edit);

// A window's named controls (tests and other windows find them by these names).
QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption, int minimumWidth = 0);
QLineEdit* namedBox(QWidget* parent, const char* name, bool readOnly = false);
// The box is never narrower than it must be to show the sample whole in its own font (a date and
// time box shows "00/00/0000 00:00:00" without scrolling its first digits away).
void keepTextWhole(QLineEdit* box, const QString& sample);
inline const QString kDateTimeSample = QStringLiteral("00/00/0000 00:00:00");
// The box is never narrower than the widest date and time this workstation writes in its short
// form ("14 Dec 2026 02:01:59" where months are named), nor than kDateTimeSample.
void keepShortDateTimeWhole(QLineEdit* box);
// A multi-line text box with its scroll bar always shown; Tab moves on to the next control.
QPlainTextEdit* namedMemo(QWidget* parent, const char* name, bool readOnly = false);
// A sunken panel that shows a value the user does not type.
QLabel* namedValueLabel(QWidget* parent, const char* name);
// A list of rows of fixed height under left-aligned column captions.
DataGrid* namedGrid(QWidget* parent, const char* name);
