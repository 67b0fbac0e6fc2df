/*
 * Builds five tabs from one table and runs them all through the same add and remove code. A change
 * goes to the list rules first; on success the cache is reloaded and the widgets are refilled from
 * it, so the lists show what was read back and not what was typed. The table and m_tab share their
 * indexes, and several methods name a tab by its number. ProductInit has to be called to fill the
 * page, as the constructor only creates and connects widgets.
 */
#include "settings/windows/ProductPage.h"

#include "core/LookupCache.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "settings/windows/PageMessages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace product {

namespace {

const QString kForm = QStringLiteral("frmOptions");
const QString kInvalidEntry = QStringLiteral("Invalid Entry");

enum class Fold { None, Upper, Lower };

// One row describes one tab. The add and remove strings name the buttons and also the source in an
// error box. A null chooser marks a list that does not belong to a category.
struct TabSpec {
    List list;
    const char* tab;
    const char* frame;
    const char* box;
    const char* names;
    const char* chooser;
    const char* add;
    const char* remove;
    int maxLength;  // 0: no limit
    Fold fold;
    bool enterAdds;
    const char* duplicate;
};

// The order is fixed: positions 0 to 4 are those of m_tab, and the code below uses the choosers at
// 1 and 4 without a null test. A new or moved row also needs the loop bound, the size of m_tab and
// those numbers checked.
const TabSpec kTabs[] = {
    {List::Category, "Category", "Stock Category", "stockTxt", "stockLst", nullptr, "addCmd", "removeCmd", 30,
     Fold::Upper, true, "Category already exists!"},
    {List::SubCategory, "Sub Category", "Sub Category", "subCatTxt", "subCatLst", "subCatCbo", "subCatAdd",
     "subCatRemove", 30, Fold::None, false, "Sub Category already exists!"},
    {List::Grade, "Stock Grade", "Grades", "gradeTxt", "gradeLst", nullptr, "addGCbt", "removeGCbt", 0, Fold::Upper,
     true, "Grade already exists!"},
    {List::Condition, "Stock Condition", "Condition", "condTxt", "condLst", nullptr, "addCCbt", "removeCCbt", 0,
     Fold::Upper, true, "Condition already exists!"},
    {List::Attribute, "Stock Attributes", "Attributes", "attribTxt", "attribLst", "attribSelCbo", "addACbt",
     "removeACbt", 50, Fold::Lower, true, "Attribute already exists!"},
};

void fill(QListWidget* list, const QStringList& entries)
{
    list->clear();
    list->addItems(entries);
}

}  // namespace

ProductPage::ProductPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("optionsTab"));
    // Every tab stays in sight: the page grows to their width.
    m_tabs->setUsesScrollButtons(false);
    for (int i = 0; i < 5; ++i) {
        const TabSpec& spec = kTabs[i];
        Tab& tab = m_tab[i];
        tab.list = spec.list;
        tab.add = spec.add;
        tab.remove = spec.remove;

        auto* frame = new QGroupBox(QLatin1String(spec.frame));
        frame->setObjectName(QStringLiteral("fraProd_%1").arg(i));
        auto* layout = new QVBoxLayout(frame);
        if (spec.chooser) {
            tab.chooser = new QComboBox(frame);
            tab.chooser->setObjectName(QLatin1String(spec.chooser));
            tab.chooser->setEditable(false);
            layout->addWidget(tab.chooser);
        }
        tab.box = namedBox(frame, spec.box);
        if (spec.maxLength > 0)
            tab.box->setMaxLength(spec.maxLength);
        auto* addButton = namedButton(frame, spec.add, QStringLiteral("Add"));
        auto* removeButton = namedButton(frame, spec.remove, QStringLiteral("Remove"));
        auto* row = new QHBoxLayout;
        row->addWidget(tab.box, 1);
        row->addWidget(addButton);
        layout->addLayout(row);
        tab.names = new QListWidget(frame);
        tab.names->setObjectName(QLatin1String(spec.names));
        auto* listRow = new QHBoxLayout;
        listRow->addWidget(tab.names, 1);
        listRow->addWidget(removeButton, 0, Qt::AlignTop);
        layout->addLayout(listRow);
        m_tabs->addTab(frame, QLatin1String(spec.tab));

        // Upper- or lower-cased as typed, the caret where it was.
        if (spec.fold != Fold::None) {
            QLineEdit* box = tab.box;
            const Fold fold = spec.fold;
            // textEdited comes from the user's editing and not from setText, so this does not call
            // itself. setText moves the caret to the end, hence the saved position: a small b
            // typed between A and C gives AbC with the caret at 2, and once ABC is set the caret
            // goes back from 3 to 2.
            connect(box, &QLineEdit::textEdited, box, [box, fold](const QString& text) {
                const int caret = box->cursorPosition();
                box->setText(fold == Fold::Upper ? text.toUpper() : text.toLower());
                setCaret(box, caret);
            });
        }
        // The buttons keep their own copy of the tab, so its fields must be set before this line;
        // a later change to m_tab would not reach them.
        const Tab copy = tab;
        connect(addButton, &QPushButton::clicked, this, [this, copy] { addEntry(copy); });
        connect(removeButton, &QPushButton::clicked, this, [this, copy] { removeEntry(copy); });
        if (spec.enterAdds)
            connect(tab.box, &QLineEdit::returnPressed, addButton, &QPushButton::click);
    }
    connect(m_tab[1].chooser, &QComboBox::currentTextChanged, this, &ProductPage::PopSubCatList);
    connect(m_tab[4].chooser, &QComboBox::currentTextChanged, this, &ProductPage::PopAttribList);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

void ProductPage::fillCategories()
{
    const QStringList& categories = m_ctx.cache->categoryList;
    fill(m_tab[0].names, categories);
    for (QComboBox* chooser : {m_tab[1].chooser, m_tab[4].chooser}) {
        // Unblocked, the clearing and refilling would send currentTextChanged and refill the
        // dependent list midway. Adding items to an empty combo box selects the first one, so the
        // index is set to -1 to leave no category chosen.
        const QSignalBlocker quiet(chooser);
        chooser->clear();
        chooser->addItems(categories);
        chooser->setCurrentIndex(-1);
    }
}

void ProductPage::ProductInit()
{
    ui::BusyCursor busy;
    UpdatesSuspender lock(this);
    LookupCache& cache = *m_ctx.cache;
    cache.getStockCategories();
    // All three calls run while the braced list is built, before the loop starts, so one failure
    // does not keep the others from reloading. The break limits this loop to one error box, and
    // the lists below are filled from whatever the cache then holds.
    for (Status st : {cache.getGrades(), cache.getConditions(), cache.getStockAttributes()})
        if (!st) {
            reportError(kForm, QStringLiteral("ProductInit"), st.error(), this);
            break;
        }
    fillCategories();
    fill(m_tab[2].names, cache.gradeList);
    fill(m_tab[3].names, cache.conditionList);
    // Needed because fillCategories changed the chooser with its signals blocked, so the change
    // did not refill this list.
    PopAttribList();
    m_tabs->setCurrentIndex(0);
}

// Keeps the cached rows whose first field equals the chosen category, case included, and shows
// their second field. With rows (CABLES, Long), (TOOLS, Saw) and (CABLES, Short), choosing CABLES
// lists Long and Short.
void ProductPage::PopSubCatList()
{
    const QString category = m_tab[1].chooser->currentText();
    QStringList entries;
    for (const auto& row : m_ctx.cache->subCatList)
        if (row[0] == category)
            entries << row[1];
    fill(m_tab[1].names, entries);
}

void ProductPage::PopAttribList()
{
    const QString category = m_tab[4].chooser->currentText();
    QStringList entries;
    for (const auto& row : m_ctx.cache->stockAttribList)
        if (row[0] == category)
            entries << row[1];
    fill(m_tab[4].names, entries);
}

// Renews only the cache and leaves the widgets to refresh. On false the error has already been
// reported, so callers just skip the redraw and the old entries stay in view.
bool ProductPage::reload(List list)
{
    LookupCache& cache = *m_ctx.cache;
    // Starts as success so that the Category case, which leaves st alone, passes the test after
    // the switch.
    Status st = okStatus();
    switch (list) {
    case List::Category:
        // Reports its own failure; the main window's stock menu follows the list.
        if (!cache.getStockCategories())
            return false;
        break;
    case List::SubCategory: st = cache.getSubCategories(); break;
    case List::Grade: st = cache.getGrades(); break;
    case List::Condition: st = cache.getConditions(); break;
    case List::Attribute: st = cache.getStockAttributes(); break;
    }
    if (!st) {
        reportError(kForm, QStringLiteral("Reload"), st.error(), this);
        return false;
    }
    return true;
}

// Redraws from the cache without reading the database, so it belongs after a successful reload.
// Category also rebuilds both choosers and leaves them without a choice.
void ProductPage::refresh(List list)
{
    switch (list) {
    case List::Category: fillCategories(); break;
    case List::SubCategory: PopSubCatList(); break;
    case List::Grade: fill(m_tab[2].names, m_ctx.cache->gradeList); break;
    case List::Condition: fill(m_tab[3].names, m_ctx.cache->conditionList); break;
    case List::Attribute: PopAttribList(); break;
    }
}

void ProductPage::addEntry(const Tab& tab)
{
    const QString category = tab.chooser ? tab.chooser->currentText() : QString();
    ui::BusyCursor busy;
    auto r = add(*m_ctx.db, m_ctx.session, tab.list, tab.box->text(), category);
    if (!r) {
        reportError(kForm, QLatin1String(tab.add), r.error(), this);
        return;
    }
    switch (*r) {
    case Outcome::Done:
        // The entry is stored by now, so the box is emptied even if the reload fails. Other
        // outcomes keep the text for correction, apart from Duplicate.
        tab.box->clear();
        if (reload(tab.list))
            refresh(tab.list);
        break;
    case Outcome::NotAdmin: settings::refuseNotAdmin(this); break;
    case Outcome::Empty:
        // On a tab without a chooser an empty entry is passed over in silence.
        if (tab.chooser)
            ui::message(this, QStringLiteral("Field is Empty!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                        kInvalidEntry);
        break;
    case Outcome::NotSingleCharacter:
        ui::message(this, QStringLiteral("Grades should only consist of single characters.\r\ne.g. A, B, C, D or 1, 2, 3, 4 etc"),
                    ui::Buttons::Ok, ui::Icon::Information, kInvalidEntry);
        break;
    case Outcome::TooLong:
        ui::message(this,
                    tab.list == List::Category
                        ? QStringLiteral("Category cannot be more than 20 characters in length")
                        : QStringLiteral("Condition cannot be more than 30 characters in length"),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        tab.box->setFocus();
        break;
    case Outcome::Duplicate:
        // Tab does not carry this message, so the table row is found again by its list value.
        for (const TabSpec& spec : kTabs)
            if (spec.list == tab.list)
                ui::message(this, QLatin1String(spec.duplicate), ui::Buttons::Ok, ui::Icon::Exclamation,
                            kInvalidEntry);
        tab.box->clear();
        break;
    }
}

void ProductPage::removeEntry(const Tab& tab)
{
    const auto* item = tab.names->currentItem();
    // A list's current item need not be selected, so both are asked for; otherwise an entry that
    // is not highlighted could be removed.
    const QString entry = item && item->isSelected() ? item->text() : QString();
    if (entry.trimmed().isEmpty()) {
        ui::message(this, QStringLiteral("Nothing is selected"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Option"));
        return;
    }
    const QString category = tab.chooser ? tab.chooser->currentText() : QString();
    ui::BusyCursor busy;
    auto r = remove(*m_ctx.db, m_ctx.session, tab.list, entry, category);
    if (!r) {
        reportError(kForm, QLatin1String(tab.remove), r.error(), this);
        return;
    }
    if (*r == Outcome::NotAdmin) {
        settings::refuseNotAdmin(this);
        return;
    }
    if (tab.list == List::Category) {
        // Its sub-categories went with it. The attribute chooser keeps offering it: its
        // attributes are still stored.
        if (reload(List::SubCategory))
            PopSubCatList();
        // fillCategories would rebuild the attribute chooser too, so the list and the one chooser
        // are refilled by hand. With the signals blocked, the sub-category list keeps what
        // PopSubCatList left in it.
        if (reload(List::Category)) {
            fill(m_tab[0].names, m_ctx.cache->categoryList);
            const QSignalBlocker quiet(m_tab[1].chooser);
            m_tab[1].chooser->clear();
            m_tab[1].chooser->addItems(m_ctx.cache->categoryList);
            m_tab[1].chooser->setCurrentIndex(-1);
        }
        return;
    }
    if (reload(tab.list))
        refresh(tab.list);
}

}  // namespace product
