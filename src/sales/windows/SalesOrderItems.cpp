#include "sales/windows/SalesOrderWindow.h"

#include "core/LookupCache.h"
#include "core/db/DataQueries.h"
#include "sales/rules/InvoiceFigures.h"
#include "ui/AppContext.h"
#include "ui/DropDownCombo.h"
#include "ui/ErrorBox.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {
const QString kModule = QStringLiteral("SalesOrderFrm");
const QString kDirect = QStringLiteral("DIRECT");
}  // namespace

// ---------------------------------------------------------------- the item grid

void SalesOrderWindow::SetSOItems()
{
    ui::BusyCursor busy;
    for (QLineEdit* e : {m_txtCell, m_txtSpecCell}) {
        e->hide();
        // A kept text belongs to the rows it was typed over: a refill drops it.
        e->clear();
        e->setProperty("itemId", QVariant());
    }
    RowSetModel* model = m_itemGrid->rows();
    if (m_txtSalesOrderNo->text().isEmpty() || currentSONum() <= 0) {
        model->clear();
        m_lblItems->clear();
        ComboPosition();
        return;
    }
    auto items = sales::orderItems(*m_ctx.db, currentSONum());
    if (!items) {
        ui::message(this, QStringLiteral("Error in SalesOrderFrm.SetSOItems : %1 : %2")
                              .arg(items.error().number)
                              .arg(items.error().description));
        return;
    }
    model->setRows(std::move(*items));
    model->setMoneyColumns({model->columnIndex(QStringLiteral("Unit_Price")), model->columnIndex(QStringLiteral("Sales_Price"))});
    m_lblItems->setText(model->rowCount() > 0 ? QStringLiteral("Items: %1").arg(model->rowCount()) : QString());
    for (const char* hidden : {"id", "Batch_Code", "Direct"})
        m_itemGrid->setColumnHidden(model->columnIndex(QLatin1String(hidden)), true);
    m_itemGrid->horizontalHeader()->setSectionResizeMode(model->columnIndex(QStringLiteral("Specification")),
                                                         QHeaderView::Stretch);
    m_itemGrid->setColumnWidth(model->columnIndex(QStringLiteral("Multi_Item")), 8);
    m_itemGrid->setRowHeightTwips(315);
    auto status = sales::orderStatus(*m_ctx.db, currentSONum());
    if (!status || *status != QLatin1String("Complete"))
        ComboPosition();
}

void SalesOrderWindow::ComboPosition()
{
    for (const QPointer<QComboBox>& c : m_supplierCombos)
        delete c.data();
    m_supplierCombos.clear();
    RowSetModel* model = m_itemGrid->rows();
    const int column = model->columnIndex(QStringLiteral("Supplier_No"));
    if (column < 0)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        auto* combo = new DropDownCombo;
        combo->setObjectName(QStringLiteral("CombSupplier_%1").arg(row + 1));
        combo->setProperty("itemId", model->value(row, QStringLiteral("id")));
        setComboDropWidth(combo, 200);
        // Until the kept contacts are in, the box shows the unit's supplier by its number.
        const QString supplier = model->value(row, column).toString().trimmed();
        if (!supplier.isEmpty())
            combo->addItem(supplier, supplier);
        combo->setCurrentIndex(supplier.isEmpty() ? -1 : 0);
        // The list is current as it drops down: a supplier added elsewhere is offered too.
        connect(combo, &DropDownCombo::aboutToDropDown, this, [this, combo] {
            const QString shown = combo->currentData().toString();
            ui::whenContactsIn(*m_ctx.cache, combo, [this, combo, shown] { fillSupplierCombo(combo, shown); });
        });
        connect(combo, &QComboBox::activated, this, [this, combo] { supplierChosen(combo); });
        m_itemGrid->setIndexWidget(model->index(row, column), combo);
        m_supplierCombos.append(combo);
    }
    // A unit's supplier that this workstation's list does not hold (one added on another
    // workstation) is heard of first, so that it is shown.
    m_ctx.cache->keepCurrent();
    ui::whenContactsIn(*m_ctx.cache, m_itemGrid, [this] {
        for (const QPointer<QComboBox>& combo : std::as_const(m_supplierCombos))
            if (combo)
                fillSupplierCombo(combo, combo->currentData().toString());
    });
}

// The kept suppliers by name, each carrying its account, and DIRECT after them for a line
// supplied direct; `supplier` (an account or DIRECT) chosen, none when the list does not hold it.
void SalesOrderWindow::fillSupplierCombo(QComboBox* combo, const QString& supplier)
{
    ui::showKeptNames(combo, *m_ctx.cache, KeptContacts::Kind::Supplier, KeptNamesModel::Shown::Names, {kDirect});
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(ui::rowOfNumber(combo, supplier));
}

void SalesOrderWindow::supplierChosen(QComboBox* combo)
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    const Status s = sales::setItemSupplier(*m_ctx.db, m_ctx.session, currentSONum(),
                                            combo->property("itemId").toLongLong(), combo->currentData().toString());
    if (!s)
        showRefusal(s.error(), QStringLiteral("CombSupplier_Click"));
}

// Opens a cell editor on `row`; a text kept for another unit is stored for that unit first.
void SalesOrderWindow::openEditor(QLineEdit* editor, int row, const char* column)
{
    RowSetModel* model = m_itemGrid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    m_txtCell->hide();
    m_txtSpecCell->hide();
    commitKeptEditor(editor, row);
    if (row >= model->rowCount())
        return;
    const QModelIndex cell = model->index(row, model->columnIndex(QLatin1String(column)));
    editor->setGeometry(m_itemGrid->visualRect(cell).adjusted(0, 0, -1, -1));
    // The price editor is a box like any other: it shows the price as it reads it back.
    editor->setText(editor == m_txtCell ? numbox::text(Money::fromVariant(model->value(row, QString::fromLatin1(column))))
                                        : model->data(cell).toString());
    editor->setProperty("shown", editor->text());
    editor->setProperty("itemId", model->value(row, QStringLiteral("id")));
    editor->setProperty("column", QLatin1String(column));
    editor->show();
    editor->raise();
    editor->setFocus();
    editor->selectAll();
}

void SalesOrderWindow::commitKeptEditor(QLineEdit* editor, int openingRow)
{
    const QVariant kept = editor->property("itemId");
    if (!kept.isValid() || kept == m_itemGrid->rows()->value(openingRow, QStringLiteral("id")))
        return;
    if (editor == m_txtCell)
        UpdateItemPrice();
    else
        UpdateItemSpec();
}

namespace {
// The grid row of an item, -1 when it is not listed.
int rowOfItem(RowSetModel* model, const QVariant& id)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->value(r, QStringLiteral("id")) == id)
            return r;
    return -1;
}
}  // namespace

bool SalesOrderWindow::UpdateItemPrice()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    RowSetModel* model = m_itemGrid->rows();
    const QVariant id = m_txtCell->property("itemId");
    const int row = rowOfItem(model, id);
    if (row < 0)
        return false;
    if (m_txtCell->text() == m_txtCell->property("shown").toString())
        return false;
    const auto price = numbox::read(m_txtCell->text());
    if (!price)
        return false;
    const Status s = sales::setItemPrice(*m_ctx.db, m_ctx.session, currentSONum(), id.toLongLong(), *price);
    if (!s) {
        if (sales::isRefusal(s.error()))
            ui::message(this, s.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
        else
            reportError(kModule, QStringLiteral("UpdateItemPrice"), s.error(), this);
    }
    SetSOItems();
    return true;
}

bool SalesOrderWindow::UpdateItemSpec()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    RowSetModel* model = m_itemGrid->rows();
    const QVariant id = m_txtSpecCell->property("itemId");
    const int row = rowOfItem(model, id);
    if (row < 0)
        return false;
    if (m_txtSpecCell->text() == model->value(row, QStringLiteral("Specification")).toString())
        return false;
    const Status s = sales::setItemSpecification(*m_ctx.db, m_ctx.session, currentSONum(), id.toLongLong(),
                                                 m_txtSpecCell->text());
    if (!s)
        showRefusal(s.error(), QStringLiteral("UpdateItemSpec"));
    SetSOItems();
    return true;
}

void SalesOrderWindow::itemClicked(int row, Qt::KeyboardModifiers mods)
{
    RowSetModel* model = m_itemGrid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    m_txtCell->hide();
    m_txtSpecCell->hide();
    if (mods == Qt::ControlModifier) {
        openEditor(m_txtSpecCell, row, "Specification");
        return;
    }
    if (mods != Qt::NoModifier)
        return;
    const qint64 id = model->value(row, QStringLiteral("id")).toLongLong();
    if (auto notes = sales::itemNotes(*m_ctx.db, currentSONum(), id); notes)
        m_txtItemNotes->setPlainText(*notes);
    m_notesItem = id;
}

void SalesOrderWindow::updateNotes()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // The notes go to the unit they were shown for, and only while it is listed on this order.
    if (m_notesItem == 0 || rowOfItem(m_itemGrid->rows(), m_notesItem) < 0)
        return;
    const Status s = sales::setItemNotes(*m_ctx.db, m_ctx.session, currentSONum(), m_notesItem,
                                         m_txtItemNotes->toPlainText());
    if (!s)
        showRefusal(s.error(), QStringLiteral("cbtUpdateNotes"));
}

bool SalesOrderWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_itemGrid->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QModelIndex at = m_itemGrid->indexAt(me->position().toPoint());
        if (me->button() == Qt::LeftButton && at.isValid()) {
            itemClicked(at.row(), me->modifiers());
        } else {
            m_txtCell->hide();
            m_txtSpecCell->hide();
        }
    } else if ((watched == m_txtCell || watched == m_txtSpecCell) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_txtCell) {
                UpdateItemPrice();
                AddItemValues();
            } else {
                UpdateItemSpec();
            }
            return true;
        }
    } else if (watched->objectName() == QLatin1String("SOFrames_2") && e->type() == QEvent::MouseButtonPress) {
        m_findCust[1]->setChecked(false);
        m_custLst[1]->hide();
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- totals

sales::Pricing SalesOrderWindow::pricingFromBoxes() const
{
    sales::Pricing p;
    p.taxCode = m_cboSalesTax->currentIndex() >= 0 ? m_cboSalesTax->currentText() : salesTaxCode;
    p.carriageTaxCode = m_cboCarrTax->currentIndex() >= 0 ? m_cboCarrTax->currentText() : carrTaxCode;
    p.paymentType = m_cboPaymentType->currentText();
    p.carriage = numbox::read(m_txtCarriageNet->text()).value_or(Money());
    p.surchargePercent = numbox::read(m_txtSurchargePercent->text());
    return p;
}

void SalesOrderWindow::showTotals(const sales::OrderTotals& t, bool carriageToo)
{
    m_txtTotalsNet->setText(numbox::text(t.net));
    m_txtTotalsVAT->setText(numbox::text(t.salesVat));
    if (carriageToo)
        m_txtCarriageNet->setText(numbox::text(t.carriage));
    m_txtCarriageVAT->setText(numbox::text(t.carriageVat));
    m_txtSurcharge->setText(numbox::text(t.surchargeNet));
    m_txtSurVat->setText(numbox::text(t.surchargeVat));
    m_txtTotalTax->setText(numbox::text(t.totalVat));
    m_txtTotalGross->setText(numbox::text(t.gross));
    m_txtGross->setText(numbox::text(t.gross));
}

void SalesOrderWindow::showStoredTotals(const sales::OrderTotals& t, const sales::Pricing& asShown, bool carriageToo)
{
    showTotals(t, carriageToo);
    if (asShown.surchargePercent != t.surchargePercent)
        m_txtSurchargePercent->setText(numbox::text(t.surchargePercent, numbox::Form::Plain));
    tellSurchargeStored(asShown, t.surchargePercent);
}

// A card order the window showed at the settings' surcharge is stored at the surcharge the work
// read: another workstation's Apply in between is said as it is stored, with both percentages.
void SalesOrderWindow::tellSurchargeStored(const sales::Pricing& asShown, Money stored)
{
    if (!asShown.surchargePercent || *asShown.surchargePercent == stored ||
        !orders::atSettingsSurcharge(asShown.paymentType, asShown.surchargePercent, false))
        return;
    ui::message(this, sales::surchargeNowMessage(*asShown.surchargePercent, stored), ui::Buttons::Ok,
                ui::Icon::Information, QStringLiteral("Card Surcharge"));
}

void SalesOrderWindow::AddItemValues() { storeTotalsFromBoxes(); }

DbError SalesOrderWindow::storeTotalsFromBoxes()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (!ownsOrder() || currentSONum() < 1)
        return {};
    ui::BusyCursor busy;
    const sales::TaxTable taxes = sales::taxTableOf(*m_ctx.cache);
    const sales::Pricing shown = pricingFromBoxes();
    auto t = sales::storeTotals(*m_ctx.db, m_ctx.session, currentSONum(), shown, taxes, &m_stamp);
    if (!t) {
        showRefusal(t.error(), QStringLiteral("AddItemValues"), QStringLiteral("Invalid Entry"));
        return t.error();
    }
    showStoredTotals(*t, shown);
    return {};
}

// Opening an order shows the totals of its items under its stored pricing and writes nothing. An
// order handed over or invoiced keeps the rates it was handed over with.
void SalesOrderWindow::showTotalsOnLoad()
{
    const sales::Pricing p = pricingFromBoxes();
    if (!p.surchargePercent)
        return;
    auto t = sales::previewTotals(*m_ctx.db, currentSONum(), p, sales::taxTableOf(*m_ctx.cache),
                                  sales::totalsLines(m_itemGrid->rows()->table().toRowSet()));
    if (t)
        showTotals(*t);
    else if (sales::isRefusal(t.error()))
        // Priced at a code the list no longer holds: the boxes keep what the order stored, and the
        // user is told why nothing is worked out again, rather than shown VAT at another rate.
        ui::message(this, t.error().description, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
}

// Items another window put on the order are totalled with this window's boxes (the carriage
// typed here, the payment type chosen here), as Recalculate would, and stored.
void SalesOrderWindow::itemsChangedElsewhere()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    SetSOItems();
    if (!ownsOrder() || currentSONum() < 1)
        return;
    const sales::Pricing shown = pricingFromBoxes();
    auto t = sales::storeTotals(*m_ctx.db, m_ctx.session, currentSONum(), shown, sales::taxTableOf(*m_ctx.cache),
                                &m_stamp);
    if (t)
        showStoredTotals(*t, shown, false);
    else
        showRefusal(t.error(), QStringLiteral("AddItemValues"), QStringLiteral("Invalid Entry"));
}

void SalesOrderWindow::orderChangedElsewhere()
{
    // An order handed over keeps the totals it was handed over with.
    if (takesItems())
        itemsChangedElsewhere();
    else
        SetSOItems();
}

bool SalesOrderWindow::takesItems() const
{
    if (currentSONum() <= 0)
        return false;
    auto status = sales::orderStatus(*m_ctx.db, currentSONum());
    return status && *status == QLatin1String("Pending");
}

void SalesOrderWindow::paymentTypeChosen()
{
    ui::services().setStatusText(QString());
    const bool card = m_cboPaymentType->currentText().toUpper().contains(QLatin1String("CARD"));
    m_fraCard->setEnabled(card);
    if (card)
        m_txtSurchargePercent->setText(GetSurchargePercent());
    // An invoiced order keeps the payment type its invoice was billed with: the choice is undone.
    if (storeTotalsFromBoxes().description == sales::kInvoicedMessage &&
        m_stamp.columns.contains(QStringLiteral("Payment_Type"))) {
        const QString stored = m_stamp.columns.value(QStringLiteral("Payment_Type")).toString().trimmed();
        selectPaymentType(stored.toUpper());
        m_fraCard->setEnabled(stored.toUpper().contains(QLatin1String("CARD")));
        if (m_stamp.columns.contains(QStringLiteral("Surcharge_Percent")))
            m_txtSurchargePercent->setText(
                numbox::text(Money::fromVariant(m_stamp.columns.value(QStringLiteral("Surcharge_Percent"))),
                             numbox::Form::Plain));
    }
}

void SalesOrderWindow::surchargePercentEdited()
{
    const QString text = m_txtSurchargePercent->text();
    if (text.isEmpty() || numbox::read(text))
        return;
    ui::message(this,
                QStringLiteral("Please enter a numerical value as a percentage.\r\nDo not enter the % symbol, only use numbers"),
                ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Invalid Entry"));
    m_txtSurchargePercent->setText(QStringLiteral("0"));
}
