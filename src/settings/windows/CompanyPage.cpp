/*
 * Shows the company details in edit boxes and saves them on Apply. Fields are addressed by index:
 * textOf and setTextOf hide whether a field lives in a line edit or in one of the two disclaimer
 * boxes, so loading and saving are plain loops over kFieldCount. Apply collects every field, hands
 * them to save and acts on the outcome; after a successful save DetailsInit loads the stored row
 * again, so the page shows what was really kept.
 */
#include "settings/windows/CompanyPage.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "settings/windows/PageMessages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace company {

namespace {

const QString kForm = QStringLiteral("frmOptions");

// Spaces only: line breaks at the ends of a disclaimer stay.
QString trimSpaces(const QString& text)
{
    // Without the multiline option, ^ and $ refer to the whole text, so the indents of inner lines
    // stay: "  a\n  b " becomes "a\n  b".
    static const QRegularExpression ends(QStringLiteral("^ +| +$"));
    return QString(text).remove(ends);
}

// One labelled line edit: field is its index in m_boxes, name the object name and caption the
// label beside it.
struct BoxSpec {
    Field field;
    const char* name;
    const char* caption;
};

// The order of the rows is the order on screen. A field that is neither listed in these two
// tables, nor the name, nor a disclaimer would have a null box, which textOf and setTextOf would
// dereference.
const BoxSpec kFirstColumn[] = {{Street1, "txtStreet1", "Street 1:"},
                                {Street2, "txtStreet2", "Street 2:"},
                                {Town, "txtTown", "Town:"},
                                {County, "txtCounty", "County:"},
                                {PostCode, "txtPostCode", "Post Code:"}};
const BoxSpec kSecondColumn[] = {{Country, "txtCountry", "Country:"}, {Tel, "txtTel", "Tel:"},
                                 {Tel2, "txtTel2", "Tel 2:"},         {Fax, "txtFax", "Fax:"},
                                 {VatNo, "txtVATNo", "VAT No:"},      {CoReg, "txtCoReg", "Co Reg:"}};

QPlainTextEdit* namedText(QWidget* parent, const char* name)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next widget instead of putting a tab character into the disclaimer.
    e->setTabChangesFocus(true);
    // Six lines each: the two disclaimers stand beside the address columns, and a taller page
    // would push the window off a small screen. Longer texts scroll.
    e->setFixedHeight(6 * e->fontMetrics().lineSpacing() + 2 * e->frameWidth() + 8);
    return e;
}

}  // namespace

CompanyPage::CompanyPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* nameRow = new QHBoxLayout;
    m_boxes[Name] = namedBox(this, "txtName");
    QFont bold = m_boxes[Name]->font();
    bold.setPointSize(12);
    bold.setBold(true);
    m_boxes[Name]->setFont(bold);
    nameRow->addWidget(new QLabel(QStringLiteral("Company Name:"), this));
    nameRow->addWidget(m_boxes[Name], 1);

    // Builds one address column and fills m_boxes on the way, so both calls below must have run
    // before any field is read or set.
    auto column = [this](const auto& specs) {
        auto* form = new QFormLayout;
        for (const BoxSpec& s : specs) {
            m_boxes[s.field] = namedBox(this, s.name);
            form->addRow(QLatin1String(s.caption), m_boxes[s.field]);
        }
        return form;
    };

    m_disclaimer = namedText(this, "txtDisclaimer");
    m_purchaseDisclaimer = namedText(this, "txtPDisclaimer");
    auto* disclaimers = new QVBoxLayout;
    disclaimers->addWidget(new QLabel(QStringLiteral("Invoice Disclaimer:"), this));
    disclaimers->addWidget(m_disclaimer);
    disclaimers->addWidget(new QLabel(QStringLiteral("Purchase Disclaimer:"), this));
    disclaimers->addWidget(m_purchaseDisclaimer);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addLayout(column(kFirstColumn), 1);
    columns->addLayout(column(kSecondColumn), 1);
    columns->addLayout(disclaimers, 1);

    // The button belongs to the page but is put in none of its layouts; the window fetches it
    // through applyButton and places it.
    m_apply = namedButton(this, "cbtOK", QStringLiteral("Apply"));
    connect(m_apply, &QPushButton::clicked, this, &CompanyPage::applyDetails);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(nameRow);
    layout->addLayout(columns);
}

QString CompanyPage::textOf(int field) const
{
    // The disclaimers have no line edit in m_boxes, so they must be answered before the array is
    // indexed.
    if (field == InvoiceDisclaimer)
        return m_disclaimer->toPlainText();
    if (field == PurchaseDisclaimer)
        return m_purchaseDisclaimer->toPlainText();
    return m_boxes[field]->text();
}

void CompanyPage::setTextOf(int field, const QString& text)
{
    if (field == InvoiceDisclaimer)
        m_disclaimer->setPlainText(text);
    else if (field == PurchaseDisclaimer)
        m_purchaseDisclaimer->setPlainText(text);
    else
        m_boxes[field]->setText(text);
}

void CompanyPage::DetailsInit()
{
    // Emptying comes before loading, so after a failed load or with no stored row the page is
    // blank and shows no old values.
    for (int i = 0; i < kFieldCount; ++i)
        setTextOf(i, QString());
    auto r = load(*m_ctx.db);
    if (!r) {
        reportError(kForm, QStringLiteral("DetailsInit"), r.error(), this);
        return;
    }
    // No error but no value either: no details are stored yet, and the boxes stay empty.
    if (!r->has_value())
        return;
    // The first dereference opens the result, the second the optional inside it.
    for (int i = 0; i < kFieldCount; ++i)
        setTextOf(i, trimSpaces((**r)[i]));
}

void CompanyPage::applyDetails()
{
    Details values;
    // The texts go to save as typed; this page trims only what it shows after loading.
    for (int i = 0; i < kFieldCount; ++i)
        values[i] = textOf(i);
    ui::BusyCursor busy;
    auto r = save(*m_ctx.db, m_ctx.session, values);
    if (!r) {
        // The page keeps what was typed.
        reportError(kForm, QStringLiteral("cbtOK"), r.error(), this);
        return;
    }
    // The caller passes the box at fault. The selection is dropped after focusing, so the next key
    // edits the refused number instead of replacing it.
    auto refuse = [this](QLineEdit* box, const char* text, const char* title) {
        ui::message(this, QLatin1String(text), ui::Buttons::Ok, ui::Icon::Critical, QLatin1String(title));
        box->setFocus();
        box->deselect();
    };
    switch (*r) {
    // On the refusals below the boxes are not reloaded, so the user can correct the entry and
    // press Apply again.
    case Outcome::Saved: DetailsInit(); break;
    case Outcome::NotAdmin: settings::refuseNotAdmin(this); break;
    case Outcome::TelInvalid:
        refuse(m_boxes[Tel], "Telephone number is invalid", "Invalid Telephone Number");
        break;
    case Outcome::Tel2Invalid:
        refuse(m_boxes[Tel2], "Telephone number is invalid", "Invalid Telephone Number");
        break;
    case Outcome::FaxInvalid: refuse(m_boxes[Fax], "Fax number is invalid", "Invalid Fax Number"); break;
    }
}

}  // namespace company
