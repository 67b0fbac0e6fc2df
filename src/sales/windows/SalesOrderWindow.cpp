/*
 * Builds the sales order window, with an order list, an order details page and a customer page,
 * and connects its controls to the methods that load, price, save and close an order. The number
 * of the open order lives in the pick state shared through the application context, where 0 or
 * less means that no order is open. The constructor makes the pages before it fills lists and
 * combos, because the filling works on widgets the pages create. Loading an order runs SetCombos,
 * then ClearSalesOrderTxtbox, then the customer's details, then the order itself, so later steps
 * write over what earlier ones reset. Change notices from the database refresh the list and the
 * open order until the window closes, when those links are cut.
 */
#include "sales/windows/SalesOrderWindow.h"

#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeyCombo.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The object name is taken as Latin-1. The combos given a database here are the editable ones:
// currency, payment type and card type.
QComboBox* namedCombo(QWidget* parent, const char* name, bool editable = false, Database* db = nullptr)
{
    auto* c = new KeyCombo(parent, db);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

// Names a member of a control array: indexed("custLst", 1) gives "custLst_1".
QString indexed(const char* name, int i) { return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i); }

QLabel* caption(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

// Keeps a reference to the context, so the context must outlive the window. The pages come first,
// since SetSOList, SetCombos and the notice handlers work on the widgets built there.
SalesOrderWindow::SalesOrderWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("SalesOrderFrm"));
    setWindowTitle(QStringLiteral("Sales Order"));
    // Closing deletes the window through the event loop, so a pointer kept elsewhere must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(797, 427);
    // The pick state is shared with other windows and may still hold the mode of earlier work, so
    // it starts afresh here.
    m_ctx.pick.singleItemMode = false;

    // The order of the addTab calls fixes the indexes used elsewhere: 0 is the list, 1 the
    // details, 2 the customer. openTabs, keyPressEvent, newOrder and CallSOView count on them.
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("salesOrderTab"));
    m_tab->addTab(buildListTab(), QStringLiteral("All Orders"));
    m_tab->addTab(buildDetailsTab(), QStringLiteral("Order Details"));
    m_tab->addTab(buildCustomerTab(), QStringLiteral("Customer Details"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tab);
    // No order is open yet, so the two order pages stay disabled until newOrder or CallSOView
    // enables them.
    openTabs(false);

    buildListReads();
    SetSOList();
    SetCombos();
    // The orders a notice names are put in place in the order list at once, even while it is read
    // again, so a press acts on an order as it stands. Work committed by another window on orders
    // (stock put on the open order from the stock, book-in and bundle windows, a despatch
    // cancelled or completed) has the order list read again as well unless it shows a search's
    // results, and the open order's items listed again, its totals following them while it is
    // pending. Orders written on another workstation change only their own rows of the list, the
    // search's too. What this window does itself it shows as each of its actions says.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind != ChangeNotices::Document::SalesOrder)
                    return;
                // This comes before the author test, so rows written by this window's own actions
                // are followed too.
                m_listed->follow(numbers);
                // newOrder and pickCustomer hold authoredBy(this) while they run. A notice raised
                // by their own writes stops here, so the order is not loaded again over the work
                // in progress.
                if (m_ctx.db->notices().author() == this)
                    return;
                if (!m_ctx.db->notices().elsewhere() && !m_listFromSearch)
                    SetSOList();
                // With order 15 open, a notice for 12 and 15 refreshes it and a notice for 12
                // alone does not. With no order open the number is 0 and the test fails at once.
                if (currentSONum() > 0 && numbers.contains(currentSONum()))
                    orderChangedElsewhere();
            });
    // A Sales right taken away on another workstation disables this window: the order picks no
    // more stock, as after its Save, so the stock windows reached again on another road (the Stock
    // menu, the toolbar's Item Check) do not offer to add to it.
    if (m_ctx.windows)
        connect(m_ctx.windows, &WindowRegistry::rightsChanged, this, [this] {
            // This relies on the window having been disabled before the signal arrives; a window
            // still enabled keeps its pick mode.
            if (!isEnabled())
                m_ctx.pick.singleItemMode = false;
        });
    // Only the order's own customer can have new notes for it: a change of any other contact
    // costs the order nothing.
    connect(&m_ctx.db->notices(), &ChangeNotices::contactRowsChanged, this,
            [this](const QStringList& accounts, bool all) {
                // Own writes need no answer, and without an open order there are no customer notes
                // to bring up to date.
                if (m_ctx.db->notices().author() == this || currentSONum() <= 0)
                    return;
                // The account is read from the box, which CustDetailsInit and SalesOrderView fill,
                // and customerChangedElsewhere reads the notes for that same box.
                const QString customer = m_txtCustomerNo[0]->text();
                // The flag settles the matter without a look at the accounts. Otherwise one
                // account with the same key as the box is enough, and an empty list does nothing.
                if (all || std::any_of(accounts.begin(), accounts.end(),
                                       [&](const QString& a) { return text::sameKey(a, customer); }))
                    customerChangedElsewhere();
            });
    // Just the caption changes here; the button runs handOver under either name.
    if (checkEpos())
        m_cbtDespatch->setText(QStringLiteral("Invoice"));
    // The status text of the last action is cleared a while after the window opens.
    QTimer::singleShot(5000, this, [] { ui::services().setStatusText(QString()); });
    resize(1010, 600);
}

// Reads the shared state each time and keeps no copy, so an order opened through ui::showOrder
// counts as the current one at once.
qint64 SalesOrderWindow::currentSONum() const { return m_ctx.pick.currentSONum; }

// ---------------------------------------------------------------- All Orders

QWidget* SalesOrderWindow::buildListTab()
{
    // The page starts as a child of the window and passes to the tab widget in addTab. What is
    // built below hangs from the page, directly or through a frame, and is freed with it.
    auto* page = new QWidget(this);
    page->setObjectName(indexed("SOFrames", 0));
    m_cboSalesPerson = namedCombo(page, "cboSalesPerson");
    // The activated signal answers a choice by the user and not a change made in code, so
    // refilling this combo does not read the list again.
    connect(m_cboSalesPerson, &QComboBox::activated, this, [this] { SetSOList(); });

    auto* fra = new QGroupBox(QStringLiteral("Search Condition"), page);
    fra->setObjectName(QStringLiteral("FraCondition"));
    m_cboFieldName = namedCombo(fra, "CboFieldName");
    m_cboOperator = namedCombo(fra, "CboOperator");
    m_txtCondition = namedBox(fra, "txtCondition");
    auto* search = namedButton(fra, "CmdSearch", QStringLiteral("Search"));
    auto* showAll = namedButton(fra, "CmdShowAll", QStringLiteral("Show All"));
    connect(search, &QPushButton::clicked, this, &SalesOrderWindow::search);
    // Show All, Refresh and the choice of a sales person all lead to the same SetSOList.
    connect(showAll, &QPushButton::clicked, this, &SalesOrderWindow::SetSOList);
    auto* f = new QHBoxLayout(fra);
    // The casts give the braced list one element type; without them the mixed pointer types do not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(m_cboFieldName), static_cast<QWidget*>(m_cboOperator),
                       static_cast<QWidget*>(m_txtCondition), static_cast<QWidget*>(search),
                       static_cast<QWidget*>(showAll)})
        f->addWidget(w);

    m_orderGrid = namedGrid(page, "SalesOrderGrd");
    // The selection is kept by order number and not by row position, because a list read again
    // after a notice can put the same order on another row.
    m_orderGrid->keepSelectionBy({QStringLiteral("Sales_Order_No")});
    connect(m_orderGrid, &DataGrid::rowDoubleClicked, this, &SalesOrderWindow::openListedOrder);

    auto* buttons = new QWidget(page);
    buttons->setObjectName(QStringLiteral("fraOneButtons"));
    auto* close = namedButton(buttons, "cbtClose_1", QStringLiteral("Close"));
    auto* newSO = namedButton(buttons, "cbtNewSO", QStringLiteral("New Order"));
    auto* refresh = namedButton(buttons, "cbtRefresh", QStringLiteral("Refresh"));
    auto* del = namedButton(buttons, "cbtDelete", QStringLiteral("Delete"));
    // This closes the whole window by way of the registry. The Close button on the details page
    // runs closeOrder instead, which leaves the window open on the list.
    connect(close, &QPushButton::clicked, this, [this] { m_ctx.windows->unload(this); });
    connect(newSO, &QPushButton::clicked, this, &SalesOrderWindow::newOrder);
    connect(refresh, &QPushButton::clicked, this, &SalesOrderWindow::SetSOList);
    connect(del, &QPushButton::clicked, this, &SalesOrderWindow::deleteListedOrder);
    auto* b = new QHBoxLayout(buttons);
    b->addStretch();
    for (QPushButton* p : {close, newSO, refresh, del})
        b->addWidget(p);

    auto* top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("Sales Person:"), page));
    top->addWidget(m_cboSalesPerson);
    top->addWidget(fra, 1);
    auto* l = new QVBoxLayout(page);
    l->addLayout(top);
    l->addWidget(m_orderGrid, 1);
    l->addWidget(buttons);
    return page;
}

// ---------------------------------------------------------------- Order Details

QWidget* SalesOrderWindow::buildDetailsTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(indexed("SOFrames", 1));
    m_txtSODate = new QDateEdit(page);
    m_txtSODate->setObjectName(QStringLiteral("txtSODate"));
    m_txtSODate->setCalendarPopup(true);
    m_txtSODate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // newOrder and SalesOrderView decide afresh whether this box can be edited: it is writable for
    // an admin user and read-only for others.
    m_txtSalesPerson = namedBox(page, "txtSalesPerson", true);
    m_txtSalesOrderNo = namedBox(page, "txtSalesOrderNo", true);
    m_txtCustomerNo[0] = namedBox(page, "txtCustomerNo1_0", true);
    m_findCust[0] = namedButton(page, "findCustCbt_0", QStringLiteral("..."));
    // A click flips the checked state by itself, so toggleCustomerList sets it explicitly to match
    // whether the list is open, and unchecks it when the order is not the user's.
    m_findCust[0]->setCheckable(true);
    m_txtCustomer = namedBox(page, "txtCustomer", true);
    // The list goes into no layout: toggleCustomerList places it under the account box and raises
    // it over the controls below. It must share the page with that box, as the position is mapped
    // to the list's parent. The width is twice the box but at least 260, so a box 100 wide gives
    // 260 and one 150 wide gives 300.
    m_custLst[0] = ui::keptNamesList(page, indexed("custLst", 0), m_ctx.cache, KeptContacts::Kind::Customer);
    // Index 0 ties together the box, button and list of this page, and index 1 those of the
    // customer page. toggleCustomerList and pickCustomer use the one index for all three arrays.
    connect(m_findCust[0], &QPushButton::clicked, this, [this] { toggleCustomerList(0); });
    connect(m_custLst[0], &QListView::activated, this, [this] { pickCustomer(0); });

    m_txtItemNotes = namedMemo(page, "txtItemNotes");
    m_txtItemNotes->setMaximumHeight(60);
    auto* updateNotes = namedButton(page, "cbtUpdateNotes", QStringLiteral("Update"));
    connect(updateNotes, &QPushButton::clicked, this, &SalesOrderWindow::updateNotes);

    m_itemGrid = namedGrid(page, "salesItemsGrd");
    m_itemGrid->keepSelectionBy({QStringLiteral("id")});
    // Lets several units be selected at once.
    m_itemGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse events of an item view go to its viewport, so a filter on the grid itself would miss
    // them.
    m_itemGrid->viewport()->installEventFilter(this);
    // The lambda reads m_txtCell when it runs, so it may be connected before the box is created
    // further down.
    connect(m_itemGrid, &DataGrid::rowDoubleClicked, this,
            [this](int row) { openEditor(m_txtCell, row, "Sales_Price"); });
    // The grid sorts itself on a header click; the supplier combos follow their units.
    connect(m_itemGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        // After a sort another unit may lie under the open editor. The boxes are hidden first, so
        // the events this raises reach the filter with itemId still set; then itemId is emptied,
        // so that neither box stays tied to a unit.
        m_txtCell->hide();
        m_txtSpecCell->hide();
        m_txtCell->setProperty("itemId", QVariant());
        m_txtSpecCell->setProperty("itemId", QVariant());
        ComboPosition();
    });
    // The editors are children of the viewport, so cell rectangles from the grid can be used as
    // their positions unchanged and they are clipped to the visible cells.
    m_txtCell = namedBox(m_itemGrid->viewport(), "txtCell");
    m_txtSpecCell = namedBox(m_itemGrid->viewport(), "txtSpecCell");
    // One pair of boxes serves the whole grid, moved to the cell being edited. They stay hidden
    // until then, and their events pass through this window's filter.
    for (QLineEdit* e : {m_txtCell, m_txtSpecCell}) {
        e->hide();
        e->installEventFilter(this);
    }

    auto* head = new QGridLayout;
    head->addWidget(caption(QStringLiteral("Date:"), page), 0, 0);
    head->addWidget(m_txtSODate, 0, 1);
    head->addWidget(caption(QStringLiteral("Sales Person:"), page), 0, 2);
    head->addWidget(m_txtSalesPerson, 0, 3);
    head->addWidget(caption(QStringLiteral("Sales Order No:"), page), 0, 4);
    head->addWidget(m_txtSalesOrderNo, 0, 5);
    head->addWidget(caption(QStringLiteral("Customer A/C No:"), page), 1, 0);
    head->addWidget(m_txtCustomerNo[0], 1, 1);
    head->addWidget(m_findCust[0], 1, 2);
    head->addWidget(m_txtCustomer, 1, 3, 1, 3);
    head->addWidget(caption(QStringLiteral("Individual Item Notes:"), page), 3, 0);
    head->addWidget(m_txtItemNotes, 3, 1, 1, 4);
    head->addWidget(updateNotes, 3, 5);

    auto* l = new QVBoxLayout(page);
    l->addLayout(head, 0);
    m_itemGrid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    l->addWidget(m_itemGrid, 1);
    auto* lower = new QWidget(page);
    lower->setObjectName(QStringLiteral("fraButton"));
    auto* lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(buildItemButtons());
    lowerLayout->addWidget(buildPricing(), 1);
    lowerLayout->addWidget(buildDetailsButtons());
    l->addWidget(lower);
    return page;
}

// The box returned starts as a child of the window; adding it to the lower strip in
// buildDetailsTab moves it to that strip. The same holds for buildPricing and buildDetailsButtons.
QWidget* SalesOrderWindow::buildItemButtons()
{
    auto* box = new QWidget(this);
    auto* addItem = namedButton(box, "addItemCbt", QStringLiteral("Add Item"));
    auto* scan = namedButton(box, "cbtScan", QStringLiteral("Scan Item"));
    auto* newItem = namedButton(box, "cbtNewItem", QStringLiteral("New Item"));
    auto* delItem = namedButton(box, "cbtDelItem", QStringLiteral("Delete Item"));
    m_lblItems = new QLabel(box);
    m_lblItems->setObjectName(QStringLiteral("lblItems"));
    connect(addItem, &QPushButton::clicked, this, &SalesOrderWindow::addItem);
    connect(scan, &QPushButton::clicked, this, &SalesOrderWindow::scanItem);
    connect(newItem, &QPushButton::clicked, this, &SalesOrderWindow::newItem);
    connect(delItem, &QPushButton::clicked, this, &SalesOrderWindow::deleteItems);
    auto* l = new QVBoxLayout(box);
    for (QWidget* w : {static_cast<QWidget*>(addItem), static_cast<QWidget*>(scan), static_cast<QWidget*>(newItem),
                       static_cast<QWidget*>(delItem), static_cast<QWidget*>(m_lblItems)})
        l->addWidget(w);
    l->addStretch();
    return box;
}

// The widgets must exist before the table further down is filled, because the table copies their
// pointers.
QWidget* SalesOrderWindow::buildPricing()
{
    auto* box = new QWidget(this);
    // The tax combos are not editable, so a code missing from the list shows as no selection while
    // salesTaxCode or carrTaxCode still holds it.
    m_cboSalesTax = namedCombo(box, "cboSalesTax");
    m_cboCarrTax = namedCombo(box, "cboCarrTax");
    // Editable, so that SalesOrderView can show an order's currency that is no longer in the list.
    m_cboCurrency = namedCombo(box, "cboCurrency", true, m_ctx.db);
    m_txtSurchargePercent = namedBox(box, "txtSurchargePercent");
    m_txtTotalsNet = namedBox(box, "txtTotalsNet", true);
    m_txtTotalsVAT = namedBox(box, "txtTotalsVAT", true);
    m_txtCarriageNet = namedBox(box, "txtCarriageNet");
    m_txtCarriageVAT = namedBox(box, "txtCarriageVAT", true);
    m_txtSurcharge = namedBox(box, "txtSurcharge", true);
    m_txtSurVat = namedBox(box, "txtSurVat", true);
    m_txtTotalGross = namedBox(box, "txtTotalGross", true);
    m_txtTotalTax = namedBox(box, "txtTotalTax", true);
    m_txtGross = namedBox(box, "txtGross", true);
    // Hidden and in no layout, yet SalesOrderView still writes the order's stored gross into it.
    // The gross the user sees is m_txtTotalGross.
    m_txtGross->hide();
    selectAllOnFocus(m_txtCarriageNet);
    // Runs on a choice by the user. Code that selects an entry sets salesTaxCode itself, as
    // newOrder and CustDetailsInit do. No total is worked out in this slot.
    connect(m_cboSalesTax, &QComboBox::activated, this, [this] { salesTaxCode = m_cboSalesTax->currentText(); });
    connect(m_cboCarrTax, &QComboBox::activated, this, [this] { carrTaxCode = m_cboCarrTax->currentText(); });
    // Unlike activated, this signal also follows typing and changes made in code. SetCombos and
    // SalesOrderView therefore block it while they refill or select; otherwise clearing the combo
    // would empty orderCurrency.
    connect(m_cboCurrency, &QComboBox::currentTextChanged, this, [this](const QString& t) { orderCurrency = t; });
    connect(m_txtCarriageNet, &QLineEdit::returnPressed, this, &SalesOrderWindow::AddItemValues);
    // textEdited is raised by typing and not by setText, so loading an order's percentage does not
    // count as an edit by the user.
    connect(m_txtSurchargePercent, &QLineEdit::textEdited, this, &SalesOrderWindow::surchargePercentEdited);
    connect(m_txtSurchargePercent, &QLineEdit::returnPressed, this, &SalesOrderWindow::recalculate);

    auto* g = new QGridLayout(box);
    // Each entry is one line of the grid: a setting on the left, an amount and its VAT on the
    // right. The two halves merely share a line. Entry 2 goes to grid row 3, with the currency
    // combo in column 1, the surcharge in column 3 and its VAT in column 4.
    const struct {
        const char* left;
        QWidget* control;
        const char* row;
        QLineEdit* amount;
        QLineEdit* vat;
    } rows[] = {{"Sales VAT:", m_cboSalesTax, "Totals", m_txtTotalsNet, m_txtTotalsVAT},
                {"Carriage VAT:", m_cboCarrTax, "Carriage", m_txtCarriageNet, m_txtCarriageVAT},
                {"Currency:", m_cboCurrency, "Surcharge", m_txtSurcharge, m_txtSurVat},
                {"Surcharge:", m_txtSurchargePercent, "Gross", m_txtTotalGross, m_txtTotalTax}};
    g->addWidget(caption(QStringLiteral("Amount"), box), 0, 3);
    g->addWidget(caption(QStringLiteral("VAT"), box), 0, 4);
    // The bound is the number of entries in rows, so it must change with the table. Row 0 holds
    // the headings, hence i + 1.
    for (int i = 0; i < 4; ++i) {
        g->addWidget(caption(QLatin1String(rows[i].left), box), i + 1, 0);
        g->addWidget(rows[i].control, i + 1, 1);
        g->addWidget(caption(QLatin1String(rows[i].row), box), i + 1, 2);
        g->addWidget(rows[i].amount, i + 1, 3);
        g->addWidget(rows[i].vat, i + 1, 4);
    }
    return box;
}

QWidget* SalesOrderWindow::buildDetailsButtons()
{
    auto* box = new QWidget(this);
    auto* close = namedButton(box, "cbtClose_0", QStringLiteral("Close"));
    auto* cancel = namedButton(box, "cbtCancelSO", QStringLiteral("Cancel Order"));
    auto* newCust = namedButton(box, "cbtNewCust", QStringLiteral("New Customer"));
    auto* print = namedButton(box, "cbtPrint", QStringLiteral("Pro Forma"));
    auto* save = namedButton(box, "cbtSave", QStringLiteral("Save"));
    m_cbtDespatch = namedButton(box, "cbtDespatch", QStringLiteral("Despatch"));
    auto* recalc = namedButton(box, "cbtRecalc", QStringLiteral("Recalculate"));
    // Returns to the list without closing the window; Esc on this page does the same.
    connect(close, &QPushButton::clicked, this, &SalesOrderWindow::closeOrder);
    connect(cancel, &QPushButton::clicked, this, &SalesOrderWindow::cancelOrder);
    connect(newCust, &QPushButton::clicked, this, &SalesOrderWindow::newCustomer);
    connect(print, &QPushButton::clicked, this, &SalesOrderWindow::printProForma);
    connect(save, &QPushButton::clicked, this, &SalesOrderWindow::save);
    connect(m_cbtDespatch, &QPushButton::clicked, this, &SalesOrderWindow::handOver);
    connect(recalc, &QPushButton::clicked, this, &SalesOrderWindow::recalculate);
    auto* g = new QGridLayout(box);
    g->addWidget(close, 0, 0);
    g->addWidget(cancel, 0, 1);
    g->addWidget(newCust, 1, 0);
    g->addWidget(print, 1, 1);
    g->addWidget(save, 2, 0);
    g->addWidget(m_cbtDespatch, 2, 1);
    g->addWidget(recalc, 3, 0, 1, 2);
    return box;
}

// ---------------------------------------------------------------- Customer Details

QWidget* SalesOrderWindow::buildCustomerTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(indexed("SOFrames", 2));
    page->installEventFilter(this);
    // The second copy of the account box. CustDetailsInit, SalesOrderView and
    // ClearSalesOrderTxtbox handle both copies, so the two pages agree.
    m_txtCustomerNo[1] = namedBox(page, "txtCustomerNo1_1", true);
    m_findCust[1] = namedButton(page, "findCustCbt_1", QStringLiteral("..."));
    m_findCust[1]->setCheckable(true);
    m_custLst[1] = ui::keptNamesList(page, indexed("custLst", 1), m_ctx.cache, KeptContacts::Kind::Customer);
    connect(m_findCust[1], &QPushButton::clicked, this, [this] { toggleCustomerList(1); });
    connect(m_custLst[1], &QListView::activated, this, [this] { pickCustomer(1); });
    m_txtContactName = namedBox(page, "txtContactName", true);
    m_txtCustPhoneNo = namedBox(page, "txtCustPhoneNo", true);
    m_txtEmail = namedBox(page, "txtEmail");
    m_txtSalesOrderNo2 = namedBox(page, "txtSalesOrderNo2");
    // The limit applies to text set by code as well as typed text, so this box shows at most 30
    // characters of a reference.
    m_txtSalesOrderNo2->setMaxLength(30);
    m_txtMobile = namedBox(page, "txtMobile");
    m_txtFaxNo = namedBox(page, "txtFaxNo", true);
    m_txtAddress = namedMemo(page, "txtAddress");
    m_txtAddress2 = namedMemo(page, "txtAddress2");
    m_txtCustNotes = namedMemo(page, "txtCustNotes");
    m_txtNotes = namedMemo(page, "txtNotes");
    connect(m_txtNotes, &QPlainTextEdit::textChanged, this, [this] {
        // A plain text edit has no length limit of its own. The cut is made at the end: one
        // character typed at the front of a full 1000 pushes out the last one. The blocker keeps
        // setPlainText from raising this signal again.
        if (m_txtNotes->toPlainText().size() > 1000) {
            QString t = m_txtNotes->toPlainText().left(1000);
            const QSignalBlocker b(m_txtNotes);
            m_txtNotes->setPlainText(t);
        }
    });
    // Editable, so that selectPaymentType can show a type the list does not hold.
    m_cboPaymentType = namedCombo(page, "cboPaymentType", true, m_ctx.db);
    connect(m_cboPaymentType, &QComboBox::activated, this, &SalesOrderWindow::paymentTypeChosen);
    auto* save2 = namedButton(page, "cbtSave2", QStringLiteral("Save"));
    QFont bold = save2->font();
    bold.setBold(true);
    save2->setFont(bold);
    connect(save2, &QPushButton::clicked, this, &SalesOrderWindow::save);

    auto* g = new QGridLayout(page);
    // The last widget of each line moves r on. The payment type lands on row 6, the card frame
    // covers rows 6 and 7, and Save sits on row 7 beside it. That leaves r at 8, the empty row
    // that takes the spare height.
    int r = 0;
    g->addWidget(caption(QStringLiteral("Customer A/C No:"), page), r, 0);
    g->addWidget(m_txtCustomerNo[1], r, 1);
    g->addWidget(m_findCust[1], r, 2);
    g->addWidget(caption(QStringLiteral("Ref No:"), page), r, 3);
    g->addWidget(m_txtSalesOrderNo2, r++, 4);
    g->addWidget(caption(QStringLiteral("Contact:"), page), r, 0);
    g->addWidget(m_txtContactName, r, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Phone No:"), page), r, 3);
    g->addWidget(m_txtCustPhoneNo, r++, 4);
    g->addWidget(caption(QStringLiteral("Email:"), page), r, 0);
    g->addWidget(m_txtEmail, r, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Mobile:"), page), r, 3);
    g->addWidget(m_txtMobile, r++, 4);
    g->addWidget(caption(QStringLiteral("Fax Number:"), page), r, 3);
    g->addWidget(m_txtFaxNo, r++, 4);
    g->addWidget(caption(QStringLiteral("Invoice Address:"), page), r, 0);
    g->addWidget(m_txtAddress, r, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Delivery Address:"), page), r, 3);
    g->addWidget(m_txtAddress2, r++, 4);
    g->addWidget(caption(QStringLiteral("Customer Notes:"), page), r, 0);
    g->addWidget(m_txtCustNotes, r, 1, 1, 2);
    g->addWidget(caption(QStringLiteral("Invoice Notes:"), page), r, 3);
    g->addWidget(m_txtNotes, r++, 4);
    g->addWidget(caption(QStringLiteral("Payment Type:"), page), r, 0);
    g->addWidget(m_cboPaymentType, r, 1, 1, 2);
    g->addWidget(buildCardFrame(), r++, 3, 2, 2);
    g->addWidget(save2, r++, 0);
    g->setRowStretch(r, 1);
    return page;
}

QGroupBox* SalesOrderWindow::buildCardFrame()
{
    m_fraCard = new QGroupBox(QStringLiteral("Card Details"), this);
    m_fraCard->setObjectName(QStringLiteral("fraCard"));
    // Disabling the frame disables the boxes in it. SalesOrderView enables it when the payment
    // type, put in capitals, contains CARD, and disables it for other types.
    m_fraCard->setEnabled(false);
    m_cboCardType = namedCombo(m_fraCard, "cboCardType", true, m_ctx.db);
    auto* number = new QHBoxLayout;
    // showCardNumber cuts the number into fours. With 19 characters the fifth box gets the last 3;
    // with 16 it stays empty and is hidden.
    for (int i = 0; i < 5; ++i) {
        m_txtCardNo[i] = new QLineEdit(m_fraCard);
        m_txtCardNo[i]->setObjectName(indexed("txtCardNo", i));
        m_txtCardNo[i]->setMaxLength(4);
        number->addWidget(m_txtCardNo[i]);
    }
    m_txtCardHolder = namedBox(m_fraCard, "txtCardHolder");
    m_txtSwitch = namedBox(m_fraCard, "txtSwitch");
    m_txtSwitch->setMaxLength(2);
    m_txtSecurityCode = namedBox(m_fraCard, "txtSecurityCode");
    m_txtSecurityCode->setMaxLength(4);
    // Masked on screen. SalesOrderView does not fill this box, so it is blank after an order is
    // loaded.
    m_txtSecurityCode->setEchoMode(QLineEdit::Password);
    m_txtValid = namedBox(m_fraCard, "txtValid");
    m_txtValid->setMaxLength(5);
    m_txtExpires = namedBox(m_fraCard, "txtExpires");
    m_txtExpires->setMaxLength(5);
    m_txtIssuingBank = namedBox(m_fraCard, "txtIssuingBank");
    m_txtIssuingBank->setMaxLength(50);
    auto* g = new QGridLayout(m_fraCard);
    g->addWidget(caption(QStringLiteral("Card Type:"), m_fraCard), 0, 0);
    g->addWidget(m_cboCardType, 0, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("Card Number:"), m_fraCard), 1, 0);
    g->addLayout(number, 1, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("Card Holder:"), m_fraCard), 2, 0);
    g->addWidget(m_txtCardHolder, 2, 1, 1, 3);
    g->addWidget(caption(QStringLiteral("Issue No (Debit):"), m_fraCard), 3, 0);
    g->addWidget(m_txtSwitch, 3, 1);
    g->addWidget(caption(QStringLiteral("Security Code:"), m_fraCard), 3, 2);
    g->addWidget(m_txtSecurityCode, 3, 3);
    g->addWidget(caption(QStringLiteral("Valid From:"), m_fraCard), 4, 0);
    g->addWidget(m_txtValid, 4, 1);
    g->addWidget(caption(QStringLiteral("Expires:"), m_fraCard), 4, 2);
    g->addWidget(m_txtExpires, 4, 3);
    g->addWidget(caption(QStringLiteral("Issuing Bank:"), m_fraCard), 5, 0);
    g->addWidget(m_txtIssuingBank, 5, 1, 1, 3);
    return m_fraCard;
}

// ---------------------------------------------------------------- lists, boxes, tabs

void SalesOrderWindow::SetCombos()
{
    const LookupCache& c = *m_ctx.cache;
    // The blockers must last for the whole method, since clearing and filling would otherwise
    // raise currentTextChanged and overwrite orderCurrency along the way.
    const QSignalBlocker a(m_cboSalesTax), b(m_cboCarrTax), d(m_cboCurrency), e(m_cboPaymentType);
    for (QComboBox* combo : {m_cboPaymentType, m_cboCarrTax, m_cboCurrency, m_cboSalesTax, m_cboCardType})
        combo->clear();
    for (const auto& row : c.taxCodeList) {
        const QString code = row[0].toString();
        m_cboSalesTax->addItem(code);
        m_cboCarrTax->addItem(code);
    }
    // A default code that matches no entry leaves both combos without a selection.
    m_cboSalesTax->setCurrentIndex(m_cboSalesTax->findText(c.defaultTaxCode, Qt::MatchExactly));
    m_cboCarrTax->setCurrentIndex(m_cboCarrTax->findText(c.defaultTaxCode, Qt::MatchExactly));
    for (const QVariant& v : c.currencyList)
        m_cboCurrency->addItem(v.toString());
    // The first item added to an empty combo becomes the current one, so the first listed currency
    // is the default. The blocked signal could not record it, so it is copied here; an empty list
    // gives an empty currency. SalesOrderView later puts the order's own in its place.
    orderCurrency = m_cboCurrency->currentText();
    for (const QVariant& v : c.paymentTypeList)
        m_cboPaymentType->addItem(v.toString());
    // Adding items has selected the first type. It is taken back, so that an order without a
    // payment type does not appear to have one.
    m_cboPaymentType->setCurrentIndex(-1);
    for (const QVariant& v : c.cardTypeList)
        m_cboCardType->addItem(v.toString());

    fillSalesPersons();
    // SetCombos runs again for every order opened. Filling these two just once keeps the search
    // condition the user has chosen.
    if (m_cboFieldName->count() == 0) {
        m_cboFieldName->addItems({QStringLiteral("Customer No"), QStringLiteral("Email")});
        m_cboOperator->addItems({QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
    }
}

// Empties the boxes and forgets what was remembered as loaded. It leaves custNo, custName and the
// current order number to its callers. It must run before an order's values and stamp are read in,
// as it would wipe them.
void SalesOrderWindow::ClearSalesOrderTxtbox()
{
    // Amounts are set to the text of zero and not left blank, as SalesOrderView does for an amount
    // stored as null.
    for (QLineEdit* e : {m_txtCarriageNet, m_txtCarriageVAT, m_txtGross, m_txtTotalsNet, m_txtTotalsVAT, m_txtTotalTax,
                         m_txtTotalGross, m_txtSurcharge, m_txtSurVat, m_txtSurchargePercent})
        e->setText(numbox::text(Money()));
    for (QLineEdit* e : {m_txtCustomerNo[0], m_txtCustomerNo[1], m_txtSalesOrderNo, m_txtSalesPerson, m_txtContactName,
                         m_txtCustPhoneNo, m_txtSalesOrderNo2, m_txtCustomer, m_txtFaxNo})
        e->clear();
    for (QPlainTextEdit* e : {m_txtAddress, m_txtAddress2, m_txtNotes, m_txtItemNotes, m_txtCustNotes})
        e->clear();
    // The security code never outlives the order it was typed for.
    for (QLineEdit* e : {m_txtCardHolder, m_txtSwitch, m_txtSecurityCode, m_txtValid, m_txtExpires, m_txtIssuingBank})
        e->clear();
    // The placeholders go too: showCardNumber sets them to asterisks when a stored number cannot
    // be read, and they would otherwise show on the next order.
    for (QLineEdit* e : m_txtCardNo) {
        e->clear();
        e->setPlaceholderText(QString());
    }
    m_cardNumberLoaded.clear();
    m_txtSODate->setDate(QDate::currentDate());
    // Cleared together with the customer notes box above. customerChangedElsewhere compares the
    // two, and a difference would pass for notes typed by the user.
    m_customerNotesLoaded.clear();
    // The stamp belongs to the order that was shown. newOrder and SalesOrderView take a new one
    // from the row they load, and pickCustomer hands it to setCustomer.
    m_stamp = {};
    m_notesItem = 0;
}

// Opening merely enables the pages, and the callers then switch to the details themselves. Closing
// also goes back to the list, so the user is not left on a disabled page.
void SalesOrderWindow::openTabs(bool open)
{
    // The order tabs show an open order only.
    m_tab->setTabEnabled(1, open);
    m_tab->setTabEnabled(2, open);
    if (!open)
        m_tab->setCurrentIndex(0);
}

// Writes nothing to the order. The order number is set to 0 before SetSOItems, which takes no
// argument and so has to find the right order already in place.
void SalesOrderWindow::closeOrder()
{
    ClearSalesOrderTxtbox();
    m_ctx.pick.singleItemMode = false;
    m_ctx.pick.currentSONum = 0;
    SetSOItems();
    openTabs(false);
}

bool SalesOrderWindow::checkEpos()
{
    bool ok = false;
    return m_ctx.cache->checkEPOS(&ok);
}

void SalesOrderWindow::closeEvent(QCloseEvent* e)
{
    m_ctx.pick.singleItemMode = false;
    // The number is shared, so other windows that read it must find no open order once this one is
    // gone.
    m_ctx.pick.currentSONum = 0;
    QWidget::closeEvent(e);
    // The window is deleted later, when the event loop comes round; a window opened meanwhile
    // is the one that shows the open order, and this one must not work on it any more.
    if (e->isAccepted()) {
        // The null signal and slot match every link from the notices to this window, the lambdas
        // included. Left connected, this window would react to a notice for an order opened in its
        // successor, because both read the same current number.
        disconnect(&m_ctx.db->notices(), nullptr, this, nullptr);
        // The registry may be absent, as the constructor allows for too.
        if (m_ctx.windows)
            disconnect(m_ctx.windows, nullptr, this, nullptr);
    }
}

void SalesOrderWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc is the Close button of the Order Details tab.
    if (e->key() == Qt::Key_Escape && m_tab->currentIndex() == 1) {
        closeOrder();
        return;
    }
    // Other keys, and Esc on the other two pages, take the usual course for a widget.
    QWidget::keyPressEvent(e);
}
