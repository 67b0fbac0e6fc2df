#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

class Database;

// An editable combo box whose entries are keys (a category, a maker, a customer, a template): the
// text it shows becomes another entry only when the user picks one, or where the database takes
// the text and the entry for one key.
//
// Qt's own look-up, as the focus leaves the box or Return is pressed, selects the first entry
// equal to the text without regard to case by Qt's rules, and sends `activated` for it. Those
// rules are not the engine's: to Qt the micro sign is the Greek capital Mu, the final sigma is
// Sigma and the long s is S, while neither engine takes them for one. Left alone, the look-up
// would put another key into a box that shows a stored one, and set off whatever the box fills.
// Here it takes an entry only where the database agrees, and none at all for a read-only box;
// the completion offered while typing stays as Qt makes it, since the user sees it.
//
// Nor does the box add what the user types to its list: the list holds the keys stored, and a
// typed text that is none of them stays text for the window's own check. Its list dropping down
// is no leaving either: the user is still choosing, and an entry taken then would set off its
// window (a template loaded over the layout) before anything was picked. The text typed before the
// look is still the user's when the box is left afterwards, with nothing picked: the leaving then
// takes the entry of the same key as a leaving without the look does.
class KeyCombo : public QComboBox {
    Q_OBJECT
public:
    // Without a database only an entry of the same letters is the same key.
    explicit KeyCombo(QWidget* parent = nullptr, Database* db = nullptr);

    // A key box never inserts: the list is the keys stored.
    void setInsertPolicy(InsertPolicy) = delete;

    void setDatabase(Database* db) { m_db = db; }
    // Whether the database takes the two texts for one key, each trimmed as every key is; a failed
    // question is no.
    bool sameKey(const QString& a, const QString& b) const;

protected:
    // True while the focus leaves the box or Return is handled: what Qt's look-up selects then
    // was not picked by the user.
    bool leavingNow() const { return m_leaving; }
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Whether the focus goes to the box's own list: as it drops down, or late, from the window system.
    bool toItsOwnList() const;
    // Where the focus went in the program: a widget outside the box and its list, while the box
    // still waits for the focus its list took, is the box left.
    void focusWentTo(const QWidget* now);
    // Whether Qt's look-up, run now, would take only an entry of the same key as the text shown.
    bool lookUpTakesTheSameKey() const;
    // Runs Qt's handling of the focus leaving or of Return, its look-up held to the same letters
    // where it would take another key; Return then takes no completion offered as the text is typed.
    template <class Handle>
    void leaving(Handle handle, bool byReturn);
    // Follows the line's edits and its editing finished, once for each line the box has.
    void followTheLine();
    // The line says once per edit that its editing finished, and says it as the focus goes to the
    // list too, where the box does not listen: said then, it is said again as the box is left.
    void finishEditingOwed();

    Database* m_db = nullptr;
    bool m_leaving = false;
    QPointer<QLineEdit> m_followed;
    bool m_edited = false;         // typed into since the line last said its editing finished
    bool m_editingOwed = false;    // an edit whose finish went unheard as the list dropped down
    bool m_heldForItsList = false; // the focus went to the box's list and has not come back
};
