#include "CommandFixture.h"

#include "IGeneralUtility.h"

namespace {

// Every byte and the characters that mean something in a line survive a field's round trip,
// and the encoded field holds none of the separators or line ends.
TEST(FieldEncoding, EveryByteSurvivesARoundTrip) {
    QStringList samples;
    for (int code = 0; code <= 255; ++code)
        samples.append(QString(QChar(code)) + QStringLiteral("x") + QString(QChar(code)));
    samples += {QStringLiteral("%"),
                QStringLiteral("%2C"),
                QStringLiteral(","),
                QStringLiteral("|"),
                QStringLiteral("\""),
                QStringLiteral("\r"),
                QStringLiteral("\n"),
                QStringLiteral(" "),
                QStringLiteral(" a, b | \"c\"\r\n%"),
                QString()};
    for (const QString& sample : samples) {
        const QString encoded = IGeneralUtility::EncodeField(sample);
        EXPECT_EQ(IGeneralUtility::DecodeField(encoded), sample) << sample.toStdString();
        for (const QChar forbidden : {QChar(','), QChar('|'), QChar('\r'), QChar('\n')})
            EXPECT_FALSE(encoded.contains(forbidden)) << sample.toStdString();
        for (const QChar c : encoded)
            EXPECT_LE(c.unicode(), 0xFF); // stays 8-bit
    }
}

// A name travels as ISO 8859-1 bytes, one byte a character.
TEST_F(CommandFixture, NamesTravelAsEightBitText) {
    splits.Settings().CartGroup(12)->SetGroupName(QString::fromLatin1("Caf\xe9 \xff, 50%"));
    const Outcome outcome = send("GET CG IN,12", 'A');
    ASSERT_EQ(outcome.answers.size(), 1);
    EXPECT_EQ(outcome.answers[0], QString::fromLatin1("SET CG IN,12,30,30,Caf\xe9 \xff%2C 50%25"));
    const QString name = outcome.answers[0].section(',', 4);
    EXPECT_EQ(IGeneralUtility::DecodeField(name), QString::fromLatin1("Caf\xe9 \xff, 50%"));
}

} // namespace
