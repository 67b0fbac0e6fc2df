#pragma once

#include "settings/rules/CompanyDetails.h"

#include <QWidget>

struct AppContext;
class QLineEdit;
class QPlainTextEdit;

namespace company {

// The Company page of the options window: the business's name, address, numbers and the two
// disclaimers the invoices and purchase orders print; Apply saves them.
class CompanyPage : public QWidget {
    Q_OBJECT
public:
    explicit CompanyPage(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the stored values, trimmed; every box is emptied first.
    void DetailsInit();

private:
    void applyDetails();
    QString textOf(int field) const;
    void setTextOf(int field, const QString& text);

    AppContext& m_ctx;
    std::array<QLineEdit*, kFieldCount> m_boxes{};
    QPlainTextEdit* m_disclaimer = nullptr;
    QPlainTextEdit* m_purchaseDisclaimer = nullptr;
};

}  // namespace company
