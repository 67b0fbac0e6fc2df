#pragma once

#include "stock/rules/StockLine.h"

#include <QVariantMap>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

namespace stock {
struct UnitEntry;
}

// The "Add Model" window "frmAnotherModel": books one more unit of a model into its stock line
// (Add), or several at once with made-up serial numbers (Multi Add). Its "Batch Settings:" labels
// carry the line, the model and its delivery as the opener wrote them (the unit card's Add Same
// Model, the unit list's Add Item); "Unit Settings:" takes what is the new unit's own.
class AddUnitWindow : public QWidget {
    Q_OBJECT
public:
    // The window recounts the line with `recount` after adding units to it.
    AddUnitWindow(AppContext& ctx, stock::RecountFn recount, QWidget* parent = nullptr);

    // Writes the labels by name ("lblBatch", "lblManufacturer", ..., "lblSameBarcode"); every label
    // and box is emptied first, so nothing of an earlier opening stays.
    Q_INVOKABLE void setBatchLabels(const QVariantMap& labels);
    QVariantMap batchLabels() const;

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
    QList<QLabel*> m_labels;
    QLineEdit* m_txtSerialNo;
    QLineEdit* m_txtLocation;
    QPlainTextEdit* m_txtFault;
    QComboBox* m_cboCondition;
    QComboBox* m_cboGrade;
    QLineEdit* m_extras[5];
};
