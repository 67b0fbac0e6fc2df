#include "settings/rules/Financial.h"

#include "core/Money.h"
#include "core/SettingsTypes.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/db/OrderHold.h"
#include "core/db/StoredRights.h"
#include "settings/rules/SettingsQueries.h"
#include "settings/rules/SettingsStore.h"

#include <QRegularExpression>

#include <algorithm>

namespace financial {

QString typeOf(List list)
{
    switch (list) {
    case List::TaxCode: return settingtypes::TaxCode;
    case List::Payment: return settingtypes::Payment;
    case List::Card: return settingtypes::Card;
    case List::Currency: return settingtypes::Currency;
    case List::CreditTerm: return settingtypes::CreditTerm;
    }
    return {};
}

QString storedForm(List list, const QString& typed)
{
    const QString t = typed.trimmed();
    return list == List::Payment || list == List::TaxCode ? t : t.toUpper();
}

bool isNumber(const QString& text) { return Money::parse(text).has_value(); }

QString plainNumber(const QString& text)
{
    const auto m = Money::parse(text);
    if (!m)
        return {};
    QString t = m->toSqlText();
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

QString proposeTaxCode(const QStringList& codes)
{
    static const QRegularExpression code(QStringLiteral(R"(^T(\d{1,9})$)"));
    int next = 0;
    for (const QString& c : codes)
        if (const auto m = code.match(c.trimmed()); m.hasMatch())
            next = std::max(next, m.captured(1).toInt() + 1);
    return QStringLiteral("T%1").arg(next);
}

Result<Outcome> addTaxCode(Database& db, const Session& user, const QString& code, const QString& rate,
                           const orders::StoreItsTotalsFn& storeTotals)
{
    if (rate.isEmpty())
        return Outcome::RateEmpty;
    if (rate.size() > 100)
        return Outcome::RateTooLong;
    if (!isNumber(rate))
        return Outcome::RateNotNumber;
    const QString listed = code.trimmed();
    if (listed.isEmpty())
        return Outcome::Empty;
    return storedrights::inAdministratorsWork(db, user, Outcome::NotAdmin, [&]() -> Result<Outcome> {
        // A code taken out of the list and listed again, perhaps at another rate, makes the
        // pending orders still priced at it worth what that rate makes of them; their rows are
        // held first, by number, as every change of what an order is worth takes them.
        auto priced = db.select(q::TaxCodePendingOrders, {listed, listed});
        if (!priced)
            return priced.error();
        auto added = SettingsStore(db).addListEntry(typeOf(List::TaxCode), listed, plainNumber(rate));
        if (!added)
            return added.error();
        if (!*added)
            return Outcome::Duplicate;
        for (const auto& row : priced->rows)
            if (auto s = storeTotals(db, row[0].toLongLong()); !s)
                return s.error();
        return Outcome::Done;
    });
}

Result<Outcome> addEntry(Database& db, const Session& user, List list, const QString& typed)
{
    return storedrights::inAdministratorsWork(db, user, Outcome::NotAdmin, [&]() -> Result<Outcome> {
        const QString name = storedForm(list, typed);
        if (name.isEmpty())
            return Outcome::Empty;
        auto added = SettingsStore(db).addListEntry(typeOf(list), name);
        if (!added)
            return added.error();
        return *added ? Outcome::Done : Outcome::Duplicate;
    });
}

Result<Outcome> removeEntry(Database& db, const Session& user, List list, const QString& name)
{
    return storedrights::inAdministratorsWork(db, user, Outcome::NotAdmin, [&]() -> Result<Outcome> {
        if (name.trimmed().isEmpty())
            return Outcome::Empty;
        if (auto st = SettingsStore(db).removeListEntry(typeOf(list), name.trimmed()); !st)
            return st.error();
        return Outcome::Done;
    });
}

Result<Outcome> setDefaultTaxCode(Database& db, const Session& user, const QString& code)
{
    return storedrights::inAdministratorsWork(db, user, Outcome::NotAdmin, [&]() -> Result<Outcome> {
        if (code.trimmed().isEmpty())
            return Outcome::Empty;
        if (auto st = SettingsStore(db).setDefault(settingtypes::DefaultTaxCode, code.trimmed()); !st)
            return st.error();
        return Outcome::Done;
    });
}

namespace {

// The fraction of a percentage as exact decimal text: "10" gives "0.1", "-2.5" gives "-0.025".
QString fractionText(const QString& percent)
{
    const Money p = Money::parse(percent).value_or(Money());
    // Four decimals of a percentage are six of the fraction.
    // Percent in ten-thousandths over 100: millionths of the whole.
    qint64 micro = p.units();
    const bool negative = micro < 0;
    if (negative)
        micro = -micro;
    QString digits = QString::number(micro % 1000000).rightJustified(6, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    QString out = QString::number(micro / 1000000);
    if (!digits.isEmpty())
        out += QLatin1Char('.') + digits;
    return negative ? QLatin1Char('-') + out : out;
}

}  // namespace

QString salesOutOfRangeMessage()
{
    return QStringLiteral("This change would take sale prices beyond the range of amounts, %1.\r\n"
                          "No price has been changed.")
        .arg(Money::rangeText());
}

namespace {

QList<qint64> numbersOf(const RowSet& rows)
{
    QList<qint64> out;
    for (const auto& row : rows.rows)
        out << row[0].toLongLong();
    return out;
}

// The 'Pending' orders Apply changes the worth of, by number: those priced at the settings' card
// surcharge and, with a sale price change, those holding a unit it re-prices (of the units held,
// once `heldUnits` names them).
Result<QList<qint64>> ordersChanged(Database& db, bool repricing, const std::optional<QString>& heldUnits = {})
{
    auto atSurcharge = db.select(orders::PendingAtSettingsSurcharge);
    if (!atSurcharge)
        return atSurcharge.error();
    QList<qint64> out = numbersOf(*atSurcharge);
    if (repricing) {
        auto r = heldUnits ? db.select(q::SalePriceChangeHeldOrders, {*heldUnits}) : db.select(q::SalePriceChangeOrders);
        if (!r)
            return r.error();
        out += numbersOf(*r);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The ids a hold answers, as one comma-separated text ("" when it held none).
Result<QString> heldIds(Database& db, const NamedQuery& hold)
{
    auto r = db.scalar(hold);
    if (!r)
        return r.error();
    return r->isNull() ? QString() : r->toString();
}

}  // namespace

Result<Outcome> apply(Database& db, const Session& user, const QString& surcharge, const QString& salesPercent,
                      const orders::StoreTotalsFn& storeTotals)
{
    // A percentage too large for an amount is a number all the same: it would take every price
    // it touches beyond the range.
    if (!isNumber(salesPercent))
        return Money::isNumberText(salesPercent) ? Outcome::SalesOutOfRange : Outcome::SalesNotNumber;
    if (!isNumber(surcharge))
        return Outcome::SurchargeNotNumber;
    const Money percent = Money::parse(salesPercent).value_or(Money());
    const bool repricing = !percent.isZero();
    const QString f = fractionText(salesPercent);
    return inTransactionWithRetries(db, [&]() -> Result<Outcome> {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return Outcome::NotAdmin;
        // What a pending order's units are sold at, and the surcharge a card order is priced at,
        // are what the order is worth: the orders Apply changes are held first, by number, as
        // every change of an order takes its row before its units'; then every unit, then the
        // lines.
        auto before = ordersChanged(db, repricing);
        if (!before)
            return before.error();
        for (qint64 orderNo : *before)
            if (auto held = orders::holdOrder(db, user, orderNo, true); !held)
                return held.error();
        // An order handed over (or its units taken off, or its payment changed) before its row
        // was held is let go of: the work starts again. Nothing then waits for units while holding
        // an order that is not pending (a despatch's completion holds its units before their
        // order).
        auto held = ordersChanged(db, repricing);
        if (!held)
            return held.error();
        if (*held != *before)
            return DbError::again();
        QString units, lines;
        if (repricing) {
            // The prices are held and checked before anything is written: a change that would
            // take one beyond the range of amounts writes nothing, the surcharge included. Only
            // the units and lines held are written, by id.
            auto u = heldIds(db, q::SalePriceChangeHoldUnits);
            if (!u)
                return u.error();
            units = *u;
            auto l = heldIds(db, q::SalePriceChangeHoldLines);
            if (!l)
                return l.error();
            lines = *l;
        }
        // The surcharge's own lock last of all. A work that stores an order's totals at the
        // settings' surcharge takes its share of it after the order's row: one that went first
        // has committed now, and the order it priced there is listed; so is a unit put on another
        // pending order before the units were held. The work then starts again and holds that
        // order first. A store that comes after waits for this work and reads what it keeps.
        if (auto s = orders::holdSurchargeWhole(db); !s)
            return s.error();
        auto after = ordersChanged(db, repricing, repricing ? std::optional<QString>(units) : std::nullopt);
        if (!after)
            return after.error();
        for (qint64 orderNo : *after)
            if (!before->contains(orderNo))
                return DbError::again();
        if (repricing) {
            auto beyond = db.scalar(q::SalePriceChangeBeyondRange, {f, lines, f, units});
            if (!beyond)
                return beyond.error();
            if (beyond->toLongLong() > 0)
                return Outcome::SalesOutOfRange;
        }
        auto kept = SettingsStore(db).setSurcharge(plainNumber(surcharge));
        if (!kept)
            return kept.error();
        if (repricing) {
            if (auto r = db.exec(q::SalePriceChangeUnits, {f, units}); !r)
                return r.error();
            if (auto r = db.exec(q::SalePriceChangeLines, {f, lines}); !r)
                return r.error();
            // Units of every line changed their price: every line is announced at the commit.
            auto changedLines = db.select(q::SalePriceChangedLines);
            if (!changedLines)
                return changedLines.error();
            for (const auto& row : changedLines->rows)
                db.notices().stockLineChanged(row[0].toLongLong());
        }
        // Opening an order writes nothing, so each order whose worth changed stores its totals
        // here, at the surcharge just kept.
        for (qint64 orderNo : *before)
            if (auto s = storeTotals(db, user, orderNo); !s)
                return s.error().kind == DbError::Kind::Refused
                           ? DbError::make(0, s.error().description + (repricing ? QStringLiteral("\r\nNo price has been changed.")
                                                                                 : QStringLiteral("\r\nThe surcharge has not been changed.")),
                                           DbError::Kind::Refused)
                           : s.error();
        return Outcome::Done;
    });
}

}  // namespace financial
