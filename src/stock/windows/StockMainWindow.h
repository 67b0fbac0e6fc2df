#pragma once

#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockLine.h"
#include "ui/RowsOwed.h"

#include <QSet>
#include <QWidget>

class DataGrid;
class QAbstractButton;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabBar;
struct AppContext;

// The stock window "stockMainFrm": one tab per category, the stock lines the user's rights
// show, lines at their reorder level in red, filter lists, quick and advanced search, and the
// opening of a line onto its units.
class StockMainWindow : public QWidget {
    Q_OBJECT
    // The category listed (the selected tab's, as stored) and the Show All toggle.
    Q_PROPERTY(QString selectedCategory READ selectedCategory)
    Q_PROPERTY(bool showAll READ showAll)
public:
    // `recount` recounts a line before it is opened.
    StockMainWindow(AppContext& ctx, stock::RecountFn recount, QWidget* parent = nullptr);

    // Selects the tab of the category at `index` (0 for the first, in the order of the cached
    // category list, which is the order of the main window's Stock menu) and lists it, also
    // when that tab is already selected.
    void selectCategoryTab(int index);
    // The right of the road the window was opened through (the Stock right from the main
    // window's Stock menu, the Sales right from the sales order's Add Item): the window carries
    // it, and so do the stock-line window and the unit list it opens.
    void setRoad(Right road);

    // Refills the manufacturer filter list; the model lists for the chosen manufacturer.
    void PopFilterCombo();
    void PopModelFilterCombo();

    // Runs an advanced search (the dialog's Search). Refusals are shown here; a failure is
    // returned for the dialog to report.
    enum class SearchOutcome { Shown, Refused, Failed };
    SearchOutcome AdvancedSearch(const QVector<stock::SearchCondition>& conditions, DbError* error = nullptr);

    // Opens the selected line of `grd` (the list or the search results).
    void DoubleClicker(DataGrid* grd);

    QString selectedCategory() const { return m_selectedCategory; }
    bool showAll() const { return m_showAll; }
    bool bundleTab() const { return m_bundleTab; }

public slots:
    // Lists the selected category again by the user's rights and Show All (leaving search
    // results), repaints the reorder lines and reselects the line that was selected. It follows
    // every committed change to stock lines the connection announces.
    void RefreshList();
    // Committed changes to these lines: only their rows are read again and put in place, with
    // the same result RefreshList would give. After this workstation's own work, a list
    // RefreshList did not leave as it was (sorted by a header, another category or user, a line
    // that comes into the list or moves in its order) is listed again whole; after another
    // workstation's, the rows of the named lines are read in one statement, as the list was read
    // (its category, its user's list), and put in place in any case.
    void refreshLines(const QList<qint64>& batchCodes);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's parts, top to bottom; each builds its controls and wires their signals.
    QTabBar* buildCategoryTabs();
    QHBoxLayout* buildSearchBar();
    QGridLayout* buildFilters();
    void buildGrids();

    void onTab(int index);
    void onBatchGridDoubleClick();
    void openBundle();
    void loadReorderLines();
    // One line's row put in place; false when the list must be refilled whole instead.
    bool refreshLine(qint64 batchCode);
    // Lines another workstation changed, put in place in the list, with those a failed work left
    // out.
    void followLines(const QList<qint64>& named);
    int listedRowOf(qint64 batchCode) const;
    void reselect(const QVariant& keep);
    void searcher(stock::FilterColumn column, const QString& value);
    void quickSearch();
    bool showResults(const stock::SearchStatement& s, const QString& procedure, DbError* error = nullptr);
    void showRefusal(const stock::SearchRefusal& r);
    void applyLayout(DataGrid* grid, const stock::LineGridLayout& layout);
    void openAdvanced();
    void closeWindow();

    AppContext& m_ctx;
    stock::RecountFn m_recount;
    bool m_placed = false;
    Right m_road = Right::Stock;
    QTabBar* m_tab;
    QComboBox* m_cboSearch;
    QLineEdit* m_txtSearch;
    QPushButton* m_cbtSearch;
    QPushButton* m_cbtAdvanced;
    QPushButton* m_chkShowAll;
    QComboBox* m_cboManu;
    QComboBox* m_cboModel;
    QComboBox* m_cboQty;
    QComboBox* m_cboSubCat;
    DataGrid* m_batchGrid;
    DataGrid* m_grdSearch;

    QString m_selectedCategory;
    bool m_showAll = false;
    bool m_bundleTab = false;
    bool m_building = false;
    bool m_laying = false;
    QSet<qint64> m_reorder;
    // What the batch grid lists (as RefreshList last filled it); no query when nothing is.
    const NamedQuery* m_listedQuery = nullptr;
    stock::ListChoice m_listedChoice;
    QString m_listedCategory;
    stock::LineGridLayout m_listLayout;
    RowsOwed<qint64> m_unplaced;
    stock::LineGridLayout m_searchLayout;
};
