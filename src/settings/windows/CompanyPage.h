#pragma once

#include "settings/rules/CompanyDetails.h"

#include <QWidget>

struct AppContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace company {

// The Company page of the options window: the business's name, address, numbers and the two
// disclaimers the invoices and purchase orders print; Apply saves them.
class CompanyPage : public QWidget {
    Q_OBJECT
public:
    explicit CompanyPage(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the stored values, trimmed; every box is emptied first.
    void DetailsInit();
    // "Apply", for the window to place beside the page's "Close" at the bottom right.
    QPushButton* applyButton() const { return m_apply; }

private:
    void applyDetails();
    QString textOf(int field) const;
    void setTextOf(int field, const QString& text);

    AppContext& m_ctx;
    std::array<QLineEdit*, kFieldCount> m_boxes{};
    QPlainTextEdit* m_disclaimer = nullptr;
    QPlainTextEdit* m_purchaseDisclaimer = nullptr;
    QPushButton* m_apply = nullptr;
};

}  // namespace company
