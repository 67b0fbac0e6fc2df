/*
 * Books one unit into stock from a form that a purchase order can fill. The constructor builds the
 * boxes, loads the cached lists and sets what the user may price. Choosing an order starts a chain
 * in which category leads to manufacturer, manufacturer to model and model to cost, each step
 * reading its keys back from the boxes, so a box must be filled before the next step runs. entry()
 * gathers the boxes into one record for Finish and Multiple Add. Finish checks the record, books
 * it, opens the unit card and closes; a refusal leaves the window open with its entries.
 */
#include "goodsin/windows/BookInWindow.h"

#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "goodsin/rules/StockLineLists.h"
#include "goodsin/windows/LockableCombo.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockLine.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kWindow = QStringLiteral("BookInFrm");
// The prompt is ordinary text in the description box, not a placeholder, so entry() returns it as
// the specification until an order line, the spec builder or the user replaces it.
const QString kSpecPrompt = QStringLiteral("Double Click to Enter Specification\n");

QGroupBox* frame(QWidget* parent, const QString& caption)
{
    auto* f = new QGroupBox(caption, parent);
    // The caption in dark blue; the boxes' labels keep the window's colour.
    f->setStyleSheet(QStringLiteral("QGroupBox::title { color: #000080; }"));
    return f;
}

// Each pair takes two grid rows, the label in row and the box in row + 1, so callers step rows by
// two (0, 2, 4). The label takes its parent from w, which must therefore have been created inside
// its group box already. The span widens the box alone, not the label.
void addPair(QGridLayout* g, int row, int col, const QString& caption, QWidget* w, int span = 1)
{
    g->addWidget(new QLabel(caption, w->parentWidget()), row, col);
    g->addWidget(w, row + 1, col, 1, span);
}

// A list that shows its entries sorted.
void setSorted(LockableCombo* combo, QStringList items)
{
    // The list arrives by value, so sorting it leaves the caller's list, such as the cached
    // categories, in its own order.
    items.sort();
    combo->setItems(items);
}

}  // namespace

BookInWindow::BookInWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    // The sales order is fixed now: a later change of the picking does not move the unit.
    m_salesOrderNo = m_ctx.pick.singleItemMode ? m_ctx.pick.currentSONum : 0;
    // With single-item mode on and sales order 1234 current, the caption reads "Booking In - Sales
    // Order 1234". With the mode off the number is 0 and the plain caption is used.
    setWindowTitle(m_salesOrderNo ? QStringLiteral("Booking In - Sales Order %1").arg(m_salesOrderNo)
                                  : QStringLiteral("Booking In"));

    // The builders create the widgets behind the member pointers, which have no initial value, so
    // they must run before anything below touches a box.
    QGroupBox* delivery = buildDelivery();
    QGroupBox* model = buildModelDetails();
    QGroupBox* item = buildItemDetails();
    QLayout* buttons = buildButtons();
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(delivery);
    outer->addWidget(model);
    outer->addWidget(item);
    outer->addLayout(buttons);
    // The window takes the size its layout asks for and the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Opening: the cached lists fresh, the prices for those who may set them. The purchase orders
    // are kept current as they are written, and brought in step as their list opens.
    if (m_ctx.cache) {
        m_ctx.cache->getStockCategories();
        if (auto s = m_ctx.cache->getStockAttributes(); !s)
            reportError(kWindow, QStringLiteral("Form_Load"), s.error(), this);
    }
    // Either right is enough to open the two price boxes. Without both, the boxes are disabled and
    // the Goods Out Use button appears; popCost can still put an order's cost into the disabled
    // box, and entry() still reads it.
    const bool mayPrice = m_ctx.session.bookingInRight || m_ctx.session.adminUser;
    m_costTxt->setEnabled(mayPrice);
    m_sellTxt->setEnabled(mayPrice);
    m_despatchCbt->setVisible(!mayPrice);
    if (m_ctx.cache) {
        if (auto s = m_ctx.cache->getConditions(); !s)
            reportError(kWindow, QStringLiteral("Form_Load"), s.error(), this);
        if (auto s = m_ctx.cache->getGrades(); !s)
            reportError(kWindow, QStringLiteral("Form_Load"), s.error(), this);
    }
    m_engineerLbl->setText(m_ctx.session.currentUser);
    // Today's date stands here until poChosen replaces it with the date of the chosen order.
    m_dateTxt->setText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // This comes last because it copies the cached lists loaded above into the combo boxes.
    popLists();
}

// ---------------------------------------------------------------- the window's parts

QGroupBox* BookInWindow::buildDelivery()
{
    QGroupBox* f = frame(this, QStringLiteral("Delivery"));
    m_dateTxt = namedBox(f, "dateTxt", true);
    m_poNumTxt = namedBox(f, "poNumTxt", true);
    m_cbtPONum = namedButton(f, "cbtPONum", QStringLiteral("..."));
    m_cbtPONum->setFixedWidth(24);
    // The pressed look of the button tells whether the order list is open; togglePoList and
    // hidePoList keep the two in step.
    m_cbtPONum->setCheckable(true);
    m_supplierTxt = namedBox(f, "supplierTxt", true);
    m_engineerLbl = namedValueLabel(f, "engineerLbl");
    // The purchase orders open over the supplier box, newest first: the kept orders as they stand.
    m_lstPONum = ui::keptOrdersList(this, QStringLiteral("lstPONum"), m_ctx.cache);
    // The list is a child of the window and sits in no layout, so it needs a size of its own here
    // and gets its position in togglePoList.
    m_lstPONum->setFixedSize(153, 95);
    connect(m_cbtPONum, &QPushButton::clicked, this, &BookInWindow::togglePoList);
    connect(m_lstPONum, &QListView::doubleClicked, this, &BookInWindow::poChosen);

    auto* g = new QGridLayout(f);
    addPair(g, 0, 0, QStringLiteral("Entry Date:"), m_dateTxt);
    g->addWidget(new QLabel(QStringLiteral("PO Number:"), f), 0, 1);
    auto* po = new QHBoxLayout;
    po->addWidget(m_poNumTxt);
    po->addWidget(m_cbtPONum);
    g->addLayout(po, 1, 1);
    addPair(g, 0, 2, QStringLiteral("Supplier Name:"), m_supplierTxt);
    addPair(g, 0, 3, QStringLiteral("User:"), m_engineerLbl);
    return f;
}

QGroupBox* BookInWindow::buildModelDetails()
{
    QGroupBox* f = frame(this, QStringLiteral("Model Details"));
    m_categoryCbo = new LockableCombo(f, "categoryCbo", true);
    m_cboSubCategory = new LockableCombo(f, "cboSubCategory", true);
    m_manufacturerTxt = new LockableCombo(f, "manufacturerTxt", true);
    m_modelTxt = new LockableCombo(f, "modelTxt", true);
    for (LockableCombo* c : {m_categoryCbo, m_cboSubCategory, m_manufacturerTxt, m_modelTxt})
        c->setDatabase(m_ctx.db);
    m_txtStockCode = namedBox(f, "txtStockCode");
    m_txtPartNumber = namedBox(f, "txtPartNumber");
    m_costTxt = namedBox(f, "costTxt");
    m_costTxt->setText(numbox::text(Money()));
    m_sellTxt = namedBox(f, "sellTxt");
    m_sellTxt->setText(numbox::text(Money()));
    m_txtInterface = namedBox(f, "txtInterface");
    m_chkDirect = new QCheckBox(QStringLiteral("Direct from Supplier"), f);
    m_chkDirect->setObjectName(QStringLiteral("chkDirect"));
    m_chkDirect->hide();
    m_specTxt = namedMemo(f, "specTxt");
    m_specTxt->setPlainText(kSpecPrompt);
    m_specTxt->setFixedHeight(m_specTxt->fontMetrics().lineSpacing() * 3 + 12);
    // Mouse events of a QPlainTextEdit arrive at its viewport, so the filter is installed there
    // and eventFilter compares against the viewport. Tracking is switched on so that moves are
    // reported with no button held, which the status-bar hint relies on.
    m_specTxt->viewport()->installEventFilter(this);
    m_specTxt->viewport()->setMouseTracking(true);

    // The handlers answer the user only: what code puts into the boxes runs the fill itself.
    connect(m_categoryCbo, &QComboBox::activated, this, [this] {
        popSubCategories();
        popManufacturer();
    });
    connect(m_categoryCbo->lineEdit(), &QLineEdit::textEdited, this, [this] {
        popSubCategories();
        popManufacturer();
    });
    connect(m_cboSubCategory->lineEdit(), &QLineEdit::textEdited, this, &BookInWindow::popManufacturer);
    connect(m_manufacturerTxt, &QComboBox::activated, this, &BookInWindow::popModel);
    // editingFinished comes on Return and again when the focus leaves, even if nothing was typed.
    // The modified flag lets one typed change run popModel once: after "Dell" and Return the flag
    // is cleared, so tabbing out does not query again or empty the model list.
    connect(m_manufacturerTxt->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (m_manufacturerTxt->lineEdit()->isModified()) {
            m_manufacturerTxt->lineEdit()->setModified(false);
            popModel();
        }
    });
    connect(m_modelTxt, &QComboBox::activated, this, &BookInWindow::popCost);
    // This runs at each keystroke. A half-typed model that matches no order line changes nothing,
    // because popCost returns before it writes to a box.
    connect(m_modelTxt->lineEdit(), &QLineEdit::textEdited, this, &BookInWindow::popCost);

    auto* g = new QGridLayout(f);
    addPair(g, 0, 0, QStringLiteral("Category:"), m_categoryCbo);
    addPair(g, 0, 1, QStringLiteral("Manufacturer:"), m_manufacturerTxt);
    addPair(g, 0, 2, QStringLiteral("Model Name:"), m_modelTxt);
    addPair(g, 0, 3, QStringLiteral("Unit Cost:"), m_costTxt);
    addPair(g, 0, 4, QStringLiteral("Sell price:"), m_sellTxt);
    addPair(g, 2, 0, QStringLiteral("Sub Category:"), m_cboSubCategory);
    addPair(g, 2, 1, QStringLiteral("Stock Code:"), m_txtStockCode);
    addPair(g, 2, 2, QStringLiteral("P/N:"), m_txtPartNumber);
    addPair(g, 2, 3, QStringLiteral("Fitting:"), m_txtInterface);
    // The description below takes rows 4 and 5 across columns 0 to 2, which leaves column 3 free
    // for this check box.
    g->addWidget(m_chkDirect, 4, 3);
    addPair(g, 4, 0, QStringLiteral("Description:"), m_specTxt, 3);
    return f;
}

QGroupBox* BookInWindow::buildItemDetails()
{
    QGroupBox* f = frame(this, QStringLiteral("Item Details"));
    m_faultTxt = namedMemo(f, "faultTxt");
    m_faultTxt->setFixedHeight(m_faultTxt->fontMetrics().lineSpacing() * 7 + 12);
    m_conditionCbo = new LockableCombo(f, "conditionCbo", true);
    m_gradeCbo = new LockableCombo(f, "gradeCbo", true);
    for (LockableCombo* c : {m_conditionCbo, m_gradeCbo})
        c->setDatabase(m_ctx.db);
    m_serialTxt = namedBox(f, "serialTxt");
    m_serialTxt->setText(QStringLiteral("0"));
    // Selecting the text on focus lets a typed or scanned serial number replace the starting "0"
    // instead of being added to it.
    selectAllOnFocus(m_serialTxt);
    m_locationTxt = namedBox(f, "locationTxt");
    m_barcodeTxt = namedBox(f, "barcodeTxt", true);
    // A QLineEdit receives its mouse events itself, so the filter goes on the box and not on a
    // viewport as for the description. Releasing the mouse over it opens the scan prompt.
    m_barcodeTxt->installEventFilter(this);
    m_cbtBarcode = namedButton(f, "cbtBarcode", QStringLiteral("#"));
    m_cbtBarcode->setFixedWidth(24);
    m_cbtBarcode->setToolTip(QStringLiteral("Draw a new barcode number"));
    // The order here ties three things together: the object name, the index in m_extras and the
    // caption. "txtHddSerial" is index 2, is shown as "3:" and travels as extras[2]. Reordering
    // the names would move values to other fields, and the count of five must match the array in
    // the header.
    const char* extraNames[] = {"txtBattSerial", "txtFddSerial", "txtHddSerial", "txtCdSerial", "txtPsuSerial"};
    for (int i = 0; i < 5; ++i)
        m_extras[i] = namedBox(f, extraNames[i]);

    // The report and the location are kept in capitals as they are typed.
    connect(m_faultTxt, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText raises textChanged again, so this handler runs a second time on its own
        // result. The comparison with the capitals ends that second run; without it the handler
        // would call itself without end.
        const QString t = m_faultTxt->toPlainText();
        if (t == t.toUpper())
            return;
        m_faultTxt->setPlainText(t.toUpper());
        // setPlainText puts the cursor at the start, so it is moved to the end for typing to go
        // on.
        m_faultTxt->moveCursor(QTextCursor::End);
    });
    connect(m_locationTxt, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText does not raise textEdited, so no guard is needed here, but it does move the
        // caret to the end. Typing "b" after the A of "A1" gives "Ab1" with the caret at 2; the
        // text becomes "AB1" and the caret goes back to 2.
        const int at = m_locationTxt->cursorPosition();
        m_locationTxt->setText(t.toUpper());
        setCaret(m_locationTxt, at);
    });
    connect(m_cbtBarcode, &QPushButton::clicked, this, &BookInWindow::drawBarcode);

    auto* g = new QGridLayout(f);
    addPair(g, 0, 0, QStringLiteral("Report:"), m_faultTxt);
    g->setRowStretch(5, 1);
    auto* middle = new QGridLayout;
    addPair(middle, 0, 0, QStringLiteral("Condition:"), m_conditionCbo);
    addPair(middle, 2, 0, QStringLiteral("Grade:"), m_gradeCbo);
    g->addLayout(middle, 0, 1, 3, 1);
    auto* unit = new QGridLayout;
    addPair(unit, 0, 0, QStringLiteral("Serial Number:"), m_serialTxt);
    addPair(unit, 2, 0, QStringLiteral("Location:"), m_locationTxt);
    unit->addWidget(new QLabel(QStringLiteral("Barcode Number:"), f), 4, 0);
    auto* barcode = new QHBoxLayout;
    barcode->addWidget(m_barcodeTxt);
    barcode->addWidget(m_cbtBarcode);
    unit->addLayout(barcode, 5, 0);
    g->addLayout(unit, 0, 2, 3, 1);
    auto* extras = new QGridLayout;
    extras->addWidget(new QLabel(QStringLiteral("Extra Fields:"), f), 0, 0, 1, 2);
    for (int i = 0; i < 5; ++i) {
        extras->addWidget(new QLabel(QStringLiteral("%1:").arg(i + 1), f), i + 1, 0);
        extras->addWidget(m_extras[i], i + 1, 1);
    }
    g->addLayout(extras, 0, 3, 3, 1);
    return f;
}

QLayout* BookInWindow::buildButtons()
{
    auto* cancelCbt = namedButton(this, "cancelCbt", QStringLiteral("Close"), 85);
    m_despatchCbt = namedButton(this, "despatchCbt", QStringLiteral("Goods Out Use"), 85);
    // Multiple Add books a quantity without serial numbers or barcodes: administrators see it.
    m_cbtMultiAdd = namedButton(this, "cbtMultiAdd", QStringLiteral("Multiple Add"), 85);
    // Hiding the button is for the eye; multipleAdd tests the same right again before it does
    // anything.
    m_cbtMultiAdd->setVisible(m_ctx.session.adminUser);
    auto* cbtPrint = namedButton(this, "cbtPrint", QStringLiteral("Print Barcodes"), 85);
    auto* finCbt = namedButton(this, "finCbt", QStringLiteral("Finish"), 85);
    QFont bold = finCbt->font();
    bold.setBold(true);
    finCbt->setFont(bold);
    connect(cancelCbt, &QPushButton::clicked, this, &BookInWindow::closeWindow);
    connect(m_cbtMultiAdd, &QPushButton::clicked, this, &BookInWindow::multipleAdd);
    connect(cbtPrint, &QPushButton::clicked, this, &BookInWindow::printBarcodes);
    connect(finCbt, &QPushButton::clicked, this, &BookInWindow::finish);
    auto* row = new QHBoxLayout;
    row->addWidget(cancelCbt);
    row->addWidget(m_despatchCbt);
    row->addWidget(m_cbtMultiAdd);
    row->addStretch(1);
    row->addWidget(cbtPrint);
    row->addWidget(finCbt);
    return row;
}

// ---------------------------------------------------------------- lists and the purchase-order fill

void BookInWindow::popLists()
{
    // Only the categories are sorted; grades and conditions keep the order the cache holds them
    // in. Without a cache the three lists stay as they were built.
    if (!m_ctx.cache)
        return;
    setSorted(m_categoryCbo, m_ctx.cache->categoryList);
    m_gradeCbo->setItems(m_ctx.cache->gradeList);
    m_conditionCbo->setItems(m_ctx.cache->conditionList);
}

// The list shows the kept orders as they stand (ui::keptOrdersList): offered anew, it only lets go
// of what was chosen before.
void BookInWindow::popPoList()
{
    m_lstPONum->clearSelection();
    m_lstPONum->setCurrentIndex({});
    m_lstPONum->scrollToTop();
}

void BookInWindow::togglePoList()
{
    if (m_lstPONum->isVisible()) {
        hidePoList();
        return;
    }
    // Current as it opens: an order another workstation made since the window opened is offered,
    // once the kept orders are in.
    if (m_ctx.cache)
        ui::whenOrdersIn(*m_ctx.cache, m_lstPONum, [this] { popPoList(); });
    // The list's parent is the window while the supplier box lies inside a group box, so the box's
    // corner is converted to window coordinates first.
    const QPoint at = m_supplierTxt->mapTo(this, QPoint(0, 0));
    m_lstPONum->move(at);
    m_lstPONum->show();
    // The group boxes are siblings of the list and could cover it, so it is brought to the front.
    m_lstPONum->raise();
    m_cbtPONum->setChecked(true);
}

// The list's visibility and the button's checked state change together here. setChecked does not
// raise clicked, so togglePoList is not called again.
void BookInWindow::hidePoList()
{
    m_lstPONum->hide();
    m_cbtPONum->setChecked(false);
}

// A press that no child widget accepts, such as one on a label or an empty area, ends up here and
// closes the order list.
void BookInWindow::mousePressEvent(QMouseEvent* e)
{
    hidePoList();
    QWidget::mousePressEvent(e);
}

// The chosen row supplies only a number; the order itself is looked up in the cache by that
// number. A row that is not numeric, or an order the cache does not find, leaves the boxes
// untouched.
void BookInWindow::poChosen()
{
    ui::BusyCursor busy;
    hidePoList();
    const QModelIndex chosen = m_lstPONum->currentIndex();
    if (!chosen.isValid() || !m_ctx.cache)
        return;
    const QString number = chosen.data().toString();
    bool numbered = false;
    const qint64 poNo = number.toLongLong(&numbered);
    const auto po = numbered ? m_ctx.cache->findPurchaseOrder(poNo) : std::nullopt;
    if (!po)
        return;
    // The number must be in its box before poNumberChanged runs, since the whole chain of fills
    // reads it from there and takes no argument.
    m_poNumTxt->setText(number);
    poNumberChanged();
    // Columns 1 and 2 of the kept order are its date and its supplier. A Null column leaves the
    // box as it stands.
    if (!(*po)[1].isNull())
        m_dateTxt->setText(stock::systemDateText((*po)[1]));
    if (!(*po)[2].isNull())
        m_supplierTxt->setText(text::str((*po)[2]));
}

// Clears what belonged to the previous order, then refills from the new one. A number that is not
// numeric brings a message but does not stop the method.
void BookInWindow::poNumberChanged()
{
    bool numeric = false;
    m_poNumTxt->text().trimmed().toLongLong(&numeric);
    if (!numeric)
        ui::message(this, QStringLiteral("PO Number must be numeric to be valid"));
    // Cost and models are emptied first because the fills below return early when they find
    // nothing, and the previous order's values would otherwise remain.
    m_costTxt->clear();
    m_modelTxt->setItems({});
    popPOCategory();
    // popPOCategory returns early when the order has no lines or its query fails. This call then
    // still refreshes the manufacturers for the category already in the box.
    popManufacturer();
}

// Moves the category box to the category of the order's first line and refills what depends on it.
// An error, or an order without lines, leaves the category as it was.
void BookInWindow::popPOCategory()
{
    const QString po = m_poNumTxt->text();
    if (po.isEmpty())
        return;
    auto category = goodsin::poFirstCategory(*m_ctx.db, po);
    if (!category) {
        reportError(kWindow, QStringLiteral("PopPOCategory"), category.error(), this);
        return;
    }
    if (!*category)
        return;
    // The match is on the whole text and on case, so "laptop" does not select "Laptop". A category
    // missing from the list gives -1 and the box keeps its present choice.
    const int at = m_categoryCbo->findText(**category, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) {
        m_categoryCbo->setCurrentIndex(at);
        popSubCategories();
        popManufacturer();
    }
    // When the list holds a single category it is chosen even if the order's own category was not
    // found in it.
    if (m_categoryCbo->count() == 1) {
        m_categoryCbo->setCurrentIndex(0);
        popSubCategories();
    }
    popManufacturer();
}

void BookInWindow::popSubCategories()
{
    const QString category = m_categoryCbo->currentText();
    if (category.isEmpty() || !m_ctx.cache)
        return;
    m_cboSubCategory->setItems(m_ctx.cache->subCategoriesOf(category));
}

// Second step of the chain. It needs both a category and an order number, and goes on to popModel
// only when offerSorted returns true; otherwise the user's choice of a manufacturer starts
// popModel later.
void BookInWindow::popManufacturer()
{
    const QString category = m_categoryCbo->currentText();
    const QString po = m_poNumTxt->text();
    if (category.isEmpty() || po.isEmpty())
        return;
    // The old names go before the query, so a failed query does not leave the manufacturers of
    // another category on offer.
    m_manufacturerTxt->setItems({});
    auto names = goodsin::poManufacturers(*m_ctx.db, po, category);
    if (!names) {
        reportError(kWindow, QStringLiteral("PopManufacturer"), names.error(), this);
        return;
    }
    if (!m_manufacturerTxt->offerSorted(*names))
        return;
    popModel();
}

// The models of the chosen manufacturer are those of the chosen category: a model of another
// category would find no price.
void BookInWindow::popModel()
{
    const QString po = m_poNumTxt->text();
    const QString manufacturer = m_manufacturerTxt->currentText();
    if (po.isEmpty() || manufacturer.isEmpty())
        return;
    m_modelTxt->setItems({});
    auto models = goodsin::poModels(*m_ctx.db, po, m_categoryCbo->currentText(), manufacturer);
    if (!models) {
        reportError(kWindow, QStringLiteral("PopModel"), models.error(), this);
        return;
    }
    if (!m_modelTxt->offerSorted(*models))
        return;
    popCost();
}

// Last step of the chain: the order number, manufacturer, category and model together find one
// order line, whose price, specification and stock code go into the boxes. The line's quantity and
// sub category are not used here.
void BookInWindow::popCost()
{
    const QString po = m_poNumTxt->text();
    const QString manufacturer = m_manufacturerTxt->currentText();
    const QString model = m_modelTxt->currentText();
    if (model.isEmpty() || manufacturer.isEmpty() || po.isEmpty())
        return;
    auto price = goodsin::poLinePrice(*m_ctx.db, po, manufacturer, m_categoryCbo->currentText(), model);
    if (!price) {
        reportError(kWindow, QStringLiteral("PopCost"), price.error(), this);
        return;
    }
    // No line for this model is not an error; the boxes keep their contents. The same holds below
    // for each column that is Null.
    if (!*price)
        return;
    const goodsin::PoLinePrice& p = **price;
    if (!p.unitPrice.isNull())
        m_costTxt->setText(stock::plainAmountText(p.unitPrice, QLocale()));
    if (!p.specification.isNull())
        m_specTxt->setPlainText(text::str(p.specification).trimmed());
    if (!p.stockCode.isNull())
        m_txtStockCode->setText(text::str(p.stockCode));
}

// ---------------------------------------------------------------- spec text, barcode, labels

bool BookInWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_specTxt->viewport()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            openSpecBuilder();
            // Returning true keeps the double click from the memo, which would otherwise select a
            // word. The mouse move further down is only watched and passes on to the memo.
            return true;
        }
        if (e->type() == QEvent::MouseMove)
            ui::services().setStatusText(QStringLiteral("Double click to enter Specification"));
    }
    if (watched == m_barcodeTxt && e->type() == QEvent::MouseButtonRelease) {
        askBarcode();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

// m_spec is handed over so that the builder can keep its state between calls while the window is
// open; closeWindow clears it. No result leaves the description unchanged. finish() also comes
// here when the check names the specification.
void BookInWindow::openSpecBuilder()
{
    const std::optional<QString> spec = buildSpecification(m_ctx, this, m_categoryCbo->currentText(), m_spec);
    if (spec)
        m_specTxt->setPlainText(*spec);
}

void BookInWindow::askBarcode()
{
    const std::optional<QString> scanned =
        ui::services().input(this, QStringLiteral("Please scan the barcode here:"), QStringLiteral("Info"));
    // Giving no answer empties the box, even of a drawn number; the barcode button can put that
    // number back.
    m_barcodeTxt->setText(scanned.value_or(QString()));
}

// The first press of an opening draws a number; later presses put it back.
void BookInWindow::setRoad(Right road)
{
    // The right is used when a barcode is drawn, when the unit is booked and when its card is
    // opened, so it has to be set before the user reaches any of these. Until then Booking In's
    // right applies.
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

void BookInWindow::drawBarcode()
{
    if (!m_drawnBarcode.isEmpty()) {
        m_barcodeTxt->setText(m_drawnBarcode);
        return;
    }
    auto number = goodsin::drawBarcodeNumber(*m_ctx.db, m_ctx.session, m_road);
    if (!number) {
        reportRefusalOrError(kWindow, QStringLiteral("cbtBarcode"), number.error(), this);
        return;
    }
    // The number is remembered only after a successful draw, so after a refusal or an error the
    // next press asks again. Once it is remembered, no press in this window uses up a second
    // number.
    m_drawnBarcode = *number;
    m_barcodeTxt->setText(m_drawnBarcode);
}

void BookInWindow::printBarcodes()
{
    m_ctx.navigator->showLabelDesigner({.manufacturerTxt = m_manufacturerTxt->currentText(),
                                        .modelTxt = m_modelTxt->currentText(),
                                        .specTxt = m_specTxt->toPlainText(),
                                        .txtStockCode = m_txtStockCode->text()});
}

// ---------------------------------------------------------------- Finish and Multiple Add

goodsin::BookInEntry BookInWindow::entry() const
{
    // The texts are copied as they stand, neither trimmed nor converted. Amounts and numbers are
    // still text here, so each user of the record has to check them.
    goodsin::BookInEntry e;
    e.category = m_categoryCbo->currentText();
    e.subCategory = m_cboSubCategory->currentText();
    e.manufacturer = m_manufacturerTxt->currentText();
    e.model = m_modelTxt->currentText();
    e.specification = m_specTxt->toPlainText();
    e.stockCode = m_txtStockCode->text();
    e.partNumber = m_txtPartNumber->text();
    e.interface = m_txtInterface->text();
    e.cost = m_costTxt->text();
    e.sell = m_sellTxt->text();
    e.poNo = m_poNumTxt->text();
    e.supplier = m_supplierTxt->text();
    e.engineer = m_engineerLbl->text();
    e.serialNo = m_serialTxt->text();
    e.location = m_locationTxt->text();
    e.grade = m_gradeCbo->currentText();
    e.condition = m_conditionCbo->currentText();
    e.faultReport = m_faultTxt->toPlainText();
    e.barcode = m_barcodeTxt->text();
    for (int i = 0; i < 5; ++i)
        e.extras[i] = m_extras[i]->text();
    return e;
}

// Puts the user in the box that was refused. With select the old text is marked so that typing
// replaces it; an editable combo box is marked through its inner line edit. Grade and Condition
// are only focused.
void BookInWindow::fault(QWidget* box, bool select)
{
    box->setFocus();
    if (!select)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

// Runs in a fixed order: check the boxes, tidy them, make sure of a barcode, book, then open the
// unit card. Each failure up to and including the booking returns with the window still open, so
// the user can correct an entry and press Finish again.
void BookInWindow::finish()
{
    using goodsin::BookInCheck;
    const bool forOrder = m_salesOrderNo != 0;
    const BookInCheck check = goodsin::checkBookIn(entry(), forOrder);
    if (check != BookInCheck::Ok) {
        const bool information = goodsin::bookInCheckIsInformation(check);
        ui::message(this, goodsin::bookInMessage(check), ui::Buttons::Ok,
                    information ? ui::Icon::Information : ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        // A refused specification opens the builder instead of taking the focus, and the user
        // presses Finish again afterwards. A refused order number gets the message alone.
        switch (check) {
        case BookInCheck::Model: fault(m_modelTxt, true); break;
        case BookInCheck::Manufacturer: fault(m_manufacturerTxt, true); break;
        case BookInCheck::Grade: fault(m_gradeCbo, false); break;
        case BookInCheck::Condition: fault(m_conditionCbo, false); break;
        case BookInCheck::UnitPrice: fault(m_costTxt, true); break;
        case BookInCheck::SalesPrice: fault(m_sellTxt, true); break;
        case BookInCheck::Specification: openSpecBuilder(); break;
        case BookInCheck::Location: fault(m_locationTxt, true); break;
        case BookInCheck::PoNumber:
        case BookInCheck::Ok: break;
        }
        return;
    }
    if (goodsin::bookedReport(m_faultTxt->toPlainText()).isEmpty())
        m_faultTxt->clear();
    if (m_poNumTxt->text().trimmed().isEmpty())
        m_poNumTxt->setText(QStringLiteral("0"));

    // The record is read a second time because the lines above may have changed the report and the
    // order number in their boxes. An empty order number is booked as "0".
    goodsin::BookInEntry e = entry();
    if (stock::unitBarcodeText(e.barcode).isEmpty()) {
        const std::optional<QString> scanned =
            ui::services().input(this, QStringLiteral("Please scan the barcode here"), QStringLiteral("Barcode"));
        // The scanned text goes into the record only, not into the box, so a booking that fails
        // asks for it again at the next Finish. No answer passes an empty barcode on to
        // bookInUnit.
        e.barcode = scanned.value_or(QString());
    }
    // The empty result only gives the variable a value to start with, so that it can be assigned
    // inside the block and read after it. The block ends the busy cursor before any message box
    // appears.
    Result<goodsin::BookInResult> booked = goodsin::BookInResult{};
    {
        ui::BusyCursor busy;
        booked = goodsin::bookInUnit(*m_ctx.db, m_ctx.session, m_road, e, m_salesOrderNo,
                                     QDateTime::currentDateTime(), stock::recountLine);
    }
    if (!booked) {
        // A refusal is an answer for the user and is shown as a plain message; other database
        // errors go through the error report.
        if (booked.error().kind == DbError::Kind::Refused)
            ui::message(this, booked.error().description, ui::Buttons::Ok, ui::Icon::Exclamation,
                        QStringLiteral("Invalid Entry"));
        else
            reportError(kWindow, QStringLiteral("finCbt"), booked.error(), this);
        return;
    }
    using goodsin::BookInOutcome;
    // The booking call itself succeeded here, but it may have found a reason not to book. Only
    // Booked leaves the switch; the other outcomes return and keep the window open.
    switch (booked->outcome) {
    case BookInOutcome::DuplicateSerial:
        ui::message(this, stock::duplicateSerialMessage(), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Entry"));
        fault(m_serialTxt, true);
        return;
    case BookInOutcome::DuplicateBarcode:
        ui::message(this, stock::barcodeHeldMessage(booked->barcode, booked->holder), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        return;
    case BookInOutcome::NoOrder:
        ui::message(this, QStringLiteral("The sales order %1 could not be found.").arg(m_salesOrderNo),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        return;
    case BookInOutcome::Booked: break;
    }
    ui::message(this, goodsin::bookedMessage(booked->barcode), ui::Buttons::Ok, ui::Icon::Information);
    // The unit is already booked at this point, so a card that fails to open is reported and the
    // window closes all the same.
    if (auto s = m_ctx.navigator->openUnitCard(booked->barcode, false, m_road); !s)
        reportError(kWindow, QStringLiteral("finCbt"), s.error(), this);
    closeWindow();
}

void BookInWindow::multipleAdd()
{
    if (!m_ctx.session.adminUser)
        return;
    const std::optional<QString> answer =
        ui::services().input(this, goodsin::multipleAddPrompt(), goodsin::multipleAddTitle());
    auto quantity = stock::multiAddQuantity(answer.value_or(QString()));
    if (!quantity) {
        reportError(kWindow, QStringLiteral("cbtMultiAdd"), quantity.error(), this);
        return;
    }
    // Three cases are told apart: an error was reported above, while no number at all or one below
    // 1, such as 0, ends quietly with nothing added.
    if (!*quantity || **quantity < 1)
        return;
    // The namespace is needed here, as the bare name would find this method itself. The callback
    // passes the progress k of n on to the user interface during the run.
    auto added = goodsin::multipleAdd(*m_ctx.db, m_ctx.session, entry(), **quantity, QDateTime::currentDateTime(),
                                      [this](int k, int n) {
                                          ui::services().setProgress(k, n);
                                      });
    // The progress is reset before the result is looked at, so a failed run does not leave it
    // standing.
    ui::services().setProgress(0, 0);
    if (!added) {
        reportRefusalOrError(kWindow, QStringLiteral("cbtMultiAdd"), added.error(), this, ui::Icon::Exclamation,
                             QStringLiteral("Invalid Entry"));
        return;
    }
    if (!added->serialNumbers.isEmpty())
        m_serialTxt->setText(added->serialNumbers.last());
    closeWindow();
}

// Both finish and multipleAdd call this as their last step. The spec builder's memory is dropped
// first, then the window registry unloads the window; without a registry it is simply closed.
void BookInWindow::closeWindow()
{
    m_spec.clear();
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

// Placing happens at each show event and not once in the constructor, so a window shown again
// returns to the top left.
void BookInWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    WindowRegistry::placeTopLeft(this);
}
