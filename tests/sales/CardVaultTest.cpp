/*
 * Tests how the card vault gets its key file and what it can do without one. Different
 * workstations are played by different key paths in a temporary directory, all over the same
 * database. A plain open may make a key and a settings row, while opening to read makes neither.
 * Numbers sealed through one vault are then unsealed through another to show whether both hold the
 * same key.
 */
#include "sales/rules/CardVault.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using sales::CardVault;

class CardKey : public ::testing::Test {
protected:
    TestDatabase t;
    QTemporaryDir home;
    // Gives just the path and makes no directory, so the copy test must call mkpath first.
    QString keyFile(const char* workstation) { return QDir(home.path()).filePath(QLatin1String(workstation) + "/card.key"); }
};

TEST_F(CardKey, TheFirstWorkstationMakesAKeyReadableByItsUserOnly)
{
    auto v = CardVault::open(t.db(), keyFile("one"));
    ASSERT_TRUE(v.ok());
    ASSERT_TRUE(v->ready());
    EXPECT_EQ(QFile::permissions(keyFile("one")) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QString sealed = v->seal("4929123412341234");
    EXPECT_FALSE(sealed.contains("1234"));
    EXPECT_EQ(v->unseal(sealed), QString("4929123412341234"));
    EXPECT_EQ(Rows(t.db()).count("settings"), 1);
}

TEST_F(CardKey, AWorkstationWithoutTheKeyIsToldHowToInstallItAndOneWithACopyReadsTheNumbers)
{
    auto first = CardVault::open(t.db(), keyFile("one"));
    const QString sealed = first->seal("4929123412341234");

    auto second = CardVault::open(t.db(), keyFile("two"));
    ASSERT_TRUE(second.ok());
    // A missing key is a state and not an error: the open succeeds, and problem() holds the text
    // for the user.
    EXPECT_FALSE(second->ready());
    EXPECT_TRUE(second->problem().contains(QDir::toNativeSeparators(keyFile("two"))));
    EXPECT_FALSE(second->unseal(sealed));
    EXPECT_FALSE(QFile::exists(keyFile("two")));

    QDir().mkpath(QFileInfo(keyFile("two")).absolutePath());
    ASSERT_TRUE(QFile::copy(keyFile("one"), keyFile("two")));
    auto copied = CardVault::open(t.db(), keyFile("two"));
    ASSERT_TRUE(copied->ready());
    EXPECT_EQ(copied->unseal(sealed), QString("4929123412341234"));
}

TEST_F(CardKey, AVaultOpenedOnlyToReadNeverMakesAKey)
{
    auto none = CardVault::openToRead(t.db(), keyFile("one"));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->ready());
    EXPECT_FALSE(QFile::exists(keyFile("one")));
    EXPECT_EQ(Rows(t.db()).count("settings"), 0);

    // This vault ends with the statement, so the reader below has to work from the key file and
    // the database.
    const QString sealed = CardVault::open(t.db(), keyFile("one"))->seal("4929123412341234");
    auto reader = CardVault::openToRead(t.db(), keyFile("one"));
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader->unseal(sealed), QString("4929123412341234"));
}

// A template saved as "card_key" before that name was refused left its position rows under the
// card key's Type; they are not the key, and card numbers are still stored.
TEST_F(CardKey, ATemplateOnceSavedUnderTheKeysNameDoesNotTurnCardStorageOff)
{
    Rows(t.db()).setting(QStringLiteral("card_key"), QStringLiteral("ManufacturerX"), QStringLiteral("1440"));
    auto v = CardVault::open(t.db(), keyFile("one"));
    ASSERT_TRUE(v.ok());
    EXPECT_TRUE(v->ready()) << v->problem().toStdString();
    auto again = CardVault::open(t.db(), keyFile("one"));
    EXPECT_TRUE(again->ready()) << again->problem().toStdString();
    auto reader = CardVault::openToRead(t.db(), keyFile("one"));
    EXPECT_TRUE(reader->ready()) << reader->problem().toStdString();
}

TEST(CardNumber, IsMaskedToItsLastFourDigits)
{
    // Sixteen digits become twelve stars and the last four; "123" has no more than four digits and
    // comes back unchanged.
    EXPECT_EQ(CardVault::masked("4929123412341234"), "************1234");
    EXPECT_EQ(CardVault::masked("123"), "123");
}

}  // namespace
