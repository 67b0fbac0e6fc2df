#include "core/SettingsTypes.h"
#include "core/db/NamedQuery.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The Types a statement on the settings table names in its text: compared (Type = 'x',
// Type IN ('x', 'y')) or written (INSERT INTO settings (Type, ...) VALUES ('x', ...)).
QSet<QString> typesNamedBy(const QString& sql)
{
    QSet<QString> types;
    if (!sql.contains(QRegularExpression(QStringLiteral("\\bsettings\\b"), QRegularExpression::CaseInsensitiveOption)))
        return types;
    static const QRegularExpression compared(QStringLiteral(R"(\bType\s*=\s*'([^']*)')"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression listed(QStringLiteral(R"(\bType\s+IN\s*\(([^)]*)\))"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inserted(
        QStringLiteral(R"(INSERT\s+INTO\s+settings\s*\(([^)]*)\)\s*VALUES\s*\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto m = compared.globalMatch(sql); m.hasNext();)
        types.insert(m.next().captured(1));
    for (auto m = listed.globalMatch(sql); m.hasNext();)
        for (auto q = quoted.globalMatch(m.next().captured(1)); q.hasNext();)
            types.insert(q.next().captured(1));
    for (auto m = inserted.globalMatch(sql); m.hasNext();) {
        const auto match = m.next();
        const QStringList columns = match.captured(1).split(QLatin1Char(','));
        const QStringList values = match.captured(2).split(QLatin1Char(','));
        for (int i = 0; i < columns.size() && i < values.size(); ++i) {
            const QString value = values[i].trimmed();
            if (columns[i].trimmed().compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0 &&
                value.startsWith(QLatin1Char('\'')))
                types.insert(value.mid(1, value.size() - 2));
        }
    }
    return types;
}

}  // namespace

// Every Type the program's statements name is one a label template may not take, so a Type
// added to a statement without adding it to the list fails here.
TEST(SettingsTypes, EveryTypeAStatementNamesIsReserved)
{
    QSet<QString> named;
    for (const NamedQuery* q : allNamedQueries())
        for (Engine e : {Engine::SQLite, Engine::PostgreSQL})
            for (const QString& type : typesNamedBy(q->text(e))) {
                EXPECT_TRUE(settingtypes::isReserved(type)) << q->key().toStdString() << " reads the Type '"
                                                            << type.toStdString() << "', which is not reserved";
                named.insert(type);
            }
    // The reading above finds what it looks for: the one-row Types' upsert names them all.
    for (const char* t : {"Template", "SageODBC", "Default_Tax_Code", "EPOS", "Tax_Code", "Credit_Term"})
        EXPECT_TRUE(named.contains(QLatin1String(t))) << t;
}
