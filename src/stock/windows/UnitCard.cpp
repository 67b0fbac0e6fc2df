/*
 * Shows one stock unit on a card: its delivery, model and item details, with the actions the
 * user's rights allow. Both functions that open the card go through fillCard, which fills it from
 * the unit and then adds the delivery from the purchase order. Boxes that can be saved are
 * registered once in m_boxes, keyed by column; fill shows them through it, changedColumns asks it
 * what differs, and a stock notice renews them through it. The other boxes are written by fill and
 * setDelivery directly. Every fill begins with reset, so nothing of the previous unit stays
 * behind.
 */
#include "stock/windows/UnitCard.h"

#include "ui/WindowHelpers.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "ui/WindowRegistry.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "stock/windows/StockWindows.h"
#include "ui/KeyCombo.h"

#include <QComboBox>
#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace stock;

namespace {

QLineEdit* box(QWidget* parent, const char* name, bool readOnly = true)
{
    return namedBox(parent, name, readOnly);
}

// A combo box whose text can be selected but not typed over.
QComboBox* readOnlyCombo(QWidget* parent, const char* name, Database* db)
{
    auto* c = new KeyCombo(parent, db);
    c->setObjectName(QLatin1String(name));
    // Being editable gives the combo a line edit, so setEditText can show a stored value that is
    // not in the list; making that line edit read-only then stops typing.
    c->setEditable(true);
    c->lineEdit()->setReadOnly(true);
    return c;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int lines)
{
    auto* e = namedMemo(parent, name, true);
    // Room for the given number of text lines plus 12 pixels: 3 lines at a line spacing of 16 make
    // 60.
    e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 12);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return namedButton(parent, name, caption, 95);
}

// The grid of a group of captioned boxes: four columns of one width.
QGridLayout* pairGrid(QWidget* group)
{
    auto* g = new QGridLayout(group);
    g->setVerticalSpacing(2);
    // Close above and below, so that the card opens whole in the main window of a small screen.
    QMargins margins = g->contentsMargins();
    g->setContentsMargins(margins.left(), 4, margins.right(), 4);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    return g;
}

// Puts the caption in `row` and the box under it in `row + 1`, so callers count rows in twos: 0,
// 2, 4, 6. The box must already have its parent, which the caption shares; `span` widens the box
// only.
void addPair(QGridLayout* g, int row, int col, const QString& caption, QWidget* w, int span = 1)
{
    g->addWidget(new QLabel(caption, w->parentWidget()), row, col);
    g->addWidget(w, row + 1, col, 1, span);
}

}  // namespace

UnitCard::UnitCard(AppContext& ctx, RecountFn recount, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_recount(std::move(recount))
{
    setWindowTitle(QStringLiteral("Stock Item"));

    QGroupBox* delivery = buildDelivery();
    QGroupBox* model = buildModelDetails();
    QGroupBox* item = buildItemDetails();
    QHBoxLayout* buttons = buildButtons();

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(delivery);
    outer->addWidget(model);
    outer->addWidget(item);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(640);

    // Load: the status line shows the moment as a date number; the grade and condition lists.
    setStatusText(text::dateNumber(QDateTime::currentDateTime()));
    // Without the cache the lists stay empty, but a unit's grade and condition still show, as they
    // are set as text.
    if (m_ctx.cache) {
        m_gradeCbo->addItems(m_ctx.cache->gradeList);
        m_conditionCbo->addItems(m_ctx.cache->conditionList);
    }
    // Must follow the build methods: the functions registered here hold copies of the box
    // pointers, which have to be set by then.
    addSavedBoxes();
    reset();
    // No unit is loaded yet, so the rights start as for a card not opened from a credit note; fill
    // applies them again.
    applyRights(false);
    connectActions();
    // With the card as receiver, the connection ends when the card is destroyed.
    if (m_ctx.db)
        connect(&m_ctx.db->notices(), &ChangeNotices::stockChanged, this, &UnitCard::onStockChanged);
}

// ---------------------------------------------------------------- the window's parts

QGroupBox* UnitCard::buildDelivery()
{
    auto* delivery = new QGroupBox(QStringLiteral("Delivery"), this);
    m_dateTxt = box(delivery, "dateTxt");
    m_poNumTxt = box(delivery, "poNumTxt");
    m_supplierTxt = box(delivery, "supplierTxt");
    m_engineerLbl = namedValueLabel(delivery, "engineerLbl");
    auto* dg = pairGrid(delivery);
    addPair(dg, 0, 0, QStringLiteral("Delivery Date:"), m_dateTxt);
    addPair(dg, 0, 1, QStringLiteral("PO Number:"), m_poNumTxt);
    addPair(dg, 0, 2, QStringLiteral("Supplier Name:"), m_supplierTxt);
    addPair(dg, 0, 3, QStringLiteral("Engineer:"), m_engineerLbl);
    return delivery;
}

QGroupBox* UnitCard::buildModelDetails()
{
    auto* model = new QGroupBox(QStringLiteral("Model Details"), this);
    m_categoryLbl = namedValueLabel(model, "categoryLbl");
    m_manufacturerTxt = box(model, "manufacturerTxt");
    m_modelTxt = box(model, "modelTxt");
    m_cboSubCategory = readOnlyCombo(model, "cboSubCategory", m_ctx.db);
    m_txtStockCode = box(model, "txtStockCode");
    m_txtPartNumber = box(model, "txtPartNumber");
    m_txtInterface = box(model, "txtInterface");
    m_txtBatchCode = box(model, "txtBatchCode");
    m_sellTxt = box(model, "sellTxt");
    m_costTxt = box(model, "costTxt");
    m_specTxt = memo(model, "specTxt", 3);
    auto* mg = pairGrid(model);
    addPair(mg, 0, 0, QStringLiteral("Category:"), m_categoryLbl);
    addPair(mg, 0, 1, QStringLiteral("Manufacturer:"), m_manufacturerTxt);
    addPair(mg, 0, 2, QStringLiteral("Model Name:"), m_modelTxt);
    addPair(mg, 0, 3, QStringLiteral("Sub Category:"), m_cboSubCategory);
    addPair(mg, 2, 0, QStringLiteral("Stock Code:"), m_txtStockCode);
    addPair(mg, 2, 1, QStringLiteral("P/N:"), m_txtPartNumber);
    addPair(mg, 2, 2, QStringLiteral("Interface:"), m_txtInterface);
    // Built by hand rather than with addPair, which gives its caption no object name.
    auto* lblBatchCode = new QLabel(QStringLiteral("Batch Code:"), model);
    lblBatchCode->setObjectName(QStringLiteral("lblBatchCode"));
    mg->addWidget(lblBatchCode, 2, 3);
    mg->addWidget(m_txtBatchCode, 3, 3);
    addPair(mg, 4, 0, QStringLiteral("Sell price:"), m_sellTxt);
    addPair(mg, 4, 1, QStringLiteral("Unit Cost:"), m_costTxt);
    addPair(mg, 6, 0, QStringLiteral("Specification:"), m_specTxt, 4);
    return model;
}

QGroupBox* UnitCard::buildItemDetails()
{
    auto* item = new QGroupBox(QStringLiteral("Item Details"), this);
    m_barcodeTxt = box(item, "barcodeTxt");
    m_serialTxt = box(item, "serialTxt");
    m_locationTxt = box(item, "locationTxt");
    m_lblStatus = namedValueLabel(item, "lblStatus");
    m_gradeCbo = readOnlyCombo(item, "gradeCbo", m_ctx.db);
    m_conditionCbo = readOnlyCombo(item, "conditionCbo", m_ctx.db);
    m_faultTxt = memo(item, "faultTxt", 3);
    // The position in this array is what ties a box to its column: box i here is saved as Extra1
    // to Extra5 by the same index in addSavedBoxes, and is captioned i + 1.
    const char* extraNames[5] = {"txtBattSerial", "txtFDDSerial", "txtHDDSerial", "txtCDSerial", "txtPSUSerial"};
    for (int i = 0; i < 5; ++i)
        m_extras[i] = box(item, extraNames[i], false);
    auto* ig = pairGrid(item);
    addPair(ig, 0, 0, QStringLiteral("Barcode Number:"), m_barcodeTxt);
    addPair(ig, 0, 1, QStringLiteral("Serial Number:"), m_serialTxt);
    addPair(ig, 0, 2, QStringLiteral("Location:"), m_locationTxt);
    addPair(ig, 0, 3, QStringLiteral("Status:"), m_lblStatus);
    addPair(ig, 2, 0, QStringLiteral("Grade:"), m_gradeCbo);
    addPair(ig, 2, 1, QStringLiteral("Condition:"), m_conditionCbo);
    addPair(ig, 4, 0, QStringLiteral("Engineer Report:"), m_faultTxt, 4);
    ig->addWidget(new QLabel(QStringLiteral("Accessories Serial Nos:"), item), 6, 0, 1, 4);
    auto* extras = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        extras->addWidget(new QLabel(QStringLiteral("%1:").arg(i + 1), item));
        extras->addWidget(m_extras[i], 1);
    }
    ig->addLayout(extras, 7, 0, 1, 4);
    return item;
}

QHBoxLayout* UnitCard::buildButtons()
{
    auto* cancelCbt = button(this, "cancelCbt", QStringLiteral("Close"));
    // A plain QWidget does nothing of its own on Escape as a dialog would, so the key is bound to
    // the button.
    cancelCbt->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* cbtDespatch = button(this, "cbtDespatch", QStringLiteral("Goods Out"));
    m_cbtUpdate = button(this, "cbtUpdate", QStringLiteral("Unlock"));
    auto* cbtAddSame = button(this, "cbtAddSame", QStringLiteral("Add Same Model"));
    m_cbtRelease = button(this, "cbtRelease", QStringLiteral("Release"));
    m_cbtRelease->hide();
    m_cbtPrint = button(this, "cbtPrint", QStringLiteral("Print Label"));
    m_cbtPrint->hide();
    m_cbtAddOrder = button(this, "cbtAddOrder", QStringLiteral("Add to Order"));
    QFont bold = m_cbtAddOrder->font();
    bold.setBold(true);
    m_cbtAddOrder->setFont(bold);
    m_cbtAddOrder->hide();
    auto* buttons = new QHBoxLayout;
    // Hidden buttons take no room in the layout, so those that show stand side by side whichever
    // of them are hidden.
    for (QPushButton* b : {cancelCbt, cbtDespatch, m_cbtUpdate, cbtAddSame, m_cbtRelease, m_cbtPrint, m_cbtAddOrder})
        buttons->addWidget(b);
    buttons->addStretch(1);

    return buttons;
}

// Brings the card back to its state with no unit and locked. The functions that fill it skip Null
// columns or leave boxes alone when a value is missing, so they count on these blanks.
void UnitCard::reset()
{
    for (QLineEdit* e : {m_dateTxt, m_poNumTxt, m_supplierTxt, m_manufacturerTxt, m_modelTxt, m_sellTxt, m_costTxt,
                         m_txtStockCode, m_txtPartNumber, m_txtInterface, m_txtBatchCode, m_locationTxt, m_barcodeTxt})
        e->clear();
    for (QLineEdit* e : m_extras)
        e->clear();
    // The same text as the blank registered for Serial_No in addSavedBoxes; the two must agree, or
    // a unit without a serial number would show differently from a fresh card.
    m_serialTxt->setText(QStringLiteral("0"));
    for (QLabel* l : {m_engineerLbl, m_categoryLbl, m_lblStatus})
        l->clear();
    m_specTxt->clear();
    m_faultTxt->clear();
    // The sub-category list belongs to one category, so its entries go too; the grade and
    // condition lists are the same for every unit and only lose their selection.
    m_cboSubCategory->clear();
    m_cboSubCategory->setEditText(QString());
    m_gradeCbo->setCurrentIndex(-1);
    // The text is emptied as well as the index, since a stored value outside the list is shown as
    // text without being selected.
    m_gradeCbo->setEditText(QString());
    m_conditionCbo->setCurrentIndex(-1);
    m_conditionCbo->setEditText(QString());
    m_cbtUpdate->setText(QStringLiteral("Unlock"));
    m_cbtRelease->setText(QStringLiteral("Release"));
    setEditable(false);
}

// Picking a unit for an order comes first: an administrator who is picking sees Add to Order but
// no Release. Outside picking, Release is for administrators, and not on a card opened from a
// credit note. The two price boxes are enabled by the same condition as Release.
void UnitCard::applyRights(bool fromCredit)
{
    const bool picking = m_ctx.pick.singleItemMode;
    m_cbtAddOrder->setVisible(picking);
    const bool release = !picking && !fromCredit && m_ctx.session.adminUser;
    m_cbtRelease->setVisible(release);
    m_cbtRelease->setEnabled(release);
    m_costTxt->setEnabled(release);
    m_sellTxt->setEnabled(release);
}

void UnitCard::fill(const UnitRecord& unit, Right road, bool fromCredit)
{
    // Must come before anything is written: asText and trimmedLabel leave their box alone on a
    // Null column, which would otherwise keep the previous unit's value.
    reset();
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
    // The id, the released flag and the batch code are kept so that onStockChanged can tell
    // whether a notice concerns this unit, and read it again.
    m_unitId = unit.value(QStringLiteral("id")).toLongLong();
    m_released = unit.released;
    m_batchCode = unit.value(QStringLiteral("Batch_Code")).toLongLong();
    applyRights(fromCredit);
    // These hold until the end of the method, so filling the combo boxes sets off nothing that
    // listens to them.
    const QSignalBlocker a(m_cboSubCategory);
    const QSignalBlocker b(m_gradeCbo);
    const QSignalBlocker c(m_conditionCbo);
    auto v = [&](const char* column) { return unit.value(QLatin1String(column)); };
    auto asText = [&](QLineEdit* e, const char* column) {
        if (const QVariant x = v(column); !x.isNull())
            e->setText(x.toString());
    };
    auto trimmedLabel = [&](QLabel* l, const char* column) {
        if (const QVariant x = v(column); !x.isNull())
            l->setText(x.toString().trimmed());
    };

    asText(m_poNumTxt, "PO_No");
    trimmedLabel(m_engineerLbl, "Engineer");
    trimmedLabel(m_categoryLbl, "Category");
    // Reads the category from its label, so it has to follow the line that sets it. It selects
    // nothing for an empty name; the unit's own sub-category is put in by showAll below, which
    // must come later because refilling the list clears the text.
    PopSubCat(QString());
    if (const QVariant x = v("Barcode_No"); !x.isNull())
        m_barcodeTxt->setText(x.toString().trimmed());
    asText(m_txtBatchCode, "Batch_Code");
    trimmedLabel(m_lblStatus, "Status");
    // Changes the caption only; whether the button shows was settled by applyRights, and reset
    // puts Release back for the next unit.
    if (unit.released)
        m_cbtRelease->setText(QStringLiteral("Restock"));
    // The boxes Update saves, each as its column's value shows; these are what the card loaded.
    m_boxes.showAll(unit.row);
}

// ---------------------------------------------------------------- the boxes Update saves

namespace {

// These forms decide how a column looks in its box: asStored keeps spaces at either end,
// trimmedText drops them.
QString asStored(const QVariant& v) { return v.toString(); }
QString trimmedText(const QVariant& v) { return v.toString().trimmed(); }
QString amountText(const QVariant& v) { return plainAmountText(v, QLocale()); }

// A price box read as the amount it holds (an empty box is 0, as Update saves it), so a price
// written in another form ("150.00" for "150"), or the "0.00" Update puts in an empty box, is no
// change; text that is no amount is read as it stands.
QString amountRead(const QLineEdit* box)
{
    const QString t = box->text();
    if (t.isEmpty())
        return Money().toSqlText();
    const MaybeMoney m = Money::parse(t);
    return m ? m->toSqlText() : t;
}

}  // namespace

// Registers each box that can be saved under its column, with one function that reads the box and
// one that shows the column from the first row of a row set. The functions outlive this call, so
// they capture the pointers by value; the column names are string literals and last as long as the
// program. A column added here must also be listed in changedColumns.
void UnitCard::addSavedBoxes()
{
    // A box whose column is Null shows what a fresh card shows (`blank`).
    auto lineBox = [this](const char* column, QLineEdit* box, QString (*form)(const QVariant&),
                          const QString& blank = QString()) {
        m_boxes.add(
            QLatin1String(column), [box] { return box->text(); },
            [box, column, form, blank](const RowSet& unit) {
                const QVariant x = unit.value(0, QLatin1String(column));
                box->setText(x.isNull() ? blank : form(x));
            });
    };
    auto memoBox = [this](const char* column, QPlainTextEdit* box) {
        m_boxes.add(
            QLatin1String(column), [box] { return box->toPlainText(); },
            [box, column](const RowSet& unit) {
                const QVariant x = unit.value(0, QLatin1String(column));
                box->setPlainText(x.isNull() ? QString() : x.toString().trimmed());
            });
    };
    // Reads the shown text rather than the index, so a stored value missing from the list still
    // counts as the box's content.
    auto listBox = [this](const char* column, QComboBox* box, QString (*form)(const QVariant&)) {
        m_boxes.add(
            QLatin1String(column), [box] { return box->currentText(); },
            [box, column, form](const RowSet& unit) {
                const QVariant x = unit.value(0, QLatin1String(column));
                // Needed besides the blockers in fill, because a stock notice renews the box
                // without going through fill.
                const QSignalBlocker quiet(box);
                box->setEditText(x.isNull() ? QString() : form(x));
            });
    };
    // A price box that shows the stored amount already keeps its form ("0.00" for none).
    auto priceBox = [this](const char* column, QLineEdit* box) {
        // Compares amounts, not texts, by reading the box through amountRead.
        m_boxes.add(
            QLatin1String(column), [box] { return amountRead(box); },
            [box, column](const RowSet& unit) {
                const QVariant x = unit.value(0, QLatin1String(column));
                // With "150.00" in the box and 150 stored, both sides give the same text and the
                // box is left as it is; with 160 stored, it is rewritten. An empty box reads as 0,
                // so it is tested separately; otherwise a stored 0 would never be shown after
                // reset.
                if (box->text().isEmpty() || amountRead(box) != Money::fromVariant(x).toSqlText())
                    box->setText(amountText(x));
            });
    };

    lineBox("Manufacturer", m_manufacturerTxt, trimmedText);
    lineBox("Model_Name", m_modelTxt, trimmedText);
    lineBox("Serial_No", m_serialTxt, trimmedText, QStringLiteral("0"));
    memoBox("Specification", m_specTxt);
    lineBox("Location", m_locationTxt, trimmedText);
    memoBox("Fault_Report", m_faultTxt);
    priceBox("Unit_Price", m_costTxt);
    priceBox("Sales_Price", m_sellTxt);
    listBox("Grade", m_gradeCbo, asStored);
    listBox("Condition", m_conditionCbo, trimmedText);
    lineBox("Stock_Code", m_txtStockCode, asStored);
    listBox("Sub_Category", m_cboSubCategory, asStored);
    lineBox("Part_Number", m_txtPartNumber, asStored);
    lineBox("Interface", m_txtInterface, asStored);
    const char* extras[5] = {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"};
    for (int i = 0; i < 5; ++i)
        lineBox(extras[i], m_extras[i], asStored);
}

// Gives the columns whose boxes no longer hold what the card loaded, as m_boxes judges it. The
// list has to match the registrations in addSavedBoxes: a column registered there but left out
// here would never be reported as changed.
QSet<QString> UnitCard::changedColumns() const
{
    static const char* const columns[] = {"Manufacturer", "Model_Name", "Serial_No", "Specification", "Location",
                                          "Fault_Report", "Unit_Price", "Sales_Price", "Grade", "Condition",
                                          "Stock_Code", "Sub_Category", "Part_Number", "Interface", "Extra1",
                                          "Extra2", "Extra3", "Extra4", "Extra5"};
    QSet<QString> changed;
    for (const char* column : columns)
        if (m_boxes.changed(QLatin1String(column)))
            changed.insert(QLatin1String(column));
    return changed;
}

// Follows committed changes to the unit's line. Only the boxes in m_boxes are renewed; the
// delivery, the order number, the barcode and the status stay as fill left them.
void UnitCard::onStockChanged(const QList<qint64>& batchCodes)
{
    // Passes over a released unit, a card with no unit loaded (id 0) and notices for other lines,
    // so the database is read only when this unit may have changed.
    if (m_released || m_unitId == 0 || !batchCodes.contains(m_batchCode))
        return;
    auto unit = loadUnitById(*m_ctx.db, m_unitId);
    // A failed read is reported and leaves the boxes untouched. It is told apart from a read that
    // succeeds but finds no unit, which is dealt with below.
    if (!unit) {
        reportError(QStringLiteral("StockItemFrm"), QStringLiteral("RefreshList"), unit.error(), this);
        return;
    }
    // A unit that has left stock keeps what the card showed; Update then says it has gone.
    if (*unit)
        m_boxes.renewUnchanged((*unit)->row);
}

// Goes after fill, whose reset empties these boxes; a missing date or supplier therefore leaves
// its box blank.
void UnitCard::setDelivery(const PurchaseOrderInfo& po)
{
    if (!po.deliveryDate.isNull())
        m_dateTxt->setText(systemDateText(po.deliveryDate));
    if (!po.supplierNo.isNull())
        m_supplierTxt->setText(po.supplierNo.toString());
}

void UnitCard::PopSubCat(const QString& tempSubCat)
{
    // The category comes from the label on the card, not from an argument. With none shown, the
    // list is left as it stands.
    const QString category = m_categoryLbl->text();
    if (category.isEmpty())
        return;
    const QSignalBlocker block(m_cboSubCategory);
    m_cboSubCategory->clear();
    if (m_ctx.cache)
        m_cboSubCategory->addItems(m_ctx.cache->subCategoriesOf(category));
    // Only an exact match in the same case is selected: "laptop" does not find "Laptop". Then
    // findText gives -1 and the box shows no selection.
    m_cboSubCategory->setCurrentIndex(m_cboSubCategory->findText(tempSubCat, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void UnitCard::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_placed) {
        // Placed on the first show only, so a card the user has moved stays there when shown
        // again. The flag is set before placing, so a show event raised meanwhile does not place
        // it twice.
        m_placed = true;
        placeInMainWindow(this, false);
    }
}

namespace {

// Fills the card with a unit and its purchase order's delivery; no card when the registry gives
// none.
Result<UnitCard*> fillCard(AppContext& ctx, const UnitRecord& unit, bool warnMissingOrder, Right road,
                           CardOpener opener = CardOpener::Stock)
{
    // No registry, or no card from it, is not an error: the result then holds a null card, which
    // callers must test for separately from failure.
    auto* card = ctx.windows ? ctx.windows->window<UnitCard>(kUnitCardName) : nullptr;
    if (!card)
        return static_cast<UnitCard*>(nullptr);
    // The unit goes on before the order is read. If that read fails, the error is returned with
    // the card already filled but without its delivery, and the callers do not open it.
    card->fill(unit, road, opener == CardOpener::CreditNote);
    auto po = loadPurchaseOrder(*ctx.db, unit.value(QStringLiteral("PO_No")));
    if (!po)
        return po.error();
    // Three outcomes are kept apart: a failed read has returned above, an order found fills the
    // delivery, and an order not found only warns, if asked to. In the last case the card is still
    // returned and opened.
    if (*po)
        card->setDelivery(**po);
    else if (warnMissingOrder)
        ui::message(card, QStringLiteral("Purchase Order could not located."), ui::Buttons::Ok, ui::Icon::Exclamation);
    return card;
}

}  // namespace

// Loads a unit by barcode and opens its card. An ok status does not mean that a card was opened:
// it is also returned when no unit has the barcode or the registry gives no card.
Status openUnitCard(AppContext& ctx, const QString& barcode, bool released, Right road, CardOpener opener)
{
    auto unit = loadUnit(*ctx.db, barcode, released);
    if (!unit)
        return unit.error();
    if (!*unit)
        return okStatus();
    auto card = fillCard(ctx, **unit, true, road, opener);
    if (!card)
        return card.error();
    if (!*card)
        return okStatus();
    // A released unit's card is shown directly rather than through the registry's open. Its
    // subwindow is shown first, since a widget stays invisible inside a hidden parent.
    if (released) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>((*card)->parentWidget()))
            sub->show();
        (*card)->show();
    } else {
        // The registry can be used without a check here, because fillCard gives a card only when
        // there is one.
        ctx.windows->open(kUnitCardName);
    }
    return okStatus();
}

// For a caller that already holds the unit, so nothing is looked up by barcode. The opener stays
// at its default, Stock, so the card gets the rights of one not opened from a credit note, and the
// caller decides whether a missing order is told.
Status showUnitOnCard(AppContext& ctx, const UnitRecord& unit, bool warnMissingOrder, Right road)
{
    auto card = fillCard(ctx, unit, warnMissingOrder, road);
    if (!card)
        return card.error();
    if (*card)
        ctx.windows->open(kUnitCardName);
    return okStatus();
}
