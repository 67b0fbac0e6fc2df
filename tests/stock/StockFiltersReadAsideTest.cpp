// The stock window's filter boxes are filled from lists read on a connection of their own: while a
// list is on its way the boxes offer nothing, a note says it is being read, and the window paints
// and takes keys; once in, the boxes offer what a fresh read of the list gives; a read that fails
// is said once, in the window's words, and read again.
#include "StockUiTest.h"

#include "support/EventSeen.h"
#include "support/QueuedKey.h"
#include "support/ReadGate.h"
#include "stock/rules/StockBrowser.h"
#include "ui/AsideList.h"
#include "ui/KeptWait.h"

#include <ostream>

namespace {

// One filter list: the boxes it fills, what the user does before it and to have it read, and a
// fresh read of what each box is to offer.
struct FilterList {
    const char* name;
    const char* words;      // what the list is called in the note
    const char* procedure;  // where the window tells a failed read
    QStringList boxes;
    std::function<void(StockMainWindow*)> before;
    std::function<void(StockMainWindow*)> ask;
    std::function<Result<QVector<QStringList>>(Database&)> fresh;
};

std::ostream& operator<<(std::ostream& os, const FilterList& l) { return os << l.name; }

void selectCategory(StockMainWindow* w, const char* category)
{
    auto* tabs = w->findChild<QTabBar*>(QStringLiteral("stockTab"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == QLatin1String(category))
            w->selectCategoryTab(i);
}

void chooseManufacturer(StockMainWindow* w, const char* manufacturer)
{
    auto* box = w->findChild<QComboBox*>(QStringLiteral("cboManu"));
    ASSERT_NE(box, nullptr);
    const int at = box->findText(QLatin1String(manufacturer));
    ASSERT_GE(at, 0) << manufacturer;
    box->setCurrentIndex(at);
    emit box->activated(at);
}

void press(StockMainWindow* w, const char* button)
{
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

Result<QVector<QStringList>> manufacturers(Database& db, bool showAll)
{
    auto list = stock::manufacturerFilter(db, showAll, QStringLiteral("LAPTOP"));
    if (!list)
        return list.error();
    return QVector<QStringList>{*list};
}

// Each list is read where its boxes offer what an earlier read gave.
const FilterList kFilterLists[] = {
    {"ManufacturersOfTheCategoryPicked", "manufacturers", "PopFilterCombo", {"cboManu"},
     [](StockMainWindow* w) {
         selectCategory(w, "DESKTOP");
         untilListed(w);
     },
     [](StockMainWindow* w) { selectCategory(w, "LAPTOP"); }, [](Database& db) { return manufacturers(db, false); }},
    {"ManufacturersOfEveryCategoryAtRefresh", "manufacturers", "PopFilterCombo", {"cboManu"},
     [](StockMainWindow* w) {
         selectCategory(w, "LAPTOP");
         untilListed(w);
         press(w, "chkShowAll");
         untilListed(w);
     },
     [](StockMainWindow* w) { press(w, "cbtRefresh"); }, [](Database& db) { return manufacturers(db, true); }},
    {"ModelsOfTheManufacturerChosen", "models", "PopModelFilterCombo", {"cboModel", "cboQty", "cboSubCat"},
     [](StockMainWindow* w) {
         selectCategory(w, "LAPTOP");
         untilListed(w);
         chooseManufacturer(w, "HP");
         untilListed(w);
     },
     [](StockMainWindow* w) { chooseManufacturer(w, "DELL"); },
     [](Database& db) -> Result<QVector<QStringList>> {
         auto f = stock::modelFilters(db, QStringLiteral("LAPTOP"), QStringLiteral("DELL"));
         if (!f)
             return f.error();
         return QVector<QStringList>{f->models, f->specifications, f->subCategories};
     }},
};

class StockFiltersReadAside : public StockUiTest, public ::testing::WithParamInterface<FilterList> {
protected:
    QStringList events;  // what the window did, in the order each was first seen

    void SetUp() override
    {
        StockUiTest::SetUp();
        useCategories({"DESKTOP", "LAPTOP"});
        // Names stored untrimmed and twice, in an order not theirs; a line with nothing in stock
        // and one of another category, which the category's lists leave out.
        auto line = [this](const char* category, const char* maker, const char* model, const char* spec,
                           const char* sub, const char* counter) {
            QVariantMap v{{"Category", category}, {"Manufacturer", maker}, {"Model_Name", model},
                          {"Model_Specification", spec}, {"Sub_Category", sub}};
            if (counter)
                v.insert(QLatin1String(counter), 1);
            rows.stockLine(v);
        };
        line("LAPTOP", "HP", "ELITEBOOK", "I7, 16GB", "BUSINESS", "Quantity_available");
        line("LAPTOP", " DELL ", "XPS", "I7, 32GB", "ULTRA", "Faulty");
        line("LAPTOP", "DELL", "LATITUDE", "I5, 8GB", "BUSINESS", "Allocated");
        line("LAPTOP", "DELL", "latitude", "i5, 8gb", "RUGGED", "Quantity_available");
        line("LAPTOP", "DELL", "XPS ", "I7, 32GB", "ULTRA", "Quantity_available");
        line("LAPTOP", "ACER", "SWIFT", "I3", "HOME", nullptr);
        line("DESKTOP", "APPLE", "IMAC", "M1", "ALL IN ONE", "Quantity_available");
        line("DESKTOP", "DELL", "OPTIPLEX", "I5", "TOWER", "Quantity_available");
        asAdmin();
    }
    void happened(const QString& what)
    {
        if (!events.contains(what))
            events << what;
    }
    static QComboBox* box(QWidget* w, const QString& name) { return w->findChild<QComboBox*>(name); }
    // What each of the list's boxes offers, in its order.
    static QVector<QStringList> offered(QWidget* w)
    {
        QVector<QStringList> out;
        for (const QString& name : GetParam().boxes) {
            QComboBox* b = box(w, name);
            EXPECT_NE(b, nullptr) << name.toStdString();
            QStringList entries;
            for (int i = 0; b && i < b->count(); ++i)
                entries << b->itemText(i);
            out << entries;
        }
        return out;
    }
    static ui::AsideListBase* aside(QWidget* w)
    {
        auto* read = w->findChild<ui::AsideListBase*>(QStringLiteral("asideList-") + QLatin1String(GetParam().words));
        EXPECT_NE(read, nullptr);
        return read;
    }
    QVector<QStringList> freshRead()
    {
        auto fresh = GetParam().fresh(t.db());
        EXPECT_TRUE(fresh.ok());
        return fresh ? *fresh : QVector<QStringList>{};
    }
    QStringList toldByTheList() const
    {
        QStringList out;
        for (const QString& m : ui.messages())
            if (m.startsWith(QStringLiteral("Error in stockMainFrm.%1 : ").arg(QLatin1String(GetParam().procedure))))
                out << m;
        return out;
    }
    StockMainWindow* openBefore()
    {
        StockMainWindow* w = openStock();
        if (GetParam().before)
            GetParam().before(w);
        return w;
    }
};

TEST_P(StockFiltersReadAside, TheWindowPaintsAndTakesAKeyBeforeTheBoxesAreFilledAndThenOfferAFreshRead)
{
    StockMainWindow* w = openBefore();
    ASSERT_FALSE(HasFatalFailure());
    ui::AsideListBase* read = aside(w);
    ASSERT_NE(read, nullptr) << "the list is read aside";
    QComboBox* first = box(w, GetParam().boxes.first());
    ASSERT_NE(first, nullptr);
    const QVector<QStringList> none(GetParam().boxes.size());
    ASSERT_NE(offered(w), none) << "the boxes offer what an earlier read gave";
    ReadGate gate(QLatin1String(GetParam().words));
    GetParam().ask(w);
    ASSERT_FALSE(HasFatalFailure());
    gate.until(1);

    // Nothing an earlier read gave is left in the boxes to be chosen.
    EXPECT_EQ(offered(w), none);
    EXPECT_EQ(read->note(), ui::readingText(QLatin1String(GetParam().words)));
    QObject::connect(first->model(), &QAbstractItemModel::modelReset, first, [this, first] {
        if (first->count() > 0)
            happened(QStringLiteral("filled"));
    });

    QLabel* note = nullptr;
    for (auto* label : w->window()->findChildren<QLabel*>(QStringLiteral("overNote")))
        if (label->isVisible() && label->text() == ui::readingText(QLatin1String(GetParam().words)))
            note = label;
    ASSERT_NE(note, nullptr);
    new EventSeen(note, QEvent::Paint, [this] { happened(QStringLiteral("painted")); });
    note->update();
    while (!events.contains(QStringLiteral("painted")) && gate.holding() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // A key pressed as a keyboard presses it is taken when the window's thread turns its event
    // loop, while the list is still held back.
    auto* search = child<QLineEdit>(w, QStringLiteral("txtSearch"));
    new EventSeen(search, QEvent::KeyPress, [this, &gate] {
        happened(gate.holding() > 0 ? QStringLiteral("key") : QStringLiteral("key once the read went on"));
    });
    pressThroughTheEventLoop(search, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(search->text(), "x");

    gate.open();
    untilListed(w);

    EXPECT_EQ(events, (QStringList{"painted", "key", "filled"}));
    const QVector<QStringList> fresh = freshRead();
    EXPECT_FALSE(fresh.first().isEmpty());
    EXPECT_EQ(offered(w), fresh);
    EXPECT_EQ(read->note(), QString());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
}

TEST_P(StockFiltersReadAside, AFailedReadIsSaidOnceInTheWindowsWordsAndReadAgainUntilItIsIn)
{
    ServerChecks quick;
    quick.tryAgainMs = 10;
    t.db().setServerChecks(quick);
    StockMainWindow* w = openBefore();
    ASSERT_FALSE(HasFatalFailure());
    ui::AsideListBase* read = aside(w);
    ASSERT_NE(read, nullptr) << "the list is read aside";
    ReadGate gate(QLatin1String(GetParam().words));
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE stock_batch RENAME TO gone_away")).ok());
    // Two reads fail and are told; the third is held until the table is back.
    gate.letThrough(2);
    GetParam().ask(w);
    ASSERT_FALSE(HasFatalFailure());
    gate.until(3);
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("ALTER TABLE gone_away RENAME TO stock_batch")).ok());
    const QStringList told = toldByTheList();
    ASSERT_EQ(told.size(), 1) << "said once, though read twice in vain: " << ui.messages().join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("The %1 could not be read").arg(QLatin1String(GetParam().words))))
        << told[0].toStdString();
    EXPECT_EQ(read->note(), ui::unreadText(QLatin1String(GetParam().words)));
    EXPECT_EQ(offered(w), QVector<QStringList>(GetParam().boxes.size()));

    // The third read, made before the table was back, fails too; the one after it reads the list.
    gate.open();
    gate.until(4);
    untilListed(w);

    EXPECT_EQ(offered(w), freshRead());
    EXPECT_EQ(toldByTheList().size(), 1);
    EXPECT_EQ(read->note(), QString());
}

INSTANTIATE_TEST_SUITE_P(Lists, StockFiltersReadAside, ::testing::ValuesIn(kFilterLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
