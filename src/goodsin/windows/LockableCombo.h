#pragma once

#include "ui/KeyCombo.h"

// A combo box that can be locked like a text box: it shows its text and list as usual, not greyed,
// but neither typing, the drop-down list, the keys nor the wheel change it while it is locked.
//
// `chosen` is what a window fills other boxes on: the user picked an entry (from the list, with the
// keys or the wheel) that the database takes for another key than the one the box last settled
// on. A locked box never sends it, nor does the focus leaving or Return, whatever Qt's look-up
// selects then, nor the entry already shown in whatever letters the list holds it.
class LockableCombo : public KeyCombo {
    Q_OBJECT
public:
    LockableCombo(QWidget* parent, const char* name, bool editable);

    // Locking settles the box on what it shows.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // Takes the text shown as the entry the boxes that follow this one were filled for.
    void settle() { m_settled = currentText(); }
    // The entry taken for the same key as `key` (the one of the same letters first); -1 for none.
    int findKey(const QString& key) const;
    // Shows `key`: the entry taken for the same key selected when the list holds one, else the
    // text itself; the box settles on it and sends nothing.
    void showKey(const QString& key);
    // Replaces the list (the text, when the box is editable, is cleared with it).
    void setItems(const QStringList& items);
    // Selects the first entry equal to `text` (exact); none selected when there is none.
    void selectExactly(const QString& text);
    // Offers `items` sorted, the first shown as the text and selected when it is the only one;
    // false when there is nothing to offer.
    bool offerSorted(QStringList items);

    void showPopup() override;

signals:
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool m_locked = false;
    QString m_settled;
};
