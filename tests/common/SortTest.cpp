/*
 * Tests modSorts::ShellSort on spans of records of several sizes, using three-way comparators that
 * return negative, zero or positive, and tests the CompareDoubles and CompareLongs comparators
 * themselves. The checks cover sorted order under the comparator, every record moved whole
 * (compared as byte-for-byte multisets), no comparison for zero or one element, and no exchange
 * when the input is already in order.
 */
#include "QtPrinters.h"
#include "modSorts.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// The import's records: a 32-bit time and what belongs to it.
struct TimedRecord {
    std::int32_t time;
    std::int32_t line;
};

struct WideRecord {
    double key;
    std::array<char, 37> payload; // an odd size: moves must carry every byte
};

struct TinyRecord {
    std::uint8_t key;
};

// Orders records by time alone, so line shows where each record ends up.
int byTime(const TimedRecord& a, const TimedRecord& b) {
    return modSorts::CompareLongs(a.time, b.time);
}

// The line field travels with its time, which shows that records are swapped whole.
TEST(ShellSort, TwoRecordsChangePlacesWhole) {
    std::vector<TimedRecord> records{{5000, 1}, {1000, 2}};
    modSorts::ShellSort(std::span(records), byTime);
    EXPECT_EQ(records[0].time, 1000);
    EXPECT_EQ(records[0].line, 2);
    EXPECT_EQ(records[1].time, 5000);
    EXPECT_EQ(records[1].line, 1);
}

// The counter proves that empty and one-element spans return without a single comparison.
TEST(ShellSort, NoOrOneElementIsNeitherComparedNorMoved) {
    int comparisons = 0;
    const auto counting = [&](const TimedRecord& a, const TimedRecord& b) {
        ++comparisons;
        return byTime(a, b);
    };
    std::vector<TimedRecord> none;
    modSorts::ShellSort(std::span(none), counting);
    std::vector<TimedRecord> one{{7, 9}};
    modSorts::ShellSort(std::span(one), counting);
    EXPECT_EQ(comparisons, 0);
    EXPECT_EQ(one[0].line, 9);
}

// Sorted output, every record kept whole, for many sizes including those around the gaps.
template <typename Record, typename MakeKey, typename Compare>
void checkSorts(MakeKey makeKey, Compare compare, int keyRange) {
    // The fixed seed 20 makes the same records on every run, so any failure repeats.
    QRandomGenerator random(20);
    for (int count : {2, 3, 4, 5, 10, 13, 14, 40, 41, 122, 500}) {
        std::vector<Record> records(count);
        for (int i = 0; i < count; ++i) {
            // Zeroing the whole record first clears padding bytes, such as those after
            // WideRecord's 37-byte payload. Without this, memcmp could tell apart records with
            // equal fields.
            std::memset(&records[i], 0, sizeof(Record));
            makeKey(records[i], static_cast<int>(random.bounded(keyRange)), i);
        }
        std::vector<Record> expected = records;
        // expected serves only as the multiset of the original records; its stable order is not
        // checked against the result.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const Record& a, const Record& b) { return compare(a, b) < 0; });
        modSorts::ShellSort(std::span(records), compare);
        for (int i = 0; i + 1 < count; ++i)
            ASSERT_LE(compare(records[i], records[i + 1]), 0) << "count " << count << " at " << i;
        // The same records, whole: compare as multisets of bytes per record.
        const auto bytesLess = [](const Record& a, const Record& b) {
            return std::memcmp(&a, &b, sizeof(Record)) < 0;
        };
        // Sorting both copies by raw bytes puts equal records at equal positions, so an
        // element-by-element memcmp shows that every record came through intact.
        std::sort(expected.begin(), expected.end(), bytesLess);
        std::vector<Record> got = records;
        std::sort(got.begin(), got.end(), bytesLess);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(std::memcmp(&got[i], &expected[i], sizeof(Record)), 0) << "count " << count;
    }
}

TEST(ShellSort, SortsRecordsOfSeveralSizesWithEqualKeysKeptWhole) {
    // Few distinct keys, so many records share one.
    checkSorts<TimedRecord>([](TimedRecord& r, int key, int i) { r = {key, i}; }, byTime, 5);
    checkSorts<WideRecord>(
        [](WideRecord& r, int key, int i) {
            // Keys in quarter steps from 0 to 2.
            r.key = key / 4.0;
            r.payload.fill(static_cast<char>(i));
            // The last payload byte differs from the fill for most i, so a move that drops the
            // tail byte would be caught.
            r.payload.back() = static_cast<char>(i * 7);
        },
        [](const WideRecord& a, const WideRecord& b) {
            return modSorts::CompareDoubles(a.key, b.key);
        },
        9);
    checkSorts<TinyRecord>(
        [](TinyRecord& r, int key, int) { r.key = static_cast<uint8_t>(key); },
        [](const TinyRecord& a, const TinyRecord& b) { return int(a.key) - int(b.key); }, 256);
}

TEST(ShellSort, SortsDoublesIncludingNegativesAndEqualValues) {
    // The values include -0.0 and 0.0, which compare equal, and magnitudes from 1e-300 to 1e300.
    std::vector<double> values{3.5, -1.25, 0.0, 3.5, -0.0, 1e300, -1e-300, 2.0, 2.0, -7.0};
    modSorts::ShellSort(std::span(values), modSorts::CompareDoubles);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.front(), -7.0);
    EXPECT_EQ(values.back(), 1e300);
}

TEST(ShellSort, AlreadySortedInputNeedsNoMove) {
    // With every neighbour in order, the sort must not exchange equal or ordered elements.
    std::vector<TimedRecord> records{{1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}, {3, 5}};
    modSorts::ShellSort(std::span(records), byTime);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(records[i].line, i);
}

struct CompareCase {
    double a;
    double b;
    int expected;
};

// GoogleTest finds this by name to print a failing case as "a vs b".
void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << c.a << " vs " << c.b;
}

class CompareDoubles : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareDoubles, AnswersMinusOneZeroOrOne) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(modSorts::CompareDoubles(c.a, c.b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareDoubles,
                         testing::Values(CompareCase{1, 2, -1}, CompareCase{2, 1, 1},
                                         CompareCase{2, 2, 0}, CompareCase{-0.0, 0.0, 0},
                                         CompareCase{-3, -2, -1}));

TEST(CompareLongs, ComparesTheWholeRangeWithoutOverflow) {
    // INT32_MIN minus INT32_MAX would overflow an int32, yet the answer must still be -1.
    EXPECT_EQ(modSorts::CompareLongs(INT32_MIN, INT32_MAX), -1);
    EXPECT_EQ(modSorts::CompareLongs(INT32_MAX, INT32_MIN), 1);
    EXPECT_EQ(modSorts::CompareLongs(-5, -5), 0);
}

} // namespace
