/*
 * Shows and stores the ODBC data source name in a single edit box. DataInit fills the box from the
 * database, and the Save button runs saveName, which hands the text to the rule function and
 * reports a refusal or an error. A successful save changes nothing on the page.
 */
#include "settings/windows/DataPage.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "settings/rules/DataAndSwitches.h"
#include "settings/windows/PageMessages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace switches {

namespace {
const QString kForm = QStringLiteral("frmOptions");
}

DataPage::DataPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* frame = new QGroupBox(QStringLiteral("Sage ODBC:"), this);
    m_name = namedBox(frame, "txtSageODBC");
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addWidget(m_name);
    auto* save = namedButton(this, "cbtSaveData", QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, &DataPage::saveName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    layout->addLayout(buttons);
}

void DataPage::DataInit()
{
    // The result has two layers: an error if the read failed, otherwise an optional that is empty
    // when no name is stored.
    auto r = dataSourceName(*m_ctx.db);
    if (!r) {
        reportError(kForm, QStringLiteral("DataInit"), r.error(), this);
        return;
    }
    if (r->has_value())
        m_name->setText(**r);
}

void DataPage::saveName()
{
    // The text is passed on as typed; the rule function decides whether it is acceptable and
    // answers with an outcome.
    auto r = saveDataSourceName(*m_ctx.db, m_ctx.session, m_name->text());
    if (!r) {
        reportError(kForm, QStringLiteral("cbtSaveData"), r.error(), this);
        return;
    }
    if (*r == Outcome::NotAdmin)
        settings::refuseNotAdmin(this);
    else if (*r == Outcome::BadName) {
        ui::message(this, QStringLiteral("A data source name may not contain ; { } or ="), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        // The refused name stays in the box for correction.
        m_name->setFocus();
    }
}

}  // namespace switches
