#include "stock/windows/UnitCard.h"

#include "ui/WindowHelpers.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "ui/WindowRegistry.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockWindows.h"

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
QComboBox* readOnlyCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setReadOnly(true);
    return c;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int lines)
{
    auto* e = namedMemo(parent, name, true);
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
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);
    return g;
}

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
    if (m_ctx.cache) {
        m_gradeCbo->addItems(m_ctx.cache->gradeList);
        m_conditionCbo->addItems(m_ctx.cache->conditionList);
    }
    reset();
    applyRights(false);
    connectActions();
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
    m_cboSubCategory = readOnlyCombo(model, "cboSubCategory");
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
    m_gradeCbo = readOnlyCombo(item, "gradeCbo");
    m_conditionCbo = readOnlyCombo(item, "conditionCbo");
    m_faultTxt = memo(item, "faultTxt", 3);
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
    for (QPushButton* b : {cancelCbt, cbtDespatch, m_cbtUpdate, cbtAddSame, m_cbtRelease, m_cbtPrint, m_cbtAddOrder})
        buttons->addWidget(b);
    buttons->addStretch(1);

    return buttons;
}

void UnitCard::reset()
{
    for (QLineEdit* e : {m_dateTxt, m_poNumTxt, m_supplierTxt, m_manufacturerTxt, m_modelTxt, m_sellTxt, m_costTxt,
                         m_txtStockCode, m_txtPartNumber, m_txtInterface, m_txtBatchCode, m_locationTxt, m_barcodeTxt})
        e->clear();
    for (QLineEdit* e : m_extras)
        e->clear();
    m_serialTxt->setText(QStringLiteral("0"));
    for (QLabel* l : {m_engineerLbl, m_categoryLbl, m_lblStatus})
        l->clear();
    m_specTxt->clear();
    m_faultTxt->clear();
    m_cboSubCategory->clear();
    m_cboSubCategory->setEditText(QString());
    m_gradeCbo->setCurrentIndex(-1);
    m_gradeCbo->setEditText(QString());
    m_conditionCbo->setCurrentIndex(-1);
    m_conditionCbo->setEditText(QString());
    m_cbtUpdate->setText(QStringLiteral("Unlock"));
    m_cbtRelease->setText(QStringLiteral("Release"));
    setEditable(false);
}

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

void UnitCard::fill(const UnitRecord& unit, bool fromCredit)
{
    reset();
    m_unitId = unit.value(QStringLiteral("id")).toLongLong();
    m_released = unit.released;
    applyRights(fromCredit);
    const QSignalBlocker a(m_cboSubCategory);
    const QSignalBlocker b(m_gradeCbo);
    const QSignalBlocker c(m_conditionCbo);
    auto v = [&](const char* column) { return unit.value(QLatin1String(column)); };
    auto asText = [&](QLineEdit* e, const char* column) {
        if (const QVariant x = v(column); !x.isNull())
            e->setText(x.toString());
    };
    auto trimmed = [&](QLineEdit* e, const char* column) {
        if (const QVariant x = v(column); !x.isNull())
            e->setText(x.toString().trimmed());
    };
    auto trimmedLabel = [&](QLabel* l, const char* column) {
        if (const QVariant x = v(column); !x.isNull())
            l->setText(x.toString().trimmed());
    };
    auto amount = [&](QLineEdit* e, const char* column) {
        if (const QVariant x = v(column); !x.isNull())
            e->setText(plainAmountText(x, QLocale()));
    };

    asText(m_poNumTxt, "PO_No");
    trimmedLabel(m_engineerLbl, "Engineer");
    trimmedLabel(m_categoryLbl, "Category");
    PopSubCat(QString());
    trimmed(m_manufacturerTxt, "Manufacturer");
    trimmed(m_modelTxt, "Model_Name");
    trimmed(m_serialTxt, "Serial_No");
    if (const QVariant x = v("Specification"); !x.isNull())
        m_specTxt->setPlainText(x.toString().trimmed());
    trimmed(m_barcodeTxt, "Barcode_No");
    trimmed(m_locationTxt, "Location");
    if (const QVariant x = v("Fault_Report"); !x.isNull())
        m_faultTxt->setPlainText(x.toString().trimmed());
    amount(m_costTxt, "Unit_Price");
    amount(m_sellTxt, "Sales_Price");
    if (const QVariant x = v("Grade"); !x.isNull())
        m_gradeCbo->setEditText(x.toString());
    if (const QVariant x = v("Condition"); !x.isNull())
        m_conditionCbo->setEditText(x.toString().trimmed());
    asText(m_txtBatchCode, "Batch_Code");
    trimmedLabel(m_lblStatus, "Status");
    if (unit.released)
        m_cbtRelease->setText(QStringLiteral("Restock"));
    asText(m_txtStockCode, "Stock_Code");
    if (const QVariant x = v("Sub_Category"); !x.isNull())
        m_cboSubCategory->setEditText(x.toString());
    asText(m_txtPartNumber, "Part_Number");
    asText(m_txtInterface, "Interface");
    const char* extras[5] = {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"};
    for (int i = 0; i < 5; ++i)
        asText(m_extras[i], extras[i]);
}

void UnitCard::setDelivery(const PurchaseOrderInfo& po)
{
    if (!po.deliveryDate.isNull())
        m_dateTxt->setText(systemDateText(po.deliveryDate));
    if (!po.supplierNo.isNull())
        m_supplierTxt->setText(po.supplierNo.toString());
}

void UnitCard::PopSubCat(const QString& tempSubCat)
{
    const QString category = m_categoryLbl->text();
    if (category.isEmpty())
        return;
    const QSignalBlocker block(m_cboSubCategory);
    m_cboSubCategory->clear();
    if (m_ctx.cache)
        m_cboSubCategory->addItems(m_ctx.cache->subCategoriesOf(category));
    m_cboSubCategory->setCurrentIndex(m_cboSubCategory->findText(tempSubCat, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void UnitCard::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_placed) {
        m_placed = true;
        placeInMainWindow(this, false);
    }
}

namespace {

// Fills the card with a unit and its purchase order's delivery; no card when the registry gives
// none.
Result<UnitCard*> fillCard(AppContext& ctx, const UnitRecord& unit, bool warnMissingOrder,
                           CardOpener opener = CardOpener::Stock)
{
    auto* card = ctx.windows ? ctx.windows->window<UnitCard>(kUnitCardName) : nullptr;
    if (!card)
        return static_cast<UnitCard*>(nullptr);
    card->fill(unit, opener == CardOpener::CreditNote);
    auto po = loadPurchaseOrder(*ctx.db, unit.value(QStringLiteral("PO_No")));
    if (!po)
        return po.error();
    if (*po)
        card->setDelivery(**po);
    else if (warnMissingOrder)
        ui::message(card, QStringLiteral("Purchase Order could not located."), ui::Buttons::Ok, ui::Icon::Exclamation);
    return card;
}

}  // namespace

Status openUnitCard(AppContext& ctx, const QString& barcode, bool released, CardOpener opener)
{
    auto unit = loadUnit(*ctx.db, barcode, released);
    if (!unit)
        return unit.error();
    if (!*unit)
        return okStatus();
    auto card = fillCard(ctx, **unit, true, opener);
    if (!card)
        return card.error();
    if (!*card)
        return okStatus();
    if (released) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>((*card)->parentWidget()))
            sub->show();
        (*card)->show();
    } else {
        ctx.windows->open(kUnitCardName);
    }
    return okStatus();
}

Status showUnitOnCard(AppContext& ctx, const UnitRecord& unit, bool warnMissingOrder)
{
    auto card = fillCard(ctx, unit, warnMissingOrder);
    if (!card)
        return card.error();
    if (*card)
        ctx.windows->open(kUnitCardName);
    return okStatus();
}
