/*
 * Builds the window on one purchase order, fills it from the database and works out its totals as
 * the user edits. POView is the way in: it resets the controls, loads the header, then the lines,
 * and only then sets m_ready, which lets the handlers recalculate. m_poNo is the order shown, 0
 * for none. form() gathers the controls into an OrderForm, and totalsOf combines that with the
 * lines stored in the database, not with the rows of the grid. Changes made in the settings or in
 * other windows arrive as signals connected in the constructor.
 */
#include "purchasing/windows/PurchaseOrderEditor.h"

#include "core/LookupCache.h"
#include "core/Money.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/ItemGridSort.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/KeyCombo.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace purchasing;

namespace {

// The order must match both the header labels in buildLines and the list of items in RefreshList,
// since cells are placed by position. LineColumns comes last and so equals the number of columns.
enum LineColumn { Category, Manufacturer, ModelNo, Specification, Quantity, UnitPrice, Received, Id, LineColumns };

QLabel* caption(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

QComboBox* combo(QWidget* parent, const char* name, bool editable, Database* db = nullptr)
{
    auto* c = new KeyCombo(parent, db);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

// Read-only by default because these amounts are worked out; the carriage net is the one the user
// types.
QLineEdit* moneyBox(QWidget* parent, const char* name, bool readOnly = true)
{
    auto* b = namedBox(parent, name, readOnly);
    b->setAlignment(Qt::AlignRight);
    return b;
}

// The rate of a VAT combo entry in percent (its text is the rate as a box shows it, e.g. "17.5").
double rateOf(const QComboBox* c)
{
    // No entry chosen counts as 0 percent, as does a text that is no number. Totals worked out
    // that way would silently lack VAT, which is why AddItemValues calls taxCodesListed first.
    if (c->currentIndex() < 0)
        return 0.0;
    const MaybeMoney rate = numbox::read(c->currentText());
    return rate ? rate->toDouble() : 0.0;
}

}  // namespace

// Builds the controls first, then fills the lists, then resets, and connects the outside signals
// last, when every control they touch exists.
PurchaseOrderEditor::PurchaseOrderEditor(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kOrderEditorName);
    setWindowTitle(QStringLiteral("Purchase Order"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildHeader());
    layout->addWidget(buildLines(), 1);
    layout->addLayout(buildPaymentAndTotals());
    layout->addLayout(buildButtons());
    buildPopups();
    buildHeaderBoxes();
    resize(800, 420);

    // The lists must be filled before reset, which picks the first currency and the default tax
    // code from them.
    populateCombos();
    reset();
    // The lists follow what this and the other workstations change in the settings.
    connect(m_ctx.cache, &LookupCache::changed, this, [this](LookupCache::List which) {
        using L = LookupCache::List;
        // populateCombos refills the tax boxes as well, so a change of tax codes alone takes the
        // shorter way.
        if (which == L::TaxCodes)
            fillTaxCombos();
        else if (which == L::Currencies || which == L::PaymentTypes || which == L::CreditTerms)
            populateCombos();
    });
    // The order shown, changed by this workstation's work in another window (its lines added,
    // changed or deleted in the line window): see orderChangedElsewhere.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                // Notices this editor caused itself are skipped, as are those on other orders or
                // while none is shown.
                if (kind == ChangeNotices::Document::PurchaseOrder && m_ctx.db->notices().author() != this
                    && m_poNo > 0 && numbers.contains(m_poNo))
                    orderChangedElsewhere();
            });
}

// ---------------------------------------------------------------- layout

QGridLayout* PurchaseOrderEditor::buildHeader()
{
    auto* g = new QGridLayout;
    m_poDate = new QDateEdit(this);
    m_poDate->setObjectName(QStringLiteral("txtPODate"));
    m_poDate->setCalendarPopup(true);
    m_poNoBox = namedBox(this, "txtPONo", true);
    m_salesOrder = namedBox(this, "txtSalesOrder", true);
    m_supplier = namedBox(this, "supplierTxt", true);
    m_supplierButton = namedButton(this, "cbtSupplier", QStringLiteral("..."));
    m_delivery = namedBox(this, "txtDeliveryDate", true);
    m_dateButton = namedButton(this, "cbtDelDate", QStringLiteral("..."));
    m_buyer = namedBox(this, "txtBuyer", true);
    for (QPushButton* b : {m_supplierButton, m_dateButton}) {
        b->setFixedWidth(24);
        b->setCheckable(true);  // the pressed look while its list is open
    }
    // A checkable button flips its state before it emits clicked, so the toggle methods read
    // isChecked() as the state the user wants.
    connect(m_supplierButton, &QPushButton::clicked, this, &PurchaseOrderEditor::toggleSupplierList);
    connect(m_dateButton, &QPushButton::clicked, this, &PurchaseOrderEditor::toggleCalendar);

    const QList<QPair<QString, QWidget*>> boxes{{QStringLiteral("PO Date:"), m_poDate},
                                                 {QStringLiteral("PO No:"), m_poNoBox},
                                                 {QStringLiteral("Sales Order No:"), m_salesOrder},
                                                 {QStringLiteral("Supplier No:"), m_supplier},
                                                 {QStringLiteral("Delivery Date:"), m_delivery},
                                                 {QStringLiteral("Ordered By:"), m_buyer}};
    // The two small buttons take a column of their own, without a caption. Supplier stands in
    // column 3 with its button in 4, the delivery date in 5 with its button in 6, and the buyer in
    // 7.
    int col = 0;
    for (const auto& [text, box] : boxes) {
        g->addWidget(caption(this, text), 0, col);
        g->addWidget(box, 1, col);
        if (box == m_supplier)
            g->addWidget(m_supplierButton, 1, ++col);
        else if (box == m_delivery)
            g->addWidget(m_dateButton, 1, ++col);
        ++col;
    }
    return g;
}

// The grid only shows the lines: editing in place is off, and clicks and double clicks are passed
// on to lineClicked and openLine.
QWidget* PurchaseOrderEditor::buildLines()
{
    m_lines = new QTableWidget(0, LineColumns, this);
    m_lines->setObjectName(QStringLiteral("POItemsGrd"));
    m_lines->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Manufacturer"),
                                        QStringLiteral("Model_No"), QStringLiteral("Specification"),
                                        QStringLiteral("Quantity"), QStringLiteral("Unit_Price"),
                                        QStringLiteral("Received"), QStringLiteral("id")});
    m_lines->setColumnHidden(Id, true);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->verticalHeader()->hide();
    m_lines->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call above, which sets the mode of all columns and would undo this one.
    m_lines->horizontalHeader()->setSectionResizeMode(Received, QHeaderView::ResizeToContents);
    // Sorting moves rows, so a row number says nothing lasting about a line; the line's id is kept
    // in the cells for that.
    grid::sortOnHeaderClicks(m_lines);
    connect(m_lines, &QTableWidget::cellClicked, this, &PurchaseOrderEditor::lineClicked);
    connect(m_lines, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openLine(row); });
    return m_lines;
}

// Makes the payment, VAT and totals controls and connects those that make the totals change.
QGridLayout* PurchaseOrderEditor::buildPaymentAndTotals()
{
    auto* g = new QGridLayout;
    m_addItem = namedButton(this, "addItemCbt", QStringLiteral("Add New Item"));
    connect(m_addItem, &QPushButton::clicked, this, &PurchaseOrderEditor::addItem);
    m_notes = namedMemo(this, "txtNotes");
    m_notes->setFixedHeight(90);
    m_paymentType = combo(this, "cboPaymentType", true, m_ctx.db);
    m_surcharge = new QCheckBox(QStringLiteral("Add Surcharge"), this);
    m_surcharge->setObjectName(QStringLiteral("chkSurcharge"));
    m_surchargePercent = namedBox(this, "txtSurcharge");
    // Lets eventFilter recalculate when Enter is pressed in the percentage box.
    m_surchargePercent->installEventFilter(this);
    m_paymentTerm = combo(this, "cboPaymentTerm", true, m_ctx.db);
    // The two VAT boxes are not editable, because an entry carries its tax code as hidden data and
    // a typed rate would have none.
    m_salesTax = combo(this, "cboSalesTax", false);
    m_carrTax = combo(this, "cboCarrTax", false);
    m_currency = combo(this, "cboCurrency", true, m_ctx.db);
    m_net = moneyBox(this, "txtNet");
    m_tax = moneyBox(this, "txtTax");
    m_carriageNet = moneyBox(this, "txtCarriageNet", false);
    m_carriageTax = moneyBox(this, "txtCarriageTax");
    m_surchargeAmount = moneyBox(this, "txtSurchargeAmount");
    m_gross = moneyBox(this, "txtGross");
    QFont bold = m_gross->font();
    bold.setBold(true);
    m_gross->setFont(bold);
    auto* calc = namedButton(this, "cbtCalc", QStringLiteral("ReCalculate"));

    // This signal also comes when code sets the text, so paymentTypeChanged checks m_ready before
    // it recalculates.
    connect(m_paymentType, &QComboBox::currentTextChanged, this, &PurchaseOrderEditor::paymentTypeChanged);
    // clicked, unlike toggled, is not emitted by setChecked, so loading an order or taking the
    // surcharge off in code never asks for a percentage.
    connect(m_surcharge, &QCheckBox::clicked, this, &PurchaseOrderEditor::surchargeClicked);
    connect(calc, &QPushButton::clicked, this, [this] { AddItemValues(); });
    // A rate chosen counts from the next working out of the totals, as on the sales order.
    connect(m_salesTax, &QComboBox::activated, this, [this] { AddItemValues(); });
    // activated comes from the user's choice and not from an index set in code, so refilling the
    // lists does not recalculate.
    connect(m_carrTax, &QComboBox::activated, this, [this] { AddItemValues(); });

    g->addWidget(m_addItem, 0, 0);
    g->addWidget(caption(this, QStringLiteral("Notes:")), 0, 1);
    g->addWidget(m_notes, 1, 1, 4, 1);
    g->addWidget(caption(this, QStringLiteral("Payment Type:")), 0, 2);
    g->addWidget(m_paymentType, 1, 2);
    g->addWidget(m_surcharge, 2, 2);
    g->addWidget(m_surchargePercent, 3, 2);
    g->addWidget(caption(this, QStringLiteral("Payment Terms:")), 4, 2);
    g->addWidget(m_paymentTerm, 5, 2);
    g->addWidget(caption(this, QStringLiteral("Sales VAT:")), 0, 3);
    g->addWidget(m_salesTax, 1, 3);
    g->addWidget(caption(this, QStringLiteral("Carriage VAT:")), 2, 3);
    g->addWidget(m_carrTax, 3, 3);
    g->addWidget(caption(this, QStringLiteral("Currency:")), 4, 3);
    g->addWidget(m_currency, 5, 3);
    g->addWidget(caption(this, QStringLiteral("Net:")), 0, 4);
    g->addWidget(m_net, 1, 4);
    g->addWidget(caption(this, QStringLiteral("VAT:")), 0, 5);
    g->addWidget(m_tax, 1, 5);
    g->addWidget(caption(this, QStringLiteral("Carriage Net:")), 2, 4);
    g->addWidget(m_carriageNet, 3, 4);
    g->addWidget(caption(this, QStringLiteral("Carriage VAT:")), 2, 5);
    g->addWidget(m_carriageTax, 3, 5);
    g->addWidget(calc, 4, 4);
    g->addWidget(caption(this, QStringLiteral("Surcharge:")), 4, 5);
    g->addWidget(m_surchargeAmount, 5, 5);
    auto* grossCaption = caption(this, QStringLiteral("Gross:"));
    grossCaption->setFont(bold);
    g->addWidget(grossCaption, 6, 4, Qt::AlignRight);
    g->addWidget(m_gross, 6, 5);
    return g;
}

QHBoxLayout* PurchaseOrderEditor::buildButtons()
{
    auto* h = new QHBoxLayout;
    // Serves the buttons whose slot takes no argument. Save is made by hand below because it
    // passes a value and is bold.
    auto add = [&](const char* name, const QString& text, void (PurchaseOrderEditor::*slot)()) {
        auto* b = namedButton(this, name, text, 70);
        connect(b, &QPushButton::clicked, this, slot);
        h->addWidget(b);
        return b;
    };
    add("cbtCancel", QStringLiteral("Close"), &PurchaseOrderEditor::closeWindow);
    add("cbtDelete", QStringLiteral("Delete"), &PurchaseOrderEditor::deleteOrder);
    add("cbtPrint", QStringLiteral("Print"), &PurchaseOrderEditor::print);
    add("cmdEmail", QStringLiteral("Email"), &PurchaseOrderEditor::email);
    auto* save = namedButton(this, "finishCbt", QStringLiteral("Save"), 70);
    QFont bold = save->font();
    bold.setBold(true);
    save->setFont(bold);
    // The explicit this-> is needed, since the local button named save hides the method.
    connect(save, &QPushButton::clicked, this, [this] { this->save(true); });
    h->addWidget(save);
    add("cbtComplete", QStringLiteral("Complete"), &PurchaseOrderEditor::complete);
    h->addStretch();
    return h;
}

// The supplier list and the calendar are plain children outside the layout. They are placed when
// they open, and choosing from one closes it and releases its button.
void PurchaseOrderEditor::buildPopups()
{
    m_supplierList = ui::keptNamesList(this, QStringLiteral("lstSupplier"), m_ctx.cache, KeptContacts::Kind::Supplier);
    // The box takes the supplier's number from the model, not the name shown in the list.
    connect(m_supplierList, &QListView::doubleClicked, this, [this](const QModelIndex& item) {
        m_supplier->setText(item.data(KeptNamesModel::NumberRole).toString());
        m_supplierList->hide();
        m_supplierButton->setChecked(false);
    });
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("delCal"));
    m_calendar->hide();
    // The date is kept in m_deliveryDate and the box merely displays it. form() reads the member,
    // so nothing depends on turning a short local date text back into a date.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) {
        m_deliveryDate = d;
        m_delivery->setText(QLocale().toString(d, QLocale::ShortFormat));
        m_calendar->hide();
        m_dateButton->setChecked(false);
    });
}

// ---------------------------------------------------------------- loading

void PurchaseOrderEditor::fillTaxCombos()
{
    const LookupCache& c = *m_ctx.cache;
    for (QComboBox* tax : {m_salesTax, m_carrTax}) {
        // Keeps the handlers quiet while the list is emptied and filled again.
        const QSignalBlocker block(tax);
        // The code to show again is the one chosen in the box. With nothing chosen it is the open
        // order's stored code, so a code that returns to the tax list is selected again on the
        // next refill.
        const QString shown = tax->currentIndex() >= 0 ? tax->currentData().toString()
                              : m_poNo > 0 ? (tax == m_salesTax ? m_header.taxCode : m_header.carrTaxCode).trimmed()
                                           : QString();
        // An entry shows the rate and carries the code as data. Two codes may have the same rate,
        // so the selection is found again by code. Rows with a blank code are left out.
        tax->clear();
        for (const auto& row : c.taxCodeList)
            if (!row[0].toString().trimmed().isEmpty())
                tax->addItem(numbox::fromStored(row[1].toString().trimmed()), row[0].toString().trimmed());
        // No code to keep selects the first entry, if there is one. A code that is no longer
        // listed gives -1 from findData, so the box stays empty instead of showing another code's
        // rate; taxCodesListed looks for exactly that.
        tax->setCurrentIndex(shown.isEmpty() ? (tax->count() > 0 ? 0 : -1) : tax->findData(shown));
    }
}

// False when a VAT box is empty although the order has a stored code for it, after telling the
// user and moving the focus there. An order without a stored code passes, and its rate counts as
// 0.
bool PurchaseOrderEditor::taxCodesListed()
{
    for (const auto& [tax, code] : {std::pair{m_salesTax, m_header.taxCode}, std::pair{m_carrTax, m_header.carrTaxCode}})
        if (tax->currentIndex() < 0 && !code.trimmed().isEmpty()) {
            ui::message(this, LookupCache::unknownTaxCodeMessage(code), ui::Buttons::Ok, ui::Icon::Exclamation,
                        QStringLiteral("Invalid Entry"));
            tax->setFocus();
            return false;
        }
    return true;
}

// Refills the drop-down lists from the cache without losing what the user has chosen or typed.
void PurchaseOrderEditor::populateCombos()
{
    const LookupCache& c = *m_ctx.cache;
    fillTaxCombos();
    // A list read again keeps the text its box shows.
    auto fill = [](QComboBox* box, const QVariantList& list) {
        // Emptying the payment types would otherwise run paymentTypeChanged on a blank text and
        // could take the surcharge off.
        const QSignalBlocker block(box);
        const QString shown = box->currentText();
        // An editable box without a selected entry holds typed text, or nothing. It is put back as
        // typed text below even if an entry now matches it.
        const bool edited = box->isEditable() && box->currentIndex() < 0;
        box->clear();
        for (const QVariant& v : list)
            if (!v.toString().isEmpty())
                box->addItem(v.toString());
        const int i = box->findText(shown, Qt::MatchExactly);
        if (i >= 0 && !edited)
            box->setCurrentIndex(i);
        else if (box->isEditable()) {
            // The order matters: setting the index to -1 clears the text, so the text is written
            // back afterwards.
            box->setCurrentIndex(-1);
            box->setEditText(shown);
        }
    };
    fill(m_currency, c.currencyList);
    fill(m_paymentType, c.paymentTypeList);
    fill(m_paymentTerm, c.creditTermList);
}

// Brings the window to the state of no order shown. POView starts with it, so nothing of the
// previous order is left if the new one cannot be loaded.
void PurchaseOrderEditor::reset()
{
    // Cleared first, so that handlers set off by the changes below do not recalculate.
    m_ready = false;
    m_poNo = 0;
    m_header = {};
    m_stamp = {};
    m_deliveryDate = {};
    for (QLineEdit* b : {m_poNoBox, m_salesOrder, m_supplier, m_delivery, m_buyer, m_surchargePercent})
        b->clear();
    for (QLineEdit* b : {m_net, m_tax, m_carriageNet, m_carriageTax, m_surchargeAmount, m_gross})
        b->setText(numbox::text(Money()));
    m_notes->clear();
    {
        const QSignalBlocker b1(m_paymentType), b2(m_paymentTerm), b3(m_currency), b4(m_salesTax), b5(m_carrTax);
        m_paymentType->setCurrentIndex(-1);
        m_paymentType->setEditText({});
        m_paymentTerm->setCurrentIndex(-1);
        m_paymentTerm->setEditText({});
        m_currency->setCurrentIndex(m_currency->count() > 0 ? 0 : -1);
        // The default tax code, else the second rate as the lists have always offered it.
        for (QComboBox* tax : {m_salesTax, m_carrTax}) {
            // Without a listed default, three codes give index 1, a single code gives 0, and an
            // empty list gives -1, which selects nothing.
            int i = tax->findData(m_ctx.cache->defaultTaxCode.trimmed());
            if (i < 0)
                i = tax->count() > 1 ? 1 : tax->count() - 1;
            tax->setCurrentIndex(i);
        }
    }
    // Done by hand because the payment type's signal was blocked above, so paymentTypeChanged did
    // not adjust the box.
    m_surcharge->setChecked(false);
    m_surcharge->setEnabled(false);
    m_poDate->setDate(QDate::currentDate());
    m_poDate->setReadOnly(false);
    m_lines->setRowCount(0);
    // Lines show in the order they were added until a header is clicked.
    grid::forgetSort(m_lines);
    m_supplierList->hide();
    m_calendar->hide();
    m_supplierButton->setChecked(false);
    m_dateButton->setChecked(false);
}

// Keeps the right this window was opened with, which newOrder hands to createOrder, and passes it
// to the window registry when there is one.
void PurchaseOrderEditor::setRoad(Right road)
{
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

// The order is inserted at once, so it has a number before the user enters anything. If the insert
// is refused, the order shown before stays.
void PurchaseOrderEditor::newOrder()
{
    ui::BusyCursor busy;
    m_walk.clear();
    auto po = createOrder(*m_ctx.db, m_ctx.session, m_road, QDateTime::currentDateTime());
    if (!po) {
        reportRefusalOrError(objectName(), QStringLiteral("POrderInit"), po.error(), this);
        return;
    }
    POView(*po);
    // Set after POView, which clears the flag for the order it opens.
    m_newUnsaved = true;
    // The date of a new order may be changed until it is saved.
    m_poDate->setReadOnly(false);
}

// Shows a stored order. If loading fails or the order is gone, the window stays reset, with m_poNo
// at 0 and m_ready false, so AddItemValues does nothing and a surcharge click is undone.
void PurchaseOrderEditor::POView(qint64 poNo)
{
    ui::BusyCursor busy;
    reset();
    m_newUnsaved = false;
    auto h = loadOrder(*m_ctx.db, poNo);
    if (!h) {
        reportError(objectName(), QStringLiteral("POView"), h.error(), this);
        return;
    }
    if (!h->has_value()) {
        ui::message(this, QStringLiteral("This Purchase Order does not exist!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Number"));
        return;
    }
    // The header goes in before the lines, as RefreshList loads nothing while m_poNo is 0.
    fillFrom(**h);
    RefreshList();
    // Set once everything is in place, so a payment type written while filling does not start a
    // recalculation.
    m_ready = true;
    sayWhenTotalsCannotBeShown();
}

// An order whose lines were written before their totals were bounded may hold lines no totals
// can be worked out from: its boxes would show 0.00 (nothing stored) as if that were its total.
void PurchaseOrderEditor::sayWhenTotalsCannotBeShown()
{
    // Without lines, or with a carriage that is no amount, there is nothing to judge here.
    if (m_lines->rowCount() == 0 || !parseCarriage(m_carriageNet->text()))
        return;
    // This is a trial run: its result is thrown away, and only a refusal leads to the message.
    // Other errors pass without a word.
    auto t = totalsOf(*m_ctx.db, m_poNo, form());
    if (t || t.error().kind != DbError::Kind::Refused)
        return;
    // The carriage net keeps its text, because it is entered and not worked out from the lines.
    for (QLineEdit* b : {m_net, m_tax, m_carriageTax, m_surchargeAmount, m_gross})
        b->clear();
    ui::message(this, totalsNotShownMessage(m_poNo), ui::Buttons::Ok, ui::Icon::Exclamation,
                QStringLiteral("Purchase Order"));
}

// Lines are added only to a pending order.
void PurchaseOrderEditor::applyStatus() { m_addItem->setEnabled(m_header.status == kPending); }

// Reads the lines from the database again and rebuilds the grid, keeping its sort order and
// selection.
void PurchaseOrderEditor::RefreshList()
{
    const UpdatesSuspender suspend(m_lines);
    // The line selected (a received box just ticked, a line another workstation changed) is
    // selected again, and shown, wherever the lines now stand.
    const QTableWidgetItem* selected = m_lines->currentItem();
    // 0 stands for no selection.
    const qint64 keep = selected ? selected->data(Qt::UserRole).toLongLong() : 0;
    const int keepColumn = selected ? selected->column() : 0;
    m_lines->setRowCount(0);
    if (m_poNo == 0)
        return;
    auto lines = loadLines(*m_ctx.db, m_poNo);
    if (!lines) {
        reportError(objectName(), QStringLiteral("RefreshList"), lines.error(), this);
        return;
    }
    m_lines->setRowCount(int(lines->size()));
    const QColor window = QApplication::palette().color(QPalette::Base);
    for (int r = 0; r < lines->size(); ++r) {
        const LineRow& l = lines->at(r);
        // The quantity, the price and the id sort by their values (a grouped "1.299,90" is no
        // number to a text comparison); the rest as text.
        const QList<QTableWidgetItem*> items{grid::textItem(l.category),      grid::textItem(l.manufacturer),
                                             grid::textItem(l.modelNo),       grid::textItem(l.specification),
                                             grid::countItem(l.quantity),     grid::amountItem(l.unitPrice),
                                             grid::textItem(QString()),       grid::countItem(l.id)};
        for (int c = 0; c < LineColumns; ++c) {
            // Stored on all cells of the row, so whichever cell is clicked or current leads to the
            // line.
            items[c]->setData(Qt::UserRole, l.id);
            m_lines->setItem(r, c, items[c]);
        }
        m_lines->item(r, Received)->setCheckState(l.received ? Qt::Checked : Qt::Unchecked);
        // Without the user-checkable flag a click does not flip the tick by itself; it arrives in
        // lineClicked instead.
        m_lines->item(r, Received)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QTableWidgetItem* cat = m_lines->item(r, Category);
        // A line not yet received stands out by a red category cell.
        cat->setBackground(l.received ? window : QColor(255, 0, 0));
        cat->setForeground(l.received ? QApplication::palette().color(QPalette::Text)
                                      : QApplication::palette().color(QPalette::HighlightedText));
    }
    // Sorting comes after filling, and the search for the kept line comes after sorting, because
    // rows move here. If that line was deleted meanwhile, the loop finds nothing and selects
    // nothing.
    grid::sortAgain(m_lines);
    for (int r = 0; keep != 0 && r < m_lines->rowCount(); ++r)
        if (m_lines->item(r, 0)->data(Qt::UserRole).toLongLong() == keep) {
            m_lines->setCurrentCell(r, keepColumn);
            m_lines->scrollToItem(m_lines->item(r, keepColumn));
            break;
        }
}

// ---------------------------------------------------------------- totals

OrderForm PurchaseOrderEditor::form() const
{
    OrderForm f;
    // The date box holds no time, so the stored one is carried over: an order made at 14:35 keeps
    // 14:35 when its day is changed. Without a valid stored date it is midnight.
    f.poDate = QDateTime(m_poDate->date(), m_header.poDate.isValid() ? m_header.poDate.time() : QTime(0, 0));
    f.deliveryDate = m_deliveryDate;
    f.supplierNo = m_supplier->text();
    f.paymentType = m_paymentType->currentText();
    f.paymentTerms = m_paymentTerm->currentText();
    f.currency = m_currency->currentText();
    f.orderedBy = m_buyer->text();
    f.notes = m_notes->toPlainText();
    f.carriageNetText = m_carriageNet->text();
    // A VAT box with nothing selected gives an empty code here and a rate of 0 below.
    f.taxCode = m_salesTax->currentData().toString();
    f.carrTaxCode = m_carrTax->currentData().toString();
    f.salesRatePercent = rateOf(m_salesTax);
    f.carriageRatePercent = rateOf(m_carrTax);
    f.surcharge = m_surcharge->isChecked();
    // Left unset for an empty box or a text that is no number, so the rules can tell that apart
    // from a percentage of 0.
    if (const MaybeMoney pct = numbox::read(m_surchargePercent->text()))
        f.surchargePercent = pct->toDouble();
    return f;
}

// Works out the totals from the controls and the stored lines and shows them; it writes nothing to
// the database. True means the boxes now show fresh totals. False means they were left alone, and
// the user was told why unless no order is shown.
bool PurchaseOrderEditor::AddItemValues()
{
    if (m_poNo == 0)
        return false;
    if (!taxCodesListed())
        return false;
    if (!parseCarriage(m_carriageNet->text())) {
        ui::message(this, QStringLiteral("Carriage Net value is not numeric!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        m_carriageNet->setFocus();
        m_carriageNet->selectAll();
        return false;
    }
    ui::BusyCursor busy;
    auto t = totalsOf(*m_ctx.db, m_poNo, form());
    if (!t) {
        reportError(objectName(), QStringLiteral("AddItemValues"), t.error(), this);
        return false;
    }
    // The carriage is written back as it was understood, so an empty box comes back as a zero
    // amount.
    m_carriageNet->setText(numbox::text(t->carriageNet, numbox::Form::Grouped));
    showTotals(*t);
    return true;
}

// Leaves out the carriage net, which AddItemValues sets itself because it is the user's own box.
void PurchaseOrderEditor::showTotals(const Totals& t)
{
    m_net->setText(numbox::text(t.net, numbox::Form::Grouped));
    m_tax->setText(numbox::text(t.tax, numbox::Form::Grouped));
    m_carriageTax->setText(numbox::text(t.carriageTax, numbox::Form::Grouped));
    m_surchargeAmount->setText(numbox::text(t.surcharge, numbox::Form::Grouped));
    m_gross->setText(numbox::text(t.gross, numbox::Form::Grouped));
}

void PurchaseOrderEditor::paymentTypeChanged()
{
    // The call must stand first: the surcharge box has to follow the payment type even while an
    // order is loading, when m_ready would stop the test early. Totals change only if a surcharge
    // was actually taken off.
    if (surchargeFollowsPaymentType() && m_ready)
        AddItemValues();
}

// True when the surcharge was taken off.
bool PurchaseOrderEditor::surchargeFollowsPaymentType()
{
    const bool card = paymentAllowsSurcharge(m_paymentType->currentText());
    m_surcharge->setEnabled(card);
    // A box that cannot be unticked must not keep adding its surcharge.
    if (card || !m_surcharge->isChecked())
        return false;
    // setChecked emits no clicked signal, so recalculating is left to the caller, which learns of
    // the change from the result.
    m_surcharge->setChecked(false);
    return true;
}

// Asks for a percentage when the box is ticked, then recalculates; unticking goes straight to the
// recalculation.
void PurchaseOrderEditor::surchargeClicked(bool ticked)
{
    // With no order loaded the click is undone, so the box looks untouched.
    if (!m_ready) {
        const QSignalBlocker block(m_surcharge);
        m_surcharge->setChecked(!ticked);
        return;
    }
    if (ticked) {
        const auto answer = ui::services().input(
            this,
            QStringLiteral("Please enter Surcharge as a percentage number: i.e. 2.5\nOnly use numbers, do not add the % symbol"),
            QStringLiteral("Surcharge"));
        // A usable answer such as 2.5 goes into the percentage box. After a cancel, a zero or a
        // text that is no number, the box keeps what it held and the tick stays.
        if (answer) {
            const MaybeMoney pct = numbox::read(*answer);
            if (!pct)
                ui::message(this, QStringLiteral("Was not a Numeric Value!"));
            else if (pct->isZero())
                ui::message(this, QStringLiteral("Zero Surcharge will not alter amounts!"));
            else
                m_surchargePercent->setText(answer->trimmed());
        }
    }
    AddItemValues();
}

// Enter in the percentage box, on the main keys or the keypad, recalculates and is swallowed, so
// no other control reacts to it.
bool PurchaseOrderEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_surchargePercent && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AddItemValues();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- supplier and calendar

void PurchaseOrderEditor::toggleSupplierList()
{
    // Closes the calendar first, so the two popups are never open together.
    m_calendar->hide();
    m_dateButton->setChecked(false);
    if (!m_supplierButton->isChecked()) {
        // Closed, the list is not filled: it is filled afresh each time it opens.
        m_supplierList->hide();
        return;
    }
    // The list and the supplier box have the same parent, so their coordinates match. raise() is
    // needed to lift the list above the controls it covers.
    m_supplierList->setGeometry(m_supplier->x(), m_supplier->geometry().bottom() + 2, 220, 200);
    m_supplierList->raise();
    m_supplierList->show();
    // Current as it opens: a supplier another workstation added is offered too, once the kept
    // contacts are in. A list closed meanwhile is not touched.
    ui::whenContactsIn(*m_ctx.cache, m_supplierList, [this] {
        if (!m_supplierList->isHidden())
            fillSupplierList();
    });
}

// The list shows the kept suppliers' names as they stand (ui::keptNamesList): offered anew, it only
// lets go of what was chosen before.
void PurchaseOrderEditor::fillSupplierList()
{
    m_supplierList->clearSelection();
    // Clearing the selection does not reset the current item, so both are done.
    m_supplierList->setCurrentIndex({});
    m_supplierList->scrollToTop();
}

// A press on the window itself closes both popups and releases their buttons, so button and popup
// do not disagree.
void PurchaseOrderEditor::mousePressEvent(QMouseEvent* event)
{
    m_supplierList->hide();
    m_supplierButton->setChecked(false);
    m_calendar->hide();
    m_dateButton->setChecked(false);
    QWidget::mousePressEvent(event);
}

// Opens or closes the calendar to match the state of its button, closing the supplier list either
// way.
void PurchaseOrderEditor::toggleCalendar()
{
    const bool show = m_dateButton->isChecked();
    m_supplierList->hide();
    m_supplierButton->setChecked(false);
    if (show) {
        // Opens on the chosen day, or on today if there is none. This is a starting point and
        // leaves m_deliveryDate as it is until the user activates a day.
        m_calendar->setSelectedDate(m_deliveryDate.isValid() ? m_deliveryDate : QDate::currentDate());
        // The size must be settled before the next call, which uses the width to place the
        // calendar.
        m_calendar->adjustSize();
        // Lines up the calendar's right edge with the button but never starts left of the window.
        // With the button ending at 640 and a width of 250 it starts at 390; with the button
        // ending at 200 it starts at 0, not at -50.
        m_calendar->move(std::max(0, m_dateButton->geometry().right() - m_calendar->width()),
                         m_delivery->geometry().bottom() + 2);
        m_calendar->raise();
    }
    m_calendar->setVisible(show);
}
