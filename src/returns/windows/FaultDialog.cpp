/*
 * Builds the small modal fault box and runs it for one answer: ask() creates it on the stack,
 * blocks in exec() and reads the memo only once okClicked() has accepted.
 */
#include "returns/windows/FaultDialog.h"

#include "ui/GridHelpers.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

FaultDialog::FaultDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFault"));
    setWindowTitle(QStringLiteral("Fault Report"));
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button.
    // Escape still rejects the dialog, which ask() turns into nullopt.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(grid::twipsToPixels(6030), grid::twipsToPixels(3195));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    m_txtFaultReport = namedMemo(this, "txtFaultReport");
    auto* ok = namedButton(this, "OKButton", QStringLiteral("OK"), grid::twipsToPixels(1215));
    ok->setDefault(false);
    ok->setAutoDefault(false);
    auto* side = new QVBoxLayout;
    side->addWidget(ok);
    side->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(m_txtFaultReport, 1);
    outer->addLayout(side);
    connect(ok, &QPushButton::clicked, this, &FaultDialog::okClicked);
}

void FaultDialog::okClicked()
{
    // An empty report is still accepted after the message. Spaces alone count as text here, so
    // they bring no message.
    if (m_txtFaultReport->toPlainText().isEmpty())
        ui::message(this, QStringLiteral("This machine will not be marked as Faulty"));
    accept();
}

std::optional<QString> FaultDialog::ask(QWidget* parent)
{
    FaultDialog box(parent);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.m_txtFaultReport->toPlainText();
}
