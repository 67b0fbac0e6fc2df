#pragma once

#include "stock/rules/StockLine.h"
#include "ui/Navigator.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

namespace stock {
struct UnitEntry;
struct UnitTemplate;
}

// The labels that show a unit template, and the template the labels carry: the same values, named
// by the window's labels on one side and by the add rules on the other.
ui::AddUnitLabels labelsOf(const stock::UnitTemplate& unit);
stock::UnitTemplate templateOf(const ui::AddUnitLabels& labels);

// The "Add Model" window "frmAnotherModel": books one more unit of a model into its stock line
// (Add), or several at once with made-up serial numbers (Multi Add). Its "Batch Settings:" labels
// carry the line, the model and its delivery as the opener wrote them (the unit card's Add Same
// Model, the unit list's Add Item); "Unit Settings:" takes what is the new unit's own.
class AddUnitWindow : public QWidget {
    Q_OBJECT
public:
    // The window recounts the line with `recount` after adding units to it.
    AddUnitWindow(AppContext& ctx, stock::RecountFn recount, QWidget* parent = nullptr);

    // Writes each label from its field; every label and box is emptied first, so nothing of an
    // earlier opening stays.
    void setBatchLabels(const ui::AddUnitLabels& labels);
    ui::AddUnitLabels batchLabels() const;
    // The right of the opener's road, which the window carries and hands to the unit card that
    // shows the unit it added.
    void setRoad(Right road);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildBatchSettings();
    QWidget* buildUnitSettings();
    void reset();
    stock::UnitEntry entry() const;
    void add();
    void multiAdd();
    void closeWindow();

    AppContext& m_ctx;
    stock::RecountFn m_recount;
    bool m_placed = false;
    Right m_road = Right::Stock;
    QList<QLabel*> m_labels;  // the "Batch Settings:" labels, in the order of their table
    QLineEdit* m_txtSerialNo;
    QLineEdit* m_txtLocation;
    QPlainTextEdit* m_txtFault;
    QComboBox* m_cboCondition;
    QComboBox* m_cboGrade;
    QLineEdit* m_extras[5];
};
