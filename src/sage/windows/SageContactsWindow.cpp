/*
 * Shows one ledger's accounts in a fixed-size window and imports the one selected. The list stays
 * empty until the switch button is clicked; each click flips the ledger, records it in
 * m_ledgerType and refills the list. Importing combines that type with the reference kept in the
 * selected entry, so the two must describe the same ledger. Both slots look up the data source
 * afresh and report a failure in an error box.
 */
#include "sage/windows/SageContactsWindow.h"

#include "core/TextHelpers.h"
#include "sage/rules/LedgerImport.h"
#include "sage/rules/LedgerSource.h"
#include "sage/rules/SageDataSource.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sage;

namespace {

const QString kWindow = QStringLiteral("frmSageContacts");

// Anything but "Customer" gives the purchase ledger, even the empty type the window starts with,
// so importChosen tests for that first.
Ledger ledgerOf(const QString& type) { return type == QLatin1String("Customer") ? Ledger::Sales : Ledger::Purchase; }

}  // namespace

SageContactsWindow::SageContactsWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kWindow);
    setWindowTitle(QStringLiteral("Import Sage Contacts"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(buildList(), 1);
    outer->addWidget(buildButtons());
    setFixedSize(326, 301);
}

QWidget* SageContactsWindow::buildList()
{
    auto* part = new QWidget(this);
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    m_label = new QLabel(QStringLiteral("Sage Contact:"), part);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(part);
    m_list->setObjectName(QStringLiteral("lstContacts"));
    m_list->setSortingEnabled(false);
    v->addWidget(m_label);
    v->addWidget(m_list, 1);
    return part;
}

QWidget* SageContactsWindow::buildButtons()
{
    auto* part = new QWidget(this);
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    // switchLedger decides by this caption, so the starting text makes the first click list the
    // sales ledger. A changed caption needs the same change there.
    m_switch = namedButton(part, "cbtSwitch", QStringLiteral("Customer"), 89);
    auto* import = namedButton(part, "cbtImport", QStringLiteral("Import"), 89);
    auto* close = namedButton(part, "cbtClose", QStringLiteral("Close"), 89);
    v->addStretch(1);
    v->addWidget(m_switch);
    v->addWidget(import);
    v->addWidget(close);
    connect(m_switch, &QPushButton::clicked, this, &SageContactsWindow::switchLedger);
    connect(import, &QPushButton::clicked, this, &SageContactsWindow::importChosen);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    return part;
}

void SageContactsWindow::switchLedger()
{
    // The button names the ledger its next click lists.
    if (m_switch->text() == QLatin1String("Customer")) {
        m_switch->setText(QStringLiteral("Supplier"));
        m_ledgerType = QStringLiteral("Customer");
    } else {
        m_switch->setText(QStringLiteral("Customer"));
        m_ledgerType = QStringLiteral("Supplier");
    }
    // Cleared before the read: if that fails, the list is empty rather than showing the other
    // ledger's accounts under the new type.
    m_list->clear();
    auto source = LedgerSource::open(getSageODBC(*m_ctx.db));
    // A failure to open is carried over into rows, so one report below serves both failures.
    auto rows = source ? (*source)->readAll(ledgerOf(m_ledgerType)) : Result<QVector<LedgerRow>>(source.error());
    if (!rows) {
        reportError(kWindow, QStringLiteral("cbtSwitch"), rows.error(), this);
    } else {
        for (const LedgerRow& row : *rows) {
            // Constructing the item with m_list as its parent also appends it, and the list then
            // owns it.
            auto* item = new QListWidgetItem(text::trimBlanks(text::str(row.value(QStringLiteral("NAME")))), m_list);
            // importChosen finds the account by this reference; the visible name is only for the
            // user.
            item->setData(Qt::UserRole, row.value(QStringLiteral("ACCOUNT_REF")));
        }
    }
    m_label->setText(m_ledgerType);
}

void SageContactsWindow::importChosen()
{
    ui::BusyCursor busy;
    QListWidgetItem* chosen = m_list->currentItem();
    if (m_ledgerType.isEmpty() || !chosen)
        return;
    auto source = LedgerSource::open(getSageODBC(*m_ctx.db));
    Result<std::optional<bool>> done =
        source ? importSelected(*m_ctx.db, **source, ledgerOf(m_ledgerType), chosen->data(Qt::UserRole).toString())
               : Result<std::optional<bool>>(source.error());
    if (!done)
        reportError(kWindow, QStringLiteral("cbtImport"), done.error(), this);
}
