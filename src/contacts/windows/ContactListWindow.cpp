#include "contacts/windows/ContactListWindow.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "core/TextHelpers.h"
#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactWindows.h"
#include "core/LookupCache.h"
#include "ui/AppContext.h"
#include "ui/DropDownCombo.h"
#include "ui/ErrorBox.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

using namespace contacts;

namespace {

const QString kWindow = QStringLiteral("ContactsFrm");
constexpr int kBalanceColumn = 7;

}  // namespace

ContactListWindow::ContactListWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(8);
    outer->addLayout(buildBar());
    outer->addWidget(buildGrid(), 1);
    setFixedSize(789, 406);

    // The contacts a notice names have their rows put in place at once, as the filter the list was
    // read by finds them, even while the list is read again, so a press acts on a contact as it
    // stands. A contact of the kind saved or deleted on this workstation has the whole kind listed
    // again as well. Contacts changed on another workstation (a sale, a payment or a card saved
    // there) change only their own rows, while the user is still typing or reading; a change that
    // names no accounts (an import) has the list read when the window next comes to the front.
    m_owed = new OwedRead(this, [this] { listAgain(); });
    m_listed = std::make_unique<ui::ListedRowsOf<RowTable, QString>>(
        *m_read, *m_owed, *m_grid->rows(), [this](const QStringList& accounts) { return placeAccounts(accounts); },
        [this](const DbError& e) { reportError(kWindow, QStringLiteral("RefreshList"), e, this); });
    if (m_ctx.db) {
        connect(&m_ctx.db->notices(), &ChangeNotices::contactsChanged, this, [this](const QStringList& kinds) {
            if (kinds.contains(m_contactType, Qt::CaseInsensitive) && !m_ctx.db->notices().elsewhere())
                showWholeKind();
        });
        connect(&m_ctx.db->notices(), &ChangeNotices::contactRowsChanged, this,
                [this](const QStringList& accounts, bool all) {
                    // This workstation's own work on every contact has the kind listed again (above).
                    if (all && !m_ctx.db->notices().elsewhere())
                        return;
                    m_listed->follow(all ? QStringList() : accounts);
                });
    }
}

QLayout* ContactListWindow::buildBar()
{
    auto* closeCbt = namedButton(this, "closeCbt", QStringLiteral("Close"), 73);
    auto* newCbt = namedButton(this, "newCbt", QStringLiteral("New"), 73);
    m_kindCbt = namedButton(this, "kindCbt", QStringLiteral("Prospects"), 73);
    m_kindCbt->hide();
    auto* names = new DropDownCombo(this, m_ctx.db);
    m_cboCustomer = names;
    m_cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    m_cboCustomer->setEditable(true);
    m_cboCustomer->setFixedWidth(401);
    m_cboCustomer->setMaxVisibleItems(20);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(15);
    bar->addWidget(closeCbt);
    bar->addWidget(newCbt);
    bar->addWidget(m_kindCbt);
    bar->addWidget(m_cboCustomer);
    bar->addStretch(1);

    connect(closeCbt, &QPushButton::clicked, this, &ContactListWindow::closeWindow);
    connect(newCbt, &QPushButton::clicked, this, &ContactListWindow::newContact);
    connect(m_kindCbt, &QPushButton::clicked, this, &ContactListWindow::switchKind);
    connect(m_cboCustomer, &QComboBox::activated, this, &ContactListWindow::RefreshList);
    m_cboCustomer->installEventFilter(this);
    connect(m_cboCustomer->lineEdit(), &QLineEdit::returnPressed, this, &ContactListWindow::RefreshList);
    return bar;
}

DataGrid* ContactListWindow::buildGrid()
{
    m_grid = namedGrid(this, "contactsGrd");
    m_grid->keepSelectionBy({QStringLiteral("Account_No")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setRowHeightTwips(300);
    m_grid->horizontalHeader()->hide();
    m_grid->viewport()->installEventFilter(this);
    m_read = new ui::AsideList<RowTable>(*m_ctx.db, m_grid, QStringLiteral("contacts"), [this](const DbError& e) {
        reportError(kWindow, QStringLiteral("RefreshList"), e, this);
    });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &ContactListWindow::openContact);
    return m_grid;
}

void ContactListWindow::setContactType(const QString& type)
{
    m_contactType = type;
    setWindowTitle(type);
    // No toolbar button opens the prospects: they are reached from the customers.
    const bool customers = type == QLatin1String("Customer");
    m_kindCbt->setText(customers ? QStringLiteral("Prospects") : QStringLiteral("Customers"));
    m_kindCbt->setVisible(customers || type == QLatin1String("Prospect"));
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, rightOfKind(type));
}

// ---------------------------------------------------------------- the list

void ContactListWindow::RefreshList()
{
    m_listedFilter = m_cboCustomer->currentText();
    listAgain();
}

void ContactListWindow::listAgain()
{
    // A list of a large office's customers takes seconds to read: it is read aside, and a read
    // still under way for an earlier filter is given up.
    const QString type = m_contactType, filter = m_listedFilter;
    m_listed->read(type + QChar(0x1f) + filter,
                   [type, filter](Database& db) {
                       // The digests a notice's accounts are found by, made here rather than at
                       // the first notice, on the window's thread.
                       auto rows = listContactsTable(db, type, filter);
                       if (rows)
                           rows->keyBy(0);
                       return rows;
                   },
                   [this](RowTable rows) { showRows(std::move(rows)); });
}

void ContactListWindow::showRows(RowTable rows)
{
    // A kind without contacts (or a filter that finds none) leaves the grid without a header.
    const bool any = !rows.isEmpty();
    m_grid->rows()->setRows(std::move(rows));
    m_grid->rows()->setMoneyColumns({kBalanceColumn});
    m_grid->horizontalHeader()->setVisible(any);
    m_grid->sizeColumns(0, 0, 0, 0, 0);
}

Status ContactListWindow::placeAccounts(const QStringList& accounts)
{
    auto rows = listContacts(*m_ctx.db, m_contactType, m_listedFilter, accounts);
    if (!rows)
        return rows.error();
    const RowTable read(*rows);
    const ListOrder byAccount{{{0}}, m_ctx.db->dialect().isPostgres()};
    const auto put = m_grid->putRows(0, QVariantList(accounts.begin(), accounts.end()), read, byAccount,
                                     listOrder(*m_ctx.db));
    if (!put)
        return put.error();
    if (!*put) {
        // Nothing was listed: these rows are the whole list.
        showRows(read);
        return okStatus();
    }
    m_grid->horizontalHeader()->setVisible(m_grid->rows()->rowCount() > 0);
    return okStatus();
}

// The names are the kept names of the kind, as every box of contacts shows them: nothing is copied
// or sorted here, and a notice puts a name in place in the box as it does in the kept list.
void ContactListWindow::PopContactCombo()
{
    const auto kind = KeptContacts::kindOf(m_contactType);
    if (!m_ctx.cache || !kind)
        return;
    const QString typed = m_cboCustomer->currentText();
    ui::showKeptNames(m_cboCustomer, *m_ctx.cache, *kind);
    const QSignalBlocker block(m_cboCustomer);
    m_cboCustomer->setCurrentIndex(-1);
    m_cboCustomer->setEditText(typed);
}

void ContactListWindow::offerNames()
{
    if (m_ctx.cache)
        ui::whenContactsIn(*m_ctx.cache, m_cboCustomer, [this] { PopContactCombo(); });
}

void ContactListWindow::showWholeKind()
{
    m_cboCustomer->setEditText(QString());
    RefreshList();
}

bool ContactListWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_grid->viewport() && e->type() == QEvent::Resize)
        m_grid->sizeColumns(0, 0, 0, 0, 0);
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- the card

void ContactListWindow::openContact(int row)
{
    if (row < 0 || !m_ctx.windows)
        return;
    ui::BusyCursor busy;
    const QString number = text::trimKey(m_grid->rows()->value(row, 0).toString());
    const QString key = idref(number, m_contactType);
    auto found = loadContact(*m_ctx.db, key);
    if (!found) {
        reportError(kWindow, QStringLiteral("contactsGrd"), found.error(), this);
        return;
    }
    if (!*found) {
        ui::message(this, QStringLiteral("This account cannot be found: ") + key, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    auto* card = m_ctx.windows->window<ContactCard>(kContactCardName);
    if (!card)
        return;
    if (card->openExisting(m_contactType, number))
        m_ctx.windows->open(kContactCardName);
    else
        m_ctx.windows->unload(card);  // gone since it was read a moment ago
}

void ContactListWindow::newContact()
{
    if (!m_ctx.windows)
        return;
    auto* card = m_ctx.windows->window<ContactCard>(kContactCardName);
    if (!card)
        return;
    card->openNew(m_contactType, false);
    m_ctx.windows->open(kContactCardName);
}

void ContactListWindow::switchKind()
{
    // This window closes and the list of the other kind takes its place.
    openContactList(m_ctx, m_contactType == QLatin1String("Customer") ? QStringLiteral("Prospect")
                                                                       : QStringLiteral("Customer"));
}

void ContactListWindow::closeWindow()
{
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

void ContactListWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_placed) {
        m_placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->setWindowFlags(sub->windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            sub->adjustSize();
            sub->setFixedSize(sub->size());
        }
        WindowRegistry::placeTopLeft(this);
    }
}
