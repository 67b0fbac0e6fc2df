#pragma once

#include "ui/Navigator.h"

#include "purchasing/rules/PoLines.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

// The purchase-order line window "POItemFrm": one line of the order shown in the editor, added,
// changed or deleted. Category and sub-category are picked from the reference lists for a
// pending order and shown as text for a completed one.
class PurchaseOrderLineWindow : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrderLineWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The right of the editor's road, which the window carries and its rules ask for.
    void setRoad(Right road);
    // A new line of the pending order `poNo`.
    void openNew(qint64 poNo);
    // An existing line; `orderPending` false shows it in text mode, without Delete.
    void openLine(const purchasing::LineRow& line, bool orderPending);

    purchasing::LineForm form() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPickerMode(bool pickers);
    void fillSubCategories();
    void addOrUpdate();
    void deleteLine();
    void specificationBuilder();
    static void keepCapitals(QLineEdit* box);

    AppContext& m_ctx;
    Right m_road = Right::Purchases;
    qint64 m_poNo = 0;
    qint64 m_lineId = 0;  // 0 for a new line
    bool m_pickers = true;

    QLabel* m_poLabel = nullptr;
    QLabel* m_idLabel = nullptr;
    QComboBox *m_category = nullptr, *m_subCategory = nullptr;
    QLineEdit *m_categoryText = nullptr, *m_subCategoryText = nullptr, *m_stockCode = nullptr, *m_manufacturer = nullptr,
              *m_model = nullptr, *m_quantity = nullptr, *m_unitPrice = nullptr;
    QPlainTextEdit* m_specification = nullptr;
    ui::SpecMemory m_specMemory;  // what the SpecBuilder dialog keeps between openings
    QPushButton *m_add = nullptr, *m_delete = nullptr;
};
