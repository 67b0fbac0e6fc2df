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
class QMouseEvent;
class QPushButton;

// "Reports - Direct Database Query": one of the listed tables, the columns to write and the
// conditions rows must meet; Run writes the rows found to a CSV file and opens it in the report
// viewer.
class ReportBuilder : public QWidget {
    Q_OBJECT
public:
    explicit ReportBuilder(AppContext& ctx, QWidget* parent = nullptr);

    // Choosing a table refills the rows' column lists (operators and values stay). Another table
    // than before builds the column boxes afresh (none ticked) and leaves one condition row; the
    // table already chosen keeps the boxes and their ticks.
    void chooseTable(const QString& caption);
    void addCondition();     // More...: only when the last row has a column and an operator
    void removeCondition();  // Less...
    void run();
    int conditionCount() const { return int(m_rows.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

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
    void fillFields();
    // More... and Less... take the highlight colour when the pointer comes onto them and give it
    // up when it moves on to the window or the frame around them.
    void tintLink(QPushButton* link, bool highlighted);
    void untintLinks();
    // A run that failed: the error box, then the window closes.
    void failed(const DbError& error);
    void closeWindow();

    AppContext& m_ctx;
    QComboBox* m_tables = nullptr;
    QListWidget* m_fields = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_conditionFrame = nullptr;
    QWidget* m_conditions = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_less = nullptr;
    QVector<Row> m_rows;
    QString m_current;      // the table the rows were made for
    QStringList m_columns;  // its columns as last read
};
