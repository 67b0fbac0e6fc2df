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
const char* const kHoldName = "choiceByKey";

// What a view or a combo had chosen as its model began to change: the entry's key, not its row.
struct Chosen {
    bool any = false;
    QString key;
};

// The hold of one view, or of one combo and its own list.
//
// Its handlers of the model's "about to change" signals are connected before the view's and the
// combo's own, and its handlers of the "changed" signals after theirs: it reads the choice while
// the model still stands as the user saw it, silences the view and the combo while Qt moves their
// current entry about (to a neighbour, when the entry chosen goes), and puts the choice right once
// Qt is done.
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
                m_typed = edit->text();
                m_cursor = edit->cursorPosition();
                m_showsChosen = current >= 0 && m_typed == m_combo->itemText(current);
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
    }

    Chosen chosenAt(int row) const
    {
        if (row < 0)
            return {};
        return {true, m_model->index(row, column()).data(kKeyRole).toString()};
    }

    // Where the entry chosen stands now: where Qt left the current entry when it still carries the
    // key (two entries of one key keep the one chosen), else the key's row; -1 when it left.
    int rowNow(const Chosen& chosen, int qtRow) const
    {
        if (!chosen.any || chosen.key.isEmpty())
            return -1;
        if (qtRow >= 0 && m_model->index(qtRow, column()).data(kKeyRole).toString() == chosen.key)
            return qtRow;
        return rowOfKey(m_model, chosen.key);
    }

    int column() const { return m_combo ? m_combo->modelColumn() : 0; }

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
        if (edit->text() != m_typed) {
            edit->setText(m_typed);
            edit->setCursorPosition(m_cursor);
        }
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
    QString m_typed;
    int m_cursor = 0;
    bool m_showsChosen = false;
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
