/*
 * Shows one purchase order line in a window of its own, to be added, changed or deleted. The
 * window is first set blank for an order or filled from a stored line, and the line id it holds
 * then decides whether the main button inserts or updates. What is typed is gathered as plain
 * text, checked, and only then written to the database under the right last given to the window. A
 * successful write closes the window, while a refusal or an error leaves it open with its
 * contents. Category and sub-category each have a picker and a text box sharing one place, and a
 * single flag decides which pair is shown and read.
 */
#include "purchasing/windows/PurchaseOrderLineWindow.h"

#include "core/LookupCache.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeyCombo.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace purchasing;

PurchaseOrderLineWindow::PurchaseOrderLineWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kOrderLineName);
    setWindowTitle(QStringLiteral("Purchase Order Item"));

    m_poLabel = namedValueLabel(this, "lblPONo");
    m_idLabel = new QLabel(this);
    m_idLabel->setObjectName(QStringLiteral("lblID"));
    m_idLabel->hide();
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cboCategory"));
    m_categoryText = namedBox(this, "txtCategory", true);
    m_stockCode = namedBox(this, "txtStockCode");
    m_subCategory = new KeyCombo(this, m_ctx.db);
    m_subCategory->setObjectName(QStringLiteral("cboSubCat"));
    m_subCategory->setEditable(true);
    m_subCategoryText = namedBox(this, "txtSubCat");
    m_manufacturer = namedBox(this, "txtManu");
    m_model = namedBox(this, "txtModelNo");
    m_specification = namedMemo(this, "SpecTxt");
    // Mouse events inside a text edit arrive at its viewport, so a filter on the memo itself would
    // miss the double-click that eventFilter waits for.
    m_specification->viewport()->installEventFilter(this);
    m_quantity = namedBox(this, "txtQty");
    m_unitPrice = namedBox(this, "txtUnitPrice");
    // textEdited fires for the user's typing but not for setText, so keepCapitals does not set
    // itself off and openLine shows a stored code in its own case.
    for (QLineEdit* b : {m_stockCode, m_manufacturer, m_model})
        connect(b, &QLineEdit::textEdited, this, [b] { keepCapitals(b); });
    // This also fires when code changes the category, which openLine relies on to get the
    // sub-categories listed.
    connect(m_category, &QComboBox::currentTextChanged, this, &PurchaseOrderLineWindow::fillSubCategories);

    auto* close = namedButton(this, "cancelCbt", QStringLiteral("Close"), 80);
    m_add = namedButton(this, "cbtAdd", QStringLiteral("Add"), 80);
    QFont bold = m_add->font();
    bold.setBold(true);
    m_add->setFont(bold);
    m_delete = namedButton(this, "cbtDelete", QStringLiteral("Delete"), 80);
    connect(close, &QPushButton::clicked, this, [this] { m_ctx.windows->unload(this); });
    connect(m_add, &QPushButton::clicked, this, &PurchaseOrderLineWindow::addOrUpdate);
    connect(m_delete, &QPushButton::clicked, this, &PurchaseOrderLineWindow::deleteLine);

    auto* g = new QGridLayout;
    // Each form row takes two grid rows, caption above box: row 4 puts its caption in grid row 8
    // and its box in 9. An alt widget goes into the same cell, so one of the two must be hidden,
    // which setPickerMode sees to.
    auto place = [&](const QString& caption, QWidget* w, QWidget* alt, int row, int col) {
        g->addWidget(new QLabel(caption, this), row * 2, col);
        g->addWidget(w, row * 2 + 1, col);
        if (alt)
            g->addWidget(alt, row * 2 + 1, col);
    };
    place(QStringLiteral("Purchase Order No:"), m_poLabel, nullptr, 0, 0);
    place(QStringLiteral("Category:"), m_category, m_categoryText, 0, 1);
    place(QStringLiteral("Stock Code:"), m_stockCode, nullptr, 1, 0);
    place(QStringLiteral("Sub Category:"), m_subCategory, m_subCategoryText, 1, 1);
    place(QStringLiteral("Manufacturer:"), m_manufacturer, nullptr, 2, 0);
    place(QStringLiteral("Model No:"), m_model, nullptr, 2, 1);
    // The description takes grid rows 6 and 7, those place would use for row 3, but is added by
    // hand because it spans both columns.
    g->addWidget(new QLabel(QStringLiteral("Description:"), this), 6, 0);
    g->addWidget(m_specification, 7, 0, 1, 2);
    place(QStringLiteral("Quantity:"), m_quantity, nullptr, 4, 0);
    place(QStringLiteral("Unit Price:"), m_unitPrice, nullptr, 4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(close);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    g->addLayout(buttons, 0, 2, 8, 1);
    setLayout(g);
    resize(450, 313);

    // Must come last, as it clears and hides widgets created above.
    openNew(0);
}

// Switches between the pickers and the text boxes, and form() follows the same flag. Turning the
// pickers on also empties any choice in them, so values must be set after this call.
void PurchaseOrderLineWindow::setPickerMode(bool pickers)
{
    m_pickers = pickers;
    m_category->setVisible(pickers);
    m_subCategory->setVisible(pickers);
    m_categoryText->setVisible(!pickers);
    m_subCategoryText->setVisible(!pickers);
    if (pickers) {
        // Adding items to an empty combo selects the first one. With signals blocked, that passing
        // choice does not run fillSubCategories before the index goes back to -1.
        const QSignalBlocker block(m_category);
        m_category->clear();
        m_category->addItems(m_ctx.cache->categoryList);
        m_category->setCurrentIndex(-1);
        m_subCategory->clear();
    }
}

// The right kept here is handed to every add, update and delete, so it has to be set before the
// user can write.
void PurchaseOrderLineWindow::setRoad(Right road)
{
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

// Line id 0 marks a line not yet stored: addOrUpdate then inserts, and deleteLine does nothing. An
// order number of 0 leaves the label blank.
void PurchaseOrderLineWindow::openNew(qint64 poNo)
{
    m_poNo = poNo;
    m_lineId = 0;
    m_poLabel->setText(poNo ? QString::number(poNo) : QString());
    m_idLabel->clear();
    for (QLineEdit* b : {m_categoryText, m_subCategoryText, m_stockCode, m_manufacturer, m_model, m_quantity, m_unitPrice})
        b->clear();
    m_specification->clear();
    setPickerMode(true);
    m_add->setText(QStringLiteral("Add"));
    m_delete->hide();
}

// Starts from openNew so nothing of an earlier line remains, then puts the stored values over it.
// When the order is not pending, category and sub-category appear in the text boxes and Delete is
// shown but disabled.
void PurchaseOrderLineWindow::openLine(const LineRow& line, bool orderPending)
{
    openNew(line.poNo);
    m_lineId = line.id;
    m_idLabel->setText(QString::number(line.id));
    setPickerMode(orderPending);
    m_categoryText->setText(line.category);
    m_subCategoryText->setText(line.subCategory);
    if (orderPending) {
        // A category or sub-category no longer listed is kept as stored.
        if (m_category->findText(line.category) < 0)
            m_category->addItem(line.category);
        // Category goes first: changing it runs fillSubCategories, which clears the sub-category
        // and would wipe one set earlier. The sub-category combo is editable, so it can show a
        // text missing from its list.
        m_category->setCurrentText(line.category);
        m_subCategory->setCurrentText(line.subCategory);
    }
    m_stockCode->setText(line.stockCode);
    m_manufacturer->setText(line.manufacturer);
    m_model->setText(line.modelNo);
    m_specification->setPlainText(line.specification);
    m_quantity->setText(QString::number(line.quantity));
    m_unitPrice->setText(line.unitPrice.toString2(QLocale()));
    m_add->setText(QStringLiteral("Update"));
    m_delete->show();
    m_delete->setEnabled(orderPending);
}

// Lists the sub-categories of the chosen category and leaves none selected, so the first is not
// taken by default. With no category the list stays as it was.
void PurchaseOrderLineWindow::fillSubCategories()
{
    const QString category = m_category->currentText();
    if (category.isEmpty())
        return;
    m_subCategory->clear();
    m_subCategory->addItems(m_ctx.cache->subCategoriesOf(category));
    m_subCategory->setCurrentIndex(-1);
}

// Reads the pair in use, because the other may be out of date: after a new category is picked, the
// hidden text box still holds the stored one. Quantity and price stay as typed, for checkLine to
// judge.
LineForm PurchaseOrderLineWindow::form() const
{
    LineForm f;
    f.category = m_pickers ? m_category->currentText() : m_categoryText->text();
    f.subCategory = m_pickers ? m_subCategory->currentText() : m_subCategoryText->text();
    f.stockCode = m_stockCode->text();
    f.manufacturer = m_manufacturer->text();
    f.modelNo = m_model->text();
    f.specification = m_specification->toPlainText();
    f.quantityText = m_quantity->text();
    f.unitPriceText = m_unitPrice->text();
    return f;
}

void PurchaseOrderLineWindow::addOrUpdate()
{
    const LineForm f = form();
    const auto checked = checkLine(f);
    if (const auto* refusal = std::get_if<LineRefusal>(&checked)) {
        if (refusal->tooLarge)
            ui::message(this, refusal->message, ui::Buttons::Ok, ui::Icon::Critical,
                        QStringLiteral("Quantity * Unit Price"));
        else
            ui::message(this, refusal->message, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        // Only a refusal over price or quantity moves the focus, selecting the text so it can be
        // typed over. For other fields the focus is left alone.
        QLineEdit* box = refusal->field == LineField::UnitPrice ? m_unitPrice
                         : refusal->field == LineField::Quantity ? m_quantity
                                                                  : nullptr;
        if (box) {
            box->setFocus();
            box->selectAll();
        }
        return;
    }
    const LineValues& v = std::get<LineValues>(checked);
    ui::BusyCursor busy;
    // Either branch puts its error here, so adding and updating share the reporting below.
    Status written = okStatus();
    if (m_lineId == 0) {
        auto id = addLine(*m_ctx.db, m_ctx.session, m_road, m_poNo, f, v);
        if (!id)
            written = id.error();
    } else {
        auto done = updateLine(*m_ctx.db, m_ctx.session, m_road, m_lineId, f, v);
        if (!done)
            written = done.error();
    }
    if (!written) {
        // An order deleted or completed on another workstation takes no new line; the window
        // stays open with what was typed.
        if (written.error().kind == DbError::Kind::Refused)
            ui::message(this, written.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
        else
            reportError(objectName(), QStringLiteral("cbtAdd"), written.error(), this);
        return;
    }
    m_ctx.windows->unload(this);
}

void PurchaseOrderLineWindow::deleteLine()
{
    if (m_lineId == 0)
        return;
    // Any answer but Yes leaves the line and the window as they are.
    if (ui::message(this,
                    QStringLiteral("Deleting this item is permanent and non-recoverable.\nDo you wish to delete this item line?"),
                    ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Confirm Delete"))
        != ui::Answer::Yes)
        return;
    // The namespace is needed: inside this method a plain deleteLine would mean the method itself.
    auto d = purchasing::deleteLine(*m_ctx.db, m_ctx.session, m_road, m_lineId);
    if (!d) {
        // The order was completed on another workstation since the line was opened: the line
        // stays, and the window stays open for a correction.
        if (d.error().kind == DbError::Kind::Refused)
            ui::message(this, d.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
        else
            reportError(objectName(), QStringLiteral("cbtDelete"), d.error(), this);
        return;
    }
    m_ctx.windows->unload(this);
}

// Takes the category through form(), so it works in both picker and text mode.
void PurchaseOrderLineWindow::specificationBuilder()
{
    if (form().category.trimmed().isEmpty()) {
        ui::message(this, QStringLiteral("Please select a Stock Category first"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("Empty Category"));
        return;
    }
    // A returned text replaces the whole description; no result leaves it untouched.
    if (const std::optional<QString> spec = m_ctx.navigator->buildSpecification(this, form().category, m_specMemory))
        m_specification->setPlainText(*spec);
}

bool PurchaseOrderLineWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_specification->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        specificationBuilder();
        // Returning true stops the double-click here, so the memo does not also select a word.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Escape closes the window just as the Close button does, writing nothing to the order.
void PurchaseOrderLineWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_ctx.windows->unload(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// setText moves the caret to the end, so it is put back for typing in mid-word. Typing x after the
// A of AB12 gives AxB12 with the caret at 2; it becomes AXB12 with the caret still at 2, not 5.
void PurchaseOrderLineWindow::keepCapitals(QLineEdit* box)
{
    const int caret = box->cursorPosition();
    box->setText(box->text().toUpper());
    box->setCursorPosition(caret);
}
