#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

struct AppContext;
struct DbError;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Reports - Direct Database Query": one of the listed tables, the columns to write and the
// conditions rows must meet; Run writes the rows found to a CSV file and opens it in the report
// viewer.
class ReportBuilder : public QWidget {
    Q_OBJECT
public:
    explicit ReportBuilder(AppContext& ctx, QWidget* parent = nullptr);

    // Choosing a table: the column boxes are built afresh (none ticked); another table than
    // before leaves one condition row, which keeps its operator and value.
    void chooseTable(const QString& caption);
    void addCondition();     // More...: only when the last row has a column and an operator
    void removeCondition();  // Less...
    void run();
    int conditionCount() const { return int(m_rows.size()); }

private:
    struct Row {
        QComboBox* column;
        QComboBox* op;
        QLineEdit* value;
    };
    QWidget* buildTableChoice();
    QWidget* buildFields();
    QWidget* buildConditions();
    QWidget* buildButtons();
    void appendRow();
    void fillRowColumns(Row& row);
    void showLinks();
    bool readColumns();
    // A run that failed: the error box, then the window closes.
    void failed(const DbError& error);

    AppContext& m_ctx;
    QComboBox* m_tables = nullptr;
    QListWidget* m_fields = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_conditions = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_less = nullptr;
    QVector<Row> m_rows;
    QString m_current;      // the table the rows were made for
    QStringList m_columns;  // its columns as last read
};
