/*
 * Gates changes to a sales order and settles when the card surcharge from the settings applies to
 * it. holdOrder reads the order with its row lock, then the acting user's stored rights, and
 * answers with a Hold value, which holdRefusal turns into the user's message. Surcharge work goes
 * through two locks on one key, so both kinds must run inside the caller's transaction, after the
 * order's row is held. A failed query travels back as an error, apart from a refusal.
 */
#include "core/db/OrderHold.h"

#include "core/SettingsTypes.h"
#include "core/db/DataQueries.h"
#include "core/db/StoredRights.h"

namespace orders {

const NamedQuery OrderLock{"GetSalesOrderCmd", "lock",
                           "SELECT Sales_Person, Status FROM sales_order WHERE Sales_Order_No = ?{FOR_UPDATE}"};

// As atSettingsSurcharge reads a row: a row with no surcharge shows a percentage of 0.
const NamedQuery PendingAtSettingsSurcharge{
    "GetSalesOrderCmd", "pending at the settings' surcharge",
    "SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending' "
    "AND UPPER(CAST(Payment_Type AS TEXT)) LIKE '%CARD%' AND UPPER(CAST(Payment_Type AS TEXT)) LIKE '%CREDIT%' "
    "AND (Surcharge IS NULL OR Surcharge_Percent IS NULL OR Surcharge_Percent = 0) "
    "AND NOT EXISTS (SELECT 1 FROM invoice i WHERE i.Sales_Order_No = sales_order.Sales_Order_No) ORDER BY Sales_Order_No"};

namespace {

// Keyed by the schema, so that offices (and tests) sharing one server keep their own.
#define ORV_SURCHARGE_LOCK "CAST(20484 AS INTEGER), hashtext(current_schema())"
// Shares do not block one another, only the whole lock does. The server frees either at commit or
// rollback, so there is no unlock call; the plain SELECT 1 takes no lock.
const NamedQuery SurchargeShare{"SettingsCmd", "surcharge's lock shared", "SELECT 1",
                                "SELECT pg_advisory_xact_lock_shared(" ORV_SURCHARGE_LOCK ")"};
const NamedQuery SurchargeWhole{"SettingsCmd", "surcharge's lock whole", "SELECT 1",
                                "SELECT pg_advisory_xact_lock(" ORV_SURCHARGE_LOCK ")"};
#undef ORV_SURCHARGE_LOCK

}  // namespace

Status holdSurchargeWhole(Database& db)
{
    if (auto r = db.select(SurchargeWhole); !r)
        return r.error();
    return okStatus();
}

Result<Money> surchargeAsHeld(Database& db)
{
    // The share comes before the read: the other way round, an Apply could commit a new surcharge
    // in between and the order would be stored at the old one.
    if (auto r = db.select(SurchargeShare); !r)
        return r.error();
    auto set = db.select(q::SettingsByType, {QString(settingtypes::Surcharge)});
    if (!set)
        return set.error();
    if (set->isEmpty())
        return Money();
    // The C locale reads "2.5" alike on every workstation, whatever its language.
    return Money::parse(set->text(0, QStringLiteral("Value")).trimmed(), QLocale::c()).value_or(Money());
}

bool atSettingsSurcharge(const QString& paymentType, const std::optional<Money>& percent, bool invoiced)
{
    // "Credit Card" at 0 percent without an invoice passes; "Debit Card" fails for want of CREDIT,
    // and 2.5 percent fails as the order's own.
    const QString type = paymentType.toUpper();
    return !invoiced && type.contains(QLatin1String("CARD")) && type.contains(QLatin1String("CREDIT")) &&
           (!percent || percent->isZero());
}

QString noSalesRightMessage()
{
    return storedrights::onlyWithRight(Right::Sales, QStringLiteral("change a sales order"));
}

bool mayChange(const Session& user, const QString& salesPerson)
{
    return user.adminUser || salesPerson.trimmed().compare(user.currentUser.trimmed(), Qt::CaseInsensitive) == 0;
}

Result<Hold> holdOrder(Database& db, const Session& user, qint64 orderNo, bool pendingOnly)
{
    auto r = db.select(OrderLock, {orderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return Hold::Missing;
    // Read in the work that writes: a Sales right taken away on another workstation is refused
    // here, whichever window (and the right of whichever road) the work was pressed in.
    auto acting = storedrights::actingUser(db, user);
    if (!acting)
        return acting.error();
    if (!acting->mayUse(Right::Sales))
        return Hold::NoSalesRight;
    // Judged on the stored user, not the session's copy, so an administrator mark withdrawn since
    // login no longer counts.
    if (!mayChange(*acting, r->text(0, QStringLiteral("Sales_Person"))))
        return Hold::NotOwner;
    if (pendingOnly &&
        r->text(0, QStringLiteral("Status")).trimmed().compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0)
        return Hold::NotPending;
    return Hold::Held;
}

DbError holdRefusal(Hold hold)
{
    switch (hold) {
    case Hold::Missing: return DbError::make(0, kNoOrderMessage, DbError::Kind::Refused);
    case Hold::NoSalesRight: return DbError::make(0, noSalesRightMessage(), DbError::Kind::Refused);
    case Hold::NotOwner: return DbError::make(0, kOwnerMessage, DbError::Kind::Refused);
    case Hold::NotPending: return DbError::make(0, kNotPendingMessage, DbError::Kind::Refused);
    // Held is no refusal and yields a default DbError, so callers ask only after a failed hold.
    case Hold::Held: break;
    }
    return DbError{};
}

}  // namespace orders
