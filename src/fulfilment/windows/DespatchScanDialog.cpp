/*
 * Collects key presses into codes, matches each finished code against the units of a despatch and
 * marks the matched units picked on Complete. The event filter gathers characters in a buffer and
 * hands it to scanCode at Enter; scanCode lets the session decide and adds a line to the list for
 * a newly taken unit. The session, not the list's text, is what completeScans reads, so the two
 * must grow together. Nothing is written to the database until Complete.
 */
#include "fulfilment/windows/DespatchScanDialog.h"

#include "core/TextHelpers.h"
#include "stock/rules/ItemLookup.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kModule = QStringLiteral("frmDespatchItems");

// The whole number an answer starts with (blanks before it skipped); 0 when it starts with none.
qint64 leadingNumber(const QString& answer)
{
    // "12 boxes" gives 12 and " +3" gives 3, while "box 12" gives 0. A number too large for 64
    // bits also gives 0, as toLongLong returns that on failure.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = number.match(answer);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

}  // namespace

DespatchScanDialog::DespatchScanDialog(AppContext& ctx, QList<despatch::ScanRow> rows, bool isReturn,
                                       qint64 despatchNo, qint64 returnNo, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_session(std::move(rows)), m_isReturn(isReturn), m_despatchNo(despatchNo),
      m_returnNo(returnNo)
{
    setWindowTitle(QStringLiteral("Despatch Items"));
    setFixedSize(grid::twipsToPixels(4545), grid::twipsToPixels(3240));

    m_lstDespatchItems = new QListWidget(this);
    m_lstDespatchItems->setObjectName(QStringLiteral("lstDespatchItems"));
    auto* cbtComplete = namedButton(this, "cbtComplete", QStringLiteral("Complete"), 81);
    auto* cbtCancel = namedButton(this, "cbtCancel", QStringLiteral("Cancel"), 81);
    // The scanner's Enter ends a code: no button takes it.
    cbtComplete->setAutoDefault(false);
    cbtCancel->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(m_lstDespatchItems, 0, 0, 3, 1);
    g->addWidget(cbtComplete, 0, 1);
    g->addWidget(cbtCancel, 1, 1);
    g->setRowStretch(2, 1);

    // Every key reaches the code collector first, whichever control has the focus.
    for (QWidget* w : {static_cast<QWidget*>(m_lstDespatchItems), static_cast<QWidget*>(cbtComplete),
                       static_cast<QWidget*>(cbtCancel), static_cast<QWidget*>(this)})
        w->installEventFilter(this);
    connect(cbtComplete, &QPushButton::clicked, this, &DespatchScanDialog::completeScans);
    connect(cbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_lstDespatchItems->setFocus();
}

QStringList DespatchScanDialog::listed() const
{
    QStringList out;
    for (int i = 0; i < m_lstDespatchItems->count(); ++i)
        out << m_lstDespatchItems->item(i)->text();
    return out;
}

// Returning true swallows the key, so the list does not search by typed letters and a space goes
// into the code instead of pressing a focused button.
bool DespatchScanDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // The buffer is emptied first because scanCode may open a message box, and the next code
        // must start afresh. The status line is cleared before the call too, so that a message
        // scanCode puts there stays visible.
        const QString code = m_buffer;
        m_buffer.clear();
        ui::services().setStatusText(QString());
        scanCode(code);
        return true;
    }
    if (k->key() == Qt::Key_Backspace) {
        m_buffer.chop(1);
    } else if (k->key() == Qt::Key_Escape) {
        // Escape is passed on, so it still cancels the dialog; the buffer is left as it is.
        return QDialog::eventFilter(watched, e);
    } else {
        const QString t = k->text();
        // Keys that give no printable character, such as Tab, the arrows or Shift alone, keep
        // their usual effect and are not collected.
        if (t.isEmpty() || !t.at(0).isPrint())
            return QDialog::eventFilter(watched, e);
        m_buffer += t;
    }
    ui::services().setStatusText(m_buffer);
    return true;
}

void DespatchScanDialog::scanCode(const QString& code)
{
    // Set for a Taken match, where it is the unit's index in the session's rows; the other cases
    // do not use it.
    int taken = -1;
    QStringList readsAs;
    auto match = despatch::scanCode(*m_ctx.db, m_session, code, &taken, &readsAs);
    if (!match) {
        reportError(kModule, QStringLiteral("lstDespatchItems"), match.error(), this);
        return;
    }
    switch (*match) {
    case despatch::ScanSession::Match::Taken:
        m_lstDespatchItems->addItem(m_session.rows()[taken].barcode);
        m_lstDespatchItems->setCurrentRow(m_lstDespatchItems->count() - 1);
        break;
    case despatch::ScanSession::Match::AlreadyTaken:
        ui::services().setStatusText(QStringLiteral("%1 has been picked already.").arg(text::trimKey(code)));
        break;
    case despatch::ScanSession::Match::Several:
        ui::message(this, stock::severalUnitsText(code, readsAs), ui::Buttons::Ok, ui::Icon::Exclamation,
                    stock::itemNotFoundTitle());
        break;
    // A code that fits no unit is passed over without a message.
    case despatch::ScanSession::Match::NoMatch:
        break;
    }
}

// Every quantity is confirmed before anything is marked, and the marks are one transaction.
void DespatchScanDialog::completeScans()
{
    QList<qint64> ids;
    // The session keeps row indexes; the calls below need the units' ids.
    for (int i : m_session.taken())
        ids << m_session.rows()[i].id;
    if (!ids.isEmpty() && !m_isReturn) {
        auto units = despatch::unitsToPick(*m_ctx.db, m_despatchNo, ids);
        if (!units) {
            reportError(kModule, QStringLiteral("cbtComplete"), units.error(), this);
            return;
        }
        // The ids are rebuilt from the units read back, so a scanned id that unitsToPick does not
        // return is not marked. Returns skip this block and keep their scanned ids.
        ids.clear();
        for (const despatch::PickUnit& u : *units) {
            if (u.quantity > 1) {
                const QString answer = ui::services()
                                           .input(this, QStringLiteral("Enter Quantity of %1 %2 %3")
                                                            .arg(u.manufacturer, u.modelName, u.barcode))
                                           .value_or(QString());
                // A cancelled input counts as an empty answer and so as 0, which cannot equal a
                // quantity above 1. For a quantity of 3, "3" and "3 pcs" pass, while "2" or a
                // cancel stops here.
                if (leadingNumber(answer) != u.quantity) {
                    ui::message(this, QStringLiteral("Quantities are incorrect!\r\nThere should be %1 of %2 %3 not %4")
                                          .arg(u.quantity)
                                          .arg(u.manufacturer, u.modelName, answer));
                    // The dialog stays open with its scans kept; pressing Complete again asks for
                    // every quantity from the start.
                    return;
                }
            }
            ids << u.id;
        }
    }
    if (!ids.isEmpty()) {
        auto marked = despatch::markPicked(*m_ctx.db, m_ctx.session, m_isReturn, m_despatchNo, m_returnNo, ids);
        if (!marked) {
            reportRefusalOrError(kModule, QStringLiteral("cbtComplete"), marked.error(), this);
            return;
        }
    }
    // Reached with no scans as well: the dialog is then accepted without marking anything.
    accept();
}
