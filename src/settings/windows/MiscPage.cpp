/*
 * Shows two stored switches as tick boxes and writes them back on Save. MiscInit must be called to
 * fill the boxes, as the constructor reads nothing from the database. A tick changes nothing
 * stored until Save, which sends both states in one call.
 */
#include "settings/windows/MiscPage.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/WindowHelpers.h"
#include "settings/rules/DataAndSwitches.h"
#include "settings/windows/PageMessages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace switches {

namespace {

const QString kForm = QStringLiteral("frmOptions");

// The box comes without a parent; adding it to the frame's layout makes the frame its owner.
QGroupBox* framed(const QString& caption, QCheckBox* box, QWidget* parent)
{
    auto* frame = new QGroupBox(caption, parent);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    return frame;
}

QCheckBox* namedCheck(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QLatin1String(name));
    return box;
}

}  // namespace

MiscPage::MiscPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    m_intermec = namedCheck("chkIntermec", QStringLiteral("Intermec Printer with Double Label"));
    m_epos = namedCheck("chkEPOS", QStringLiteral("No Despatch (EPOS function)"));
    auto* save = namedButton(this, "cbtSaveMisc", QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &MiscPage::saveSwitches);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(framed(QStringLiteral("Intermec Printer"), m_intermec, this));
    layout->addWidget(framed(QStringLiteral("Straight to Invoice"), m_epos, this));
    layout->addLayout(buttons);
}

void MiscPage::MiscInit()
{
    auto r = load(*m_ctx.db);
    if (!r) {
        reportError(kForm, QStringLiteral("MiscInit"), r.error(), this);
        return;
    }
    // The outer test asks whether a value was stored, the inner value is the tick itself. A stored
    // false therefore clears the box, while a missing value leaves it alone.
    if (r->intermec)
        m_intermec->setChecked(*r->intermec);
    if (r->epos)
        m_epos->setChecked(*r->epos);
}

void MiscPage::saveSwitches()
{
    auto r = save(*m_ctx.db, m_ctx.session, m_intermec->isChecked(), m_epos->isChecked());
    if (!r) {
        reportError(kForm, QStringLiteral("cbtSaveMisc"), r.error(), this);
        return;
    }
    // A successful save shows no message. After a refusal the boxes keep the user's ticks, not the
    // stored values.
    if (*r == Outcome::NotAdmin)
        settings::refuseNotAdmin(this);
}

}  // namespace switches
