/*
 * Shows one stock line: boxes for the line itself, its counters, and a grid of its units. Opening
 * a line resets the window, fills the boxes from the record handed in, notes them as filled and
 * then starts the read of the units, whose result reaches the grid later through setUnits. Saving,
 * removing and adding go through the stock rules, and a notice that the line has changed renews
 * the boxes the user left alone and lists the units again. The methods share m_batchCode (0 while
 * no line is shown), m_loaded (the line that edits are guarded against) and m_releaseCheck
 * (whether to look among units that have left stock).
 */
#include "stock/windows/UnitListWindow.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "core/Money.h"
#include "core/Quantity.h"
#include "ui/RowSetModel.h"
#include "ui/SalesPick.h"
#include "core/TextHelpers.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/AddUnitWindow.h"
#include "stock/windows/StockWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace stock;

namespace {


// Grid columns of every unit list.
constexpr int kBarcodeColumn = 1;
// Counted from 0, so this is the sixth column. It must follow the column order of the unit
// queries, or the red paint lands on other cells.
constexpr int kConditionColumn = 5;

// The line's columns that Update saves, each shown in a header box.
constexpr const char* kSavedColumns[] = {"Manufacturer", "Model_Name", "Model_Specification", "Part_Number",
                                         "Reorder",      "Reorder_Level", "Cost_Price",        "Sales_Price"};

// Paints the Condition cell of a faulty unit red, with the highlighted-text colour.
class FaultyCellDelegate : public QStyledItemDelegate {
public:
    FaultyCellDelegate(const bool& enabled, QObject* parent) : QStyledItemDelegate(parent), m_enabled(enabled) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model, so it has to run first; called last, it
        // could overwrite the colours set here.
        QStyledItemDelegate::initStyleOption(option, index);
        // Blanks around the stored text are ignored, but case counts: "FAULTY " is painted and
        // "Faulty" is not.
        if (m_enabled && index.data().toString().trimmed() == QLatin1String("FAULTY")) {
            option->backgroundBrush = QColor(255, 0, 0);
            option->palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::HighlightedText));
        }
    }

private:
    // A reference to the window's m_paintFaulty and not a copy: setUnits changes the flag long
    // after the delegate is built, and the next paint follows it.
    const bool& m_enabled;
};

QLineEdit* box(QWidget* parent, const char* name, bool readOnly = false)
{
    return namedBox(parent, name, readOnly);
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* e = namedMemo(parent, name);
    // A fixed height keeps the three memos level with each other and leaves the extra height of a
    // larger window to the grid.
    e->setFixedHeight(90);
    return e;
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = namedValueLabel(parent, name);
    // Bordered as the text boxes beside it: a sunken panel draws two of its sides in white,
    // which vanish against the white inside.
    l->setFrameShape(QFrame::StyledPanel);
    // A label does not paint its Window colour by itself, so the white set below would not show
    // without this.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return namedButton(parent, name, caption, 81);
}

// A caption; the numbered ones are the field labels other code reads by name.
QLabel* fieldLabel(QWidget* parent, const QString& text, int index = -1)
{
    auto* l = new QLabel(text, parent);
    if (index >= 0)
        l->setObjectName(QStringLiteral("lblFieldLabel_%1").arg(index));
    return l;
}

// A Null column gives an empty text whatever its type, so callers need no Null test of their own.
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

UnitListWindow::UnitListWindow(AppContext& ctx, RecountFn recount, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_recount(std::move(recount))
{
    setWindowTitle(QStringLiteral("Stock Items List"));
    setMinimumSize(797, 427);

    // The build methods create the controls that the layouts below, the saved boxes and the unit
    // reader use, so they have to run first.
    QGridLayout* head = buildLineBoxes();
    QVBoxLayout* side = buildCounters();
    QVBoxLayout* buttons = buildButtons();
    buildUnitGrid();
    buildAddStockPopup();

    auto* top = new QHBoxLayout;
    top->addLayout(head, 1);
    top->addSpacing(8);
    top->addLayout(side);
    top->addSpacing(8);
    top->addLayout(buttons);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(top);
    outer->addWidget(m_grid, 1);
    resize(900, 560);

    addSavedBoxes();
    if (m_ctx.db) {
        // Without a database there is neither a reader nor a link to the stock notices, which is
        // why openLine and RefreshList test m_read. The failure handler is given once, here, so it
        // takes the names to report from the members readUnits sets before a read.
        m_read = new ui::AsideList<Units>(*m_ctx.db, m_grid, QStringLiteral("units"),
                                          [this](const DbError& e) { reportError(m_failedModule, m_failedProcedure, e, this); });
        connect(&m_ctx.db->notices(), &ChangeNotices::stockChanged, this, &UnitListWindow::onStockChanged);
    }
}

// ---------------------------------------------------------------- the window's parts

QGridLayout* UnitListWindow::buildLineBoxes()
{
    m_txtBatchCode = box(this, "txtBatchCode", true);
    m_txtStockCode = box(this, "txtStockCode");
    m_txtPartNo = box(this, "txtPartNo");
    m_lblSupplier = valueLabel(this, "lblSupplier");
    m_lblPoNo = valueLabel(this, "lblPoNo");
    m_txtManufacturer = box(this, "txtManufacturer");
    m_txtModelName = box(this, "txtModelName");
    // Both price boxes start read-only; applyRights opens them for an administrator each time a
    // line is opened.
    m_txtCostPrice = box(this, "txtCostPrice", true);
    m_txtSalesPrice = box(this, "txtSalesPrice", true);
    m_txtModelSpecification = memo(this, "txtModelSpecification");
    // This memo and the engineer's report belong to the unit last clicked in the grid, not to the
    // line; unitClicked fills them and Update does not save them.
    m_txtUnitSpecification = memo(this, "txtUnitSpecification");
    m_txtUnitSpecification->setReadOnly(true);
    m_txtFault = memo(this, "txtFault");
    m_txtFault->setReadOnly(true);

    auto* head = new QGridLayout;
    head->setHorizontalSpacing(8);
    head->setVerticalSpacing(2);
    head->addWidget(fieldLabel(this, QStringLiteral("Batch Code:"), 0), 0, 0);
    head->addWidget(fieldLabel(this, QStringLiteral("Stock Code:")), 0, 1);
    head->addWidget(fieldLabel(this, QStringLiteral("Part No:")), 0, 2);
    head->addWidget(fieldLabel(this, QStringLiteral("Supplier:")), 0, 3);
    head->addWidget(fieldLabel(this, QStringLiteral("PO Number:")), 0, 4);
    head->addWidget(m_txtBatchCode, 1, 0);
    head->addWidget(m_txtStockCode, 1, 1);
    head->addWidget(m_txtPartNo, 1, 2);
    head->addWidget(m_lblSupplier, 1, 3);
    head->addWidget(m_lblPoNo, 1, 4);
    head->addWidget(fieldLabel(this, QStringLiteral("Manufacturer:"), 1), 2, 0);
    head->addWidget(fieldLabel(this, QStringLiteral("Model Name:"), 2), 2, 1, 1, 2);
    head->addWidget(fieldLabel(this, QStringLiteral("Cost Price:")), 2, 3);
    head->addWidget(fieldLabel(this, QStringLiteral("Sales Price:")), 2, 4);
    head->addWidget(m_txtManufacturer, 3, 0);
    head->addWidget(m_txtModelName, 3, 1, 1, 2);
    head->addWidget(m_txtCostPrice, 3, 3);
    head->addWidget(m_txtSalesPrice, 3, 4);
    // Row 4 holds no control; it is a gap between the boxes above and the memos below.
    head->setRowMinimumHeight(4, 6);
    head->addWidget(fieldLabel(this, QStringLiteral("Model Specification:"), 3), 5, 0, 1, 2);
    head->addWidget(fieldLabel(this, QStringLiteral("Unit Specification:")), 5, 2, 1, 2);
    head->addWidget(fieldLabel(this, QStringLiteral("Engineer's Report:")), 5, 4, 1, 2);
    head->addWidget(m_txtModelSpecification, 6, 0, 1, 2);
    head->addWidget(m_txtUnitSpecification, 6, 2, 1, 2);
    head->addWidget(m_txtFault, 6, 4, 1, 2);
    // The boxes fill five columns, but the last memo starts at column 4 and spans two, so there
    // are six to stretch evenly.
    for (int c = 0; c < 6; ++c)
        head->setColumnStretch(c, 1);
    return head;
}


QVBoxLayout* UnitListWindow::buildCounters()
{
    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::StyledPanel);
    m_txtQuantityavailable = box(frame1, "txtQuantityavailable", true);
    m_txtAllocated = box(frame1, "txtAllocated", true);
    m_txtFaulty = box(frame1, "txtFaulty", true);
    auto* counters = new QVBoxLayout(frame1);
    // The captions are created with the window as parent, but adding them to the frame's layout
    // makes them children of the frame.
    counters->addWidget(fieldLabel(this, QStringLiteral("Qty available:"), 4));
    counters->addWidget(m_txtQuantityavailable);
    counters->addWidget(fieldLabel(this, QStringLiteral("Allocated:"), 5));
    counters->addWidget(m_txtAllocated);
    counters->addWidget(fieldLabel(this, QStringLiteral("Faulty:"), 6));
    counters->addWidget(m_txtFaulty);
    m_chkReorder = new QCheckBox(QStringLiteral("Re-Order"), this);
    m_chkReorder->setObjectName(QStringLiteral("chkReorder"));
    m_txtReorder = box(this, "txtReorder");
    m_txtReorder->setEnabled(false);

    auto* side = new QVBoxLayout;
    side->addWidget(frame1);
    side->addWidget(m_chkReorder);
    side->addWidget(m_txtReorder);
    side->addStretch(1);

    // The level box follows the tick while the user works. Code that blocks the check box's
    // signals has to set the enabled state itself, as reset and fillHeader do.
    connect(m_chkReorder, &QCheckBox::toggled, m_txtReorder, &QWidget::setEnabled);
    return side;
}

QVBoxLayout* UnitListWindow::buildButtons()
{
    auto* cbtClose = button(this, "cbtClose", QStringLiteral("Close"));
    m_cbtUpdate = button(this, "cbtUpdate", QStringLiteral("Update"));
    // Hidden until applyRights shows it to an administrator.
    m_cbtUpdate->hide();
    m_cbtAddItem = button(this, "cbtAddItem", QStringLiteral("Add Item"));
    m_cbtRemove = button(this, "cbtRemove", QStringLiteral("Remove All"));
    // The line's multi-item flag, set by the opener only; it never writes.
    m_chkMulti = new QCheckBox(QStringLiteral("Multi Item"), this);
    m_chkMulti->setObjectName(QStringLiteral("chkMulti"));
    m_chkMulti->setEnabled(false);
    m_chkMulti->hide();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cbtClose);
    buttons->addWidget(m_cbtUpdate);
    buttons->addWidget(m_cbtAddItem);
    buttons->addWidget(m_cbtRemove);
    buttons->addWidget(m_chkMulti);
    buttons->addStretch(1);

    connect(cbtClose, &QPushButton::clicked, this, &UnitListWindow::closeWindow);
    connect(m_cbtUpdate, &QPushButton::clicked, this, &UnitListWindow::saveLine);
    connect(m_cbtRemove, &QPushButton::clicked, this, &UnitListWindow::removeAll);
    connect(m_cbtAddItem, &QPushButton::clicked, this, &UnitListWindow::addItem);
    return buttons;
}

void UnitListWindow::buildUnitGrid()
{
    m_grid = namedGrid(this, "ItemListGrd");
    // Units come and go between refills, so a row number does not identify one; the barcode does.
    m_grid->keepSelectionBy({QStringLiteral("Barcode_No")});
    // A view does not take ownership of its delegate, so the grid is also given as the delegate's
    // parent.
    m_grid->setItemDelegateForColumn(kConditionColumn, new FaultyCellDelegate(m_paintFaulty, m_grid));
    // Mouse presses and resizes of the cell area arrive at the viewport and not at the grid
    // itself, so the filter has to sit there.
    m_grid->viewport()->installEventFilter(this);

    // A single click shows the unit's specification and report in this window; a double click
    // opens its card.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { unitClicked(i.row()); });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &UnitListWindow::openUnit);
}

void UnitListWindow::buildAddStockPopup()
{
    // "AddStockPop": what the user picks goes to the sales order open for picking.
    m_popup = new QMenu(QStringLiteral("AddStockPop"), this);
    m_popup->setObjectName(QStringLiteral("mnuAddStock"));
    QAction* mnuAdd = m_popup->addAction(QStringLiteral("Add to Sales Order"));
    mnuAdd->setObjectName(QStringLiteral("mnuAdd"));

    connect(mnuAdd, &QAction::triggered, this, &UnitListWindow::addToSalesOrder);
}

// ---------------------------------------------------------------- filling

void UnitListWindow::reset()
{
    // fillHeader skips most Null columns, so without this clearing a Null would leave the previous
    // line's value on show.
    for (QLineEdit* e : {m_txtBatchCode, m_txtStockCode, m_txtPartNo, m_txtManufacturer, m_txtModelName,
                         m_txtQuantityavailable, m_txtAllocated, m_txtFaulty, m_txtReorder})
        e->clear();
    // The prices fall back to zero and not to blank, because an empty price is one of the things
    // checkPrices stops an Update for.
    m_txtCostPrice->setText(Money().toString2(QLocale()));
    m_txtSalesPrice->setText(Money().toString2(QLocale()));
    m_lblSupplier->clear();
    m_lblPoNo->clear();
    m_txtModelSpecification->clear();
    // The stored and the shown text go together with the box; left over from the last line, they
    // could make specificationToSave return that line's text.
    m_specStored.clear();
    m_specShown.clear();
    m_txtUnitSpecification->clear();
    m_txtFault->clear();
    {
        const QSignalBlocker a(m_chkReorder);
        const QSignalBlocker b(m_chkMulti);
        m_chkReorder->setChecked(false);
        m_chkMulti->setChecked(false);
    }
    m_txtReorder->setEnabled(false);
    m_grid->rows()->clear();
    m_releaseCheck = false;
}

void UnitListWindow::applyRights()
{
    // The rights and the pick state are read when a line is opened, so a later change shows at the
    // next opening.
    const bool admin = m_ctx.session.adminUser;
    m_cbtUpdate->setVisible(admin);
    m_txtCostPrice->setReadOnly(!admin);
    m_txtSalesPrice->setReadOnly(!admin);
    m_cbtAddItem->setEnabled(!m_ctx.pick.singleItemMode);
}

// Expects a window that reset has just emptied: apart from the order number and the supplier, a
// Null column is skipped and its box keeps what reset put there.
void UnitListWindow::fillHeader(const LineRecord& line)
{
    const QSignalBlocker a(m_chkReorder);
    const QSignalBlocker b(m_chkMulti);
    auto set = [&](QLineEdit* e, const char* column) {
        const QVariant v = line.value(QLatin1String(column));
        if (!v.isNull())
            e->setText(v.toString());
    };
    auto setTrimmed = [&](QLineEdit* e, const char* column) {
        const QVariant v = line.value(QLatin1String(column));
        if (!v.isNull())
            e->setText(v.toString().trimmed());
    };
    auto setMoney = [&](QLineEdit* e, const char* column) {
        const QVariant v = line.value(QLatin1String(column));
        if (!v.isNull())
            e->setText(Money::fromVariant(v).toString2(QLocale()));  // as the price check reads it back
    };
    // Null is kept apart from false: a Null leaves the tick as reset set it.
    if (const QVariant v = line.value(QStringLiteral("Multi_Item")); !v.isNull())
        m_chkMulti->setChecked(text::isTrue(v));
    set(m_txtPartNo, "Part_Number");
    set(m_txtStockCode, "Stock_Code");
    if (const QVariant v = line.value(QStringLiteral("Reorder")); !v.isNull())
        m_chkReorder->setChecked(text::isTrue(v));
    set(m_txtReorder, "Reorder_Level");
    setMoney(m_txtCostPrice, "Cost_Price");
    setMoney(m_txtSalesPrice, "Sales_Price");
    m_lblPoNo->setText(textOf(line.value(QStringLiteral("PO_No"))));
    m_lblSupplier->setText(textOf(line.value(QStringLiteral("Supplier"))));
    m_txtBatchCode->setText(QString::number(line.batchCode()));
    setTrimmed(m_txtManufacturer, "Manufacturer");
    setTrimmed(m_txtModelName, "Model_Name");
    if (const QVariant v = line.value(QStringLiteral("Model_Specification")); !v.isNull())
        showSpecification(v.toString());
    showCounters(line);
    // The tick was set with signals blocked, so the level box has not followed it yet.
    m_txtReorder->setEnabled(m_chkReorder->isChecked());
}

void UnitListWindow::showCounters(const LineRecord& line)
{
    // These counts come from the line's record, whereas RefreshList later counts the units it has
    // listed.
    m_txtQuantityavailable->setText(QString::number(line.available()));
    // At opening the allocated count is an administrator's to see.
    m_txtAllocated->setText(m_ctx.session.adminUser ? QString::number(line.allocated()) : QString());
    m_txtFaulty->setText(QString::number(line.faulty()));
}

void UnitListWindow::showSpecification(const QString& stored)
{
    // Shown without the blanks at its ends; its line breaks are part of it.
    m_txtModelSpecification->setPlainText(text::trimBlanks(stored));
    // Three forms are kept apart. For a stored "A\r\nB " the box shows "A\nB" and m_specStored
    // holds the original. The shown form is read back from the box rather than taken from the
    // trimmed string, because the box turns line ends into plain line feeds and a comparison with
    // the string would see an edit nobody made.
    m_specStored = stored;
    m_specShown = m_txtModelSpecification->toPlainText();
}

QString UnitListWindow::specificationToSave() const
{
    const QString typed = m_txtModelSpecification->toPlainText();
    // An untouched box gives back the stored text exactly, so saving another column does not alter
    // the blanks or line ends of the specification.
    if (typed == m_specShown)
        return m_specStored;
    // The box gives line feeds only; an edited text keeps the stored text's CR LF line ends.
    if (m_specStored.contains(QLatin1String("\r\n"))) {
        // For a stored text with CR LF, a typed "A\nB\nC" is saved as "A\r\nB\r\nC". The copy is
        // needed because replace changes the string it is called on.
        QString out = typed;
        return out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    }
    return typed;
}

void UnitListWindow::readUnits(UnitsOf of, const QString& module, const QString& procedure,
                               std::function<void(Units)> shown)
{
    // Set before the read starts, since the failure handler reads these members when it reports.
    m_failedModule = module;
    m_failedProcedure = procedure;
    m_read->read(
        [of = std::move(of)](Database& on) -> Result<Units> {
            // The query runs on the database the reader passes in, not on m_ctx.db, and the lambda
            // holds nothing of the window. Callers must keep to this and capture copies of what
            // their query needs.
            auto rows = of(on);
            if (!rows)
                return rows.error();
            // The table and the counts come from the same rows, so the counters agree with the
            // grid they are shown beside.
            return Units{RowTable(*rows), countListedUnits(*rows)};
        },
        std::move(shown));
}

void UnitListWindow::setUnits(RowTable rows, bool paintFaulty)
{
    // Set before the rows go in, so the first paint of the new rows already uses the right flag.
    m_paintFaulty = paintFaulty;
    RowSetModel* model = m_grid->rows();
    model->setRows(std::move(rows));
    // Counted from 0, so these are the ninth and tenth columns of the unit queries.
    model->setMoneyColumns({8, 9});
    // There are 20 twips to a point, so 315 twips make a row 15.75 points high.
    m_grid->setRowHeightTwips(315);
    layoutGrid();
}

void UnitListWindow::layoutGrid()
{
    // The id column takes 5 % of the width; the others share the rest.
    m_grid->sizeColumns(1, 0.05, 0, 0, 0);
}

bool UnitListWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_grid->viewport()) {
        // The column widths are shares of the grid's width and have to be worked out again. The
        // event then goes on to the base class, so the grid still handles its own resize.
        if (e->type() == QEvent::Resize) {
            layoutGrid();
        } else if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                // In sales-pick mode a right press on the selected row offers "Add to Sales Order"
                // for the selected rows; it never changes the selection.
                const int row = m_grid->indexAt(me->position().toPoint()).row();
                // indexAt gives row -1 for a press below the last unit, which the first test rules
                // out.
                if (row >= 0 && row == m_grid->currentRowIndex() && m_ctx.pick.singleItemMode)
                    m_popup->popup(me->globalPosition().toPoint());
                // The right press is swallowed even when no menu is offered; passed on, it would
                // let the grid select the row under the mouse.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- the boxes Update saves

QString UnitListWindow::shownText(const char* column) const
{
    // Returns the text of the box belonging to a column named in kSavedColumns. The last return
    // serves Sales_Price without testing the name, so a column added to that list needs a branch
    // here and in showStored, or it would be read from the sales price box.
    const QLatin1String c(column);
    if (c == QLatin1String("Model_Specification"))
        return m_txtModelSpecification->toPlainText();
    // The tick is turned into the text of a flag, so it can be compared like the other boxes.
    if (c == QLatin1String("Reorder"))
        return text::flag(m_chkReorder->isChecked());
    if (c == QLatin1String("Manufacturer"))
        return m_txtManufacturer->text();
    if (c == QLatin1String("Model_Name"))
        return m_txtModelName->text();
    if (c == QLatin1String("Part_Number"))
        return m_txtPartNo->text();
    if (c == QLatin1String("Reorder_Level"))
        return m_txtReorder->text();
    if (c == QLatin1String("Cost_Price"))
        return m_txtCostPrice->text();
    return m_txtSalesPrice->text();
}

// The counterpart of shownText, with the same names and the same unnamed last case. Unlike in
// fillHeader, the Reorder tick is set with its signal live, so the level box opens or closes with
// it. Unlike there too, a Null empties a text box instead of being skipped.
void UnitListWindow::showStored(const char* column, const QVariant& v)
{
    const QLatin1String c(column);
    if (c == QLatin1String("Model_Specification"))
        showSpecification(textOf(v));
    else if (c == QLatin1String("Reorder"))
        m_chkReorder->setChecked(text::isTrue(v));
    else if (c == QLatin1String("Manufacturer"))
        m_txtManufacturer->setText(textOf(v).trimmed());
    else if (c == QLatin1String("Model_Name"))
        m_txtModelName->setText(textOf(v).trimmed());
    else if (c == QLatin1String("Part_Number"))
        m_txtPartNo->setText(textOf(v));
    else if (c == QLatin1String("Reorder_Level"))
        m_txtReorder->setText(textOf(v));
    else  // an amount, as the price check reads it back
        (c == QLatin1String("Cost_Price") ? m_txtCostPrice : m_txtSalesPrice)
            ->setText(Money::fromVariant(v).toString2(QLocale()));
}

void UnitListWindow::addSavedBoxes()
{
    // The lambdas keep the column pointer by value. It points into a string literal, which lives
    // as long as the program, so it stays valid after the loop. The setter reads row 0, so the row
    // set handed in must hold the line as its first row.
    for (const char* column : kSavedColumns)
        m_boxes.add(
            QLatin1String(column), [this, column] { return shownText(column); },
            [this, column](const RowSet& line) { showStored(column, line.value(0, QLatin1String(column))); });
}

// ---------------------------------------------------------------- opening and refreshing

Status UnitListWindow::openLine(const LineRecord& line, Right road)
{
    // Comes first, so nothing of the line shown before survives in a box the new line leaves Null.
    reset();
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
    applyRights();
    m_batchCode = line.batchCode();
    // Kept as the line was at opening; updateLine is given it to recognise a line that was changed
    // elsewhere in the meantime.
    m_loaded = line;
    fillHeader(line);
    // Has to follow the filling: what the boxes show now is the state against which later typing
    // counts as a change.
    m_boxes.noteFilled();
    if (!m_read)
        return okStatus();
    // A line with a counter lists its units in stock; a line without one lists the units it has
    // released.
    const bool inStock = line.anyCounter();
    // What the grid lists from now on, though its units are still on their way.
    m_releaseCheck = !inStock;
    // Copies for the query, which must not reach into the window while it runs.
    const Session user = m_ctx.session;
    const qint64 code = m_batchCode;
    readUnits(
        [inStock, user, code](Database& on) {
            return inStock ? openerUnits(on, user, code) : releasedUnits(on, user, code);
        },
        kStockWindowName, QStringLiteral("DoubleClicker"),
        [this](Units units) { setUnits(std::move(units.rows), true); });
    // Success here means the boxes are filled. The units may still be on their way, and a failure
    // to read them goes to the reader's handler, not to the caller.
    return okStatus();
}

Status UnitListWindow::reloadLine()
{
    // No line is shown, so there is nothing to renew and no error.
    if (m_batchCode == 0)
        return okStatus();
    auto line = loadLine(*m_ctx.db, m_batchCode);
    if (!line)
        return line.error();
    // The line's row is no longer there; the window keeps what it shows.
    if (!*line)
        return okStatus();
    const LineRecord& l = **line;
    m_txtBatchCode->setText(QString::number(l.batchCode()));
    // These boxes show the stored line, typed or not; the others keep what the user typed.
    for (const char* column : {"Manufacturer", "Model_Name", "Model_Specification"})
        m_boxes.show(QLatin1String(column), l.row, m_loaded.row);
    showCounters(l);
    // Shown as stored like the three above, because the unit card's Update may just have given the
    // line its part number.
    m_boxes.show(QStringLiteral("Part_Number"), l.row, m_loaded.row);
    // The boxes left are the reorder tick, its level and the two prices: they take the stored
    // value unless the user has edited them.
    m_boxes.renewUnchanged(l.row, m_loaded.row);
    return okStatus();
}

void UnitListWindow::RefreshList()
{
    // With no line to list, the window closes instead of showing an empty grid.
    if (m_batchCode == 0) {
        closeWindow();
        return;
    }
    if (!m_read)
        return;
    const Session user = m_ctx.session;
    const qint64 code = m_batchCode;
    readUnits([user, code](Database& on) { return unitsInStock(on, user, code); }, kUnitListName,
              QStringLiteral("RefreshList"), [this](Units units) {
                  // The counters describe the units listed, for every user: someone who is listed
                  // only unallocated units sees an allocated count of 0. With no unit listed they
                  // keep what they showed. The other boxes keep what the user may be editing.
                  if (!units.rows.isEmpty()) {
                      // The counts are shown before the rows are moved into the grid below, and
                      // the test for an empty list depends on that order too.
                      m_txtAllocated->setText(QString::number(units.counts.allocated));
                      m_txtQuantityavailable->setText(QString::number(units.counts.available));
                      m_txtFaulty->setText(QString::number(units.counts.faulty));
                  }
                  // The grid now holds units in stock, whatever it held before.
                  m_releaseCheck = false;
                  // The false turns off the red Condition cells that the first fill in openLine
                  // turns on.
                  setUnits(std::move(units.rows), false);
              });
}

void UnitListWindow::addToSalesOrder()
{
    // The popup was offered while the order picked stock; the pick may have ended before the
    // entry was chosen. The sales orders allocate the units; nothing is written here.
    if (!ui::stillPicking(m_ctx.pick, this))
        return;
    // The units are handed over by barcode, along with the line and the right the window was
    // opened with.
    m_ctx.navigator->addToSalesOrder(m_batchCode, selectedBarcodes(), m_road);
}

QStringList UnitListWindow::selectedBarcodes() const
{
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    // The selection lists rows in no promised order, so they are sorted into grid order: rows
    // picked as 5 and then 2 are handed over as 2, 5.
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (int r : rows)
        out << textOf(m_grid->rows()->value(r, kBarcodeColumn)).trimmed();
    return out;
}

// ---------------------------------------------------------------- actions

void UnitListWindow::onStockChanged(const QList<qint64>& batchCodes)
{
    // A notice names the lines it concerns; those about other lines cost no read here.
    if (m_batchCode == 0 || !batchCodes.contains(m_batchCode))
        return;
    auto line = loadLine(*m_ctx.db, m_batchCode);
    if (!line) {
        reportError(kUnitListName, QStringLiteral("RefreshList"), line.error(), this);
        return;
    }
    // What the user typed stays, and stays guarded as it was loaded: saved elsewhere meanwhile,
    // it is refused. Every other box takes what is stored now, so this workstation's own work on
    // the line (an order line's price, a part number filled in for the stock list) never stands in
    // the way of the next Update.
    if (*line)
        m_boxes.renewUnchanged((*line)->row, m_loaded.row);
    // Runs even when the line's row was not found, so the grid still follows what happened to the
    // units.
    RefreshList();
}

// Checks the prices, then the reorder level, then asks about the units; nothing is written before
// updateLine, so each early return leaves the stored line as it was.
void UnitListWindow::saveLine()
{
    // The button is hidden from other users; this holds even if the slot is reached another way.
    if (!m_ctx.session.adminUser)
        return;
    const PriceProblem p = checkPrices(m_txtCostPrice->text(), m_txtSalesPrice->text());
    if (p != PriceProblem::None) {
        ui::message(this, priceProblemText(p) + QStringLiteral("\nNo changes recorded"));
        // The two cost problems are named, and any other problem is put down to the sales price.
        // Only the box at fault is set back to zero; the rest of the typing stays.
        QLineEdit* offending = (p == PriceProblem::CostEmpty || p == PriceProblem::CostNotNumber) ? m_txtCostPrice
                                                                                                 : m_txtSalesPrice;
        offending->setText(Money().toString2(QLocale()));
        offending->setFocus();
        return;
    }
    // Stays 0 when Re-Order is not ticked or the level is blank: with "12" in the box and no tick,
    // 0 is saved.
    qint64 level = 0;
    if (m_chkReorder->isChecked() && !m_txtReorder->text().trimmed().isEmpty()) {
        const quantity::TypedWhole typed = quantity::readWhole(m_txtReorder->text());
        if (typed.reading != quantity::TypedWhole::Reading::Whole) {
            // A number too large and a text that is not a whole number get different messages, but
            // both keep the text and select it to be typed over.
            if (typed.reading == quantity::TypedWhole::Reading::TooLarge)
                ui::message(this, quantity::reorderLevelTooLargeMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
            else
                ui::message(this, quantity::reorderLevelNotWholeMessage() + QStringLiteral("\nNo changes recorded"));
            m_txtReorder->setFocus();
            m_txtReorder->selectAll();
            return;
        }
        level = typed.value;
    }
    // Answering No does not cancel: the line is saved either way, and the answer only tells
    // updateLine whether its units take the changes too.
    const bool allUnits = ui::message(this, QStringLiteral("Do you wish to set the changes for all items in this Batch?"),
                                      ui::Buttons::YesNo) == ui::Answer::Yes;
    ui::BusyCursor busy;
    LineEdit edit;
    edit.manufacturer = m_txtManufacturer->text();
    edit.modelName = m_txtModelName->text();
    edit.specification = specificationToSave();
    edit.partNumber = m_txtPartNo->text();
    edit.reorder = m_chkReorder->isChecked();
    edit.reorderLevel = level;
    // Both prices are used without testing the parse, which relies on checkPrices having found no
    // problem above.
    edit.costPrice = *Money::parse(m_txtCostPrice->text());
    edit.salesPrice = *Money::parse(m_txtSalesPrice->text());
    // m_loaded goes in as the state the user started from; if the stored line differs, the answer
    // is Changed and the method ends without renewing the boxes.
    auto r = updateLine(*m_ctx.db, m_ctx.session, m_batchCode, edit, allUnits, m_loaded);
    if (!r) {
        reportRefusalOrError(kUnitListName, QStringLiteral("cbtUpdate"), r.error(), this);
        return;
    }
    if (*r == EditOutcome::LineMissing) {
        ui::message(this, QStringLiteral("Batch was not found!"), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    // The boxes keep what the user typed, to be typed again over the line opened afresh.
    if (*r == EditOutcome::Changed) {
        ui::message(this, lineChangedElsewhereMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // The boxes show what was saved, and the next Update goes on from there; the saved line's
    // notice has listed its units again.
    m_boxes.showAll(m_loaded.row, m_loaded.row);
}

// Works in two steps, each with its own question: first the units are removed, then the line
// itself is marked deleted if the user wishes.
void UnitListWindow::removeAll()
{
    if (!m_ctx.session.adminUser)
        return;
    if (ui::message(this,
                    QStringLiteral("This will remove all items under this Stock Batch.\nThis action is irreversible.\n"
                                   "Do you wish to continue?"),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Delete"))
        != ui::Answer::Yes)
        return;
    ui::BusyCursor busy;
    auto removed = removeAllUnits(*m_ctx.db, m_ctx.session, m_batchCode, m_recount);
    if (!removed) {
        reportError(kUnitListName, QStringLiteral("cbtRemove"), removed.error(), this);
        closeWindow();
        return;
    }
    // With units on sales orders the removal is refused, and the window stays open on the line.
    if (*removed == EditOutcome::UnitsOnOrders) {
        ui::message(this,
                    QStringLiteral("Items of this Stock Batch are allocated to sales orders.\nNo changes recorded"),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Option"));
        return;
    }
    const qint64 code = m_batchCode;
    // The units are gone by the time this is asked. No keeps the line without them, and the window
    // closes as it does after Yes.
    if (ui::message(this, QStringLiteral("Do you wish to delete the Stock Line?\nThis action is unrecoverable\n\n"),
                    ui::Buttons::YesNo)
        == ui::Answer::Yes) {
        auto d = markLineDeleted(*m_ctx.db, m_ctx.session, code);
        if (!d) {
            reportError(kUnitListName, QStringLiteral("cbtRemove"), d.error(), this);
            closeWindow();
            return;
        }
        if (*d == EditOutcome::LineHasUnits) {
            // Another workstation added a unit to the line while the question was up: the line
            // stays, and this window lists the unit.
            ui::message(this,
                        QStringLiteral("Items were added to this Stock Batch meanwhile.\n"
                                       "The Stock Line was not deleted."),
                        ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Option"));
            RefreshList();
            return;
        }
        if (*d == EditOutcome::LineMissing) {
            ui::message(this, QStringLiteral("Batch was not found!"), ui::Buttons::Ok, ui::Icon::Critical);
            closeWindow();
            return;
        }
    }
    ui::message(this, QStringLiteral("Successfully deleted"));
    closeWindow();
}

void UnitListWindow::addItem()
{
    if (!mayAddStock(m_ctx.session)) {
        ui::message(this, QStringLiteral("You do not have privileges to add stock"), ui::Buttons::Ok,
                    ui::Icon::Information, QStringLiteral("Access Restricted"));
        return;
    }
    // The template is read from the database and not from the boxes, so edits not yet saved here
    // do not reach the new unit.
    auto line = templateOfLine(*m_ctx.db, m_ctx.session, m_batchCode);
    if (!line) {
        reportError(kUnitListName, QStringLiteral("cbtAddItem"), line.error(), this);
        return;
    }
    if (!*line) {
        ui::message(this, QStringLiteral("Batch was not found!"), ui::Buttons::Ok, ui::Icon::Critical);
        return;
    }
    ui::AddUnitLabels labels = labelsOf((*line)->unit);
    labels.lblDate = (*line)->deliveryDate;
    labels.lblstatus = QStringLiteral("In Stock");  // the list holds units in stock
    // When the navigator answers false, the list stays open on its line.
    if (m_ctx.navigator->addUnitToLine(labels, m_road))
        closeWindow();
}

void UnitListWindow::unitClicked(int row)
{
    if (row < 0)
        return;
    const QString barcode = textOf(m_grid->rows()->value(row, kBarcodeColumn));
    auto show = [this](const UnitDetail& d) {
        m_txtUnitSpecification->setPlainText(d.specification);
        m_txtFault->setPlainText(d.faultReport);
    };
    // Stock is looked up first. The released units are searched when this finds nothing or when
    // the grid was filled with released units. A barcode found in neither leaves both memos as
    // they were.
    auto inStock = unitDetail(*m_ctx.db, barcode, false);
    if (!inStock) {
        reportError(kUnitListName, QStringLiteral("ItemListGrd"), inStock.error(), this);
        return;
    }
    if (*inStock)
        show(**inStock);
    else
        m_releaseCheck = true;  // the unit has left stock since the list was filled
    if (m_releaseCheck) {
        auto released = unitDetail(*m_ctx.db, barcode, true);
        if (!released) {
            reportError(kUnitListName, QStringLiteral("ItemListGrd"), released.error(), this);
            return;
        }
        if (*released)
            show(**released);
    }
}

void UnitListWindow::openUnit(int row)
{
    // A double click that hits no unit gives a negative row.
    if (row < 0)
        return;
    const QString barcode = textOf(m_grid->rows()->value(row, kBarcodeColumn)).trimmed();
    ui::BusyCursor busy;
    // m_releaseCheck decides whether the card looks for the unit in stock or among the released
    // ones, and m_road passes on the right this window was opened with.
    if (auto s = m_ctx.navigator->openUnitCard(barcode, m_releaseCheck, m_road); !s)
        reportError(kUnitListName, QStringLiteral("ItemListGrd"), s.error(), this);
}

void UnitListWindow::closeWindow()
{
    // A closed window follows no more stock changes (it is deleted a moment later).
    if (m_ctx.db)
        disconnect(&m_ctx.db->notices(), nullptr, this, nullptr);
    // The callers return straight after closing or have nothing left to do; keep it that way, as
    // the window is about to go.
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

void UnitListWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A show event also comes when a hidden window is shown again. The flag limits the placing to
    // the first one, so a window the user has moved stays where it was put.
    if (!m_placed) {
        m_placed = true;
        placeInMainWindow(this, true);
    }
}
