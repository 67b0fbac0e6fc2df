// The stock-line window's fill of a new line from a purchase order, its lists, its price checks
// and its spec text.
#include "goodsin/windows/StockLineWindow.h"

#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "goodsin/rules/StockLineLists.h"
#include "goodsin/windows/LockableCombo.h"
#include "stock/rules/StockLine.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Fills the entry boxes from the top down: purchase order, category, manufacturer, model, then
// price and the other values of the order line. Each step empties what depends on it, reads the
// next list and calls the following step when the list's box answers that it may go on, so one
// choice can run through to the price. Without a purchase order the chain ends after the
// manufacturers. Database errors are reported and stop the chain where it stands.
const QString kWindow = QStringLiteral("AddStockFrm");

}  // namespace

void StockLineWindow::SetPONo(const QString& poNo)
{
    ui::BusyCursor busy;
    if (!m_ctx.cache)
        return;
    // Text that is not a number names no order, so the labels keep what they show.
    bool ok = false;
    const qint64 wanted = poNo.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    // An order that this workstation's list does not hold (made on another workstation since) is
    // looked for in the list read again; one found nowhere leaves the labels as they are.
    const auto po = m_ctx.cache->findPurchaseOrder(wanted);
    if (!po)
        return;
    // The found order is read by position: 1 is its date, which may be null and then shows as
    // empty, and 2 its supplier.
    m_lblPODateMulti->setText((*po)[1].isNull() ? QString() : stock::systemDateText((*po)[1]));
    m_lblSupplierMulti->setText(text::str((*po)[2]));
}

// Offers the sub-categories of the category now shown, so the category box must be filled before
// this is called; addSavedBoxes registers the two in that order. An empty argument offers the list
// without choosing an entry.
void StockLineWindow::PopSubCat(const QString& tempSubCat)
{
    const QString category = m_cboCategory->currentText();
    if (category.isEmpty() || !m_ctx.cache)
        return;
    m_cboSubCategory->setItems(m_ctx.cache->subCategoriesOf(category));
    if (!tempSubCat.isEmpty())
        m_cboSubCategory->selectExactly(tempSubCat);
}

// ---------------------------------------------------------------- the purchase-order fill

void StockLineWindow::poChosen()
{
    m_cboPONo->settle();
    // The category is emptied first, and categoryChanged may then run the chain for the new order
    // without a category. The clearing below removes what that put into the boxes. popPOCategory
    // has to come last, because its values would otherwise be wiped.
    m_cboCategory->setEditText(QString());
    categoryChanged();
    for (LockableCombo* c : {m_cboModelName, m_cboManufacturer, m_cboStockCode})
        c->setItems({});
    m_specTxt->clear();
    m_txtCostPrice->clear();
    SetPONo(m_cboPONo->currentText());
    popPOCategory();
}

void StockLineWindow::categoryChanged()
{
    // Dropped first, so that categoryTaken does not treat the same change as typing and refill the
    // boxes again.
    m_categoryTyped = QString();
    m_cboCategory->settle();
    PopSubCat(QString());
    popManufacturer();
}

// A null m_categoryTyped means no typing. Otherwise the refill runs if the box now differs from
// it: "Cable" kept and "Cables" shown refills, equal texts do not.
void StockLineWindow::categoryTaken()
{
    // Only after typing: the focus passing through the box of a stored line refills nothing.
    if (!m_categoryTyped.isNull() && m_cboCategory->currentText() != m_categoryTyped)
        categoryChanged();
    m_categoryTyped = QString();
}

void StockLineWindow::popPOCategory()
{
    const QString po = m_cboPONo->currentText();
    if (po.isEmpty())
        return;
    auto category = goodsin::poFirstCategory(*m_ctx.db, po);
    if (!category) {
        reportError(kWindow, QStringLiteral("PopPOCategory"), category.error(), this);
        return;
    }
    if (!*category)
        return;
    const int at = m_cboCategory->findKey(**category);
    // The order's first category is chosen if the list offers it. Whether or not it does, a list
    // with a single entry has that entry chosen below.
    if (at >= 0) {
        m_cboCategory->setCurrentIndex(at);
        categoryChanged();
    }
    if (m_cboCategory->count() == 1) {
        m_cboCategory->setCurrentIndex(0);
        categoryChanged();
    }
    // Also serves the case in which neither branch above chose a category.
    popManufacturer();
}

void StockLineWindow::popManufacturer()
{
    const QString po = m_cboPONo->currentText();
    const QString category = m_cboCategory->currentText();
    m_cboModelName->setItems({});
    m_cboManufacturer->setItems({});
    m_txtCostPrice->setText(Money().toString2(QLocale()));
    // The quantity goes back to 0 except on a direct line without a purchase order, which keeps
    // what was entered.
    if (!po.isEmpty() || !m_chkDirect->isChecked())
        m_txtAddQty->setText(QStringLiteral("0"));
    auto names = po.isEmpty() ? goodsin::lineManufacturers(*m_ctx.db, category)
                              : goodsin::poManufacturers(*m_ctx.db, po, category);
    if (!names) {
        reportError(kWindow, QStringLiteral("PopManufacturer"), names.error(), this);
        return;
    }
    if (!m_cboManufacturer->offerSorted(*names))
        return;
    popModel();
}

void StockLineWindow::popModel()
{
    const QString po = m_cboPONo->currentText();
    const QString manufacturer = m_cboManufacturer->currentText();
    m_cboManufacturer->settle();
    // Models are listed just for a purchase order. Without one the model box stays as
    // popManufacturer emptied it, and the user types the model.
    if (manufacturer.isEmpty() || po.isEmpty())
        return;
    m_cboModelName->setItems({});
    auto models = goodsin::poModels(*m_ctx.db, po, m_cboCategory->currentText(), manufacturer);
    if (!models) {
        reportError(kWindow, QStringLiteral("PopModel"), models.error(), this);
        return;
    }
    if (!m_cboModelName->offerSorted(*models))
        return;
    popCostPrice();
}

void StockLineWindow::popCostPrice()
{
    const QString po = m_cboPONo->currentText();
    const QString manufacturer = m_cboManufacturer->currentText();
    const QString model = m_cboModelName->currentText();
    m_cboModelName->settle();
    if (model.isEmpty() || manufacturer.isEmpty() || po.isEmpty())
        return;
    // Cleared before the query, so that a failure does not leave the price of the model chosen
    // before.
    m_txtCostPrice->clear();
    auto price = goodsin::poLinePrice(*m_ctx.db, po, manufacturer, m_cboCategory->currentText(), model);
    if (!price) {
        reportError(kWindow, QStringLiteral("PopCostPrice"), price.error(), this);
        return;
    }
    // The order has no line for this choice, so the values of an earlier one are taken out.
    if (!*price) {
        m_txtCostPrice->setText(Money().toString2(QLocale()));
        m_specTxt->clear();
        m_txtAddQty->setText(QStringLiteral("0"));
        m_cboStockCode->setItems({});
        return;
    }
    // A null value leaves its box alone: without a quantity the box keeps the 0 from
    // popManufacturer, and without a unit price it stays empty from the clearing above.
    const goodsin::PoLinePrice& p = **price;
    if (!p.unitPrice.isNull())
        m_txtCostPrice->setText(stock::plainAmountText(p.unitPrice, QLocale()));
    if (!p.specification.isNull())
        m_specTxt->setPlainText(text::str(p.specification).trimmed());
    if (!p.quantity.isNull())
        m_txtAddQty->setText(text::str(p.quantity));
    QString stockCode;
    if (!p.stockCode.isNull()) {
        stockCode = text::str(p.stockCode);
        m_cboStockCode->setItems({});
    }
    if (!p.subCategory.isNull())
        m_cboSubCategory->setEditText(text::str(p.subCategory));
    // Added when the list does not hold it yet, which avoids a duplicate entry, and then chosen as
    // the last one.
    if (!stockCode.isEmpty() && m_cboStockCode->findText(stockCode) < 0) {
        m_cboStockCode->addItem(stockCode);
        m_cboStockCode->setCurrentIndex(m_cboStockCode->count() - 1);
    }
}

// ---------------------------------------------------------------- prices and spec text

void StockLineWindow::checkPrice(QLineEdit* box, bool cost)
{
    // The flag is a property of the box itself, so the cost and selling price boxes do not block
    // each other. Locked boxes are not checked, since the user cannot correct them.
    if (box->isReadOnly() || box->property("checking").toBool())
        return;
    const QString problem = cost ? goodsin::costPriceProblem(box->text()) : goodsin::salesPriceProblem(box->text());
    if (problem.isEmpty())
        return;
    // The message takes the focus from the box: that must not ask a second time.
    box->setProperty("checking", true);
    ui::message(this, problem);
    box->setFocus();
    box->selectAll();
    box->setProperty("checking", false);
}

bool StockLineWindow::eventFilter(QObject* watched, QEvent* e)
{
    // Mouse events of a plain text edit arrive at its viewport, not at the edit itself. Returning
    // true keeps the release from the edit once the builder has closed.
    if (watched == m_specTxt->viewport() && e->type() == QEvent::MouseButtonRelease) {
        openSpecBuilder();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void StockLineWindow::openSpecBuilder()
{
    const std::optional<QString> spec = buildSpecification(m_ctx, this, m_cboCategory->currentText(), m_spec);
    // Tests for an answer, not for text: Cancel or an empty category leaves the specification as
    // it was, while a Done with empty text would clear it.
    if (spec)
        m_specTxt->setPlainText(*spec);
}
