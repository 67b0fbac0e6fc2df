/*
 * Keeps label templates as rows of the settings table, each with a type, a name and a value, and
 * turns them into structures and back. A template has one row each for its existence, its label
 * size and its barcode size, and a row per field. The places of its fields are stored under the
 * template's own name as the type, and the measures of a label size under the size's name. Names
 * therefore share one space with the program's setting types, which is why nameRefusal runs before
 * a save. A save checks the right, claims the template and rewrites its rows within one
 * transaction.
 */
#include "labels/rules/LabelTemplates.h"

#include "core/SettingsTypes.h"
#include "core/db/Database.h"
#include "core/db/StoredRights.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace labels {

namespace {

const NamedQuery TemplateNames{"LabelsCmd", "templates",
                               "SELECT Name FROM settings WHERE Type = 'Template' ORDER BY id"};
// The order by id matters when a type and name have more than one row: firstValue reads the oldest
// and writeRow updates the same one, so a saved value is the value loaded next.
const NamedQuery RowsOf{"LabelsCmd", "rows", "SELECT id, Value FROM settings WHERE Type = ? AND Name = ? ORDER BY id"};
const NamedQuery FieldRows{"LabelsCmd", "fields",
                           "SELECT id, Value FROM settings WHERE Type = 'LabelField' AND Name = ? ORDER BY id"};
const NamedQuery InsertRow{"LabelsCmd", "insert", "INSERT INTO settings (Type, Name, Value) VALUES (?, ?, ?)"};
const NamedQuery SetValue{"LabelsCmd", "set value", "UPDATE settings SET Value = ? WHERE id = ?"};
const NamedQuery DeleteRow{"LabelsCmd", "delete", "DELETE FROM settings WHERE id = ?"};
// A template's 'Template' row is the one every save of it claims first: added when missing
// (nothing when another workstation's is there, after waiting for it to commit), then held, so
// saves of one template run one after the other.
const NamedQuery ClaimTemplate{"LabelsCmd", "claim",
                               "INSERT INTO settings (Type, Name, Value) VALUES ('Template', ?, NULL) "
                               "ON CONFLICT (Type, Name) WHERE Type IN ('Template', 'LabelSize', 'BarcodeSize') "
                               "DO NOTHING"};
const NamedQuery HoldTemplate{"LabelsCmd", "hold",
                              "SELECT id FROM settings WHERE Type = 'Template' AND Name = ?{FOR_UPDATE}"};

// The Value of the first (Type, Name) row; nullopt when there is none.
Result<std::optional<QVariant>> firstValue(Database& db, const QString& type, const QString& name)
{
    // Tells three outcomes apart: a failed read, no row, and a row whose Value may itself be NULL.
    // In the last case the optional is filled but holds a null QVariant, so a caller who cares has
    // to test both.
    auto r = db.select(RowsOf, {type, name});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QVariant>();
    return std::optional<QVariant>(r->rows[0][1]);
}

// Finds the (Type, Name) row or adds it, and sets its Value.
Status writeRow(Database& db, const QString& type, const QString& name, const QVariant& value)
{
    // Looks first and then inserts or updates, which is two steps. For a template's own rows save
    // holds the Template row meanwhile, so another save of that template cannot add the same row
    // in between.
    auto r = db.select(RowsOf, {type, name});
    if (!r)
        return r.error();
    if (r->isEmpty()) {
        auto ins = db.exec(InsertRow, {type, name, value});
        return ins ? okStatus() : Status(ins.error());
    }
    auto up = db.exec(SetValue, {value, r->rows[0][0]});
    return up ? okStatus() : Status(up.error());
}

int wholeTwips(const QVariant& v)
{
    // Goes through text, so a value stored as a number or as a string reads alike. "12.5" gives
    // 12, "13.5" gives 14, and text that is no number gives 0.
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? roundHalfEven(d) : 0;
}

}  // namespace

int roundHalfEven(double v)
{
    // The default rounding mode rounds halves to even; a figure beyond the whole numbers stops at
    // their ends, so no stored or typed text makes the conversion undefined.
    if (std::isnan(v))
        return 0;
    // 2.5 becomes 2 and 3.5 becomes 4, while 1e12 stops at 2147483647. NaN has to be caught before
    // this line because clamp would let it through. Both ends of int are exact as doubles, so the
    // cast stays in range.
    return int(std::nearbyint(std::clamp(v, double(std::numeric_limits<int>::min()),
                                         double(std::numeric_limits<int>::max()))));
}

QStringList designerCaptions()
{
    return {QStringLiteral("Manufacturer"), QStringLiteral("Model Name"), QStringLiteral("Specification"),
            QStringLiteral("Stock Code"), barcodeCaption()};
}

const QVector<BuiltInSize>& builtInSizes()
{
    // Built once and never changed, so the pointers builtInSize hands out stay valid and belong to
    // this list. The figure after a name is its first measure in twips, 1440 to 25.4 mm: 45.7 mm
    // gives 2590.9, kept as 2591.
    static const QVector<BuiltInSize> sizes = {
        {QStringLiteral("63.5 x 33.9 mm"), 3600, 1920, 3, 8, 32},
        {QStringLiteral("45.7 x 25.5 mm"), 2591, 1446, 4, 10, 24},
        {QStringLiteral("25.4 x 10.0 mm"), 1440, 567, 7, 27, 16}};
    return sizes;
}

const BuiltInSize* builtInSize(const QString& name)
{
    for (const BuiltInSize& s : builtInSizes())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QString mmToBorderText(double mm) { return QString::number(mm * kTwipsPerMm, 'f', 2); }
QString mmToLengthText(double mm) { return QString::number(mm * kTwipsPerMm, 'f', 1); }

QString twipsTextToMm(const QString& twips)
{
    bool ok = false;
    const double d = twips.trimmed().toDouble(&ok);
    if (!ok)
        return {};
    // Rounded to whole twips before the division, so "100.5" is converted as 100. Text that is no
    // number has already returned an empty string instead of a zero length.
    return QString::number(roundHalfEven(d) / kTwipsPerMm, 'f', 1);
}

QString nameRefusal(const QString& name, const QStringList& sizeNames)
{
    // The answer is the sentence to show the user, and an empty string means the name may be used.
    // The first rule broken decides the wording.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name.");
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("A name cannot hold control characters.");
    // A template's name becomes the type of its place rows, so a reserved name would mix those
    // rows with the settings the program keeps under that type.
    if (settingtypes::isReserved(name))
        return QStringLiteral("'%1' is a name the program's settings use already. Please choose another name.")
            .arg(name.trimmed());
    for (const QString& s : sizeNames)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("'%1' is the name of a label size. Please choose another name.").arg(name);
    return {};
}

Result<QStringList> LabelTemplateStore::templateNames()
{
    auto r = m_db.select(TemplateNames);
    if (!r)
        return r.error();
    QStringList names;
    for (const auto& row : r->rows)
        names << row[0].toString();
    return names;
}

Result<std::optional<LabelTemplate>> LabelTemplateStore::load(const QString& name)
{
    // The label size row decides whether the template exists for this method. Without it the
    // result is an empty optional and no error, even if templateNames lists the name. A missing
    // barcode size is no obstacle and leaves the default.
    auto size = firstValue(m_db, settingtypes::LabelSize, name);
    if (!size)
        return size.error();
    if (!size->has_value())
        return std::optional<LabelTemplate>();
    LabelTemplate t;
    t.name = name;
    t.size = (*size)->toString();
    auto bar = firstValue(m_db, settingtypes::BarcodeSize, name);
    if (!bar)
        return bar.error();
    if (bar->has_value())
        t.barcodeSize = (*bar)->toString();
    auto fields = m_db.select(FieldRows, {name});
    if (!fields)
        return fields.error();
    for (const auto& row : fields->rows) {
        FieldPlace f;
        f.caption = row[1].toString();
        // Each place has two rows of its own, named by the caption with the axis added: "Stock
        // Code" is looked up as "Stock CodeX" and "Stock CodeY". A missing row puts the field at 0
        // on that axis.
        auto x = firstValue(m_db, name, f.caption + QLatin1Char('X'));
        if (!x)
            return x.error();
        auto y = firstValue(m_db, name, f.caption + QLatin1Char('Y'));
        if (!y)
            return y.error();
        f.x = x->has_value() ? wholeTwips(**x) : 0;
        f.y = y->has_value() ? wholeTwips(**y) : 0;
        t.fields.append(f);
    }
    return std::optional<LabelTemplate>(t);
}

Result<SizeSettings> LabelTemplateStore::loadSize(const QString& sizeName)
{
    SizeSettings s;
    const std::pair<const char*, QString*> rows[] = {{"BorderX", &s.borderX}, {"BorderY", &s.borderY},
                                                     {"Height", &s.height},   {"Width", &s.width},
                                                     {"Across", &s.across},   {"Down", &s.down}};
    for (const auto& [rowName, text] : rows) {
        auto v = firstValue(m_db, sizeName, QLatin1String(rowName));
        if (!v)
            return v.error();
        // A missing row or a NULL leaves the measure as SizeSettings starts it, so a size with no
        // rows at all is returned without an error.
        if (v->has_value() && !(*v)->isNull())
            *text = (*v)->toString();
    }
    return s;
}

Status LabelTemplateStore::save(const Session& user, const LabelTemplate& t, const SizeSettings& size)
{
    QStringList sizeNames;
    for (const BuiltInSize& s : builtInSizes())
        sizeNames << s.name;
    if (const QString why = nameRefusal(t.name, sizeNames); !why.isEmpty())
        return DbError::make(0, why, DbError::Kind::Refused);
    // Checked against no size names, since t.size is itself the name of a size and may be a
    // built-in one. The other rules hold for it because its measures are stored with it as their
    // type.
    if (const QString why = nameRefusal(t.size, {}); !why.isEmpty())
        return DbError::make(0, why, DbError::Kind::Refused);

    return inTransaction(m_db, [&]() -> Status {
        auto admin = storedrights::isAdministrator(m_db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return DbError::make(0, QStringLiteral("Only an administrator can save a label template."),
                                 DbError::Kind::Refused);
        if (auto c = m_db.exec(ClaimTemplate, {t.name}); !c)
            return c.error();
        if (auto h = m_db.select(HoldTemplate, {t.name}); !h)
            return h.error();
        if (auto s = writeRow(m_db, settingtypes::LabelSize, t.name, t.size); !s)
            return s;
        if (auto s = writeRow(m_db, settingtypes::BarcodeSize, t.name, t.barcodeSize); !s)
            return s;

        // Fields taken out of the template go with their places, so they are not printed again.
        auto stored = m_db.select(FieldRows, {t.name});
        if (!stored)
            return stored.error();
        // Captions are compared in lower case throughout, so a change of letter case alone does
        // not count as a field removed and another added.
        QSet<QString> kept;
        for (const FieldPlace& f : t.fields)
            kept.insert(f.caption.toLower());
        QSet<QString> present;
        // With "Model Name" kept and the rows "Model Name", "Specification" and "model name"
        // stored, the first row stays and is noted as present. The second is deleted along with
        // its X and Y rows. The third is deleted as a duplicate, but the places are left, because
        // the row that stays uses them.
        for (const auto& row : stored->rows) {
            const QString caption = row[1].toString();
            if (kept.contains(caption.toLower()) && !present.contains(caption.toLower())) {
                present.insert(caption.toLower());
                continue;
            }
            if (auto d = m_db.exec(DeleteRow, {row[0]}); !d)
                return d.error();
            if (kept.contains(caption.toLower()))
                continue;  // a second row of a kept field
            for (const char* axis : {"X", "Y"}) {
                auto places = m_db.select(RowsOf, {t.name, caption + QLatin1String(axis)});
                if (!places)
                    return places.error();
                // Deletes each row found and not just the first, as an older duplicate left behind
                // would supply a place again if the field came back.
                for (const auto& p : places->rows)
                    if (auto d = m_db.exec(DeleteRow, {p[0]}); !d)
                        return d.error();
            }
        }
        for (const FieldPlace& f : t.fields) {
            if (!present.contains(f.caption.toLower())) {
                if (auto ins = m_db.exec(InsertRow, {QString(settingtypes::LabelField), t.name, f.caption}); !ins)
                    return ins.error();
                // Noted so that a caption listed twice in the template gets one row; the later
                // entry's place then overwrites the earlier one's.
                present.insert(f.caption.toLower());
            }
            if (auto s = writeRow(m_db, t.name, f.caption + QLatin1Char('X'), QString::number(f.x)); !s)
                return s;
            if (auto s = writeRow(m_db, t.name, f.caption + QLatin1Char('Y'), QString::number(f.y)); !s)
                return s;
        }

        // These rows are stored under the size's name, so they are shared by the templates that
        // use that size, and saving one changes the measures for the others. An empty text is
        // skipped: it keeps the stored figure and does not clear it.
        const std::pair<const char*, const QString*> rows[] = {{"BorderX", &size.borderX}, {"BorderY", &size.borderY},
                                                               {"Height", &size.height},   {"Width", &size.width},
                                                               {"Across", &size.across},   {"Down", &size.down}};
        for (const auto& [rowName, text] : rows)
            if (!text->isEmpty())
                if (auto s = writeRow(m_db, t.size, QLatin1String(rowName), *text); !s)
                    return s;
        return okStatus();
    });
}

}  // namespace labels
