#include "ui/KeyCombo.h"

#include "core/TextHelpers.h"
#include "core/db/TextKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <utility>

KeyCombo::KeyCombo(QWidget* parent, Database* db) : QComboBox(parent), m_db(db)
{
    QComboBox::setInsertPolicy(QComboBox::NoInsert);
    // An entry picked settles the box: nothing typed before it is owed a look-up.
    connect(this, &QComboBox::activated, this, [this] { m_editingOwed = false; });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusWentTo(now); });
}

void KeyCombo::followTheLine()
{
    QLineEdit* line = lineEdit();
    if (!line || line == m_followed)
        return;
    m_followed = line;
    m_edited = m_editingOwed = false;
    connect(line, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(line, &QLineEdit::editingFinished, this, [this] { m_edited = m_editingOwed = false; });
}

void KeyCombo::finishEditingOwed()
{
    if (!m_editingOwed || !lineEdit() || !lineEdit()->hasAcceptableInput())
        return;
    // Qt's look-up and the window's own follow the line's editingFinished: said again, as the line
    // would have said it had it not been said already, unheard.
    emit lineEdit()->editingFinished();
    m_editingOwed = false;
}

bool KeyCombo::sameKey(const QString& a, const QString& b) const
{
    if (text::sameKey(a, b))
        return true;
    if (!m_db)
        return false;
    auto same = textkeys::sameKeys(*m_db, a, b);
    return same.ok() && *same;
}

bool KeyCombo::lookUpTakesTheSameKey() const
{
    const QString shown = lineEdit()->text();
    if (shown.isEmpty() || itemText(currentIndex()) == shown)
        return true;  // Qt looks nothing up
    // The entry Qt's look-up selects: the first equal to the text as its completer compares.
    const int entry = findText(shown, Qt::MatchFixedString);
    if (entry < 0 || itemText(entry) == shown)
        return true;
    return !lineEdit()->isReadOnly() && sameKey(itemText(entry), shown);
}

template <class Handle>
void KeyCombo::leaving(Handle handle, bool byReturn)
{
    const bool wasLeaving = std::exchange(m_leaving, true);
    QCompleter* c = lineEdit() ? lineEdit()->completer() : nullptr;
    if (!c || c->caseSensitivity() == Qt::CaseSensitive || lookUpTakesTheSameKey()) {
        handle();
    } else {
        // Return takes a completion still marked as the completer's current entry, and the
        // completer made afresh below has none but the list's first: the letters shown stay text,
        // as when the focus leaves.
        if (byReturn)
            lineEdit()->end(false);
        // The look-up compares as the line's completer does: held to the same letters while it runs.
        c->setCaseSensitivity(Qt::CaseSensitive);
        handle();
        c->setCaseSensitivity(Qt::CaseInsensitive);
    }
    m_leaving = wasLeaving;
}

bool KeyCombo::toItsOwnList() const
{
    // The list is a popup window of its own, made the active popup before the focus goes. On X
    // the window system may hand the focus to the list's window after the list has closed again,
    // on a busy machine well after: the box's window is then deactivated for a moment, and the
    // box, still the window's focus, has not been left.
    const QWidget* list = view()->window();
    return QApplication::activePopupWidget() == list || QApplication::activeWindow() == list;
}

void KeyCombo::focusWentTo(const QWidget* now)
{
    if (!m_heldForItsList || !now || now == this || isAncestorOf(now) || now->window() == view()->window())
        return;
    // The focus the box gave its list has gone on to another widget without coming back: a click
    // on another box of its window while the window system had handed the window's activation to
    // the closed list (the click is delivered before the window is active again, and the box then
    // hears nothing), or another window. The user has left the box, and the look-up its leaving
    // owes is made now.
    m_heldForItsList = false;
    leaving([this] { finishEditingOwed(); }, false);
}

void KeyCombo::focusInEvent(QFocusEvent* e)
{
    m_heldForItsList = false;
    followTheLine();
    QComboBox::focusInEvent(e);
}

void KeyCombo::focusOutEvent(QFocusEvent* e)
{
    followTheLine();
    if (toItsOwnList()) {
        // The line says its editing finished, and Qt's look-up answers that: quiet, the text
        // waits for a pick or for the focus really leaving. The line says it once per edit, so
        // what was typed is owed the look-up then.
        if (std::exchange(m_edited, false))
            m_editingOwed = true;
        m_heldForItsList = true;
        const QSignalBlocker quiet(lineEdit());
        QComboBox::focusOutEvent(e);
        return;
    }
    leaving(
        [&] {
            QComboBox::focusOutEvent(e);
            finishEditingOwed();
        },
        false);
}

void KeyCombo::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        leaving([&] { QComboBox::keyPressEvent(e); }, true);
    else
        QComboBox::keyPressEvent(e);
}
