// The integrity check names a barcode stored with a character no label shows at either end, as it
// is stored, so the office can find the unit and label it again; a barcode as the roads write it
// is no fault.
#include "Integrity.h"

#include "support/Utf8Text.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

struct StoredCase {
    const char* name;
    bool released;
    const char* barcode;  // UTF-8
    const char* fault;    // after "<table> row <id>: ", nullptr for none
};

class IntegrityOfBarcodes : public ::testing::TestWithParam<StoredCase> {};

TEST_P(IntegrityOfBarcodes, NamesABarcodeThatReadsAsAnother)
{
    const StoredCase& c = GetParam();
    TestDatabase t;
    Rows rows{t.db()};
    // The line counts the unit in stock, so that the barcode is all there is to name.
    const qint64 line = rows.stockLine({{"Quantity_available", c.released ? 0 : 1}});
    const QVariantMap unit{{"Barcode_No", utf8Text(c.barcode)}};
    const qint64 id = c.released ? rows.releasedUnit(line, unit) : rows.unit(line, unit);
    QStringList expected;
    if (c.fault)
        expected << QStringLiteral("%1 row %2: ").arg(c.released ? "released_items" : "stock_items").arg(id) +
                        QString::fromUtf8(c.fault);
    EXPECT_EQ(acceptance::integrityFaults(t.db()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, IntegrityOfBarcodes,
    ::testing::Values(
        StoredCase{"AsTheRoadsWriteIt", false, "LAP-0001", nullptr},
        StoredCase{"WithAMarkInside", false, "LAP\u200B-0001", nullptr},
        StoredCase{"InStockWithAByteOrderMarkInFront", false, "\uFEFFLAP-0001",
                   "the barcode \"<U+FEFF>LAP-0001\" has characters no label shows at its end"},
        StoredCase{"SoldWithAZeroWidthSpaceAfterIt", true, "LAP-0001\u200B",
                   "the barcode \"LAP-0001<U+200B>\" has characters no label shows at its end"},
        StoredCase{"SoldWithAWordJoinerInFront", true, "\u2060LAP-0001",
                   "the barcode \"<U+2060>LAP-0001\" has characters no label shows at its end"},
        StoredCase{"InStockWithABlankAfterIt", false, "LAP-0001 ",
                   "the barcode \"LAP-0001<U+0020>\" has characters no label shows at its end"},
        StoredCase{"InStockOfAByteOrderMarkAlone", false, "\uFEFF",
                   "the barcode \"<U+FEFF>\" has characters no label shows at its end"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
