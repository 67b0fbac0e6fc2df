#pragma once

#include "settings/rules/Financial.h"

#include <QWidget>

struct AppContext;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace financial {

// The Financial page of the options window: VAT codes and rates, payment types, card types,
// currencies and credit terms, each with its box, list, "+" and "-"; the default VAT code; the
// card surcharge and the change of all sale prices. The lists show the cached lists.
class FinancialPage : public QWidget {
    Q_OBJECT
public:
    explicit FinancialPage(AppContext& ctx, QWidget* parent = nullptr);

    // Refills the lists from the cache, empties the boxes (not the sale-price change), proposes
    // the next VAT code and shows the stored surcharge.
    void FinancialInit();

private:
    struct Group {
        List list;
        QLineEdit* box = nullptr;
        QListWidget* names = nullptr;
    };
    void addTaxCode();
    void add(const Group& g);
    void remove(List list, QListWidget* names);
    void setDefaultTaxCode();
    void applyChanges();
    bool reload(List list);

    AppContext& m_ctx;
    QLineEdit* m_taxCode = nullptr;
    QLineEdit* m_taxPercent = nullptr;
    QListWidget* m_taxCodes = nullptr;
    QListWidget* m_taxPercents = nullptr;
    Group m_payment{List::Payment};
    Group m_card{List::Card};
    Group m_currency{List::Currency};
    Group m_creditTerm{List::CreditTerm};
    QLineEdit* m_surcharge = nullptr;
    QLineEdit* m_salesPercent = nullptr;
};

}  // namespace financial
