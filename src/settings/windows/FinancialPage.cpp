/*
 * Runs the page for tax codes, payment types, card types, currencies, credit terms, the default
 * surcharge and the change of all sale prices. The lists are drawn from the shared LookupCache,
 * not straight from the database, while the surcharge is selected directly. Each button hands the
 * typed or selected text to a rule function, which answers with a database error or an Outcome
 * that the page turns into a message or a refresh. After a stored change to a list, reload must
 * read the cache again before FinancialInit redraws, or the old entries would come back.
 */
#include "settings/windows/FinancialPage.h"

#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "sales/rules/SalesOrders.h"
#include "settings/rules/SettingsStore.h"
#include "settings/windows/PageMessages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace financial {

namespace {

const QString kForm = QStringLiteral("frmOptions");
const QString kInvalidEntry = QStringLiteral("Invalid Entry");

QListWidget* namedList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedHeight(72);
    return l;
}

// The current item can stay set after its selection is taken away, so both are checked. An empty
// string stands for "nothing selected".
QString selectedText(QListWidget* list)
{
    const auto* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// A group: its caption over a row of entry box and buttons, the list under them.
QVBoxLayout* groupColumn(const QString& caption, QWidget* parent, QLayout* entryRow, QLayout* lists)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(new QLabel(caption, parent));
    column->addLayout(entryRow);
    column->addLayout(lists);
    return column;
}

// The caption and the object names of the widgets in one of the four groups that are built alike;
// the tax codes are laid out separately because they have a rate and a second list.
struct GroupSpec {
    const char* caption;
    const char* box;
    const char* list;
    const char* add;
    const char* remove;
    const char* makeDefault;
};

const char* messageOf(List list)
{
    switch (list) {
    case List::Payment: return "Payment type already exists";
    case List::Card: return "Card type already exists";
    case List::Currency: return "Currency type already exists";
    case List::CreditTerm: return "Credit Term type already exists!";
    case List::TaxCode: return "Tax code already exists!";
    }
    // Reached only with a value outside the cases above; the switch has no default, so a compiler
    // can warn when a new list is left out.
    return "";
}

// Enter in a box runs its "+" and still reaches the box.
class EnterRuns : public QObject {
public:
    // The box is the parent of the filter and deletes it, which is why callers create it with new
    // and keep no pointer.
    EnterRuns(QLineEdit* box, QPushButton* button) : QObject(box), m_button(button) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The type must be checked first, since the cast to QKeyEvent holds only for key events.
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_button->click();
        }
        // False lets the event go on to the box; true would swallow each key typed.
        return false;
    }

private:
    QPushButton* m_button;
};

}  // namespace

FinancialPage::FinancialPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);

    // VAT codes: the proposed code, the rate, and the two lists side by side.
    m_taxCode = namedBox(this, "txtTaxCode", true);
    m_taxCode->setFixedWidth(48);
    m_taxPercent = namedBox(this, "txtTaxPercent");
    auto* taxAdd = namedButton(this, "cbtTaxAdd", QStringLiteral("+"));
    auto* taxRemove = namedButton(this, "cbtRemove", QStringLiteral("-"));
    auto* taxDefault = namedButton(this, "cbtTaxDefault", QStringLiteral("Default"));
    for (QPushButton* b : {taxAdd, taxRemove})
        b->setFixedWidth(28);
    auto* taxRow = new QHBoxLayout;
    taxRow->addWidget(m_taxCode);
    taxRow->addWidget(new QLabel(QStringLiteral("Percent:"), this));
    taxRow->addWidget(m_taxPercent);
    taxRow->addWidget(taxAdd);
    taxRow->addWidget(taxRemove);
    taxRow->addWidget(taxDefault);
    m_taxCodes = namedList(this, "lstTaxCode");
    m_taxPercents = namedList(this, "lstTaxPercent");
    auto* taxLists = new QHBoxLayout;
    taxLists->addWidget(m_taxCodes);
    taxLists->addWidget(m_taxPercents);
    grid->addLayout(groupColumn(QStringLiteral("Tax Code:"), this, taxRow, taxLists), 0, 0);
    connect(taxAdd, &QPushButton::clicked, this, &FinancialPage::addTaxCode);
    // Removal goes by the code list alone; a row selected in the list of rates has no effect.
    connect(taxRemove, &QPushButton::clicked, this, [this] { remove(List::TaxCode, m_taxCodes); });
    connect(taxDefault, &QPushButton::clicked, this, &FinancialPage::setDefaultTaxCode);
    new EnterRuns(m_taxPercent, taxAdd);

    // The other lists: Default stays disabled on each.
    const GroupSpec specs[] = {
        {"Payments:", "txtPayment", "lstPayment", "cbtPayAdd", "cbtPayRemove", "cbtPayDefault"},
        {"Card Types:", "txtCardTypes", "lstCardTypes", "cbtAddCard", "cbtRemoveCard", "cbtCardDefault"},
        {"Currency:", "txtCurrency", "lstCurrency", "cbtAddCurr", "cbtRemoveCurr", "cbtCurrencyDefault"},
        {"Credit Terms:", "txtCreditTerms", "lstCreditTerms", "cbtTermAdd", "cbtTermRemove", "cbtCreditDefault"},
    };
    // The three arrays are read with the same index, so their order must match: index 2 is
    // Currency in specs, m_currency here and cell {0, 1} below. A new group needs an entry in
    // each, and the loop bound raised.
    Group* groups[] = {&m_payment, &m_card, &m_currency, &m_creditTerm};
    // Each point holds the grid row in x and the grid column in y, so {0, 1} is the top row of the
    // right column.
    const QPoint cells[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // A reference, so that the widgets made below are stored in the page's own group, where
        // FinancialInit finds them.
        Group& g = *groups[i];
        g.box = namedBox(this, specs[i].box);
        g.names = namedList(this, specs[i].list);
        auto* plus = namedButton(this, specs[i].add, QStringLiteral("+"));
        auto* rem = namedButton(this, specs[i].remove, QStringLiteral("-"));
        auto* def = namedButton(this, specs[i].makeDefault, QStringLiteral("Default"));
        plus->setFixedWidth(28);
        rem->setFixedWidth(28);
        def->setEnabled(false);
        auto* row = new QHBoxLayout;
        row->addWidget(g.box);
        row->addWidget(plus);
        row->addWidget(rem);
        row->addWidget(def);
        auto* lists = new QHBoxLayout;
        lists->addWidget(g.names);
        grid->addLayout(groupColumn(QLatin1String(specs[i].caption), this, row, lists), cells[i].x(), cells[i].y());
        // Taken only after box and names are set, because the lambdas keep this copy of the
        // pointers. The local reference g ends with the loop pass, so the lambdas hold a value
        // instead.
        const Group copy = g;
        connect(plus, &QPushButton::clicked, this, [this, copy] { add(copy); });
        connect(rem, &QPushButton::clicked, this, [this, copy] { remove(copy.list, copy.names); });
        // In the card and credit term boxes Enter adds nothing; there the "+" button has to be
        // pressed.
        if (g.list == List::Payment || g.list == List::Currency)
            new EnterRuns(g.box, plus);
    }

    // Surcharge and the change of all sale prices.
    m_surcharge = namedBox(this, "txtSurcharge");
    // FinancialInit overwrites this only when a surcharge row exists, so "0" is what shows without
    // one.
    m_surcharge->setText(QStringLiteral("0"));
    m_salesPercent = namedBox(this, "txtSalesPercent");
    m_salesPercent->setText(QStringLiteral("0"));
    auto* apply = namedButton(this, "cbtFinanceApply", QStringLiteral("Apply"));
    auto* money = new QGridLayout;
    money->addWidget(new QLabel(QStringLiteral("Default Surcharge % :"), this), 0, 0);
    money->addWidget(m_surcharge, 0, 1);
    money->addWidget(new QLabel(QStringLiteral("Alter Sales Prices % :"), this), 1, 0);
    money->addWidget(m_salesPercent, 1, 1);
    money->addWidget(apply, 2, 1, Qt::AlignRight);
    grid->addLayout(money, 2, 1, Qt::AlignTop);
    connect(apply, &QPushButton::clicked, this, &FinancialPage::applyChanges);
}

// Redraws all lists from the cache, whichever of them changed. It reads no list from the database
// itself, so the cache must be up to date before the call.
void FinancialPage::FinancialInit()
{
    for (QListWidget* l : {m_taxCodes, m_taxPercents, m_payment.names, m_card.names, m_currency.names,
                           m_creditTerm.names})
        l->clear();
    // The entry boxes of every group are emptied, also those the user was not working in. The
    // sales percent box is left alone.
    for (QLineEdit* e : {m_card.box, m_payment.box, m_taxCode, m_taxPercent, m_currency.box, m_creditTerm.box})
        e->clear();

    const LookupCache& cache = *m_ctx.cache;
    QStringList codes;
    for (const auto& row : cache.taxCodeList) {
        // A row without a code is skipped in both lists at once, which keeps code and rate at the
        // same position: the third code stands beside the third rate.
        if (row[0].isNull())
            continue;
        codes << row[0].toString();
        m_taxCodes->addItem(row[0].toString());
        m_taxPercents->addItem(numbox::fromStored(row[1].toString()));
    }
    // The proposal is worked out from the codes just listed, so it has to follow the loop.
    m_taxCode->setText(proposeTaxCode(codes));

    const std::pair<const QVariantList*, QListWidget*> lists[] = {{&cache.paymentTypeList, m_payment.names},
                                                                  {&cache.cardTypeList, m_card.names},
                                                                  {&cache.currencyList, m_currency.names},
                                                                  {&cache.creditTermList, m_creditTerm.names}};
    for (const auto& [names, widget] : lists)
        for (const QVariant& v : *names)
            if (!v.isNull())
                widget->addItem(v.toString());

    // Comes last, so a failure here leaves the lists already filled and only the surcharge box as
    // it was.
    auto r = m_ctx.db->select(q::SettingsByType, {QStringLiteral("SURCHARGE")});
    if (!r) {
        reportError(kForm, QStringLiteral("FinancialInit"), r.error(), this);
        return;
    }
    // Column 2 of the row holds the Value.
    if (!r->isEmpty())
        m_surcharge->setText(numbox::fromStored(r->rows[0][2].toString()));
}

// Refreshes one list in the cache and then redraws the page. False means the cache could not be
// read again; the page is then left as it was, entry boxes included. A failed surcharge read
// inside FinancialInit is reported there and still gives true.
bool FinancialPage::reload(List list)
{
    LookupCache& cache = *m_ctx.cache;
    Status st = okStatus();
    switch (list) {
    case List::TaxCode: st = cache.getTaxCodes(); break;
    case List::Payment: st = cache.getPaymentTypes(); break;
    case List::Card: st = cache.getCardTypes(); break;
    case List::Currency: st = cache.getCurrencies(); break;
    case List::CreditTerm: st = cache.getCreditTerms(); break;
    }
    if (!st) {
        reportError(kForm, QStringLiteral("FinancialInit"), st.error(), this);
        return false;
    }
    FinancialInit();
    return true;
}

void FinancialPage::addTaxCode()
{
    ui::BusyCursor busy;
    // The namespace has to be written out, since the plain name would find this method instead of
    // the rule function.
    auto r = financial::addTaxCode(*m_ctx.db, m_ctx.session, m_taxCode->text(), m_taxPercent->text(),
                                   sales::storeTotalsAsItStands);
    if (!r) {
        reportError(kForm, QStringLiteral("cbtTaxAdd"), r.error(), this);
        return;
    }
    // Shared by the three rate refusals: the rate is selected, so typing replaces it.
    auto refuseRate = [this](const char* text) {
        ui::message(this, QLatin1String(text), ui::Buttons::Ok, ui::Icon::Exclamation, kInvalidEntry);
        m_taxPercent->setFocus();
        m_taxPercent->selectAll();
    };
    switch (*r) {
    // The redraw also empties the rate box and proposes the next code, ready for another entry.
    case Outcome::Done: reload(List::TaxCode); break;
    case Outcome::NotAdmin: settings::refuseNotAdmin(this); break;
    case Outcome::RateEmpty: refuseRate("Tax Percent cannot be empty!"); break;
    case Outcome::RateTooLong: refuseRate("Tax Percent can not more more than 100 numbers long!"); break;
    case Outcome::RateNotNumber: refuseRate("Tax Percent should be numeric!"); break;
    case Outcome::Duplicate:
        ui::message(this, QLatin1String(messageOf(List::TaxCode)), ui::Buttons::Ok, ui::Icon::Exclamation,
                    kInvalidEntry);
        // Another workstation stored that code: the list is read again and the next free code
        // proposed, keeping the rate typed.
        {
            // Read before the reload, because FinancialInit empties this box. If the reload fails
            // the box was not touched, so nothing needs putting back.
            const QString rate = m_taxPercent->text();
            if (reload(List::TaxCode))
                m_taxPercent->setText(rate);
        }
        break;
    default: break;
    }
}

// Serves the four groups built in the constructor's loop; g.list tells the rule function, the
// message and the reload which list is meant.
void FinancialPage::add(const Group& g)
{
    if (g.box->text().isEmpty())
        return;
    ui::BusyCursor busy;
    auto r = addEntry(*m_ctx.db, m_ctx.session, g.list, g.box->text());
    if (!r) {
        reportError(kForm, QStringLiteral("Add ") + typeOf(g.list), r.error(), this);
        return;
    }
    switch (*r) {
    case Outcome::Done:
        // Cleared here and not left to the redraw, which does not happen when the reload fails.
        g.box->clear();
        reload(g.list);
        break;
    case Outcome::NotAdmin: settings::refuseNotAdmin(this); break;
    case Outcome::Duplicate:
        ui::message(this, QLatin1String(messageOf(g.list)), ui::Buttons::Ok, ui::Icon::Exclamation, kInvalidEntry);
        // The entry is on file already, so the typed text is dropped; unlike a duplicate tax code,
        // this does not read the list again.
        g.box->clear();
        break;
    default: break;
    }
}

// Used by the tax codes and the four groups alike; the list and its widget are passed separately
// and must belong together.
void FinancialPage::remove(List list, QListWidget* names)
{
    const QString name = selectedText(names);
    if (name.isEmpty()) {
        ui::message(this, QStringLiteral("Nothing is selected"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Option"));
        return;
    }
    ui::BusyCursor busy;
    auto r = removeEntry(*m_ctx.db, m_ctx.session, list, name);
    if (!r) {
        reportError(kForm, QStringLiteral("Remove ") + typeOf(list), r.error(), this);
        return;
    }
    // With any other outcome the page stays as it is, without a message.
    if (*r == Outcome::NotAdmin)
        settings::refuseNotAdmin(this);
    else if (*r == Outcome::Done)
        reload(list);
}

void FinancialPage::setDefaultTaxCode()
{
    const QString code = selectedText(m_taxCodes);
    // Without a selection Default does nothing, whereas the remove buttons show a message.
    if (code.isEmpty())
        return;
    ui::BusyCursor busy;
    auto r = financial::setDefaultTaxCode(*m_ctx.db, m_ctx.session, code);
    if (!r) {
        reportError(kForm, QStringLiteral("cbtTaxDefault"), r.error(), this);
        return;
    }
    if (*r == Outcome::NotAdmin) {
        settings::refuseNotAdmin(this);
        return;
    }
    // The cache is set before the signal goes out, because directly connected slots run during the
    // emit and would otherwise read the old default. The lists do not change, so no reload is
    // needed.
    m_ctx.cache->defaultTaxCode = m_ctx.cache->getDefaultTax();
    emit m_ctx.cache->changed(LookupCache::List::DefaultTax);
}

void FinancialPage::applyChanges()
{
    // Both boxes go into one call, so a single Apply covers the surcharge and the sale prices, and
    // one outcome answers for the two.
    auto r = apply(*m_ctx.db, m_ctx.session, m_surcharge->text(), m_salesPercent->text(), sales::storeTotalsAsPriced);
    if (!r) {
        // A pending order whose totals cannot be stored (a tax code no longer listed) keeps the
        // whole change from being made: it is told, naming the order, and nothing was written.
        reportRefusalOrError(kForm, QStringLiteral("cbtFinanceApply"), r.error(), this, ui::Icon::Critical,
                             QStringLiteral("After Sales price"));
        return;
    }
    switch (*r) {
    case Outcome::NotAdmin: settings::refuseNotAdmin(this); break;
    case Outcome::SalesNotNumber:
        ui::message(this, QStringLiteral("After sale price must be numeric"), ui::Buttons::Ok, ui::Icon::Critical,
                    QStringLiteral("After Sales price"));
        // The refused text stays in its box, and so does the other one; only the focus moves to
        // the box to correct.
        m_salesPercent->setFocus();
        break;
    case Outcome::SurchargeNotNumber:
        ui::message(this, QStringLiteral("Surcharge must be numeric"), ui::Buttons::Ok, ui::Icon::Critical,
                    QStringLiteral("Surcharge"));
        m_surcharge->setFocus();
        break;
    case Outcome::SalesOutOfRange:
        ui::message(this, salesOutOfRangeMessage(), ui::Buttons::Ok, ui::Icon::Critical,
                    QStringLiteral("After Sales price"));
        m_salesPercent->setFocus();
        break;
    // Back to "0" so that a second Apply does not ask for the same change again: with 10 left in
    // the box, a price of 100 would go to 110 and then to 121. The surcharge is a setting and not
    // a step, so its box keeps its text.
    case Outcome::Done: m_salesPercent->setText(QStringLiteral("0")); break;
    default: break;
    }
}

}  // namespace financial
