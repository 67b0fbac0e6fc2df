#include "goodsin/rules/Bundles.h"

#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "goodsin/rules/GoodsInQueries.h"
#include "sales/rules/SalesOrders.h"
#include "sales/rules/SalesQueries.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/LockOrder.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockQueries.h"
#include "stock/rules/UnitQueries.h"

#include <algorithm>

namespace goodsin {

namespace {

// ---- the bundle window's statements (StockBatchCmd, FindStockCmd, BundleCmd, StockItemCmd)

const NamedQuery BundleNumbers{"StockBatchCmd", "bundle numbers",
                               "SELECT DISTINCT Bundle_No FROM stock_batch WHERE Bundle_No <> 0 ORDER BY Bundle_No"};
const NamedQuery BundleList{"StockBatchCmd", "bundle list",
                            "SELECT Batch_Code, Bundle_No, Model_Specification, Sales_Price, "
                            "Quantity_available AS Bundle_Qty FROM stock_batch WHERE Bundle_No <> 0 ORDER BY Bundle_No"};
// Lines that were removed are hidden here as everywhere else.
const NamedQuery CategoryLines{
    "StockBatchCmd", "bundle category lines",
    "SELECT Batch_Code AS Batchcode, Manufacturer, Model_Name, Model_Specification, Quantity_available AS Qty, "
    "Allocated, Faulty, Cost_Price, Multi_Item, Stock_Code FROM stock_batch WHERE Category = ? AND " +
        stock::lineShown() + " ORDER BY Manufacturer, Model_Name"};
const NamedQuery BundleHead{"FindStockCmd", "bundle head",
                            "SELECT Batch_Code, Sales_Price, Manufacturer, Model_Name, Model_Specification, "
                            "Quantity_available FROM stock_batch WHERE Bundle_No = ? ORDER BY id LIMIT 1"};
// Selling, changing and deleting a bundle hold its head, so they follow one another. Changing
// and deleting take it first; a sale takes it among its lines, by batch code, and reads the bundle
// again once it holds it.
const NamedQuery BundleHeadLock{"FindStockCmd", "lock bundle head",
                                "SELECT Batch_Code, Sales_Price FROM stock_batch WHERE Bundle_No = ?{FOR_UPDATE}"};
const NamedQuery BundleComponents{"BundleCmd", "components",
                                  "SELECT DataValue, Misc FROM bundle WHERE DataName = ? ORDER BY id"};
const NamedQuery NextBundleNo{"StockBatchCheckCmd", "next bundle number",
                              "SELECT COALESCE(MAX(Bundle_No), 0) + 1 FROM stock_batch"};
const NamedQuery BundleInsert{
    "StockBatchCheckCmd", "new bundle",
    "INSERT INTO stock_batch (Manufacturer, Model_Name, Model_Specification, Sales_Price, Status, Bundle_No, "
    "Category, Location, Supplier, PO_No, Quantity_available, Allocated, Faulty) "
    "VALUES ((SELECT Name FROM company_details ORDER BY id LIMIT 1), ?, ?, ?, 'Pending', ?, 'Bundle', 'Bundle', "
    "'INTERNAL', 0, 0, 0, 0) RETURNING id"};
const NamedQuery BundleUpdate{"StockBatchCmd", "save bundle",
                              "UPDATE stock_batch SET Model_Specification = ?, Manufacturer = ?, Model_Name = ?, "
                              "Sales_Price = ? WHERE Batch_Code = ? AND Bundle_No = ?"};
const NamedQuery BundleHeadDelete{"StockBatchCheckCmd", "delete bundle",
                                  "DELETE FROM stock_batch WHERE Batch_Code = ? AND Bundle_No = ?"};
const NamedQuery BundleComponentsDelete{"BundleCmd", "delete components", "DELETE FROM bundle WHERE DataName = ?"};
const NamedQuery ComponentLine{"StockBatchCmd", "component line",
                               "SELECT Quantity_available, Model_Name, Manufacturer, Bundle_No, Direct FROM stock_batch "
                               "WHERE Batch_Code = ?"};
const NamedQuery ComponentInsert{"BundleCmd", "add component",
                                 "INSERT INTO bundle (DataName, DataValue, Misc) VALUES (?, ?, ?)"};
const NamedQuery ComponentDelete{"BundleCmd", "remove component",
                                 "DELETE FROM bundle WHERE DataName = ? AND DataValue = ?"};
const NamedQuery ComponentKind{"StockBatchCheckCmd", "component kind",
                               "SELECT Multi_Item FROM stock_batch WHERE Batch_Code = ?"};
// A unit a bundle may take for the order: free to sell, and not one the order sold before and got
// back (its invoice bills it).
#define ORV_FREE_FOR_ORDER                                                                                  \
    "Allocated = 'FALSE' AND Sales_Order_No IS NULL AND (Multi_Item IS NULL OR Multi_Item <> 'TRUE') "     \
    "AND Status = 'In Stock' AND (Location IS NULL OR Location <> 'INTERNAL') "                            \
    "AND (Condition IS NULL OR Condition <> 'FAULTY') AND NOT EXISTS (SELECT 1 FROM invoice_items i "      \
    "WHERE i.Sales_Order_No = ? AND i.Barcode_No = stock_items.Barcode_No)"
// The units a bundle takes of a line: the first booked in of those free.
const NamedQuery ComponentFreeUnits{"StockItemCheck2Cmd", "free units of a component",
                                    "SELECT id FROM stock_items WHERE Batch_Code = ? AND " ORV_FREE_FOR_ORDER
                                    " ORDER BY id LIMIT ?"};
// Taken only while it is still free as its lock finds it: a unit another workstation took or
// changed meanwhile is not taken.
const NamedQuery ComponentUnitTake{"StockItemCheck2Cmd", "take a unit of a component",
                                   "UPDATE stock_items SET Sales_Order_No = ?, Allocated = 'TRUE', Sales_Price = ? "
                                   "WHERE id = ? AND " ORV_FREE_FOR_ORDER};
#undef ORV_FREE_FOR_ORDER
const NamedQuery BundleOrderLine{
    "StockItemCmd", "bundle order line",
    "INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Specification, Status, Location, "
    "Engineer, Fault_Report, Cosmetic_Damage, PO_No, Supplier_No, Sales_Price, Unit_Price, Grade, Condition, "
    "Sales_Order_No, Allocated, Batch_Code, Sub_Category, Part_Number, Stock_Code, Entry_Date, Quantity, Multi_Item) "
    "VALUES (?, ?, ?, ?, ?, 'In Stock', ?, ?, 'none', 'FALSE', ?, ?, ?, ?, 'A', ?, ?, 'TRUE', ?, ?, ?, ?, ?, ?, "
    "'TRUE') RETURNING id"};

using sales::refusal;

QString bundleName(qint64 bundleNo) { return QStringLiteral("Bundle%1").arg(bundleNo); }

const QString kGoneMessage = QStringLiteral("This bundle no longer exists.");

// A whole number stored as text (a component's batch code, its units per bundle).
Result<qint64> storedNumber(const QString& text, const char* what)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return DbError::make(13, QStringLiteral("Type mismatch (%1 '%2')").arg(QLatin1String(what), text));
    return n;
}

QVariant presentOrNull(const QVariant& v) { return text::str(v).isEmpty() ? QVariant() : v; }

// One order line split off a stock line, at the line's price (the bundle itself) or at 0 (a
// component), with the automatic barcode.
Status insertOrderLine(Database& db, const Session& user, qint64 batchCode, bool priced, qint64 quantity,
                       qint64 orderNo, const QDateTime& now)
{
    auto line = db.select(q::StockLineRow, {batchCode});
    if (!line)
        return line.error();
    if (line->isEmpty())
        return refusal(QStringLiteral("Stock Batch could not be found!"));
    auto v = [&](const char* column) { return line->value(0, QLatin1String(column)); };
    auto t = [&](const char* column) { return line->text(0, QLatin1String(column)); };
    QString specification = t("Model_Specification");
    if (specification.isEmpty())
        specification = t("Category") + QStringLiteral(": ") + t("Manufacturer") + QLatin1Char(' ') + t("Model_Name");
    const QVariant price = priced ? Money::fromVariant(v("Sales_Price")).toSql() : Money().toSql();
    auto id = db.insert(BundleOrderLine,
                        {v("Category"), v("Manufacturer"), v("Model_Name"), presentOrNull(v("Serial_No")), specification,
                         v("Location"), user.currentUser, presentOrNull(v("PO_No")), presentOrNull(v("Supplier")),
                         price, presentOrNull(v("Cost_Price")), presentOrNull(v("Condition")), orderNo, batchCode,
                         presentOrNull(v("Sub_Category")), presentOrNull(v("Part_Number")),
                         presentOrNull(v("Stock_Code")), QVariant(now), quantity});
    if (!id)
        return id.error();
    auto given = stock::giveNewUnitBarcode(db, *id, batchCode, QString(), stock::RecordMade::No);
    if (!given)
        return given.error();
    if (given->holder)
        return refusal(stock::barcodeHeldMessage(given->barcode, *given->holder));
    return okStatus();
}

QString notAddedLine() { return QStringLiteral("\r\nNothing of this bundle has been added to the order."); }

// A component as the sale reads it: its line, its units per bundle, and whether its line is counted
// in quantities.
struct Part {
    qint64 batchCode = 0;
    qint64 units = 1;
    bool multiItem = false;
};

Result<QList<Part>> partsOf(Database& db, const RowSet& components)
{
    QList<Part> parts;
    for (int i = 0; i < components.size(); ++i) {
        auto code = storedNumber(components.text(i, QStringLiteral("DataValue")), "component");
        if (!code)
            return code.error();
        auto units = storedNumber(components.text(i, QStringLiteral("Misc")).section(QLatin1Char('\t'), 1, 1),
                                  "units per bundle");
        if (!units)
            return units.error();
        auto kind = db.select(ComponentKind, {*code});
        if (!kind)
            return kind.error();
        // The flag read as every list and counter reads it (stock::lineMultiItem).
        const bool multi = !kind->isEmpty() && text::isTrue(kind->value(0, QStringLiteral("Multi_Item")));
        parts.append({*code, std::max<qint64>(*units, 1), multi});
    }
    return parts;
}

// The lines of a bundle's components, in the order they were added.
Result<QList<qint64>> componentLines(const RowSet& components)
{
    QList<qint64> lines;
    for (int i = 0; i < components.size(); ++i) {
        auto code = storedNumber(components.text(i, QStringLiteral("DataValue")), "component");
        if (!code)
            return code.error();
        lines << *code;
    }
    return lines;
}

// Whether the bundle is still what was read before its lines were held: its head the line `head`
// and its components `components`. Changing a bundle holds its line, so once the caller holds that
// line the answer is final. An error of kind Again when it changed: the work is then made again
// from its start, with the lines of what the bundle is now.
Status settledAsRead(Database& db, qint64 bundleNo, qint64 head, const RowSet& components)
{
    auto locked = db.select(BundleHeadLock, {bundleNo});
    if (!locked)
        return locked.error();
    auto settled = db.select(BundleComponents, {bundleName(bundleNo)});
    if (!settled)
        return settled.error();
    if (locked->isEmpty() || text::num(locked->value(0, QStringLiteral("Batch_Code"))) != head ||
        settled->rows != components.rows)
        return DbError::again();
    return okStatus();
}

// One unit of each single-unit component, whatever its units per bundle, onto the order: the units
// looked up, then taken in id order. An error of kind Again when another workstation took or
// changed one of them first: the sale then looks again, afresh.
Status takeUnits(Database& db, const QList<Part>& parts, qint64 orderNo)
{
    QList<qint64> lines, ids;
    for (const Part& p : parts) {
        if (p.multiItem || lines.contains(p.batchCode))
            continue;
        lines << p.batchCode;
        const auto wanted = std::count_if(parts.cbegin(), parts.cend(), [&](const Part& o) {
            return !o.multiItem && o.batchCode == p.batchCode;
        });
        auto free = db.select(ComponentFreeUnits, {p.batchCode, orderNo, qint64(wanted)});
        if (!free)
            return free.error();
        if (free->size() < wanted)
            return refusal(QStringLiteral("No Items of Batch %1 available!").arg(p.batchCode) + notAddedLine());
        for (const auto& row : free->rows)
            ids << row[0].toLongLong();
    }
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) {
        auto w = db.exec(ComponentUnitTake, {orderNo, Money().toSql(), id, orderNo});
        if (!w)
            return w.error();
        if (*w != 1)
            return DbError::again();
    }
    return okStatus();
}

// The units per bundle of a multi-item component onto the order as one line.
Status takeQuantity(Database& db, const Session& user, qint64 batchCode, qint64 units, qint64 orderNo,
                    const QDateTime& now)
{
    auto taken = counters::allocate(db, batchCode, units);
    if (!taken)
        return taken.error();
    if (*taken != counters::Change::Done)
        return refusal(QStringLiteral("Not enough items of Batch %1 available: the bundle takes %2.")
                           .arg(batchCode)
                           .arg(units) +
                       notAddedLine());
    return insertOrderLine(db, user, batchCode, false, units, orderNo, now);
}

// Inside the work that writes: the user is an administrator as the users table holds it now.
Status checkAdmin(Database& db, const Session& user)
{
    auto admin = storedrights::isAdministrator(db, user);
    if (!admin)
        return admin.error();
    return *admin ? okStatus() : Status(refusal(bundleAdminMessage()));
}

}  // namespace

QString directComponentMessage()
{
    return QStringLiteral("Sorry, you cannot add this into the bundle list because it is supplied direct: its "
                          "supplier sends it to the customer, and a bundle is despatched from stock.");
}

QString bundleAdminMessage() { return QStringLiteral("Sorry, you do not have Admin access privileges"); }
QString bundleDeleteRightMessage() { return QStringLiteral("Sorry, only the administrator could delete the bundle."); }

// ---------------------------------------------------------------- reading

Result<QList<qint64>> bundleNumbers(Database& db)
{
    auto r = db.select(BundleNumbers);
    if (!r)
        return r.error();
    QList<qint64> out;
    for (const auto& row : r->rows)
        if (!row[0].isNull())
            out << text::num(row[0]);
    return out;
}

Result<RowSet> bundleList(Database& db) { return db.select(BundleList); }

Result<RowSet> categoryLines(Database& db, const QString& category) { return db.select(CategoryLines, {category}); }

Result<std::optional<Bundle>> loadBundle(Database& db, qint64 bundleNo)
{
    // The quantity is read from the parts under the locks of the works that change it: a sale or a
    // Cancel Order holding one of the lines ends first, and what is stored is what the parts make
    // once it has. Made again from its start when the bundle changed before its lines were held.
    return inTransactionWithRetries(db, [&]() -> Result<std::optional<Bundle>> {
        auto headCode = db.scalar(BundleHead, {bundleNo});
        if (!headCode)
            return headCode.error();
        if (!headCode->isValid())
            return std::optional<Bundle>();
        const qint64 headLine = headCode->toLongLong();
        auto parts = db.select(BundleComponents, {bundleName(bundleNo)});
        if (!parts)
            return parts.error();
        auto lines = componentLines(*parts);
        if (!lines)
            return lines.error();
        lines->prepend(headLine);
        if (auto held = movements::holdLines(db, *lines, movements::Bundles::Left); !held)
            return held.error();
        if (auto s = settledAsRead(db, bundleNo, headLine, *parts); !s)
            return s.error();
        if (auto s = counters::checkBundleQty(db, bundleNo); !s)
            return s.error();
        auto head = db.select(BundleHead, {bundleNo});
        if (!head)
            return head.error();
        Bundle b;
        b.bundleNo = bundleNo;
        b.batchCode = headLine;
        auto textOrNone = [&](const char* column) {
            const QVariant v = head->value(0, QLatin1String(column));
            return v.isNull() ? QStringLiteral("None") : v.toString();
        };
        b.manufacturer = textOrNone("Manufacturer");
        b.model = textOrNone("Model_Name");
        b.description = textOrNone("Model_Specification");
        if (const QVariant price = head->value(0, QStringLiteral("Sales_Price")); !price.isNull())
            b.price = Money::fromVariant(price);
        b.quantity = text::num(head->value(0, QStringLiteral("Quantity_available")));
        for (int i = 0; i < parts->size(); ++i)
            b.components.append({parts->text(i, QStringLiteral("DataValue")), parts->text(i, QStringLiteral("Misc"))});
        return std::optional<Bundle>(std::move(b));
    });
}

// ---------------------------------------------------------------- making and changing

Result<NewBundle> makeBundle(Database& db, const Session& user, const QString& name, const QString& description,
                             Money price)
{
    return inTransaction(db, [&]() -> Result<NewBundle> {
        if (auto s = checkAdmin(db, user); !s)
            return s.error();
        // The guard that makes booking in give a model one line also gives each bundle its own
        // number: the highest is read only by the workstation holding it.
        if (auto g = db.select(q::LineMakeGuard); !g)
            return g.error();
        auto next = db.scalar(NextBundleNo);
        if (!next)
            return next.error();
        NewBundle b;
        b.bundleNo = text::num(*next);
        auto id = db.insert(BundleInsert, {stock::lineKeyText(name), stock::lineKeyText(description), price.toSql(),
                                           b.bundleNo});
        if (!id)
            return id.error();
        if (auto w = db.exec(q::MultiAddNewLineCode, {*id}); !w)
            return w.error();
        b.batchCode = *id;
        db.notices().stockLineChanged(b.batchCode);
        return b;
    });
}

Status saveBundle(Database& db, const Session& user, qint64 bundleNo, qint64 batchCode, const BundleEdit& e)
{
    return inTransaction(db, [&]() -> Status {
        if (auto s = checkAdmin(db, user); !s)
            return s;
        auto n = db.exec(BundleUpdate, {stock::lineKeyText(e.description), stock::lineKeyText(e.manufacturer),
                                        stock::lineKeyText(e.model), e.price.toSql(), batchCode, bundleNo});
        if (!n)
            return n.error();
        if (*n == 0)
            return refusal(kGoneMessage);
        db.notices().stockLineChanged(batchCode);
        return okStatus();
    });
}

Status deleteBundle(Database& db, const Session& user, qint64 bundleNo, qint64 batchCode)
{
    return inTransaction(db, [&]() -> Status {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return refusal(bundleDeleteRightMessage());
        if (auto l = db.select(BundleHeadLock, {bundleNo}); !l)
            return l.error();
        // An order line of the bundle would point at a line that is gone.
        auto onOrder = db.select(q::LineUnitsOnOrder, {batchCode});
        if (!onOrder)
            return onOrder.error();
        if (!onOrder->isEmpty())
            return refusal(QStringLiteral("This bundle is on a sales order and cannot be deleted."));
        auto n = db.exec(BundleHeadDelete, {batchCode, bundleNo});
        if (!n)
            return n.error();
        if (*n == 0)
            return refusal(kGoneMessage);
        if (auto d = db.exec(BundleComponentsDelete, {bundleName(bundleNo)}); !d)
            return d.error();
        db.notices().stockLineChanged(batchCode);
        return okStatus();
    });
}

Status addComponent(Database& db, const Session& user, qint64 bundleNo, qint64 batchCode, int units)
{
    if (units < 1)
        return DbError::make(13, QStringLiteral("Type mismatch (units per bundle %1)").arg(units));
    return inTransaction(db, [&]() -> Status {
        if (auto s = checkAdmin(db, user); !s)
            return s;
        // The bundle's own line and the component's, by batch code, as every work takes lines: a
        // work holding the component's line finds the bundles made of it settled until it ends.
        auto headCode = db.scalar(BundleHead, {bundleNo});
        if (!headCode)
            return headCode.error();
        if (!headCode->isValid())
            return refusal(kGoneMessage);
        const qint64 headLine = headCode->toLongLong();
        if (auto held = movements::holdLines(db, {headLine, batchCode}, movements::Bundles::Left); !held)
            return held.error();
        auto head = db.select(BundleHeadLock, {bundleNo});
        if (!head)
            return head.error();
        if (head->isEmpty() || text::num(head->value(0, QStringLiteral("Batch_Code"))) != headLine)
            return refusal(kGoneMessage);
        auto line = db.select(ComponentLine, {batchCode});
        if (!line)
            return line.error();
        if (line->isEmpty())
            return refusal(QStringLiteral("Sorry, this item cannot be found. "));
        if (text::num(line->value(0, QStringLiteral("Bundle_No"))) != 0)
            return refusal(QStringLiteral("You cannot add an existing bundle into this bundle."));
        // A direct line's supplier sends it to the customer: a bundle leaves from stock, and the
        // line's count (unlimited) says nothing of how many bundles could be made.
        if (text::isTrue(line->value(0, QStringLiteral("Direct"))))
            return refusal(directComponentMessage());
        if (text::num(line->value(0, QStringLiteral("Quantity_available"))) <= 0)
            return refusal(QStringLiteral("Sorry, you cannot add this into the bundle list because there is no "
                                          "available quantity."));
        const QString misc = line->text(0, QStringLiteral("Manufacturer")).trimmed() + QLatin1Char(' ') +
                             line->text(0, QStringLiteral("Model_Name")).trimmed() + QLatin1Char('\t') +
                             QString::number(units);
        if (auto w = db.exec(ComponentInsert, {bundleName(bundleNo), QString::number(batchCode), misc}); !w)
            return w.error();
        if (auto s = counters::checkBundleQty(db, bundleNo); !s)
            return s;
        db.notices().stockLineChanged(text::num(head->value(0, QStringLiteral("Batch_Code"))));
        return okStatus();
    });
}

Status removeComponent(Database& db, const Session& user, qint64 bundleNo, const QString& batchCode)
{
    return inTransaction(db, [&]() -> Status {
        if (auto s = checkAdmin(db, user); !s)
            return s;
        auto head = db.select(BundleHeadLock, {bundleNo});
        if (!head)
            return head.error();
        if (auto w = db.exec(ComponentDelete, {bundleName(bundleNo), batchCode}); !w)
            return w.error();
        if (auto s = counters::checkBundleQty(db, bundleNo); !s)
            return s;
        if (!head->isEmpty())
            db.notices().stockLineChanged(text::num(head->value(0, QStringLiteral("Batch_Code"))));
        return okStatus();
    });
}

// ---------------------------------------------------------------- selling

namespace {

// One try at selling the bundle to the order, whose lock the caller holds: the free units of its
// components first, then every line it writes (its components', its own, and those of the other
// bundles made of the components) by batch code, and only then the bundle as its lock finds it.
// An error of kind Again when another workstation took a unit it looked up, or changed the
// bundle, just before it: the sale is then made again from its start.
Status trySale(Database& db, const Session& user, qint64 bundleNo, qint64 orderNo, const QDateTime& now)
{
    auto headCode = db.scalar(BundleHead, {bundleNo});
    if (!headCode)
        return headCode.error();
    if (!headCode->isValid())
        return refusal(QStringLiteral("Stock Batch could not be found!"));
    const qint64 head = headCode->toLongLong();
    auto components = db.select(BundleComponents, {bundleName(bundleNo)});
    if (!components)
        return components.error();
    if (components->isEmpty())
        return refusal(QStringLiteral("This bundle has no components.") + notAddedLine());
    auto parts = partsOf(db, *components);
    if (!parts)
        return parts.error();

    if (auto s = takeUnits(db, *parts, orderNo); !s)
        return s;
    QList<qint64> lines{head};
    for (const Part& p : *parts)
        lines << p.batchCode;
    if (auto held = movements::holdLines(db, lines, movements::Bundles::Held); !held)
        return held.error();
    // Read under its line's lock, the bundle is settled, and the units were taken for what it is
    // made of unless it changed before.
    if (auto s = settledAsRead(db, bundleNo, head, *components); !s)
        return s;

    QList<qint64> taken, counted;
    for (const Part& p : *parts) {
        if (p.multiItem) {
            if (auto s = takeQuantity(db, user, p.batchCode, p.units, orderNo, now); !s)
                return s.error();
        } else if (!counted.contains(p.batchCode)) {
            counted << p.batchCode;
        }
        if (!taken.contains(p.batchCode))
            taken << p.batchCode;
    }
    for (qint64 line : counted)
        if (auto s = counters::recountLockedLine(db, line); !s)
            return s.error();
    if (auto s = counters::allocateBundle(db, head); !s)
        return s.error();
    if (auto s = insertOrderLine(db, user, head, true, 1, orderNo, now); !s)
        return s.error();
    for (qint64 code : taken) {
        if (auto s = counters::adjustBundleQty(db, code); !s)
            return s.error();
        db.notices().stockLineChanged(code);
    }
    db.notices().stockLineChanged(head);
    return okStatus();
}

}  // namespace

Status addBundleToOrder(Database& db, const Session& user, Right road, qint64 bundleNo, qint64 orderNo,
                        const QDateTime& now)
{
    // Made again from its start when a unit it looked up was taken, or the bundle changed, before
    // it held them. The order's row first, as every change of the order takes it; a user who may
    // not change the order puts nothing on it.
    return inTransactionWithRetries(db, [&]() -> Status {
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("add a bundle to an order")); !may)
            return may;
        if (auto s = sales::lockForChange(db, user, orderNo); !s)
            return s;
        if (auto s = trySale(db, user, bundleNo, orderNo, now); !s)
            return s;
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, orderNo);
        return okStatus();
    });
}

}  // namespace goodsin
