#pragma once

#include <QDialog>
#include <QVector>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct AppContext;

// The advanced search "stockSearchfrm": rows of column, operator and value that together
// select stock lines, shown in the stock window's search results.
class StockSearchDialog : public QDialog {
    Q_OBJECT
public:
    StockSearchDialog(AppContext& ctx, QWidget* stockWindow);

    int conditionCount() const { return int(m_rows.size()); }

private:
    struct Row {
        QComboBox* field;
        QComboBox* op;
        QLineEdit* value;
    };
    void addControls();
    void removeLast();
    void more();
    void generate();
    void placeLabels();

    AppContext& m_ctx;
    QGroupBox* m_fraCondition;
    QGridLayout* m_grid;
    QLabel* m_lblMore;
    QLabel* m_lblLess;
    QVector<Row> m_rows;
};
