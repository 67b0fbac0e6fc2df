/*
 * Collects a customer, a net amount and a description and hands them as typed to
 * returns::addMiscCredit, which decides whether a credit note is made. The constructor leaves the
 * customer list empty, so reset() has to run before the window is offered for a new note. After an
 * error or a refusal addClicked() leaves the window open with its text, so the user can correct it
 * and press Add again. On success it shows the new number, turns an open credit list to its first
 * tab and gives the window up.
 */
#include "returns/windows/NewCreditWindow.h"

#include "core/LookupCache.h"
#include "returns/rules/MiscCredit.h"
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeptWait.h"
#include "ui/KeyCombo.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

NewCreditWindow::NewCreditWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Credit Note"));
    setFixedSize(grid::twipsToPixels(6285), grid::twipsToPixels(3330));

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_lblCreditNo = namedValueLabel(this, "lblCreditNo");
    // White inside a border drawn as the text boxes' is: a sunken panel draws two of its sides
    // in white, which vanish against the white inside; a style sheet would draw over the border.
    m_lblCreditNo->setFrameShape(QFrame::StyledPanel);
    // A label normally paints no background of its own, so the white Window colour shows only
    // together with setAutoFillBackground(true) below.
    QPalette white = m_lblCreditNo->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_lblCreditNo->setPalette(white);
    m_lblCreditNo->setAutoFillBackground(true);
    m_lblCreditNo->setFixedWidth(grid::twipsToPixels(1815));
    m_cboCust = new KeyCombo(this, m_ctx.db);
    m_cboCust->setObjectName(QStringLiteral("cboCust"));
    m_cboCust->setEditable(true);
    // The combo gets its completer when it becomes editable, so setEditable(true) has to come
    // first: completer() would return null before it.
    m_cboCust->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_cboCust->setFixedWidth(grid::twipsToPixels(1815));
    m_txtAmount = namedBox(this, "txtAmount");
    m_txtAmount->setFixedWidth(grid::twipsToPixels(1815));
    m_txtDescrip = namedBox(this, "txtDescrip");
    m_txtDescrip->setFixedSize(grid::twipsToPixels(4695), grid::twipsToPixels(735));

    auto* cbtClose = namedButton(this, "cbtClose", QStringLiteral("Close"), grid::twipsToPixels(1215));
    auto* cbtAdd = namedButton(this, "cbtAdd", QStringLiteral("Add"), grid::twipsToPixels(1215));

    auto* g = new QGridLayout(this);
    g->setVerticalSpacing(2);
    g->addWidget(label("Label4", QStringLiteral("Credit No:")), 0, 0);
    g->addWidget(m_lblCreditNo, 1, 0);
    g->addWidget(label("Label1", QStringLiteral("Customer:")), 2, 0);
    g->addWidget(m_cboCust, 3, 0);
    g->addWidget(label("Label2", QStringLiteral("Amount:")), 4, 0);
    g->addWidget(m_txtAmount, 5, 0);
    g->addWidget(label("Label3", QStringLiteral("Description:")), 6, 0);
    g->addWidget(m_txtDescrip, 7, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(grid::twipsToPixels(225));
    buttons->addWidget(cbtClose);
    buttons->addWidget(cbtAdd);
    buttons->addStretch(1);
    // The buttons span rows 0 to 6 in column 2. Column 1 takes the spare width and the empty row 8
    // the spare height, which keeps the boxes packed together.
    g->addLayout(buttons, 0, 2, 7, 1, Qt::AlignTop | Qt::AlignRight);
    g->setColumnStretch(1, 1);
    g->setRowStretch(8, 1);

    connect(cbtClose, &QPushButton::clicked, this, [this] { m_ctx.windows ? m_ctx.windows->unload(this) : close(); });
    connect(cbtAdd, &QPushButton::clicked, this, &NewCreditWindow::addClicked);
}

void NewCreditWindow::reset()
{
    {
        // Signals are blocked for this scope only, as emptying the box is no choice of the user's.
        QSignalBlocker block(m_cboCust);
        m_cboCust->setCurrentIndex(-1);
        m_cboCust->setEditText(QString());
    }
    // The kept customers' numbers, current as the notices keep them: one another workstation
    // added is among them. They are offered once the kept contacts are in; what is typed
    // meanwhile stays.
    if (m_ctx.cache)
        ui::whenContactsIn(*m_ctx.cache, m_cboCust, [this] {
            ui::showKeptNames(m_cboCust, *m_ctx.cache, KeptContacts::Kind::Customer, KeptNamesModel::Shown::Numbers);
        });
    m_lblCreditNo->clear();
    m_txtAmount->clear();
    m_txtDescrip->clear();
}

void NewCreditWindow::addClicked()
{
    // Kept in a variable because the customer number is needed again for the refusal message.
    returns::MiscCreditInput in{m_cboCust->currentText(), m_txtAmount->text(), m_txtDescrip->text(),
                                QDate::currentDate()};
    auto added = returns::addMiscCredit(*m_ctx.db, in);
    // Failure comes in two layers: an error when the work itself failed, and a refusal inside a
    // good result when the rule turned the input down.
    if (!added) {
        reportError(QStringLiteral("frmNewCredit"), QStringLiteral("cbtAdd"), added.error(), this);
        return;
    }
    if (!added->ok()) {
        const auto m = returns::miscCreditMessage(added->refusal, in.customerNo);
        ui::message(this, m.text, ui::Buttons::Ok, m.information ? ui::Icon::Information : ui::Icon::Exclamation);
        return;
    }
    m_lblCreditNo->setText(QString::number(added->creditNo));
    // The new note is 'Pending': the credit list turns to that tab, which lists it.
    if (auto* list = m_ctx.windows ? m_ctx.windows->find<CreditListWindow>(kCreditListName) : nullptr)
        list->selectTab(0);
    // Last step: no member is used once the window has been given up.
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}
