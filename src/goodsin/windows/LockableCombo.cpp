/*
 * Keeps the entry last settled on beside the combo's own text. Filling or selecting from code ends
 * in settle(), so the next pick is compared with what the window put there. The box stays enabled
 * when locked, so each way of input checks the lock itself.
 */
#include "goodsin/windows/LockableCombo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

LockableCombo::LockableCombo(QWidget* parent, const char* name, bool editable) : KeyCombo(parent)
{
    setObjectName(QLatin1String(name));
    setEditable(editable);
    // Qt sends `activated` for the user's picks only, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this] {
        if (m_locked || leavingNow() || sameKey(currentText(), m_settled))
            return;
        // Settled before the signal, so a slot that reads or refills this box finds it up to date.
        m_settled = currentText();
        emit chosen();
    });
}

int LockableCombo::findKey(const QString& key) const
{
    if (const int exact = findText(key, Qt::MatchExactly | Qt::MatchCaseSensitive); exact >= 0)
        return exact;
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemText(i), key))
            return i;
    return -1;
}

void LockableCombo::showKey(const QString& key)
{
    if (const int found = findKey(key); found >= 0)
        setCurrentIndex(found);
    else if (isEditable())
        setEditText(key);
    settle();
}

void LockableCombo::setLocked(bool locked)
{
    m_locked = locked;
    if (lineEdit())
        lineEdit()->setReadOnly(locked);
    if (locked)
        settle();
}

void LockableCombo::setItems(const QStringList& items)
{
    clear();
    addItems(items);
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
    settle();
}

void LockableCombo::selectExactly(const QString& text)
{
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    settle();
}

bool LockableCombo::offerSorted(QStringList items)
{
    if (items.isEmpty())
        return false;
    items.sort();
    setItems(items);
    // With several items the index stays -1 and only the text is set: "B", "A" shows "A" with
    // nothing selected.
    if (count() == 1)
        setCurrentIndex(0);
    setEditText(itemText(0));
    settle();
    return true;
}

void LockableCombo::showPopup()
{
    if (!m_locked)
        QComboBox::showPopup();
}

void LockableCombo::keyPressEvent(QKeyEvent* e)
{
    // Tab and Backtab pass, so the focus can still leave a locked box.
    if (m_locked && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    KeyCombo::keyPressEvent(e);
}

void LockableCombo::wheelEvent(QWheelEvent* e)
{
    if (m_locked) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}
