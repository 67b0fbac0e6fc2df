/*
 * Checks the credential cipher against fixed results and by enciphering and deciphering again. An
 * enciphered text is an eight-digit prefix, 31415926 plus a counter, followed by one character for
 * each plain character. The counter goes into the key, so when a cipher text would hold NUL, TAB,
 * LF or CR another counter gives a different one, and the prefix tells deciphering which counter
 * was taken. Further tests cover the Windows-1252 conversion, the two failures and RC4 on its own.
 */
#include "shell/rules/CredentialCipher.h"

#include <gtest/gtest.h>

namespace {

struct Vector {
    const char* name;
    QString plain;
    QString passPhrase;
    QString prefix;     // the counter prefix expected
    QByteArray cipher;  // the cipher bytes expected (hex), as Windows-1252
};

// Worked out with an independent MD5/RC4 implementation from the scheme: key = first five
// bytes of MD5(pass phrase & counter) + eleven zero bytes; offset string "31415926".
const Vector kVectors[] = {
    {"Short", QStringLiteral("ABC"), QString(), QStringLiteral("31415926"), "b3c444"},
    {"Name", QStringLiteral("ORVANTA ADMIN"), QString(), QStringLiteral("31415926"), "bdd4519f25c1b7117462f11c89"},
    {"Empty", QString(), QString(), QStringLiteral("31415926"), ""},
    {"CodePage", QStringLiteral("Café €"), QStringLiteral("secret"), QStringLiteral("31415926"), "f56c2093307c"},
    {"OtherPassPhrase", QStringLiteral("ABC"), QStringLiteral("Brackwell Ltd"), QStringLiteral("31415926"), "56d5b7"},
    // Counter 0 would give a TAB, a NUL, a LF, a CR: counter 1 is taken.
    {"SkipsTab", QStringLiteral("AAAAAAA8"), QString(), QStringLiteral("31415927"), "573c36d51e448a4d"},
    {"SkipsNul", QStringLiteral("AAAAAAAA5"), QString(), QStringLiteral("31415927"), "573c36d51e448a3401"},
    {"SkipsLf", QStringLiteral("AAAAAAAAAAA_"), QString(), QStringLiteral("31415927"), "573c36d51e448a34757b8188"},
    {"SkipsCr", QStringLiteral("AAAAAAAAAAAX"), QString(), QStringLiteral("31415927"), "573c36d51e448a34757b818f"},
};

class CipherVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(CipherVectors, EnciphersToTheExpectedBytesAndBack)
{
    const Vector& v = GetParam();
    const auto enc = cipher::encryptWithCSP(v.plain, v.passPhrase);
    ASSERT_TRUE(enc.ok());
    // RC4 keeps the length, so only the prefix is added: "ABC" gives 8 + 3 = 11 characters.
    EXPECT_EQ(enc->size(), v.plain.size() + 8);
    EXPECT_EQ(enc->left(8), v.prefix);
    // The cipher is held as text; toAnsi turns each character back into its byte before the hex
    // comparison.
    EXPECT_EQ(cipher::toAnsi(enc->mid(8)).toHex(), v.cipher);
    for (QChar c : enc->mid(8))
        EXPECT_FALSE(c == QChar(0) || c == QChar(9) || c == QChar(10) || c == QChar(13));

    EXPECT_EQ(*cipher::encryptWithCSP(v.plain, v.passPhrase), *enc) << "the same text always enciphers the same";
    const auto dec = cipher::decryptWithCSP(*enc, v.passPhrase);
    ASSERT_TRUE(dec.ok());
    EXPECT_EQ(*dec, v.plain);
}

INSTANTIATE_TEST_SUITE_P(Cipher, CipherVectors, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cipher, CounterZeroOfTheSkippingCasesHoldsTheExcludedCharacter)
{
    // The plain texts of the four Skips rows above, each with the character code its cipher holds
    // under counter 0. The pass phrase there is empty, so the key text for counter 0 is just "0".
    const QPair<QString, int> cases[] = {{QStringLiteral("AAAAAAA8"), 9},
                                         {QStringLiteral("AAAAAAAA5"), 0},
                                         {QStringLiteral("AAAAAAAAAAA_"), 10},
                                         {QStringLiteral("AAAAAAAAAAAX"), 13}};
    for (const auto& [plain, excluded] : cases)
        EXPECT_TRUE(cipher::encryptDecrypt(plain, QStringLiteral("0")).contains(QChar(excluded))) << qPrintable(plain);
}

TEST(Cipher, EveryCharacterOfTheCodePageSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cipher::fromAnsi(all);
    EXPECT_EQ(cipher::toAnsi(text), all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    // Windows-1252 assigns nothing to 0x81; it maps to the control character of the same number,
    // so the byte is not lost on the way back.
    EXPECT_EQ(text[0x81], QChar(0x0081));

    // Pieces of 16 keep a usable counter easy to find: with 4 of 256 byte values excluded, about
    // 78 in 100 counters pass. All 256 characters at once would pass with fewer than 2 in 100.
    for (int from = 0; from < 256; from += 16) {
        const QString chunk = text.mid(from, 16);
        const auto enc = cipher::encryptWithCSP(chunk, QStringLiteral("pass"));
        ASSERT_TRUE(enc.ok());
        EXPECT_EQ(*cipher::decryptWithCSP(*enc, QStringLiteral("pass")), chunk);
    }
}

TEST(Cipher, ADifferentPassPhraseGivesADifferentTextThatDoesNotDecipher)
{
    const QString a = *cipher::encryptWithCSP(QStringLiteral("MANAGER"), QString());
    const QString b = *cipher::encryptWithCSP(QStringLiteral("MANAGER"), QStringLiteral("Brackwell Ltd"));
    EXPECT_NE(a, b);
    // A wrong pass phrase is not reported as an error; it shows only in the text that comes out.
    EXPECT_NE(*cipher::decryptWithCSP(b, QString()), QStringLiteral("MANAGER"));
}

TEST(Cipher, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(cipher::toAnsi(QStringLiteral("Ł€")), QByteArray("?\x80"));
}

TEST(Cipher, TellsTheFirstCharacterTheCodePageCannotKeep)
{
    EXPECT_EQ(cipher::firstOutsideCodePage(QStringLiteral("Ÿ€ƒÿ µ")), QString());
    EXPECT_EQ(cipher::firstOutsideCodePage(QStringLiteral("ABΓΔ")), QStringLiteral("Γ"));
    // The small ƒ is in the code page but its capital is not, so upper-casing a text can take it
    // out of the page.
    EXPECT_EQ(cipher::firstOutsideCodePage(QStringLiteral("Ƒ")), QStringLiteral("Ƒ"));
    // This character takes two QChars; both halves must come back together.
    EXPECT_EQ(cipher::firstOutsideCodePage(QStringLiteral("x😀y")), QStringLiteral("😀"));
}

TEST(Cipher, ATextNoCounterCanEncipherFailsCleanly)
{
    // Far longer than a name: every counter's cipher holds an excluded character. Trying all
    // ninety-nine million counters would take hours.
    const auto r = cipher::encryptWithCSP(QString(10000, QLatin1Char('A')), QString());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, cipher::kErrorNumber);
    EXPECT_EQ(r.error().description, QStringLiteral("This Data cannot be successfully encrypted"));
}

TEST(Cipher, EveryNameOfTheLongestKeptLengthEnciphers)
{
    for (int i = 0; i < 2000; ++i) {
        // Pads the number with N to 20 characters, the most a user name keeps: 7 becomes nineteen
        // N's and a 7.
        const QString name = QStringLiteral("%1").arg(i, 20, 10, QLatin1Char('N'));
        const auto enc = cipher::encryptWithCSP(name, QString());
        ASSERT_TRUE(enc.ok()) << qPrintable(name);
        EXPECT_EQ(*cipher::decryptWithCSP(*enc, QString()), name);
    }
}

TEST(Cipher, ATextShorterThanThePrefixIsRefused)
{
    // Seven characters, one short of the prefix.
    const auto r = cipher::decryptWithCSP(QStringLiteral("3141592"), QString());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, 5);
}

TEST(Cipher, RC4MatchesThePublishedVectors)
{
    EXPECT_EQ(cipher::rc4("Key", "Plaintext").toHex(), QByteArray("bbf316e8d940af0ad3"));
    EXPECT_EQ(cipher::rc4("Wiki", "pedia").toHex(), QByteArray("1021bf0420"));
}

}  // namespace
