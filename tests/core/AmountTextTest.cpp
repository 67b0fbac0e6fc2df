// The text an engine makes of a stored amount, for a LIKE on it, is the text the program shows of
// that amount in a box: two places or the shortest form, in the user's locale, rounded as Money
// rounds (a half cent whose double lies below the half goes down). Both engines give it alike.
#include "core/Money.h"
#include "core/db/Database.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

const char* const kStored[] = {"500",    "1500.5", "12.5",  "-50",     "0",      "0.125", "-0.125",
                               "1.005",  "-1.005", "2.675", "1234.5678", "0.0001", "-0.0001",
                               "99999999999.9999", "-99999999999.9999"};

struct LocaleCase {
    const char* name;
    QLocale locale;
};

class AmountText : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(AmountText, IsWhatABoxShows)
{
    TestDatabase t;
    Rows rows(t.db());
    const QLocale& locale = GetParam().locale;
    const Dialect& d = t->dialect();
    const QString sql = QStringLiteral("SELECT %1, %2 FROM stock_batch WHERE Batch_Code = ?")
                            .arg(d.amountText(QStringLiteral("Cost_Price"), true),
                                 d.amountText(QStringLiteral("Cost_Price"), false));
    for (const char* stored : kStored) {
        const qint64 line = rows.stockLine({{"Cost_Price", stored}});
        auto r = t->selectRaw(sql, Dialect::amountTextParams(locale) + Dialect::amountTextParams(locale)
                                       + QVariantList{line});
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(r->size(), 1);
        const Money m = *Money::parse(QString::fromLatin1(stored), QLocale::c());
        EXPECT_EQ(r->rows[0][0].toString(), numbox::text(m, numbox::Form::TwoPlaces, locale)) << stored;
        EXPECT_EQ(r->rows[0][1].toString(), numbox::text(m, numbox::Form::Plain, locale)) << stored;
    }
    // No amount, no text: LIKE finds no row whose amount is Null.
    const qint64 none = rows.stockLine({{"Cost_Price", QVariant()}});
    auto r = t->selectRaw(sql, Dialect::amountTextParams(locale) + Dialect::amountTextParams(locale)
                                   + QVariantList{none});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->rows[0][0].isNull());
    EXPECT_TRUE(r->rows[0][1].isNull());
}

INSTANTIATE_TEST_SUITE_P(Locales, AmountText,
                         ::testing::Values(LocaleCase{"English", QLocale(QLocale::English, QLocale::UnitedKingdom)},
                                           LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
