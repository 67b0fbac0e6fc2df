#pragma once

#include "core/db/Database.h"
#include "stock/rules/StockLine.h"
#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/RecordBoxes.h"

#include <QStringList>
#include <QWidget>

class DataGrid;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
struct AppContext;

// The unit list "StockItemListFrm": one stock line's identity, prices, reorder setting and
// counters, and its units in stock (or, for a line whose counters are all 0, its released units).
class UnitListWindow : public QWidget {
    Q_OBJECT
    // True while the grid lists released units: a unit opened from it comes from released_items.
    Q_PROPERTY(bool releaseCheck READ releaseCheck WRITE setReleaseCheck)
    Q_PROPERTY(qint64 batchCode READ batchCode)
public:
    // `recount` recounts the line when Remove All has deleted its units.
    UnitListWindow(AppContext& ctx, stock::RecountFn recount, QWidget* parent = nullptr);

    // Shows a line as the stock window opens it: every box reset and filled from the line's row,
    // then its units in stock when any counter is above 0, else its released units, once read
    // on a connection of their own (a failure is told in the stock window's words). The list
    // carries `road`, the stock window's, and hands it to the unit card and the Add Item window.
    Status openLine(const stock::LineRecord& line, Right road);

    bool releaseCheck() const { return m_releaseCheck; }
    void setReleaseCheck(bool on) { m_releaseCheck = on; }
    qint64 batchCode() const { return m_batchCode; }
    // Shows the line's names, spec text, counters and part number as stored now (a unit of
    // the line was corrected on the unit card); the prices and the reorder setting show what is
    // stored now unless the user changed them.
    Status reloadLine();
    // The barcodes of the selected unit rows, in row order.
    QStringList selectedBarcodes() const;

public slots:
    // Lists the line's units in stock again, read on a connection of their own, and counts the
    // listed units into the three counters as they are read (the counters keep their text when
    // none is listed); the other header boxes keep what they show
    // (edits not yet saved included). Closes the window when it shows no line. It follows every
    // committed change announced for its line, showing then what is stored in every header box
    // the user has not changed.
    void RefreshList();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's parts, in tab order; each builds its controls and wires their signals.
    QGridLayout* buildLineBoxes();
    QVBoxLayout* buildCounters();
    QVBoxLayout* buildButtons();
    void buildUnitGrid();
    void buildAddStockPopup();

    void reset();
    void applyRights();
    void fillHeader(const stock::LineRecord& line);
    void showCounters(const stock::LineRecord& line);
    void showSpecification(const QString& stored);
    QString specificationToSave() const;
    // ---- the boxes Update saves, by the line's column
    void addSavedBoxes();
    QString shownText(const char* column) const;
    void showStored(const char* column, const QVariant& value);
    void onStockChanged(const QList<qint64>& batchCodes);
    // The units of a line, read and counted aside.
    struct Units {
        RowTable rows;
        stock::ListedCounts counts;
    };
    using UnitsOf = std::function<Result<RowSet>(Database&)>;
    // Reads the units `of` gives in place of a read under way; `shown` takes them once in, and a
    // failure is told as `module`'s `procedure`.
    void readUnits(UnitsOf of, const QString& module, const QString& procedure, std::function<void(Units)> shown);
    void setUnits(RowTable rows, bool paintFaulty);
    void layoutGrid();
    void saveLine();
    void removeAll();
    void addItem();
    void unitClicked(int row);
    void openUnit(int row);
    void closeWindow();
    void addToSalesOrder();

    AppContext& m_ctx;
    stock::RecountFn m_recount;
    bool m_placed = false;
    qint64 m_batchCode = 0;
    // The line as its header boxes show it: Update saves only while the stored line still holds it.
    stock::LineRecord m_loaded;
    RecordBoxes m_boxes;
    bool m_releaseCheck = false;
    Right m_road = Right::Stock;
    bool m_paintFaulty = false;
    // The line's spec text as stored and as the box showed it: an unchanged box saves the
    // stored text, line ends and blanks included.
    QString m_specStored;
    QString m_specShown;

    QLineEdit* m_txtBatchCode;
    QLineEdit* m_txtStockCode;
    QLineEdit* m_txtPartNo;
    QLabel* m_lblSupplier;
    QLabel* m_lblPoNo;
    QLineEdit* m_txtManufacturer;
    QLineEdit* m_txtModelName;
    QLineEdit* m_txtCostPrice;
    QLineEdit* m_txtSalesPrice;
    QPlainTextEdit* m_txtModelSpecification;
    QPlainTextEdit* m_txtUnitSpecification;
    QPlainTextEdit* m_txtFault;
    QLineEdit* m_txtQuantityavailable;
    QLineEdit* m_txtAllocated;
    QLineEdit* m_txtFaulty;
    QCheckBox* m_chkReorder;
    QLineEdit* m_txtReorder;
    QCheckBox* m_chkMulti;
    QPushButton* m_cbtUpdate;
    QPushButton* m_cbtAddItem;
    QPushButton* m_cbtRemove;
    DataGrid* m_grid;
    ui::AsideList<Units>* m_read = nullptr;
    QString m_failedModule;
    QString m_failedProcedure;
    QMenu* m_popup;
};
