/*
 * Checks the store that keeps label templates and sheet sizes as text rows in the settings table,
 * and the numbers printed on label sheets. Most tests save shelfTemplate with shelfSize as an
 * administrator, load it back or count the rows, and then vary one thing: a field, a size, a name,
 * the user or a second workstation. A template's rows carry its name, while the size settings are
 * shared by the templates that use that size. The sheet number tests check the form of a number
 * and that no two are alike, even from two connections.
 */
#include "labels/rules/LabelTemplates.h"
#include "labels/rules/SheetNumbers.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <optional>

using namespace labels;

namespace {

// The store refuses a save by a user who is no administrator, so the tests that need a stored
// template start from this session.
Session administrator()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}

// A field is its caption, then x, then y. The tests refer to fields by their place in this list: 0
// Manufacturer, 1 Barcode, 2 Stock Code.
LabelTemplate shelfTemplate()
{
    LabelTemplate t;
    t.name = QStringLiteral("Shelf");
    t.size = builtInSizes()[0].name;
    t.barcodeSize = QStringLiteral("32");
    t.fields = {{QStringLiteral("Manufacturer"), 120, 60}, {QStringLiteral("Barcode"), 120, 700},
                {QStringLiteral("Stock Code"), 1800, 60}};
    return t;
}

// The settings are kept as text, so the measures pass through the same conversions the program
// uses: 5.0 mm is held as "283.50" and 33.9 mm as "1922.1".
SizeSettings shelfSize()
{
    SizeSettings s;
    s.borderX = mmToBorderText(5.0);
    s.borderY = mmToBorderText(5.2);
    s.height = mmToLengthText(33.9);
    s.width = mmToLengthText(63.5);
    s.across = QStringLiteral("3");
    s.down = QStringLiteral("8");
    return s;
}

}  // namespace

// The factor is 56.7 twips to the millimetre: 5.2 × 56.7 = 294.84 and 33.9 × 56.7 = 1922.13.
// Borders keep two decimals and lengths one, so the second is stored as "1922.1".
TEST(LabelTemplates, MillimetresAndTwipsConvertWithTheFixedFactor)
{
    EXPECT_EQ(mmToBorderText(5.0), QStringLiteral("283.50"));
    EXPECT_EQ(mmToBorderText(5.2), QStringLiteral("294.84"));
    EXPECT_EQ(mmToLengthText(33.9), QStringLiteral("1922.1"));
    EXPECT_EQ(mmToLengthText(63.5), QStringLiteral("3600.5"));
    EXPECT_EQ(twipsTextToMm(QStringLiteral("283.50")), QStringLiteral("5.0"));
    EXPECT_EQ(twipsTextToMm(QStringLiteral("294.84")), QStringLiteral("5.2"));
    EXPECT_EQ(roundHalfEven(3600.5), 3600);  // halves go to the even neighbour
    EXPECT_EQ(roundHalfEven(283.5), 284);
    EXPECT_EQ(roundHalfEven(2.5), 2);
}

TEST(LabelTemplates, ATemplateComesBackAsSavedAndSavingAgainAddsNoRow)
{
    TestDatabase t;
    LabelTemplateStore store(t.db());
    ASSERT_TRUE(store.save(administrator(), shelfTemplate(), shelfSize()).ok());
    // The count is compared with itself after a second save, so the test doesn't depend on how
    // many rows a template takes.
    const qint64 rows = Rows(t.db()).count("settings");
    ASSERT_TRUE(store.save(administrator(), shelfTemplate(), shelfSize()).ok());  // again under its own name
    EXPECT_EQ(Rows(t.db()).count("settings"), rows);

    EXPECT_EQ(store.templateNames().value(), QStringList{QStringLiteral("Shelf")});
    auto loaded = store.load(QStringLiteral("shelf"));  // names compare without regard to case
    ASSERT_TRUE(loaded.ok());
    ASSERT_TRUE(loaded->has_value());
    const LabelTemplate& back = **loaded;
    EXPECT_EQ(back.size, builtInSizes()[0].name);
    EXPECT_EQ(back.barcodeSize, QStringLiteral("32"));
    ASSERT_EQ(back.fields.size(), 3);
    EXPECT_EQ(back.fields[1].caption, QStringLiteral("Barcode"));
    EXPECT_EQ(back.fields[1].x, 120);
    EXPECT_EQ(back.fields[1].y, 700);
    EXPECT_EQ(back.fields[2].x, 1800);

    auto size = store.loadSize(back.size);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size->borderX, QStringLiteral("283.50"));
    EXPECT_EQ(size->height, QStringLiteral("1922.1"));
    EXPECT_EQ(size->across, QStringLiteral("3"));
    EXPECT_EQ(size->down, QStringLiteral("8"));

    // An unknown name is no error. load succeeds and holds an empty optional, so a caller has to
    // check both layers before using the template.
    EXPECT_FALSE(store.load(QStringLiteral("Nothing")).value().has_value());
}

TEST(LabelTemplates, AFieldTakenOutIsNoLongerStored)
{
    TestDatabase t;
    LabelTemplateStore store(t.db());
    ASSERT_TRUE(store.save(administrator(), shelfTemplate(), shelfSize()).ok());
    LabelTemplate fewer = shelfTemplate();
    fewer.fields.removeAt(0);
    ASSERT_TRUE(store.save(administrator(), fewer, shelfSize()).ok());
    auto back = store.load(QStringLiteral("Shelf"));
    ASSERT_EQ((*back)->fields.size(), 2);
    EXPECT_EQ((*back)->fields[0].caption, QStringLiteral("Barcode"));
    // A field's position rows have the template's name as Type and the caption followed by the
    // coordinate as Name. A row left behind would bring the field back at the next load.
    auto x = t->selectRaw("SELECT count(*) FROM settings WHERE Type = 'Shelf' AND Name = 'ManufacturerX'");
    EXPECT_EQ(x->rows[0][0].toLongLong(), 0);
}

// Size settings are found by the size's name, not the template's. Saving "Bin" with 2 across
// therefore changes what "Shelf" gets as well.
TEST(LabelTemplates, TheSizeBelongsToEveryTemplateOfIt)
{
    TestDatabase t;
    LabelTemplateStore store(t.db());
    ASSERT_TRUE(store.save(administrator(), shelfTemplate(), shelfSize()).ok());
    LabelTemplate other = shelfTemplate();
    other.name = QStringLiteral("Bin");
    SizeSettings wider = shelfSize();
    wider.across = QStringLiteral("2");
    ASSERT_TRUE(store.save(administrator(), other, wider).ok());
    EXPECT_EQ(store.loadSize(shelfTemplate().size)->across, QStringLiteral("2"));
}

struct RefusedName {
    const char* label;
    QString name;
    bool byAdministrator = true;
};

class ReservedNames : public ::testing::TestWithParam<RefusedName> {};

// The settings table starts empty, so a count of 0 shows that a refused save leaves nothing
// behind, not even part of a template.
TEST_P(ReservedNames, AreRefusedAndWriteNothing)
{
    TestDatabase t;
    LabelTemplateStore store(t.db());
    LabelTemplate bad = shelfTemplate();
    bad.name = GetParam().name;
    Session user = administrator();
    user.adminUser = GetParam().byAdministrator;
    auto s = store.save(user, bad, shelfSize());
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_FALSE(s.error().description.isEmpty());
    EXPECT_EQ(Rows(t.db()).count("settings"), 0);
}

// Several names differ in letter case from the way they are usually written, because the
// comparison takes no account of case. The blank name and the one with a line break are refused
// for their form, and the last is a good name from a user who may not save.
INSTANTIATE_TEST_SUITE_P(
    LabelTemplates, ReservedNames,
    ::testing::Values(RefusedName{"TaxCode", QStringLiteral("tax_code")},
                      RefusedName{"Template", QStringLiteral("Template")},
                      RefusedName{"SageODBC", QStringLiteral("SAGEODBC")},
                      RefusedName{"Intermec", QStringLiteral("intermec")},
                      RefusedName{"LabelField", QStringLiteral("LabelField")},
                      RefusedName{"ASizeName", builtInSizes()[1].name.toUpper()},
                      RefusedName{"Empty", QStringLiteral("  ")},
                      RefusedName{"ControlCharacter", QStringLiteral("Shelf\n")},
                      // The designer opened for one item offers no Save, and the store saves for nobody else.
                      RefusedName{"NotAnAdministrator", QStringLiteral("Shelf"), false}),
    [](const ::testing::TestParamInfo<RefusedName>& i) { return std::string(i.param.label); });

// ---- two workstations saving one template

struct TwoSaves {
    const char* label;
    bool interleaved;     // the second saves while the first's transaction is still open
    bool savedBefore;     // the template was there before either
    QString secondName;   // the name the second workstation types
};

class TwoWorkstations : public ::testing::TestWithParam<TwoSaves> {};

// However the two saves overlap, the result must be the second one whole: one row of each kind,
// its size, its barcode size and its fields.
TEST_P(TwoWorkstations, LeaveOneRowOfEachKindWithTheLaterValues)
{
    const TwoSaves& c = GetParam();
    TestDatabase t;
    const Session boss = administrator();
    if (c.savedBefore) {
        LabelTemplate earlier = shelfTemplate();
        earlier.fields = {{QStringLiteral("Manufacturer"), 0, 0}};
        ASSERT_TRUE(LabelTemplateStore(t.db()).save(boss, earlier, shelfSize()).ok());
    }
    LabelTemplate first = shelfTemplate();
    first.barcodeSize = QStringLiteral("24");
    // Every setting differs from the first save's, and Manufacturer is missing, so a mixture of
    // the two saves would show in the checks below.
    LabelTemplate later = shelfTemplate();
    later.name = c.secondName;
    later.size = builtInSizes()[1].name;
    later.barcodeSize = QStringLiteral("16");
    later.fields = {{QStringLiteral("Barcode"), 300, 900}, {QStringLiteral("Model Name"), 100, 100}};

    // Stays empty if the second save never runs, which the has_value check then reports apart from
    // a save that ran and failed.
    std::optional<Status> second;
    if (!c.interleaved) {
        ASSERT_TRUE(LabelTemplateStore(t.db()).save(boss, first, shelfSize()).ok());
        auto other = t.openAnother();
        second = LabelTemplateStore(*other).save(boss, later, shelfSize());
    } else {
        // The first save is made inside this open transaction, so its rows are not yet committed
        // when whileHolding starts the second one.
        Transaction tx(t.db());
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(LabelTemplateStore(t.db()).save(boss, first, shelfSize()).ok());
        EXPECT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
            second = LabelTemplateStore(db).save(boss, later, shelfSize());
        }));
    }
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(second->ok()) << second->error().description.toStdString();

    // A race that inserts instead of updating would leave two rows under one name, and a count of
    // 2 here.
    for (const char* kind : {"Template", "LabelSize", "BarcodeSize"}) {
        auto n = t->selectRaw(QStringLiteral("SELECT count(*) FROM settings WHERE Type = ? AND Name = 'Shelf'"),
                              {QString::fromLatin1(kind)});
        EXPECT_EQ(n->rows[0][0].toLongLong(), 1) << kind;
    }
    auto back = LabelTemplateStore(t.db()).load(QStringLiteral("Shelf"));
    ASSERT_TRUE(back.ok() && back->has_value());
    EXPECT_EQ((*back)->size, later.size);
    EXPECT_EQ((*back)->barcodeSize, QStringLiteral("16"));
    ASSERT_EQ((*back)->fields.size(), 2);
    EXPECT_EQ((*back)->fields[0].caption, QStringLiteral("Barcode"));
    EXPECT_EQ((*back)->fields[0].y, 900);
    EXPECT_EQ((*back)->fields[1].caption, QStringLiteral("Model Name"));
}

INSTANTIATE_TEST_SUITE_P(
    LabelTemplates, TwoWorkstations,
    ::testing::Values(TwoSaves{"InTurn", false, false, QStringLiteral("Shelf")},
                      TwoSaves{"AtOnce", true, false, QStringLiteral("Shelf")},
                      TwoSaves{"AtOnceInAnotherLetterCase", true, false, QStringLiteral("SHELF")},
                      TwoSaves{"AtOnceOverASavedTemplate", true, true, QStringLiteral("shelf")}),
    [](const ::testing::TestParamInfo<TwoSaves>& i) { return std::string(i.param.label); });

// The number is the day, the month and the key in hexadecimal: 9 April gives "0904", and 1234 is
// 4D2.
TEST(SheetNumbers, EachRowItsOwnNumberOfDayMonthAndKey)
{
    EXPECT_EQ(sheetNumber(1234, QDate(2015, 4, 9)), QStringLiteral("09044D2"));
    TestDatabase t;
    auto numbers = newSheetNumbers(t.db(), 4, QDate(2015, 4, 9));
    ASSERT_TRUE(numbers.ok());
    ASSERT_EQ(numbers->size(), 4);
    EXPECT_EQ(QSet<QString>(numbers->begin(), numbers->end()).size(), 4);
    // The keys come from the barcode table, so the stored rows in ID order must be the numbers
    // handed out, in the same order.
    auto stored = t->selectRaw("SELECT Barcode FROM barcode ORDER BY ID");
    ASSERT_EQ(stored->size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored->rows[i][0].toString(), numbers->at(i));
}

// Two connections take five numbers each for one date. Day and month are equal in all ten, so the
// key alone has to tell them apart.
TEST(SheetNumbers, TwoWorkstationsPrintingAtOnceNeverShareANumber)
{
    TestDatabase t;
    auto other = t.openAnother();
    auto a = newSheetNumbers(t.db(), 5, QDate(2015, 4, 9));
    auto b = newSheetNumbers(*other, 5, QDate(2015, 4, 9));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    QSet<QString> all(a->begin(), a->end());
    all.unite(QSet<QString>(b->begin(), b->end()));
    EXPECT_EQ(all.size(), 10);
}
