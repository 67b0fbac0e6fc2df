#pragma once

#include <QComboBox>

// A combo box that can be locked like a text box: it shows its text and list as usual, not greyed,
// but neither typing, the drop-down list, the keys nor the wheel change it while it is locked.
class LockableCombo : public QComboBox {
    Q_OBJECT
public:
    LockableCombo(QWidget* parent, const char* name, bool editable);

    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // Replaces the list (the text, when the box is editable, is cleared with it).
    void setItems(const QStringList& items);
    // Selects the first entry equal to `text` (exact); none selected when there is none.
    void selectExactly(const QString& text);
    // Offers `items` sorted, the first shown as the text and selected when it is the only one;
    // false when there is nothing to offer.
    bool offerSorted(QStringList items);

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    bool m_locked = false;
};
