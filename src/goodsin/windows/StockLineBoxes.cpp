// The stock-line window's boxes of a stored line: what each shows of the line, and the line shown
// again when other work of this workstation changes it.
#include "goodsin/windows/StockLineWindow.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/ChangeNotices.h"
#include "goodsin/windows/LockableCombo.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using stock::LineRecord;

namespace {

const QString kWindow = QStringLiteral("AddStockFrm");

}  // namespace

// ---------------------------------------------------------------- the boxes Update saves

void StockLineWindow::addSavedBoxes()
{
    auto stored = [](const RowSet& line, const char* column) { return line.value(0, QLatin1String(column)); };
    auto add = [this](const char* column, RecordBoxes::Read read, RecordBoxes::Show show) {
        m_boxes.add(QLatin1String(column), std::move(read), std::move(show));
    };
    auto lineEdit = [&](const char* column, QLineEdit* box) {
        add(column, [box] { return box->text(); },
            [box, column, stored](const RowSet& line) { box->setText(text::str(stored(line, column))); });
    };
    auto name = [&](const char* column, LockableCombo* box) {
        add(column, [box] { return box->currentText(); },
            [box, column, stored](const RowSet& line) { box->showKey(text::str(stored(line, column)).trimmed()); });
    };
    auto amount = [&](const char* column, QLineEdit* box) {
        add(column, [box] { return box->text(); }, [box, column, stored](const RowSet& line) {
            box->setText(Money::fromVariant(stored(line, column)).toString2(QLocale()));
        });
    };
    auto listed = [&](const char* column, LockableCombo* box) {
        add(column, [box] { return box->currentText(); },
            [box, column, stored](const RowSet& line) { box->selectExactly(text::str(stored(line, column)).trimmed()); });
    };

    name("Category", m_cboCategory);
    add("Sub_Category", [this] { return m_cboSubCategory->currentText(); },
        [this, stored](const RowSet& line) { PopSubCat(text::str(stored(line, "Sub_Category"))); });
    name("Manufacturer", m_cboManufacturer);
    name("Model_Name", m_cboModelName);
    add("Stock_Code", [this] { return m_cboStockCode->currentText(); }, [this, stored](const RowSet& line) {
        m_cboStockCode->setItems({});
        if (const QString code = text::str(stored(line, "Stock_Code")); !code.isEmpty()) {
            m_cboStockCode->addItem(code);
            m_cboStockCode->setCurrentIndex(0);
        }
    });
    lineEdit("Serial_No", m_txtInterface);
    lineEdit("Part_Number", m_txtPartNumber);
    // A direct line without a location is shown as DIRECT, as ticking Supplied Direct shows it.
    add("Location", [this] { return m_txtLocation->text(); }, [this, stored](const RowSet& line) {
        const QVariant location = stored(line, "Location");
        m_txtLocation->setText(location.isNull() && m_chkDirect->isChecked() ? QStringLiteral("DIRECT")
                                                                             : text::str(location));
    });
    amount("Cost_Price", m_txtCostPrice);
    amount("Sales_Price", m_txtSellPrice);
    listed("Condition", m_cboCondition);
    add("Model_Specification", [this] { return m_specTxt->toPlainText(); }, [this, stored](const RowSet& line) {
        m_specTxt->setPlainText(text::str(stored(line, "Model_Specification")).trimmed());
    });
    add("Reorder", [this] { return text::flag(m_chkReorderMulti->isChecked()); },
        [this, stored](const RowSet& line) { m_chkReorderMulti->setChecked(text::isTrue(stored(line, "Reorder"))); });
    // The level shows only while the reorder box is ticked.
    add("Reorder_Level", [this] { return m_txtReorderMulti->text(); }, [this, stored](const RowSet& line) {
        m_txtReorderMulti->setText(m_chkReorderMulti->isChecked() ? text::str(stored(line, "Reorder_Level"))
                                                                  : QString());
    });
    listed("Template", m_cboTemplate);
}

void StockLineWindow::showCounters(const LineRecord& line)
{
    m_lblAvailable->setText(text::str(line.value(QStringLiteral("Quantity_available"))));
    m_lblAllocated->setText(text::str(line.value(QStringLiteral("Allocated"))));
}

// ---------------------------------------------------------------- its line changed elsewhere

// Work of this workstation in another window changed the line shown (an order line's price, a
// part number filled in for the stock list, the unit list's Update): every box the user has not
// changed shows the line as stored now, so the next Update does not refuse its own user. What
// this window saves itself it shows as its Update says.
void StockLineWindow::onStockChanged(const QList<qint64>& batchCodes)
{
    if (m_newStock || m_lineBatchCode == 0 || !batchCodes.contains(m_lineBatchCode)
        || m_ctx.db->notices().author() == this)
        return;
    auto line = stock::loadLine(*m_ctx.db, m_lineBatchCode);
    if (!line) {
        reportError(kWindow, QStringLiteral("RefreshLine"), line.error(), this);
        return;
    }
    // A line gone meanwhile is told by the next action that needs it.
    if (!*line)
        return;
    m_boxes.renewUnchanged((*line)->row, m_loaded.row);
    showCounters(**line);
}
