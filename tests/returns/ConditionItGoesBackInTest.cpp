// The condition a returned unit goes back into stock with, on every road that puts it back: FAULTY
// when its own return found a fault, else the condition its sale (or a repair since) left it in. A
// FAULTY that an earlier return's faulty booking left on the sold row, the customer having had the
// unit back since, is not the unit's: what that booking replaced is, as its return's row kept it.
#include "ReturnFixture.h"

#include "returns/rules/Credits.h"
#include "support/UserHolding.h"

namespace {

// The credit notes' user, who reached them through the credit list.
const Session kClerk = userHolding(QStringLiteral("CLERK"), Right::Credits);

using returns::Outcome;

// An earlier return of the unit on the sale, its unit long back with the customer: what its
// booking kept of the sold row it marked FAULTY.
struct EarlierMark {
    const char* conditionBefore;  // nullptr: a return booked before the rows kept what they marked
    qint64 sale = 5;
};

struct BackCase {
    const char* name;
    const char* conditionNow;        // of the unit's row as this return finds it
    std::vector<EarlierMark> marks;  // the earliest first
    const char* fault;               // typed when the unit was booked onto this return, "" for none
    const char* goesBackAs;
};

enum class Road { CreditNoteReturnToStock, RepairAndRestock, SendToSupplier, RepairAndRestockAfterTheCardsRestock };

class ConditionItGoesBackIn : public ReturnFixture, public ::testing::WithParamInterface<std::tuple<BackCase, Road>> {
protected:
    qint64 earlierReturn(const EarlierMark& m)
    {
        const qint64 earlier = rows.insert("return_s", {{"Customer_No", "C1"}, {"Status", "Complete"},
                                                        {"Sales_Order_No", m.sale}});
        QVariantMap row{{"Return_No", earlier}, {"Barcode_No", "U1"}, {"Customer_No", "C1"}, {"Quantity", 1},
                        {"Batch_Code", line}, {"Status", "Returned to Customer"}, {"Fault_Report", "NO POWER"}};
        if (m.conditionBefore) {
            row.insert("Condition_Before", QString::fromUtf8(m.conditionBefore));
            row.insert("Fault_Report_Before", "FAN NOISE");
        }
        return rows.insert("returned_items", row);
    }
};

TEST_P(ConditionItGoesBackIn, IsWhatItsOwnReturnFoundOrWhatItsSaleLeftIt)
{
    const auto& [c, road] = GetParam();
    for (const EarlierMark& m : c.marks)
        earlierReturn(m);
    rows.update("return_s", "Return_No", ret, {{"Sales_Order_No", 5}});
    QVariantMap unit{{"Barcode_No", "U1"},
                     {"Return_No", ret},
                     {"Condition", QString::fromUtf8(c.conditionNow)},
                     {"Fault_Report", "FAN NOISE"}};
    // The unit card's Restock takes the unit off its sale into stock, as it is, while its return
    // is open.
    if (road == Road::RepairAndRestockAfterTheCardsRestock) {
        rows.unit(line, unit);
    } else {
        unit.insert("Sales_Order_No", 5);
        unit.insert("Despatch_No", 9);
        unit.insert("Invoice_No", 3);
        rows.releasedUnit(line, unit);
    }
    const qint64 booked = this->booked("U1");
    rows.update("returned_items", "id", booked, {{"Fault_Report", QString::fromUtf8(c.fault)}});
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());

    switch (road) {
    case Road::CreditNoteReturnToStock: {
        const qint64 note = rows.insert("credits", {{"Status", "Complete"}, {"Return_No", ret}, {"Customer_No", "C1"}});
        auto r = credit::returnCreditItem(t.db(), kClerk, note, "U1", false);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(r->outcome, credit::StockAction::Done);
        EXPECT_EQ(r->faulty, QLatin1String(c.goesBackAs) == "FAULTY") << "the window says whether it went back faulty";
        break;
    }
    case Road::RepairAndRestock:
    case Road::RepairAndRestockAfterTheCardsRestock: {
        auto r = apply(Outcome::Restocked, "U1");
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        break;
    }
    case Road::SendToSupplier: {
        auto r = apply(Outcome::ToSupplier, "U1");
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        break;
    }
    }
    EXPECT_EQ(number("SELECT COUNT(*) FROM released_items WHERE Barcode_No = 'U1'"), 0);
    EXPECT_EQ(value("SELECT Condition FROM stock_items WHERE Barcode_No = 'U1'").toString(), c.goesBackAs);
    // Beside the unit of the line already on the shelf.
    const bool faulty = QLatin1String(c.goesBackAs) == "FAULTY";
    EXPECT_EQ(countersOf(line), (QList<qint64>{faulty ? 1 : 2, 0, faulty ? 1 : 0}));
    expectCountersAgreeWithUnits(line);
}

const BackCase kCases[] = {
    {"SoldGoodAndMarkedByAnEarlierReturn", "FAULTY", {{"GOOD"}}, "", "GOOD"},
    {"MarkedByTwoEarlierReturns", "FAULTY", {{"GOOD"}, {"FAULTY"}}, "", "GOOD"},
    {"SoldFaulty", "FAULTY", {}, "", "FAULTY"},
    {"SoldFaultyAndMarkedByAnEarlierReturn", "FAULTY", {{"FAULTY"}}, "", "FAULTY"},
    {"MarkedBySomeReturnBeforeTheRowsKeptIt", "FAULTY", {{nullptr}}, "", "FAULTY"},
    {"MarkedByAReturnOfAnEarlierSale", "FAULTY", {{"GOOD", 4}}, "", "FAULTY"},
    {"RepairedSinceAnEarlierReturnMarkedIt", "SECOND USER", {{"GOOD"}}, "", "SECOND USER"},
    {"FoundFaultyOnItsOwnReturn", "FAULTY", {{"GOOD"}}, "NO POWER AGAIN", "FAULTY"},
};

std::string roadName(Road r)
{
    switch (r) {
    case Road::CreditNoteReturnToStock: return "FromTheCreditNote";
    case Road::RepairAndRestock: return "Restocked";
    case Road::SendToSupplier: return "ToTheSupplier";
    case Road::RepairAndRestockAfterTheCardsRestock: return "RestockedAfterTheCardsRestock";
    }
    return {};
}

INSTANTIATE_TEST_SUITE_P(Returns, ConditionItGoesBackIn,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Road::CreditNoteReturnToStock, Road::RepairAndRestock,
                                                              Road::SendToSupplier,
                                                              Road::RepairAndRestockAfterTheCardsRestock)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + roadName(std::get<1>(info.param));
                         });

}  // namespace
