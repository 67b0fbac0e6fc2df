// The order list of the sales order window: the pending orders, or a search's, and the orders
// another workstation writes put in place in it.
#include "sales/windows/SalesOrderWindow.h"

#include "sales/windows/SalesWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("SalesOrderFrm");

// No sales person picked, or ALL: every sales person's orders.
bool everyone(const QString& person)
{
    const QString p = person.trimmed();
    // The comparison is case-sensitive and made after trimming, so " ALL " counts as everyone
    // while "all" is taken as a person's name.
    return p.isEmpty() || p == QLatin1String("ALL");
}

}  // namespace

// ---------------------------------------------------------------- the list

void SalesOrderWindow::buildListReads()
{
    // Both error handlers look at m_listFromSearch when the failure arrives, so it is reported
    // under the listing last asked for.
    m_listRead = new ui::AsideList<RowTable>(*m_ctx.db, m_orderGrid, QStringLiteral("sales orders"), [this](const DbError& e) {
        // The grid stays as far as it was filled.
        if (m_listFromSearch) {
            // A failed search is only reported, while a failed order list is also shown in a
            // message box first.
            reportError(kModule, QStringLiteral("CmdSearch"), e, this);
            return;
        }
        ui::message(this, QStringLiteral("Error in SetSOList : %1 : %2").arg(e.number).arg(e.description));
        reportError(kModule, QStringLiteral("SetSOList"), e, this);
    });
    m_owed = new OwedRead(this, [this] { listAgain(); });
    // Built last of the three because it is handed references to the list read and the owed read,
    // which must already exist.
    m_listed = std::make_unique<ui::ListedRows>(
        *m_listRead, *m_owed, *m_orderGrid->rows(), [this](const QList<qint64>& named) { return placeOrders(named); },
        [this](const DbError& e) {
            reportError(kModule, m_listFromSearch ? QStringLiteral("CmdSearch") : QStringLiteral("SetSOList"), e, this);
        });
    m_personsRead = new ui::AsideList<QStringList>(*m_ctx.db, m_cboSalesPerson, QStringLiteral("sales persons"),
                                                   [this](const DbError& e) {
                                                       ui::message(this, QStringLiteral("Error in SetCombos : %1 : %2")
                                                                             .arg(e.number)
                                                                             .arg(e.description));
                                                   });
}

// The session with the admin flag as it stood at the last listing. placeOrders() can then read
// single orders just as the rows around them were read, even if the session's flag has changed
// since.
Session SalesOrderWindow::listedAs() const
{
    Session as = m_ctx.session;
    as.adminUser = m_listedAdmin;
    return as;
}

void SalesOrderWindow::SetSOList()
{
    // These members describe the listing for later use by placeOrders() and the error handlers.
    // The admin flag must be set before listedAs() is called below, which copies it.
    m_listFromSearch = false;
    m_listedPerson = m_cboSalesPerson->currentText();
    m_listedAdmin = m_ctx.session.adminUser;
    // The read captures copies, so a later pick in the box cannot alter it. The listing text names
    // what is listed: an empty box and ALL give the same text, as both mean everyone.
    readList([as = listedAs(), person = m_listedPerson](Database& db) { return sales::orderList(db, as, person); },
             QStringLiteral("person %1 %2").arg(m_listedAdmin).arg(everyone(m_listedPerson) ? QString() : m_listedPerson.trimmed()),
             true, false);
}

void SalesOrderWindow::search()
{
    // Index 1 is the email search; any other index, including -1 for no choice, searches by
    // customer number.
    m_listedSearch.field =
        m_cboFieldName->currentIndex() == 1 ? sales::SearchField::Email : sales::SearchField::CustomerNo;
    // The box's index is cast straight to the enum, so its entries must stay in the enum's order.
    // No choice (-1) becomes operator 0.
    m_listedSearch.op = sales::SearchOperator(std::max(0, m_cboOperator->currentIndex()));
    m_listedSearch.condition = m_txtCondition->text();
    searchAgain(true);
}

// Repeats the search from the criteria kept by search(), not from the boxes, so a condition half
// typed since then does not change what is listed.
void SalesOrderWindow::searchAgain(bool tellNone)
{
    m_listFromSearch = true;
    m_listedAdmin = m_ctx.session.adminUser;
    const auto s = m_listedSearch;
    // The typed condition is filled in last: chained arg() calls would otherwise replace a marker
    // such as %4 inside the user's own text.
    readList([as = listedAs(), s](Database& db) { return sales::searchOrders(db, as, s.field, s.op, s.condition); },
             QStringLiteral("search %1 %2 %3 %4").arg(m_listedAdmin).arg(int(s.field)).arg(int(s.op)).arg(s.condition),
             false, tellNone);
}

void SalesOrderWindow::readList(std::function<Result<RowTable>(Database&)> read, const QString& listing, bool size,
                                bool tellNone)
{
    m_listed->read(listing, std::move(read), [this, size, tellNone](RowTable rows) {
        // Taken before the rows are moved into showList(), after which they can no longer be
        // asked.
        const bool none = rows.isEmpty();
        showList(std::move(rows), size);
        if (none && tellNone)
            ui::message(this, QStringLiteral("Sorry, no results found! Please try another searching condition!"),
                        ui::Buttons::Ok, ui::Icon::None, QStringLiteral("Info"));
    });
}

void SalesOrderWindow::showList(RowTable rows, bool size)
{
    RowSetModel* model = m_orderGrid->rows();
    // No pending order: not even the header row.
    if (rows.isEmpty()) {
        model->clear();
        return;
    }
    model->setRows(std::move(rows));
    // Column positions are looked up by name, so this has to follow setRows(), which brings the
    // columns in.
    model->setMoneyColumns({model->columnIndex(QStringLiteral("Gross"))});
    if (size)
        m_orderGrid->sizeColumns(0, 0, 0, 0, 0);
    HighlightCurrentSO();
}

// A search is repeated with its kept criteria, whereas SetSOList() takes the sales person from the
// box afresh.
void SalesOrderWindow::listAgain()
{
    if (m_listFromSearch)
        searchAgain();
    else
        SetSOList();
}

Status SalesOrderWindow::placeOrders(const QList<qint64>& orderNos)
{
    // Read as the list was read: the same statement, by the same user's columns.
    const Session as = listedAs();
    auto rows = m_listFromSearch ? sales::searchOrders(*m_ctx.db, as, m_listedSearch.field, m_listedSearch.op,
                                                       m_listedSearch.condition, orderNos)
                                 : sales::orderList(*m_ctx.db, as, m_listedPerson, orderNos);
    // On failure the grid is left untouched and the error goes back to the caller.
    if (!rows)
        return rows.error();
    RowSetModel* model = m_orderGrid->rows();
    const ListOrder byNumber{{{0}}, m_ctx.db->dialect().isPostgres()};
    // The named numbers are passed beside the rows because an order may be named and yet have no
    // row: with two named and one read, the other no longer fits the listing.
    if (!m_orderGrid->putRows(0, QVariantList(orderNos.begin(), orderNos.end()), *rows, byNumber)) {
        showList(std::move(*rows), true);  // nothing was listed: these rows are the whole list
        return okStatus();
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without rows: not even the header row
    return okStatus();
}

void SalesOrderWindow::fillSalesPersons()
{
    m_personsRead->read([](Database& db) { return sales::salesPersons(db); },
                        [this](QStringList persons) {
                            // The choice is remembered by text, since clear() drops it and
                            // positions may shift. A person no longer in the list gives findText()
                            // -1, which max() turns into 0, the ALL entry.
                            const QString keep = m_cboSalesPerson->currentText();
                            m_cboSalesPerson->clear();
                            // With no persons the box stays empty, which everyone() treats like
                            // ALL.
                            if (persons.isEmpty())
                                return;
                            m_cboSalesPerson->addItem(QStringLiteral("ALL"));
                            m_cboSalesPerson->addItems(persons);
                            m_cboSalesPerson->setCurrentIndex(std::max(0, m_cboSalesPerson->findText(keep)));
                        });
}

void SalesOrderWindow::openListedOrder(int row)
{
    RowSetModel* model = m_orderGrid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    const qint64 orderNo = model->value(row, QStringLiteral("Sales_Order_No")).toLongLong();
    if (!mayOpenSalesOrder(m_ctx, this, orderNo))
        return;
    CallSOView(orderNo);
}

void SalesOrderWindow::HighlightCurrentSO()
{
    RowSetModel* model = m_orderGrid->rows();
    // The open order's number is captured by value, so the colouring must be set again whenever
    // another order is opened or the list is refilled.
    const qint64 open = currentSONum();
    const QColor highlight = palette().color(QPalette::Highlight);
    model->setRowColour([model, open, highlight](int row) -> std::optional<QColor> {
        // The check for a positive number keeps a row whose value converts to 0 from being
        // highlighted while no order is open.
        if (open > 0 && model->value(row, QStringLiteral("Sales_Order_No")).toLongLong() == open)
            return highlight;
        return std::nullopt;
    });
}
