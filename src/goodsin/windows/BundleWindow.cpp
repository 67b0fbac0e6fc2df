/*
 * Lets the user put together, price, delete and sell bundles of stock. The combo and a double
 * click on the bundle list lead to the same place: bundleChosen, which reloads the boxes and then
 * the grid. The batch code last pressed, in the grid or among the components, is held in one field
 * that both arrow buttons act on. Writes go through goodsin functions that return a result: a
 * failure is told and stops the action, a success reloads what is shown or, for a sale, closes the
 * window. Save and Delete send the combo's number together with m_headBatchCode, so the two must
 * belong to one bundle.
 */
#include "goodsin/windows/BundleWindow.h"

#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/Quantity.h"
#include "core/TextHelpers.h"
#include "goodsin/rules/Bundles.h"
#include "sales/rules/SalesOrders.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/SalesPick.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString kWindow = QStringLiteral("FrmBundle");
// The category whose tab lists bundles instead of stock lines. It is compared case-sensitively, so
// a category "Bundle" would be an ordinary one.
const QString kBundleTab = QStringLiteral("BUNDLE");

// The order matters, since columns are reached by number: the batch code is column 0 in both
// lists, the money column is 7 here and 3 in the bundle list, and the bundle number is column 1
// there.
const QStringList kLineHeaders{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                               "Allocated", "Faulty", "Cost_Price", "Multi_Item", "Stock_Code"};
const QStringList kBundleHeaders{"Batch_Code", "Bundle_No", "Model_Specification", "Sales_Price", "Bundle_Qty"};

}  // namespace

// The four parts are built before anything is loaded, because the widget pointers have no value
// until their builder has run and the loading below uses them.
BundleWindow::BundleWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Bundles"));

    auto* middle = new QHBoxLayout;
    middle->addLayout(buildComponents());
    middle->addWidget(buildStock(), 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(buildBoxes());
    outer->addLayout(middle, 1);
    outer->addLayout(buildButtons());
    setFixedSize(1000, 560);

    // Load: what the window may do is set by the sales-pick mode as it stands now.
    ui::BusyCursor busy;
    m_cmdAdd2Order->setVisible(m_ctx.pick.singleItemMode);
    m_cmdNew->setEnabled(m_ctx.pick.singleItemMode);
    int bundleTab = -1;
    if (m_ctx.cache) {
        // The first tab added to an empty tab bar becomes current and would send currentChanged.
        // Blocked, neither that nor the move to the bundle tab fills the grid; the one call of
        // tabChosen at the end does.
        const QSignalBlocker block(m_stockTab);
        for (const QString& category : m_ctx.cache->categoryList) {
            // A single "&" in a tab's text marks a shortcut letter, so it is doubled to be shown:
            // "A&B" is added as "A&&B". The plain category is kept as the tab's data, which is
            // what tabChosen reads for the query.
            const int i = m_stockTab->addTab(QString(category).replace(QLatin1Char('&'), QStringLiteral("&&")));
            m_stockTab->setTabData(i, category);
            if (bundleTab < 0 && category == kBundleTab)
                bundleTab = i;
        }
        if (bundleTab >= 0)
            m_stockTab->setCurrentIndex(bundleTab);
    }
    PopBundleCombo();
    // The list of bundles shows at once; without a BUNDLE category the grid waits for a tab.
    if (bundleTab >= 0)
        tabChosen(bundleTab);
}

// ---------------------------------------------------------------- the window's parts

QLayout* BundleWindow::buildBoxes()
{
    m_cboBundleNo = new QComboBox(this);
    m_cboBundleNo->setObjectName(QStringLiteral("CboBundleNo"));
    m_txtBatchCode = namedBox(this, "txtBatchCode", true);
    m_txtManu = namedBox(this, "txtManu");
    m_txtModel = namedBox(this, "txtModel");
    m_txtBundleDes = namedMemo(this, "txtBundleDes");
    // Room for three lines and 12 pixels for frame and margins: a line spacing of 16 gives 3 * 16
    // + 12 = 60.
    m_txtBundleDes->setFixedHeight(m_txtBundleDes->fontMetrics().lineSpacing() * 3 + 12);
    m_txtBundlePrice = namedBox(this, "txtBundlePrice");
    m_txtBundleQty = namedBox(this, "txtBundleQty", true);

    auto* g = new QGridLayout;
    g->setVerticalSpacing(2);
    // Puts a caption in `row` and its widget in the row below, so one pair takes two grid rows:
    // the pairs given row 0 fill rows 0 and 1, those given row 2 fill rows 2 and 3. The
    // description spans columns 1 and 2, which leaves column 3 for the quantity.
    auto pair = [&](int row, int col, const QString& caption, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(caption, this), row, col);
        g->addWidget(w, row + 1, col, 1, span);
    };
    pair(0, 0, QStringLiteral("Bundle No:"), m_cboBundleNo);
    pair(0, 1, QStringLiteral("Manufacturer:"), m_txtManu);
    pair(0, 2, QStringLiteral("Model Name:"), m_txtModel);
    pair(0, 3, QStringLiteral("Sales Price:"), m_txtBundlePrice);
    pair(2, 0, QStringLiteral("Batch Code:"), m_txtBatchCode);
    pair(2, 1, QStringLiteral("Description:"), m_txtBundleDes, 2);
    pair(2, 3, QStringLiteral("Quantity:"), m_txtBundleQty);
    g->setAlignment(m_txtBatchCode, Qt::AlignTop);
    g->setAlignment(m_txtBundleQty, Qt::AlignTop);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, c == 1 || c == 2 ? 2 : 1);

    connect(m_cboBundleNo, &QComboBox::currentIndexChanged, this, &BundleWindow::bundleChosen);
    return g;
}

QLayout* BundleWindow::buildComponents()
{
    m_lstBundle = new QListWidget(this);
    m_lstBundle->setObjectName(QStringLiteral("lstBundle"));
    m_lstBundle->setFixedWidth(180);
    auto* add = namedButton(this, "CmdAdd2List", QStringLiteral("<<"));
    auto* remove = namedButton(this, "CmdRemove2List", QStringLiteral(">>"));
    for (QPushButton* b : {add, remove})
        b->setFixedWidth(40);

    // A component's batch code is the text before the first tab of its line: "1234\tabc" gives
    // "1234". BundleComponent::listLine must keep the code in front for removing to find the right
    // component.
    auto firstField = [](const QListWidgetItem* item) { return item->text().section(QLatin1Char('\t'), 0, 0); };
    connect(m_lstBundle, &QListWidget::itemClicked, this,
            [this, firstField](QListWidgetItem* item) { m_selectedBatchCode = firstField(item); });
    connect(m_lstBundle, &QListWidget::itemDoubleClicked, this, [this, firstField](QListWidgetItem* item) {
        m_selectedBatchCode = firstField(item);
        RemoveFromBundle(m_selectedBatchCode);
    });
    auto nothingPicked = [this] {
        ui::message(this, QStringLiteral("Please select a stock line or a component first!"), ui::Buttons::Ok,
                    ui::Icon::None, QStringLiteral("Info"));
    };
    connect(add, &QPushButton::clicked, this, [this, nothingPicked] {
        if (m_selectedBatchCode.isEmpty())
            nothingPicked();
        else
            Add2Bundle(m_selectedBatchCode);
    });
    connect(remove, &QPushButton::clicked, this, [this, nothingPicked] {
        if (m_selectedBatchCode.isEmpty())
            nothingPicked();
        else
            RemoveFromBundle(m_selectedBatchCode);
    });

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(add);
    arrows->addWidget(remove);
    arrows->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_lstBundle);
    row->addLayout(arrows);
    return row;
}

QWidget* BundleWindow::buildStock()
{
    auto* frame = new QWidget(this);
    m_stockTab = new QTabBar(frame);
    m_stockTab->setObjectName(QStringLiteral("stockTab"));
    m_stockTab->setExpanding(false);
    m_stockTab->setDocumentMode(true);
    m_batchGrid = namedGrid(frame, "batchGrid");
    m_batchGrid->hide();  // until it is first filled

    connect(m_stockTab, &QTabBar::currentChanged, this, &BundleWindow::tabChosen);
    // currentChanged is silent when the tab already current is clicked, so that click is caught
    // here and reloads the grid. It is also how the first tab can be opened when there is no
    // BUNDLE category. For another tab the index differs from the current one at this point, and
    // currentChanged does the work.
    connect(m_stockTab, &QTabBar::tabBarClicked, this, [this](int i) {
        if (i >= 0 && i == m_stockTab->currentIndex())
            tabChosen(i);
    });
    // Taken on the press, so the arrow buttons have the code as soon as a row is touched, without
    // waiting for the release.
    connect(m_batchGrid, &QTableView::pressed, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_selectedBatchCode = text::str(m_batchGrid->rows()->value(index.row(), 0));
    });
    connect(m_batchGrid, &DataGrid::rowDoubleClicked, this, &BundleWindow::gridDoubleClicked);

    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(m_stockTab);
    v->addWidget(m_batchGrid, 1);
    v->addStretch(0);
    return frame;
}

QLayout* BundleWindow::buildButtons()
{
    auto* close = namedButton(this, "CmdCancel", QStringLiteral("Close"), 85);
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    m_cmdNew = namedButton(this, "CmdNew", QStringLiteral("New"), 85);
    auto* save = namedButton(this, "CmdConfirm", QStringLiteral("Save"), 85);
    auto* remove = namedButton(this, "cmdDelete", QStringLiteral("Delete"), 85);
    m_cmdAdd2Order = namedButton(this, "CmdAdd2Order", QStringLiteral("Add to Order"), 110);
    QFont bold = m_cmdAdd2Order->font();
    bold.setBold(true);
    m_cmdAdd2Order->setFont(bold);
    // Stays hidden until the constructor has looked at the sales-pick mode.
    m_cmdAdd2Order->hide();

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cmdNew, &QPushButton::clicked, this, &BundleWindow::newClicked);
    connect(save, &QPushButton::clicked, this, &BundleWindow::saveClicked);
    connect(remove, &QPushButton::clicked, this, &BundleWindow::deleteClicked);
    connect(m_cmdAdd2Order, &QPushButton::clicked, this, &BundleWindow::addToOrderClicked);

    auto* row = new QHBoxLayout;
    for (QPushButton* b : {close, m_cmdNew, save, remove})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(m_cmdAdd2Order);
    return row;
}

// ---------------------------------------------------------------- showing

void BundleWindow::setBundleMode() { m_cmdNew->setEnabled(true); }

// The right is kept twice: in m_road for addBundleToOrder, and with the window registry, when
// there is one, for this window.
void BundleWindow::setRoad(Right road)
{
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

// Splits failures in two: a refusal is an answer meant for the user and shows only its
// description, while any other error is reported with the window and procedure it arose in.
void BundleWindow::tell(const DbError& e, const QString& procedure, ui::Icon icon, const QString& title)
{
    if (sales::isRefusal(e))
        ui::message(this, e.description, ui::Buttons::Ok, icon, title);
    else
        reportError(kWindow, procedure, e, this);
}

// While stock is picked for a sales order the window only sells bundles.
bool BundleWindow::changesAllowed()
{
    if (!m_ctx.pick.singleItemMode)
        return true;
    ui::message(this, QStringLiteral("Bundles cannot be changed while stock is being picked for a sales order."),
                ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Info"));
    return false;
}

bool BundleWindow::bundleChosenFirst()
{
    if (!m_cboBundleNo->currentText().isEmpty())
        return true;
    ui::message(this, QStringLiteral("Please choose a Bundle No first!"), ui::Buttons::Ok, ui::Icon::None,
                QStringLiteral("Info"));
    return false;
}

// Gives 0 when the combo is empty, as toLongLong does for text that is no number. Callers
// therefore check first that a bundle is chosen, by bundleChosenFirst or, in PopBundleDetail, by
// the combo's text.
qint64 BundleWindow::chosenBundle() const { return m_cboBundleNo->currentText().trimmed().toLongLong(); }

void BundleWindow::tabChosen(int index)
{
    // The tab bar sends -1 when it has no current tab.
    if (index < 0)
        return;
    {
        ui::BusyCursor busy;
        m_currentTab = m_stockTab->tabData(index).toString();
        RefreshList();
    }
    // Set once the grid has been refilled, for the double click and Add2Bundle to know what its
    // rows are. RefreshList does not read it but compares m_currentTab itself.
    m_bundleTabSelected = m_currentTab == kBundleTab;
}

// Reads the whole list anew on each call, by m_currentTab. Only an admin user gets rows; for
// others the grid is emptied and the reason told, so nothing of an earlier fill stays in it.
void BundleWindow::RefreshList()
{
    m_batchGrid->show();
    ui::BusyCursor busy;
    UpdatesSuspender freeze(this);
    RowSetModel* model = m_batchGrid->rows();
    if (!m_ctx.session.adminUser) {
        model->clear();
        ui::message(this, goodsin::bundleAdminMessage(), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Info"));
        return;
    }
    const bool bundles = m_currentTab == kBundleTab;
    auto rows = bundles ? goodsin::bundleList(*m_ctx.db) : goodsin::categoryLines(*m_ctx.db, m_currentTab);
    // A failed query and an empty list both leave an empty grid, but only the failure is reported.
    if (!rows || rows->isEmpty()) {
        model->clear();
        if (!rows)
            reportError(kWindow, QStringLiteral("RefreshList"), rows.error(), this);
        return;
    }
    // The line or bundle selected is selected again wherever it now stands; the rows of a bundle
    // deleted or added move the others.
    m_batchGrid->keepSelectionBy({bundles ? QStringLiteral("Batch_Code") : QStringLiteral("Batchcode")});
    // The key column was named just above, while the old rows were still there to take the
    // selection from; replacing the rows first would lose it. The name differs because the two
    // queries call their batch code column "Batch_Code" and "Batchcode".
    model->setRows(std::move(*rows));
    model->setHeaders(bundles ? kBundleHeaders : kLineHeaders);
    // Sales_Price is column 3 of the bundle list and Cost_Price is column 7 of the stock lines,
    // counted from 0.
    model->setMoneyColumns({bundles ? 3 : 7});
    m_batchGrid->setRowHeightTwips(bundles ? 300 : 500);
    if (bundles)
        m_batchGrid->sizeColumns(3, 0.5, 0, 0, 0);
    else
        m_batchGrid->sizeColumns(4, 0.42, 9, 0.01, 0);
    // The focus moves to the grid only when a row is current in it, so filling it without a
    // selection leaves the focus where the user had it.
    if (m_batchGrid->currentRowIndex() >= 0)
        m_batchGrid->setFocus();
}

// Fills the combo without bundleChosen running. Clearing the list and adding its first entry both
// change the current index, and unblocked they would load details for a bundle nobody chose.
void BundleWindow::PopBundleCombo()
{
    auto numbers = goodsin::bundleNumbers(*m_ctx.db);
    const QSignalBlocker block(m_cboBundleNo);
    m_cboBundleNo->clear();
    if (!numbers) {
        reportError(kWindow, QStringLiteral("PopBundleCombo"), numbers.error(), this);
        return;
    }
    for (qint64 n : *numbers)
        m_cboBundleNo->addItem(QString::number(n));
    // Adding to an empty combo selects its first entry; -1 undoes that, so no bundle counts as
    // chosen until the user or chooseBundle picks one.
    m_cboBundleNo->setCurrentIndex(-1);
}

// Reads the numbers again only when the bundle is not in the list, as with one added since the
// combo was filled. If it is still missing after that, the user is told and the window stays on
// what it showed.
void BundleWindow::chooseBundle(qint64 bundleNo)
{
    const QString text = QString::number(bundleNo);
    if (m_cboBundleNo->findText(text) < 0)
        PopBundleCombo();
    const int i = m_cboBundleNo->findText(text);
    if (i < 0) {
        ui::message(this, QStringLiteral("This bundle no longer exists."), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("Info"));
        return;
    }
    // Setting the index it already has sends no signal, so the reload is called directly.
    // Otherwise the change of index sends currentIndexChanged, which calls bundleChosen; calling
    // it here as well would load everything twice.
    if (i == m_cboBundleNo->currentIndex())
        bundleChosen();
    else
        m_cboBundleNo->setCurrentIndex(i);
}

void BundleWindow::bundleChosen()
{
    PopBundleDetail();
    RefreshList();
}

void BundleWindow::clearBoxes()
{
    m_headBatchCode = 0;
    for (QLineEdit* box : {m_txtBatchCode, m_txtManu, m_txtModel, m_txtBundlePrice, m_txtBundleQty})
        box->clear();
    m_txtBundleDes->clear();
}

// Runs for a new choice and again after a component is added or removed, so the list and the
// quantity come from the database and are not adjusted by hand.
void BundleWindow::PopBundleDetail()
{
    if (m_cboBundleNo->currentText().isEmpty())
        return;
    m_lstBundle->clear();
    auto bundle = goodsin::loadBundle(*m_ctx.db, chosenBundle());
    if (!bundle) {
        reportError(kWindow, QStringLiteral("PopBundleDetail"), bundle.error(), this);
        return;
    }
    // The outer result tells whether the query worked, the inner one whether it found the bundle.
    if (!*bundle) {
        clearBoxes();  // its head is gone: nothing of another bundle stays to be saved or sold
        return;
    }
    const goodsin::Bundle& b = **bundle;
    // Kept as a number beside the text in the box, because Save and Delete pass it on to name the
    // bundle's head.
    m_headBatchCode = b.batchCode;
    m_txtBatchCode->setText(QString::number(b.batchCode));
    if (b.price)
        m_txtBundlePrice->setText(b.price->toString2(QLocale()));
    m_txtManu->setText(b.manufacturer);
    m_txtModel->setText(b.model);
    m_txtBundleDes->setPlainText(b.description);
    for (const goodsin::BundleComponent& c : b.components)
        m_lstBundle->addItem(c.listLine());
    m_txtBundleQty->setText(QString::number(b.quantity));
}

// ---------------------------------------------------------------- components

void BundleWindow::gridDoubleClicked(int row)
{
    if (row < 0)
        return;
    m_selectedBatchCode = text::str(m_batchGrid->rows()->value(row, 0));
    // The same double click means two things: on the bundle list it opens the bundle whose number
    // is in column 1, on a stock tab it adds the line in column 0 to the bundle already chosen.
    if (m_bundleTabSelected)
        chooseBundle(text::num(m_batchGrid->rows()->value(row, 1)));
    else
        Add2Bundle(m_selectedBatchCode);
}

// Each check ends the action before anything is written. Entries go these ways: "3" is added as
// three units per bundle, "0" stops without a word, "-2" and "abc" are reported as a type
// mismatch.
void BundleWindow::Add2Bundle(const QString& batchCode)
{
    if (!changesAllowed() || !bundleChosenFirst())
        return;
    const auto entry = ui::services().input(this, QStringLiteral("Please enter the No. of Units per Bundle:"),
                                            QStringLiteral("Units per Bundle"));
    if (!entry)
        return;
    // Tested before the conversion, since toInt also fails on a number too big for an int and the
    // user would be told of a type mismatch instead of the size.
    if (quantity::isBeyond(*entry)) {
        ui::message(this, quantity::tooLargeMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    bool ok = false;
    const int units = entry->trimmed().toInt(&ok);
    if (ok && units == 0)
        return;
    if (!ok || units < 0) {
        reportError(kWindow, QStringLiteral("Add2Bundle"), 13, QStringLiteral("Type mismatch"), this);
        return;
    }
    if (m_bundleTabSelected) {
        ui::message(this, QStringLiteral("You cannot add an existing bundle into this bundle."), ui::Buttons::Ok,
                    ui::Icon::None, QStringLiteral("Info"));
        return;
    }
    const qint64 code = batchCode.trimmed().toLongLong(&ok);
    if (!ok) {
        reportError(kWindow, QStringLiteral("Add2Bundle"), 13, QStringLiteral("Type mismatch"), this);
        return;
    }
    const Status s = goodsin::addComponent(*m_ctx.db, m_ctx.session, chosenBundle(), code, units);
    if (!s) {
        // The refusal for want of admin rights is recognised by its text, as it has no mark of its
        // own here; it alone gets the information icon.
        const bool right = s.error().description == goodsin::bundleAdminMessage();
        tell(s.error(), QStringLiteral("Add2Bundle"), right ? ui::Icon::Information : ui::Icon::None);
        return;
    }
    PopBundleDetail();
}

// Takes the code as text and leaves its reading to removeComponent. On success both the components
// and the grid are read again.
void BundleWindow::RemoveFromBundle(const QString& batchCode)
{
    if (!changesAllowed() || !bundleChosenFirst())
        return;
    const Status s = goodsin::removeComponent(*m_ctx.db, m_ctx.session, chosenBundle(), batchCode);
    if (!s) {
        tell(s.error(), QStringLiteral("RemoveFromBundle"), ui::Icon::Information);
        return;
    }
    PopBundleDetail();
    RefreshList();
}

// ---------------------------------------------------------------- New, Save, Delete

void BundleWindow::newClicked()
{
    // The three questions come before any write, so cancelling one of them leaves nothing behind.
    // Only a cancelled question stops here; an answer left empty is handed on.
    if (!changesAllowed())
        return;
    auto& asker = ui::services();
    const auto name = asker.input(this, QStringLiteral("Please enter a Name for this Item"), QStringLiteral("Bundle Name"));
    if (!name)
        return;
    const auto description = asker.input(this, QStringLiteral("Please enter a Description for this Item"),
                                         QStringLiteral("Bundle Description"));
    if (!description)
        return;
    const auto price = asker.input(this, QStringLiteral("Please set the Selling Price for this item"),
                                   QStringLiteral("Bundle Price"));
    if (!price)
        return;
    // A price that is no number is 0.
    const Money amount = Money::parse(*price).value_or(Money());
    // Declared outside the block, with a value to be overwritten, so that the busy cursor is gone
    // before a failure is told while the result can still be read.
    Result<goodsin::NewBundle> made = goodsin::NewBundle{};
    {
        ui::BusyCursor busy;
        made = goodsin::makeBundle(*m_ctx.db, m_ctx.session, *name, *description, amount);
    }
    if (!made) {
        tell(made.error(), QStringLiteral("CmdNew"), ui::Icon::Information);
        return;
    }
    m_lstBundle->clear();
    // The combo is refilled without a selection, so chooseBundle then changes the index and the
    // new bundle's details load by the usual way.
    PopBundleCombo();
    chooseBundle(made->bundleNo);
}

void BundleWindow::saveClicked()
{
    if (!changesAllowed() || !bundleChosenFirst())
        return;
    // Noted now because PopBundleCombo below clears the combo, and the saved bundle is to be
    // chosen again at the end.
    const QString savedBundleNo = m_cboBundleNo->currentText();
    // Unlike in newClicked, a price that cannot be read is not taken as 0: nothing is saved, and
    // the text is selected for the user to type over.
    const MaybeMoney price = Money::parse(m_txtBundlePrice->text());
    if (!price) {
        ui::message(this, QStringLiteral("Please input a valid price!"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("Info"));
        m_txtBundlePrice->setFocus();
        m_txtBundlePrice->selectAll();
        return;
    }
    ui::BusyCursor busy;
    UpdatesSuspender freeze(this);
    const goodsin::BundleEdit edit{m_txtManu->text(), m_txtModel->text(), m_txtBundleDes->toPlainText(), *price};
    const Status s = goodsin::saveBundle(*m_ctx.db, m_ctx.session, chosenBundle(), m_headBatchCode, edit);
    if (!s) {
        tell(s.error(), QStringLiteral("CmdConfirm"), ui::Icon::Information);
        return;
    }
    PopBundleCombo();
    RefreshList();
    // The combo has no selection after its refill, so this selects the bundle afresh and shows its
    // details as they were stored.
    chooseBundle(savedBundleNo.toLongLong());
}

void BundleWindow::deleteClicked()
{
    if (!changesAllowed() || !bundleChosenFirst())
        return;
    // Checked before the question, so that nobody is asked to confirm a deletion that would then
    // be refused.
    if (!m_ctx.session.adminUser) {
        ui::message(this, goodsin::bundleDeleteRightMessage());
        return;
    }
    if (ui::message(this, QStringLiteral("Do you really wish to delete this bundle?"), ui::Buttons::YesNo,
                    ui::Icon::Question, QStringLiteral("Confirm Delete")) != ui::Answer::Yes)
        return;
    const Status s = goodsin::deleteBundle(*m_ctx.db, m_ctx.session, chosenBundle(), m_headBatchCode);
    if (!s) {
        tell(s.error(), QStringLiteral("cmdDelete"));
        return;
    }
    // The boxes keep what the bundle was, for the record.
    m_headBatchCode = 0;
    // Leaves the combo on no bundle and sends no signal, so the boxes are not touched, and
    // bundleChosenFirst stops a Save or Delete until another bundle is chosen.
    PopBundleCombo();
    m_lstBundle->clear();
    RefreshList();
}

// ---------------------------------------------------------------- Add to Order

void BundleWindow::addToOrderClicked()
{
    // The sales order window may have left sales-pick mode since this window was loaded.
    if (!ui::stillPicking(m_ctx.pick, this) || !bundleChosenFirst() || !m_ctx.navigator->salesOrderTakesItems())
        return;
    // Kept outside the block for the same reason as in newClicked: the cursor is restored before
    // any message.
    Status s = okStatus();
    {
        ui::BusyCursor busy;
        s = goodsin::addBundleToOrder(*m_ctx.db, m_ctx.session, m_road, chosenBundle(), m_ctx.pick.currentSONum,
                                      QDateTime::currentDateTime());
    }
    if (!s) {
        tell(s.error(), QStringLiteral("CmdAdd2Order"), ui::Icon::Exclamation, QString());
        return;
    }
    // Reached only when the bundle is on the order; after a refusal the window stays open for
    // another choice.
    close();
}
