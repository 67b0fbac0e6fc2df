#include "sales/windows/SalesOrderWindow.h"

#include "core/KeptNamesModel.h"
#include "core/LookupCache.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
#include "sales/windows/SalesWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeptWait.h"
#include "ui/RowSetModel.h"
#include "ui/SalesPick.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {
const QString kModule = QStringLiteral("SalesOrderFrm");
}

// ---------------------------------------------------------------- a new order

void SalesOrderWindow::newOrder()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    const LookupCache& c = *m_ctx.cache;
    if (c.taxCodeList.isEmpty()) {
        ui::message(this, QStringLiteral("Tax settings are empty. Please open the Options menu and complete financial settings."),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Orvanta settings"));
        return;
    }
    // Refused before anything of the order shown goes: it stays shown, and goes on picking. A
    // default code the list no longer holds is no default: no total could be worked out at it.
    const auto sayIncomplete = [this] {
        ui::message(this, sales::kTaxSettingsIncompleteMessage, ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Settings incomplete"));
    };
    if (c.defaultTaxCode.isEmpty() || !sales::rateOf(sales::taxTableOf(c), c.defaultTaxCode)) {
        sayIncomplete();
        return;
    }
    ui::BusyCursor busy;
    auto no = sales::createOrder(*m_ctx.db, m_ctx.session, c.defaultTaxCode, QDateTime::currentDateTime());
    if (!no && no.error().description == sales::kTaxSettingsIncompleteMessage) {
        sayIncomplete();
        return;
    }
    if (!no) {
        reportRefusalOrError(kModule, QStringLiteral("SalesOrderInit"), no.error(), this);
        return;
    }
    orderSaved = false;
    ClearSalesOrderTxtbox();
    custName.clear();
    custNo.clear();
    ui::showOrder(m_ctx.pick, *no);
    if (auto made = sales::loadOrder(*m_ctx.db, *no, c.defaultTaxCode); made && made->has_value())
        m_stamp = sales::stampOf((*made)->row);
    m_orderOwner = m_ctx.session.currentUser;
    m_txtSalesPerson->setText(m_ctx.session.currentUser);
    m_txtSalesPerson->setReadOnly(!m_ctx.session.adminUser);
    m_txtSalesOrderNo->setText(QString::number(*no));
    m_txtSalesOrderNo2->setText(QString::number(*no));
    m_txtSODate->setDate(QDate::currentDate());
    SetSOList();
    SetCombos();
    salesTaxCode = carrTaxCode = c.defaultTaxCode;
    SetSOItems();
    ui::whenContactsIn(*m_ctx.cache, m_custLst[0], [this] { PopCustomerList(); });
    openTabs(true);
    m_tab->setCurrentIndex(1);
}

// ---------------------------------------------------------------- loading an order

void SalesOrderWindow::CallSOView(qint64 orderNo)
{
    ui::BusyCursor busy;
    // The order is read before anything of the order shown goes: one deleted elsewhere, still in
    // a list that has not heard of it, is said to be gone, and the order shown stays shown and
    // goes on picking.
    auto o = sales::loadOrder(*m_ctx.db, orderNo, m_ctx.cache->defaultTaxCode);
    if (!o) {
        reportError(kModule, QStringLiteral("SalesOrderView"), o.error(), this);
        return;
    }
    if (!o->has_value()) {
        ui::message(this, QStringLiteral("This record does not exist!"));
        SetSOList();
        return;
    }
    ui::showOrder(m_ctx.pick, orderNo);
    // A code this workstation's list lacks (added elsewhere a moment ago) has the list read first.
    for (const char* column : {"Tax_Code", "CarrTax_Code"})
        if (const QString code = (*o)->text(column).trimmed(); !code.isEmpty())
            m_ctx.cache->taxCodeListed(code);
    SetCombos();
    ClearSalesOrderTxtbox();
    // The customer is the loaded order's, never one left from an earlier order.
    custNo = (*o)->text("Customer_No").trimmed();
    custName.clear();
    CustDetailsInit();
    if (SalesOrderView()) {
        openTabs(true);
        m_tab->setCurrentIndex(1);
        HighlightCurrentSO();
    }
}

QString SalesOrderWindow::GetSurchargePercent()
{
    auto r = m_ctx.db->select(q::SettingsByType, {QStringLiteral("SURCHARGE")});
    if (!r || r->isEmpty())
        return QStringLiteral("0");
    // Kept with a decimal point; the box shows it as it reads it back.
    return numbox::fromStored(r->text(0, QStringLiteral("Value")).trimmed());
}

bool SalesOrderWindow::SalesOrderView()
{
    orderSaved = true;
    orderCurrency.clear();
    auto loaded = sales::loadOrder(*m_ctx.db, currentSONum(), m_ctx.cache->defaultTaxCode);
    if (!loaded) {
        reportError(kModule, QStringLiteral("SalesOrderView"), loaded.error(), this);
        return false;
    }
    if (!loaded->has_value()) {
        ui::message(this, QStringLiteral("This record does not exist!"));
        SetSOList();
        return false;
    }
    const sales::OrderRecord& o = **loaded;
    m_stamp = sales::stampOf(o.row);
    auto amountText = [&](const char* column) { return numbox::text(o.isNull(column) ? Money() : o.amount(column)); };
    if (const QDateTime d = sqlvalue::toDateTime(o.value("Order_Date")); d.isValid())
        m_txtSODate->setDate(d.date());
    if (!o.isNull("Surcharge")) {
        m_txtSurcharge->setText(amountText("Surcharge"));
        m_txtSurchargePercent->setText(o.isNull("Surcharge_Percent")
                                           ? QString()
                                           : numbox::text(o.amount("Surcharge_Percent"), numbox::Form::Plain));
    }
    m_txtCarriageNet->setText(amountText("Carriage_Net"));
    m_txtCarriageVAT->setText(amountText("Carriage_Tax"));
    const QString account = o.text("Customer_No").trimmed();
    m_txtCustomerNo[0]->setText(account);
    m_txtCustomerNo[1]->setText(account);
    m_txtGross->setText(amountText("Gross"));
    const QString payment = o.text("Payment_Type").trimmed().toUpper();
    m_txtSalesOrderNo->setText(QString::number(currentSONum()));
    if (!o.isNull("Ref_No"))
        m_txtSalesOrderNo2->setText(o.text("Ref_No"));
    if (const QString d = o.text("Delivery_Address").trimmed(); !d.isEmpty())
        m_txtAddress2->setPlainText(d);
    m_orderOwner = o.text("Sales_Person");
    if (const QString p = m_orderOwner.trimmed(); !p.isEmpty())
        m_txtSalesPerson->setText(p);
    m_txtSalesPerson->setReadOnly(!m_ctx.session.adminUser);
    if (const QString n = o.text("Notes").trimmed(); !n.isEmpty())
        m_txtNotes->setPlainText(n);
    orderCurrency = o.text("Currency");
    m_txtTotalsNet->setText(amountText("Net"));
    m_txtTotalTax->setText(amountText("Tax"));
    salesTaxCode = o.text("Tax_Code").trimmed();
    carrTaxCode = o.text("CarrTax_Code").trimmed();

    selectPaymentType(payment);
    if (payment.contains(QLatin1String("CARD"))) {
        m_fraCard->setEnabled(true);
        m_cboCardType->setEditText(o.text("Card_Type"));
        m_txtCardHolder->setText(o.text("Card_Holder").trimmed());
        m_txtSwitch->setText(o.text("Issue_No"));
        m_txtValid->setText(o.text("Valid_Date"));
        m_txtExpires->setText(o.text("Expire_Date"));
        m_txtIssuingBank->setText(o.text("Issuing_Bank"));
        showCardNumber(o.text("Card_Details").trimmed());
        // Priced at the settings' surcharge, as every work that stores its totals prices it.
        auto atSettings = sales::atSettingsSurcharge(*m_ctx.db, o);
        if (!atSettings)
            reportError(kModule, QStringLiteral("SalesOrderView"), atSettings.error(), this);
        else if (*atSettings)
            m_txtSurchargePercent->setText(GetSurchargePercent());
    } else {
        m_fraCard->setEnabled(false);
        for (QLineEdit* e : m_txtCardNo)
            e->clear();
    }
    if (!orderCurrency.isEmpty()) {
        const QSignalBlocker b(m_cboCurrency);
        const int i = m_cboCurrency->findText(orderCurrency, Qt::MatchExactly);
        if (i >= 0)
            m_cboCurrency->setCurrentIndex(i);
        else
            m_cboCurrency->setEditText(orderCurrency);
    }
    selectTaxCode(m_cboSalesTax, salesTaxCode);
    selectTaxCode(m_cboCarrTax, carrTaxCode);
    SetSOItems();
    showTotalsOnLoad();
    return true;
}

void SalesOrderWindow::selectPaymentType(const QString& type)
{
    const QSignalBlocker b(m_cboPaymentType);
    const int i = m_cboPaymentType->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_cboPaymentType->setCurrentIndex(i);
    if (m_cboPaymentType->currentText().isEmpty())
        m_cboPaymentType->setEditText(type);
}

void SalesOrderWindow::selectTaxCode(QComboBox* combo, const QString& code)
{
    const QSignalBlocker b(combo);
    const int i = combo->findText(code.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An unlisted code is held as it is: the totals then say it is not in the tax list.
    combo->setCurrentIndex(i);
}

const sales::CardVault& SalesOrderWindow::vault()
{
    if (!m_vault) {
        auto v = sales::CardVault::open(*m_ctx.db, sales::CardVault::keyFilePath(m_ctx.paths.roaming));
        if (!v)
            reportError(kModule, QStringLiteral("CardKey"), v.error(), this);
        m_vault = v ? *v : sales::CardVault();
    }
    return *m_vault;
}

// The stored card number in its four-character boxes, for users with the Sales right on a
// workstation that holds the card key; the fifth box only for a number longer than 16.
void SalesOrderWindow::showCardNumber(const QString& stored)
{
    m_cardNumberLoaded.clear();
    for (QLineEdit* e : m_txtCardNo) {
        e->clear();
        e->setPlaceholderText(QString());
    }
    if (stored.isEmpty())
        return;
    const sales::CardVault& v = m_ctx.session.salesRight || m_ctx.session.adminUser ? vault() : sales::CardVault();
    const auto number = v.unseal(stored);
    if (!number) {
        for (QLineEdit* e : m_txtCardNo)
            e->setPlaceholderText(QStringLiteral("****"));
        if (!v.problem().isEmpty())
            ui::services().setStatusText(v.problem());
        return;
    }
    m_cardNumberLoaded = *number;
    for (int i = 0; i < 5; ++i)
        m_txtCardNo[i]->setText(number->mid(i * 4, 4));
    m_txtCardNo[4]->setVisible(number->size() > 16);
}

// ---------------------------------------------------------------- the customer

// The lists show the kept customers' names as they stand (ui::keptNamesList): offered anew, they
// only let go of what was chosen before.
void SalesOrderWindow::PopCustomerList()
{
    for (QListView* list : m_custLst) {
        list->clearSelection();
        list->setCurrentIndex({});
    }
}

void SalesOrderWindow::toggleCustomerList(int index)
{
    if (!ownsOrder()) {
        m_findCust[index]->setChecked(false);
        return;
    }
    if (m_custLst[index]->isHidden()) {
        // Current as it opens: a customer another workstation added is offered too. The list
        // opens at once, and fills once the kept contacts are in.
        PopCustomerList();
        ui::whenContactsIn(*m_ctx.cache, m_custLst[index], [this] { PopCustomerList(); });
        // The list drops down under the account box, over what lies below it.
        QWidget* anchor = m_txtCustomerNo[index];
        const QPoint below = anchor->mapTo(m_custLst[index]->parentWidget(), QPoint(0, anchor->height()));
        m_custLst[index]->setGeometry(below.x(), below.y(), std::max(anchor->width() * 2, 260), 160);
        m_custLst[index]->raise();
        m_findCust[index]->setChecked(true);
        m_custLst[index]->show();
        m_custLst[index]->setFocus();
    } else {
        m_findCust[index]->setChecked(false);
        m_custLst[index]->hide();
    }
}

void SalesOrderWindow::pickCustomer(int index)
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (!ownsOrder())
        return;
    const QModelIndex item = m_custLst[index]->currentIndex();
    m_custLst[index]->hide();
    m_findCust[index]->setChecked(false);
    // A pick with nothing chosen changes nothing.
    if (!item.isValid())
        return;
    ui::BusyCursor busy;
    custNo = item.data(KeptNamesModel::NumberRole).toString();
    custName.clear();
    CustDetailsInit();
    if (m_txtNotes->toPlainText().isEmpty())
        m_txtNotes->setPlainText(QStringLiteral(" "));
    const Status s = sales::setCustomer(*m_ctx.db, m_ctx.session, currentSONum(), m_txtCustomerNo[index]->text(),
                                        m_txtAddress2->toPlainText(), m_txtNotes->toPlainText(), &m_stamp);
    showRefusal(s.ok() ? DbError{} : s.error(), QStringLiteral("custLst_DblClick"));
}

void SalesOrderWindow::setCustomerFromCard(const QString& accountNo)
{
    custNo = text::trimKey(accountNo);
    custName.clear();
    CustDetailsInit();
}

void SalesOrderWindow::CustDetailsInit()
{
    for (QLineEdit* e : {m_txtContactName, m_txtCustomer, m_txtCustomerNo[0], m_txtCustomerNo[1], m_txtCustPhoneNo,
                         m_txtFaxNo, m_txtEmail, m_txtMobile})
        e->clear();
    for (QPlainTextEdit* e : {m_txtAddress, m_txtAddress2, m_txtCustNotes})
        e->clear();
    m_customerNotesLoaded.clear();
    std::optional<ContactRow> found;
    const bool byName = !custName.isEmpty();
    const QString wanted = (byName ? custName : custNo).trimmed();
    if (!wanted.isEmpty())
        found = m_ctx.cache->findContact(QStringLiteral("Customer"),
                                         byName ? LookupCache::ContactBy::Name : LookupCache::ContactBy::Number, wanted);
    QString address;
    if (found) {
        custName = found->accountName;
        custNo = found->accountNo;
        m_txtCustomerNo[0]->setText(found->accountNo);
        m_txtCustomerNo[1]->setText(found->accountNo);
        for (const QString& part : {found->street, found->street1, found->town, found->county, found->country})
            if (!part.isEmpty())
                address += part + QStringLiteral("\r\n");
        if (!found->postCode.isEmpty())
            address += found->postCode;
        m_txtCustPhoneNo->setText(found->phoneNo);
        m_txtContactName->setText(found->contactName);
        m_txtFaxNo->setText(found->fax);
        m_txtMobile->setText(found->mobile);
        m_txtEmail->setText(found->email);
        const QString code = found->taxCode.trimmed().isEmpty() ? m_ctx.cache->defaultTaxCode : found->taxCode.trimmed();
        salesTaxCode = carrTaxCode = code;
        selectTaxCode(m_cboSalesTax, code);
        selectTaxCode(m_cboCarrTax, code);
        if (auto notes = sales::customerNotes(*m_ctx.db, found->accountNo); notes) {
            m_customerNotesLoaded = *notes;
            m_txtCustNotes->setPlainText(*notes);
        }
    }
    m_txtCustomer->setText(custName);
    if (!address.isEmpty()) {
        m_txtAddress->setPlainText(address);
        m_txtAddress2->setPlainText(custName + QStringLiteral("\r\n") + address);
    }
}

// The customer's card saved notes (or another of this workstation's windows did): a box the user
// left alone shows them and takes them as read, so the next Save does not refuse its own user.
// Notes typed here stay, and their Save is refused if they would write over the card's.
void SalesOrderWindow::customerChangedElsewhere()
{
    if (currentSONum() <= 0 || m_txtCustNotes->toPlainText().trimmed() != m_customerNotesLoaded.trimmed())
        return;
    auto notes = sales::customerNotes(*m_ctx.db, m_txtCustomerNo[0]->text());
    if (!notes) {
        reportError(kModule, QStringLiteral("CustDetailsInit"), notes.error(), this);
        return;
    }
    m_customerNotesLoaded = *notes;
    m_txtCustNotes->setPlainText(*notes);
}
