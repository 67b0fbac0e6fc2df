#pragma once

#include "settings/rules/ProductLists.h"

#include <QWidget>

struct AppContext;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace product {

// The Product page of the options window: a tab for each reference list of stock (categories,
// sub-categories, grades, conditions, attributes), each with its box, list, Add and Remove; the
// sub-categories and attributes belong to the category chosen above their list. The lists show
// the cached lists, which every change reloads.
class ProductPage : public QWidget {
    Q_OBJECT
public:
    explicit ProductPage(AppContext& ctx, QWidget* parent = nullptr);

    // Reloads the categories, grades, conditions and attributes, fills the lists and choosers
    // and shows the first tab.
    void ProductInit();
    void PopSubCatList();
    void PopAttribList();

private:
    struct Tab {
        List list;
        QLineEdit* box = nullptr;
        QListWidget* names = nullptr;
        QComboBox* chooser = nullptr;
        const char* add = nullptr;
        const char* remove = nullptr;
    };
    void addEntry(const Tab& tab);
    void removeEntry(const Tab& tab);
    bool reload(List list);
    void fillCategories();
    void refresh(List list);

    AppContext& m_ctx;
    QTabWidget* m_tabs = nullptr;
    Tab m_tab[5];
};

}  // namespace product
