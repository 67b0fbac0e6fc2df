// A new order starts at the default VAT code only while the tax list holds a rate for it: a
// default taken out of the list (Options lets it go while it is the default) refuses the order in
// the words of a missing default, and nothing is written.
#include "SalesFixture.h"
#include "settings/rules/Financial.h"

#include <ostream>

namespace {

using namespace sales;

struct DefaultCase {
    const char* name;
    const char* defaultCode;  // the default as the workstation holds it
    bool removed;             // T1 taken out of the list by Options' "-"
    bool addedAgain;          // and added again at its rate
    bool made;
};

std::ostream& operator<<(std::ostream& os, const DefaultCase& c) { return os << c.name; }

class NewOrderDefaultCode : public SalesFixture, public ::testing::WithParamInterface<DefaultCase> {
protected:
    Session boss = user("BOSS", true);

    void SetUp() override
    {
        const auto none = [](Database&, qint64) -> Result<bool> { return false; };
        ASSERT_EQ(*financial::addTaxCode(t.db(), boss, "T0", "0", none), financial::Outcome::Done);
        ASSERT_EQ(*financial::addTaxCode(t.db(), boss, "T1", "20", none), financial::Outcome::Done);
        ASSERT_EQ(*financial::setDefaultTaxCode(t.db(), boss, "T1"), financial::Outcome::Done);
        if (GetParam().removed) {
            ASSERT_EQ(*financial::removeEntry(t.db(), boss, financial::List::TaxCode, "T1"), financial::Outcome::Done);
        }
        if (GetParam().addedAgain) {
            ASSERT_EQ(*financial::addTaxCode(t.db(), boss, "T1", "20", none), financial::Outcome::Done);
        }
    }
};

TEST_P(NewOrderDefaultCode, IsMadeOnlyAtADefaultTheListHolds)
{
    const DefaultCase& c = GetParam();
    auto made = createOrder(t.db(), ann, QLatin1String(c.defaultCode), QDateTime(QDate(2026, 4, 1), QTime(9, 5)));
    if (c.made) {
        ASSERT_TRUE(made.ok()) << made.error().description.toStdString();
        EXPECT_EQ(orderValue(*made, "Tax_Code").toString(), "T1");
        EXPECT_EQ(orderValue(*made, "CarrTax_Code").toString(), "T1");
        EXPECT_EQ(rows.count("sales_order"), 1);
        return;
    }
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(made.error().description,
              "Tax settings have not been entered. Open the Options menu to complete settings.");
    EXPECT_EQ(rows.count("sales_order"), 0);
}

INSTANTIATE_TEST_SUITE_P(VatCodes, NewOrderDefaultCode,
                         ::testing::Values(DefaultCase{"DefaultListed", "T1", false, false, true},
                                           DefaultCase{"NoDefault", "", false, false, false},
                                           DefaultCase{"DefaultRemovedFromTheList", "T1", true, false, false},
                                           DefaultCase{"DefaultRemovedAndAddedAgain", "T1", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
