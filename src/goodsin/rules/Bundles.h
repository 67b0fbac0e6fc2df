#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>
#include <optional>

// Bundles: stock lines sold as one item and made of other stock lines, their components. A
// bundle's head is a stock line with a bundle number; each component is a row of `bundle` named
// "Bundle<n>" holding the component line's batch code and "<manufacturer> <model>\t<units>".
// Making, changing and deleting bundles is for administrators, checked here; what is refused
// comes back as an error of kind Refused whose description is the message for the user.
namespace goodsin {

// "Sorry, you do not have Admin access privileges" (the information icon, title "Info").
QString bundleAdminMessage();

// ---------------------------------------------------------------- reading

// The bundle numbers in ascending order (0 and Null left out).
Result<QList<qint64>> bundleNumbers(Database& db);
// The bundle list: Batch_Code, Bundle_No, Model_Specification, Sales_Price, Bundle_Qty.
Result<RowSet> bundleList(Database& db);
// The stock lines of a category: Batchcode, Manufacturer, Model_Name, Model_Specification, Qty,
// Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code, by manufacturer and model.
Result<RowSet> categoryLines(Database& db, const QString& category);

struct BundleComponent {
    QString batchCode;  // as stored
    QString misc;       // "<manufacturer> <model>\t<units>"
    // The component list's line: batch code, name and units, TAB-separated.
    QString listLine() const { return batchCode + QLatin1Char('\t') + misc; }
};
struct Bundle {
    qint64 bundleNo = 0;
    qint64 batchCode = 0;
    QString manufacturer, model, description;  // "None" for a Null
    std::optional<Money> price;                // nullopt when Null
    qint64 quantity = 0;
    QVector<BundleComponent> components;  // in the order they were added
};
// The bundle with its quantity (the least available over its component lines, 0 without any),
// which is stored on its head as it is read. The quantity is read once the bundle's own line and
// its components' lines are held, by batch code: a work that changes what the parts make (a sale,
// Cancel Order, Delete Item) ends first. nullopt when there is no head of that number. It may be
// made again from its start (inTransactionWithRetries), so it runs as the outermost work.
Result<std::optional<Bundle>> loadBundle(Database& db, qint64 bundleNo);

// ---------------------------------------------------------------- making and changing

struct NewBundle {
    qint64 bundleNo = 0;
    qint64 batchCode = 0;
};
// Makes a 'Pending' head named `name` at `price`, manufactured by the company of the company
// details, with the next bundle number (the highest + 1). Two workstations making a bundle at
// once get two numbers.
Result<NewBundle> makeBundle(Database& db, const Session& user, const QString& name, const QString& description,
                             Money price);

struct BundleEdit {
    QString manufacturer, model, description;
    Money price;
};
// Stores the texts and price of the head `batchCode` of bundle `bundleNo`.
Status saveBundle(Database& db, const Session& user, qint64 bundleNo, qint64 batchCode, const BundleEdit& edit);
// "Sorry, only the administrator could delete the bundle." (title "Orvanta")
QString bundleDeleteRightMessage();
// Deletes the head and every component row; refused while the bundle is on a sales order.
Status deleteBundle(Database& db, const Session& user, qint64 bundleNo, qint64 batchCode);

// Adds stock line `batchCode` to the bundle, `units` (at least 1) to a bundle. Refused for a
// line that is a bundle itself, that is not there, that is supplied direct
// (directComponentMessage), or that has nothing available.
QString directComponentMessage();
Status addComponent(Database& db, const Session& user, qint64 bundleNo, qint64 batchCode, int units);
// Removes every component row of that line from the bundle.
Status removeComponent(Database& db, const Session& user, qint64 bundleNo, const QString& batchCode);

// ---------------------------------------------------------------- selling

// Puts the bundle on the 'Pending' sales order `orderNo`, all or nothing, for a user who may change
// the order (refused as every change of the order is: orders::holdOrder) and still holds `road`,
// the right of the road the bundle window was opened through, as stored now (refused with
// storedrights::onlyWithRight otherwise, nothing written): for each component a
// single-unit line gives its first booked-in unit that is free, in stock, not held INTERNAL and
// not FAULTY, at price 0; a multi-item line ('TRUE' exactly) gives an order line of its units per
// bundle at price 0; then the bundle itself one order line at its price. A component that cannot
// be supplied refuses the whole addition with a message naming it. The counters of every line
// taken from, and the quantities of the bundles holding them, follow. A sale that finds a unit it
// looked up taken, or the bundle changed, before it held them is made again from its start in a
// new transaction; inside a transaction the caller opened, it answers an error of kind Again for
// the caller's outermost work to be made again.
Status addBundleToOrder(Database& db, const Session& user, Right road, qint64 bundleNo, qint64 orderNo,
                        const QDateTime& now);

}  // namespace goodsin
