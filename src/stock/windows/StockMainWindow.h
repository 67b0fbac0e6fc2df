#pragma once

#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockLine.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"

#include <QSet>
#include <QWidget>
#include <memory>

class DataGrid;
class OwedRead;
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

    // Refills the manufacturer filter list; the model lists for the chosen manufacturer. Each is
    // read on a connection of its own, in place of its read under way; the boxes it fills stand
    // empty until it is in, so nothing is chosen from what they offered before.
    void PopFilterCombo();
    void PopModelFilterCombo();

    // Runs an advanced search (the dialog's Search). Refusals are shown here; a search begun is
    // read as the other lists are, and its failure told in the dialog's words.
    enum class SearchOutcome { Shown, Refused };
    SearchOutcome AdvancedSearch(const QVector<stock::SearchCondition>& conditions);

    // Opens the selected line of `grd` (the list or the search results).
    void DoubleClicker(DataGrid* grd);

    QString selectedCategory() const { return m_selectedCategory; }
    bool showAll() const { return m_showAll; }
    bool bundleTab() const { return m_bundleTab; }

public slots:
    // Lists the selected category again by the user's rights and Show All (leaving search
    // results), repaints the reorder lines and reselects the line that was selected, once the
    // list is read on a connection of its own (in place of a list read under way). It follows
    // every committed change to stock lines the connection announces.
    void RefreshList();
    // Committed changes to these lines: only their rows are read again and put in place, with
    // the same result RefreshList would give. After this workstation's own work, a list
    // RefreshList did not leave as it was (sorted by a header, another category or user, a line
    // that comes into the list or moves in its order) is listed again whole; after another
    // workstation's, or while the list is read again, the rows of the named lines are read in one
    // statement, as the list standing was read (its category, its user's list), and put in place
    // in any case (ui::ListedRows).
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
    // The list read aside is in: shown, with the line `kept` selected again.
    void showList(const stock::ListChoice& choice, const QString& category, qint64 kept, stock::ListRead read);
    void showReorder(stock::ListRead& read);
    // One line's row put in place; false when the list must be refilled whole instead.
    bool refreshLine(qint64 batchCode);
    // Reads the lines a notice named, as the list standing was read, and puts them in place.
    Status placeLines(const QList<qint64>& batchCodes);
    int listedRowOf(qint64 batchCode) const;
    void reselect(const QVariant& keep);
    void reselectRow(int row);
    void searcher(stock::FilterColumn column, const QString& value);
    void quickSearch();
    // Reads the search aside, in place of a search under way, and shows its results once in; a
    // failure is told as `module`'s `procedure`.
    void showResults(const stock::SearchStatement& s, const QString& module, const QString& procedure);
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
    // Read aside, each in place of its own read under way: a list read goes on while a search
    // is shown. A failed list read is told with the list's step in the status bar; a failed
    // search where the search was asked for (`m_searchModule`'s `m_searchProcedure`).
    ui::AsideList<stock::ListRead>* m_listRead = nullptr;
    ui::AsideList<RowTable>* m_searchRead = nullptr;
    // The filter lists: the manufacturers, and the models, specifications and sub-categories of
    // the manufacturer chosen. A failed read is told as the list's own procedure.
    ui::AsideList<QStringList>* m_manufacturersRead = nullptr;
    ui::AsideList<stock::ModelFilters>* m_modelsRead = nullptr;
    QString m_listStep;
    QString m_searchModule;
    QString m_searchProcedure;
    // The list's rows, by the list and category (ui::ListedRows).
    std::unique_ptr<ui::ListedRowsOf<stock::ListRead, qint64>> m_listed;
    OwedRead* m_owed = nullptr;
    // What the search grid shows, as it was asked for: rows of another search are cleared at once
    // rather than left to be opened while the new one is read.
    QString m_shownSearch;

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
    stock::LineGridLayout m_searchLayout;
};
