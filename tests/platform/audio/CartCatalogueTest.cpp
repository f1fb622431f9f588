#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cCartCatalogue.h"

#include "ThreadCpuTimer.h"

#include <gtest/gtest.h>

namespace {

CartRecord fullRecord(const QString& reference) {
    CartRecord record;
    record.Reference = reference;
    record.File = QStringLiteral("Adverts/Bread Spot.wav");
    record.Title = QStringLiteral("Bread, fresh = daily");
    record.ExtraText1 = QStringLiteral("Baker's");
    record.ExtraText2 = QStringLiteral("50% off");
    record.IntroEnd = 2.5f;
    record.ExtroPoint = 27.25f;
    record.EndType = 3;
    record.LinkedCarts = QStringLiteral("0002,0003");
    record.StartCommand = QStringLiteral("LIGHT ON");
    record.Actions.insert(224, {101, 1});
    record.Actions.insert(18, {7, 0});
    record.Value1 = 1.5f;
    record.BackColour = 0xFF8000;
    record.ForeColour = 16777215;
    return record;
}

void expectSameRecord(const CartRecord& actual, const CartRecord& expected) {
    EXPECT_EQ(actual.Reference, expected.Reference);
    EXPECT_EQ(actual.File, expected.File);
    EXPECT_EQ(actual.Title, expected.Title);
    EXPECT_EQ(actual.ExtraText1, expected.ExtraText1);
    EXPECT_EQ(actual.ExtraText2, expected.ExtraText2);
    EXPECT_FLOAT_EQ(actual.IntroEnd, expected.IntroEnd);
    EXPECT_FLOAT_EQ(actual.ExtroPoint, expected.ExtroPoint);
    EXPECT_EQ(actual.EndType, expected.EndType);
    EXPECT_EQ(actual.LinkedCarts, expected.LinkedCarts);
    EXPECT_EQ(actual.StartCommand, expected.StartCommand);
    EXPECT_FLOAT_EQ(actual.Value1, expected.Value1);
    EXPECT_EQ(actual.BackColour, expected.BackColour);
    EXPECT_EQ(actual.ForeColour, expected.ForeColour);
    ASSERT_EQ(actual.Actions.keys(), expected.Actions.keys());
    for (const int event : expected.Actions.keys()) {
        EXPECT_EQ(actual.Actions[event].HardwareLine, expected.Actions[event].HardwareLine);
        EXPECT_EQ(actual.Actions[event].State, expected.Actions[event].State);
    }
}

TEST(CartCatalogue, EveryValueOfARecordSurvivesTheFileAndThePackageText) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
    ASSERT_TRUE(cCartCatalogue(path).Store(fullRecord(QStringLiteral("0001"))));

    const std::optional<CartRecord> stored = cCartCatalogue(path).Record(QStringLiteral("0001"));
    ASSERT_TRUE(stored.has_value());
    expectSameRecord(*stored, fullRecord(QStringLiteral("0001")));

    const QString text = cCartCatalogue::ToText(fullRecord(QStringLiteral("0001")));
    expectSameRecord(cCartCatalogue::FromText(text, QStringLiteral("0042")),
                     fullRecord(QStringLiteral("0042")));
}

TEST(CartCatalogue, NamesOfAHandEditedFileMatchRegardlessOfCaseAndTheFirstCounts) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
    TestFiles::write(path, "[0007]\r\nfile=a.wav\r\nTITLE=First\r\nTitle=Second\r\n"
                           "action224 = 12 , 1\r\nActionX=broken\r\nEndType=2 \r\n");
    const std::optional<CartRecord> record = cCartCatalogue(path).Record(QStringLiteral("0007"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->File, "a.wav");
    EXPECT_EQ(record->Title, "First");
    EXPECT_EQ(record->EndType, 2);
    ASSERT_EQ(record->Actions.keys(), QList<int>{224});
    EXPECT_EQ(record->Actions[224].HardwareLine, 12);
    EXPECT_EQ(record->Actions[224].State, 1);
}

// The catalogue file is parsed once: a large store answers its first look-up at once. The
// bound only catches a reader that searches the whole file again for every cart.
TEST(CartCatalogue, ALargeCatalogueIsReadInOnePass) {
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/Carts.ini");
    QByteArray file = "[Store]\r\nFolder=Audio\r\n";
    for (int cart = 1; cart <= 20000; ++cart) {
        const QByteArray reference = QByteArray::number(cart).rightJustified(5, '0');
        file += "[" + reference + "]\r\nFile=" + reference + ".wav\r\nTitle=Cart " + reference +
                "\r\nEndType=1\r\n";
    }
    TestFiles::write(path, file);
    cCartCatalogue catalogue(path);
    ThreadCpuTimer timer;
    const std::optional<CartRecord> last = catalogue.Record(QStringLiteral("20000"));
    const qint64 elapsed = timer.elapsed();
    RecordProperty("elapsed_ms", QString::number(elapsed).toStdString());
    EXPECT_LT(elapsed, 10000);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->Title, "Cart 20000");
    EXPECT_EQ(catalogue.Record(QStringLiteral("00001"))->File, "00001.wav");
    EXPECT_FALSE(catalogue.Contains(QStringLiteral("Store")));
}

} // namespace
