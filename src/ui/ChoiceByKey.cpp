#include "ui/ChoiceByKey.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>

#include <optional>

namespace ui {

namespace {

constexpr int kKeyRole = KeyedRows::KeyRole;
constexpr int kIdentityRole = KeyedRows::IdentityRole;
const char* const kHoldName = "choiceByKey";

// What a view or a combo had chosen as its model began to change: the entry's own identity where
// the model carries one, else its key; not its row.
struct Chosen {
    bool any = false;
    QString key;
    QVariant identity;
};

// What stands in an editable combo's line: the text, the cursor and the selection, in the
// direction it was made (an inline completion selects the rest backwards, the cursor before it,
// so that the next key replaces it).
struct Line {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
    bool modified = false;

    static Line of(const QLineEdit* edit)
    {
        return {edit->text(), edit->cursorPosition(), edit->selectionStart(), edit->selectionLength(),
                edit->isModified()};
    }
    bool operator==(const Line& o) const
    {
        return text == o.text && cursor == o.cursor && selectionStart == o.selectionStart
               && selectionLength == o.selectionLength;
    }
    bool operator!=(const Line& o) const { return !(*this == o); }
    void putIn(QLineEdit* edit) const
    {
        if (edit->text() != text)
            edit->setText(text);
        if (selectionLength > 0 && cursor == selectionStart)
            edit->setSelection(selectionStart + selectionLength, -selectionLength);
        else if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
        edit->setModified(modified);
    }
};

// The hold of one view, or of one combo and its own list.
//
// Its handlers of the model's "about to change" signals are connected before the view's and the
// combo's own, and its handlers of the "changed" signals after theirs: it reads the choice while
// the model still stands as the user saw it, silences the view and the combo while Qt moves their
// current entry about (to a neighbour, when the entry chosen goes), and puts the choice right once
// Qt is done. A change of the data in place is told only once it is made, and the combo answers
// it by putting its current entry's text over the line: the hold hears it first too, and keeps
// what the user typed there.
class ChoiceByKey : public QObject {
public:
    ChoiceByKey(QObject* owner, QComboBox* combo, QAbstractItemView* view, QAbstractItemModel* model)
        : QObject(owner), m_combo(combo), m_view(view), m_model(model)
    {
        setObjectName(QLatin1String(kHoldName));
        auto before = [this] { changing(); };
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, before);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, before);
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, before);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, before);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, before);
        if (combo) {
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& from, const QModelIndex& to) { dataChanging(from, to); });
            // The text of the entry the line stands for, as it was before its data changed.
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { noteEntry(); });
            watchLine();
        }
    }

    // Connected once the view and the combo have connected theirs.
    void followAfterTheView()
    {
        auto after = [this] { changed(); };
        connect(m_model, &QAbstractItemModel::rowsInserted, this, after);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, after);
        connect(m_model, &QAbstractItemModel::rowsMoved, this, after);
        connect(m_model, &QAbstractItemModel::modelReset, this, after);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, after);
        if (m_combo) {
            connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { dataChangedDone(); });
            noteEntry();
        }
    }

    QAbstractItemModel* model() const { return m_model; }

private:
    void changing()
    {
        if (m_depth++ > 0 || !m_model)
            return;
        if (m_combo) {
            const int current = m_combo->currentIndex();
            m_comboChose = chosenAt(current);
            if (QLineEdit* edit = m_combo->lineEdit()) {
                m_line = Line::of(edit);
                m_showsChosen = current >= 0 && m_line.text == m_combo->itemText(current);
                m_quietEdit.emplace(edit);
            }
            m_quietCombo.emplace(m_combo);
        }
        if (QItemSelectionModel* selection = m_view ? m_view->selectionModel() : nullptr) {
            const QModelIndex current = selection->currentIndex();
            m_viewChose = chosenAt(current.isValid() ? current.row() : -1);
            m_viewSelected = current.isValid() && selection->isSelected(current);
            m_quietSelection.emplace(selection);
        }
    }

    void changed()
    {
        if (m_depth == 0 || --m_depth > 0)
            return;
        if (m_model) {
            if (m_combo)
                putBackInCombo();
            if (m_view)
                putBackInView();
        }
        m_quietCombo.reset();
        m_quietEdit.reset();
        m_quietSelection.reset();
        if (m_view)
            m_view->viewport()->update();
        if (m_combo)
            noteEntry();
    }

    // The combo's current entry changes where it stands: unless the line shows that entry as it
    // was, what stands in it is the user's, and it stays through Qt's rewrite.
    void dataChanging(const QModelIndex& from, const QModelIndex& to)
    {
        if (m_depth > 0 || !m_combo || from.parent().isValid())
            return;
        QLineEdit* edit = m_combo->lineEdit();
        const int current = m_combo->currentIndex();
        if (!edit || current < from.row() || current > to.row())
            return;
        watchLine();
        const Line line = Line::of(edit);
        if (line.text == m_entryText)
            return;  // it shows the entry chosen: Qt shows it as it is now
        m_dataLine = line;
        m_quietData.emplace(edit);
    }

    void dataChangedDone()
    {
        if (!m_quietData)
            return;
        if (QLineEdit* edit = m_combo ? m_combo->lineEdit() : nullptr; edit && Line::of(edit) != m_dataLine)
            m_dataLine.putIn(edit);
        m_quietData.reset();
        noteEntry();
    }

    void noteEntry()
    {
        if (!m_combo)
            return;
        const int current = m_combo->currentIndex();
        m_entryText = current >= 0 ? m_combo->itemText(current) : QString();
    }

    // The line's text follows the entry shown as a pick or the user sets it.
    void watchLine()
    {
        QLineEdit* edit = m_combo ? m_combo->lineEdit() : nullptr;
        if (!edit || edit == m_watchedLine)
            return;
        m_watchedLine = edit;
        connect(edit, &QLineEdit::textChanged, this, [this] { noteEntry(); });
    }

    Chosen chosenAt(int row) const
    {
        if (row < 0)
            return {};
        const QModelIndex at = m_model->index(row, column());
        return {true, at.data(kKeyRole).toString(), at.data(kIdentityRole)};
    }

    // Where the entry chosen stands now: where Qt left the current entry when it is still the same
    // record (or carries the key, two entries of one key keeping the one chosen), else the record's
    // row; -1 when it left.
    int rowNow(const Chosen& chosen, int qtRow) const
    {
        if (!chosen.any)
            return -1;
        if (chosen.identity.isValid()) {
            if (qtRow >= 0 && m_model->index(qtRow, column()).data(kIdentityRole) == chosen.identity)
                return qtRow;
            return rowOfIdentity(chosen.identity);
        }
        if (chosen.key.isEmpty())
            return -1;
        if (qtRow >= 0 && m_model->index(qtRow, column()).data(kKeyRole).toString() == chosen.key)
            return qtRow;
        return rowOfKey(m_model, chosen.key);
    }

    int column() const { return m_combo ? m_combo->modelColumn() : 0; }

    int rowOfIdentity(const QVariant& identity) const
    {
        if (const auto* keyed = dynamic_cast<const KeyedRows*>(m_model.data()))
            return keyed->rowOfIdentity(identity);
        const QModelIndexList found =
            m_model->match(m_model->index(0, column()), kIdentityRole, identity, 1, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first().row();
    }

    void putBackInCombo()
    {
        const int row = rowNow(m_comboChose, m_combo->currentIndex());
        if (m_combo->currentIndex() != row)
            m_combo->setCurrentIndex(row);
        QLineEdit* edit = m_combo->lineEdit();
        if (!edit)
            return;
        // The entry chosen and shown as it was shows as it is now (renamed, it moved); any other
        // text stays as typed.
        if (row >= 0 && m_showsChosen) {
            if (const QString now = m_combo->itemText(row); edit->text() != now)
                edit->setText(now);
            return;
        }
        if (Line::of(edit) != m_line)
            m_line.putIn(edit);
    }

    void putBackInView()
    {
        QItemSelectionModel* selection = m_view->selectionModel();
        if (!selection)
            return;
        const QModelIndex qtCurrent = selection->currentIndex();
        const int row = rowNow(m_viewChose, qtCurrent.isValid() ? qtCurrent.row() : -1);
        if (row < 0) {
            if (qtCurrent.isValid() || selection->hasSelection())
                selection->clear();
            return;
        }
        const QModelIndex at = m_model->index(row, column());
        if (qtCurrent != at || selection->isSelected(at) != m_viewSelected)
            selection->setCurrentIndex(at, m_viewSelected ? QItemSelectionModel::ClearAndSelect
                                                          : QItemSelectionModel::Clear);
    }

    QPointer<QComboBox> m_combo;
    QPointer<QAbstractItemView> m_view;
    QPointer<QAbstractItemModel> m_model;
    int m_depth = 0;
    Chosen m_comboChose;
    Line m_line;
    bool m_showsChosen = false;
    // The text of the combo's current entry as the line last knew it.
    QString m_entryText;
    QPointer<QLineEdit> m_watchedLine;
    Line m_dataLine;
    std::optional<QSignalBlocker> m_quietData;
    Chosen m_viewChose;
    bool m_viewSelected = false;
    std::optional<QSignalBlocker> m_quietCombo;
    std::optional<QSignalBlocker> m_quietEdit;
    std::optional<QSignalBlocker> m_quietSelection;
};

ChoiceByKey* holdOf(const QObject* owner)
{
    return owner->findChild<ChoiceByKey*>(QLatin1String(kHoldName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void showHoldingChoice(QAbstractItemView* view, QAbstractItemModel* model)
{
    if (const ChoiceByKey* was = holdOf(view); was && was->model() == model && view->model() == model)
        return;
    delete holdOf(view);
    auto* hold = model ? new ChoiceByKey(view, nullptr, view, model) : nullptr;
    view->setModel(model);
    if (hold)
        hold->followAfterTheView();
}

void showHoldingChoice(QComboBox* combo, QAbstractItemModel* model)
{
    if (const ChoiceByKey* was = holdOf(combo); was && was->model() == model && combo->model() == model)
        return;
    delete holdOf(combo);
    auto* hold = new ChoiceByKey(combo, combo, combo->view(), model);
    combo->setModel(model);
    hold->followAfterTheView();
}

int rowOfKey(const QAbstractItemModel* model, const QString& key)
{
    if (!model || key.isEmpty())
        return -1;
    if (const auto* keyed = dynamic_cast<const KeyedRows*>(model))
        return keyed->rowOfKey(key);
    const QModelIndexList found =
        model->match(model->index(0, 0), kKeyRole, key, 1, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found.isEmpty() ? -1 : found.first().row();
}

}  // namespace ui
