#include "MonitorElementReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kStatus = QStringLiteral("<Control cmd=\"STATUS?\" />");
const QString kStatusElement = QStringLiteral("<Control cmd=\"STATUS?\" ");

// Everything the reader took and dropped over several pieces.
struct Totals {
    QStringList elements;
    QString noise;
    QList<LineFramer::Piece> overLong;
};

Totals takeInPieces(MonitorElementReader& reader, const QString& text, qsizetype piece) {
    Totals totals;
    for (qsizetype at = 0; at < text.size(); at += piece) {
        const MonitorElementReader::Taken taken = reader.Take(text.mid(at, piece));
        totals.elements += taken.elements;
        totals.noise += taken.noise;
        totals.overLong += taken.overLong;
    }
    return totals;
}

// An element of exactly that many characters, its "/>" included.
QString elementOf(qsizetype length) {
    const QString head = QStringLiteral("<Control cmd=\"NOTE\" text=\"");
    const QString tail = QStringLiteral("\" />");
    return head + QString(length - head.size() - tail.size(), 'x') + tail;
}

TEST(MonitorElementReader, WholeRunsOfControlElementsAreTaken) {
    MonitorElementReader reader(Qt::CaseInsensitive);
    EXPECT_EQ(reader.Take(kStatus).elements, QStringList{kStatusElement});
    EXPECT_TRUE(reader.Buffer().isEmpty());
    // A trailing CR LF is not answered, and the buffer keeps growing until it ends in "/>".
    EXPECT_TRUE(reader.Take(kStatus + "\r\n").elements.isEmpty());
    EXPECT_EQ(reader.Buffer(), kStatus + "\r");
    EXPECT_EQ(reader.Take("<control cmd=\"X\" />").elements.size(), 2);
    // Backspaces delete the character before them.
    EXPECT_EQ(reader.Take(QString("\b<Control cmd=\"A\"x\b />")).elements,
              QStringList{"<Control cmd=\"A\" "});
}

TEST(MonitorElementReader, LetterCaseOfTheStartIsTheCallers) {
    MonitorElementReader exact(Qt::CaseSensitive);
    EXPECT_TRUE(exact.Take("<control cmd=\"STATUS?\" />").elements.isEmpty());
    EXPECT_EQ(exact.Take(kStatus).noise, "<control cmd=\"STATUS?\" />");
}

// What comes before an element's start is dropped with the next element, so that it never
// keeps later requests from being answered; text that starts none waits within the bound.
TEST(MonitorElementReader, WhatComesBeforeAnElementIsDropped) {
    MonitorElementReader reader(Qt::CaseInsensitive);
    EXPECT_TRUE(reader.Take("\r").elements.isEmpty());
    EXPECT_EQ(reader.Buffer(), "\r");
    const MonitorElementReader::Taken taken = reader.Take("junk" + kStatus);
    EXPECT_EQ(taken.elements, QStringList{kStatusElement});
    EXPECT_EQ(taken.noise, "\rjunk");

    EXPECT_GT(reader.Take(QString(20000, 'j') + "<Cont").noise.size(), 19000);
    EXPECT_LE(reader.Buffer().size(), MonitorElementReader::kMaxElement);
    EXPECT_EQ(reader.Take("rol cmd=\"STATUS?\" />").elements, QStringList{kStatusElement});
}

// Requests that come faster than they are read arrive in pieces that end inside an element:
// every one is taken, whatever the pieces.
TEST(MonitorElementReader, ElementsSplitOverPiecesAreTakenWhole) {
    const QString run = kStatus.repeated(2500);
    for (const qsizetype piece : {1, 7, 1000, 1024, 5000}) {
        MonitorElementReader reader(Qt::CaseInsensitive);
        const Totals totals = takeInPieces(reader, run, piece);
        EXPECT_EQ(totals.elements.size(), 2500) << piece;
        EXPECT_TRUE(reader.Buffer().isEmpty()) << piece;
    }
}

struct OverLongCase {
    qsizetype length;
    qsizetype piece; // 0: in one piece
};

class OverLongElement : public testing::TestWithParam<OverLongCase> {};

// One element too long, then ten requests: the long one is dropped whole, every request is taken.
TEST_P(OverLongElement, IsDroppedAndTheRequestsAfterItAreTaken) {
    const OverLongCase c = GetParam();
    const QString text = kStatus + elementOf(c.length) + kStatus.repeated(10);
    MonitorElementReader reader(Qt::CaseInsensitive);
    const Totals totals = takeInPieces(reader, text, c.piece > 0 ? c.piece : text.size());
    EXPECT_EQ(totals.elements, QStringList(11, kStatusElement));
    // Told whole, however it came: its whole length and its first characters.
    ASSERT_EQ(totals.overLong.size(), 1);
    EXPECT_EQ(totals.overLong[0].length, c.length);
    EXPECT_TRUE(
        totals.overLong[0].text.startsWith(QStringLiteral("<Control cmd=\"NOTE\" text=\"xx")))
        << totals.overLong[0].text.toStdString();
    EXPECT_TRUE(totals.noise.isEmpty()) << totals.noise.left(40).toStdString();
    EXPECT_TRUE(reader.Buffer().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OverLongElement,
    testing::Values(OverLongCase{4097, 0}, OverLongCase{4097, 1024}, OverLongCase{4097, 100},
                    OverLongCase{4097, 1}, OverLongCase{6000, 0}, OverLongCase{6000, 1024},
                    OverLongCase{6000, 100}, OverLongCase{6000, 1}, OverLongCase{100000, 1024}),
    [](const testing::TestParamInfo<OverLongCase>& info) {
        return std::to_string(info.param.length) + "In" +
               (info.param.piece > 0 ? std::to_string(info.param.piece) : "OneWrite");
    });

TEST(MonitorElementReader, AnElementOfTheLongestLengthIsTaken) {
    MonitorElementReader reader(Qt::CaseInsensitive);
    const QString longest = elementOf(MonitorElementReader::kMaxElement);
    const Totals totals = takeInPieces(reader, longest + kStatus, 1024);
    EXPECT_EQ(totals.elements, QStringList({longest.chopped(2), kStatusElement}));
    EXPECT_TRUE(totals.overLong.isEmpty());
}

} // namespace
