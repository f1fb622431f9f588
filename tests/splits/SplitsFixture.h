#pragma once

#include "AdvertLog_FN.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "ISplitDisplay.h"
#include "ISplitSettingsDialog.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Records which windows were redrawn.
class RecordingDisplay : public ISplitDisplay {
public:
    QList<bool> redrawn; // JumpToCurrentBreak of each redraw
    void CheckForFutureLogFiles() override {}
    void UpdateLogDisplay(bool jumpToCurrentBreak) override { redrawn.append(jumpToCurrentBreak); }
};

// A settings dialog that records for which split it was shown and answers as told.
class FakeSplitSettingsDialog : public ISplitSettingsDialog {
public:
    std::function<bool(cSplit&)> answer = [](cSplit&) { return false; };
    QList<int> shownFor;

    bool DisplaySettings(cSplit& split) override {
        shownFor.append(split.SplitNumber());
        return answer(split);
    }
};

// A profile "Test" under the test's data root, a split collection with twelve players (all
// empty), twelve cart players and an item store, and a settings dialog that cancels.
class SplitsFixture : public testing::Test {
public:
    static constexpr const char* kProfile = "Test";
    // 15 November 2010, the day of the fixture's logs.
    static std::int32_t logDay() { return SDDateTime::fromDate(QDate(2010, 11, 15)).Day; }

protected:
    void SetUp() override {
        Clock::setManual(QDateTime(QDate(2010, 11, 15), QTime(9, 0)));
        splits.SetEngine({&players, &audioSettings, &store});
        cSplits::Links links;
        links.SplitSettingsDialog = &dialog;
        splits.SetLinks(links);
    }

    // Split n (1 to 4) gets the window; the other links stay.
    void setDisplay(int splitNumber, ISplitDisplay* display) {
        cSplits::Links links = splits.GetLinks();
        links.SplitDisplays[static_cast<size_t>(splitNumber - 1)] = display;
        splits.SetLinks(links);
    }

public:
    static QString profileFolder() { return ProfileIni::ProfileFolder(kProfile); }
    static QString sourceFolder() { return DataRoot::root() + QStringLiteral("/Source"); }

    static void writeIni(const QString& path, const QList<QStringList>& entries) {
        IniFile ini(path);
        ASSERT_TRUE(ini.load());
        for (const QStringList& entry : entries)
            ini.writeString(entry[0], entry[1], entry[2]);
        ASSERT_TRUE(ini.save());
    }

    // A configured split: source folder, prefix AD, the chain code given.
    static void configureSplit(int number, const QString& chainCode,
                               const QList<QStringList>& more = {}) {
        QList<QStringList> entries{
            {"LogFiles", "SourceDirectory", sourceFolder()},
            {"LogFiles", "Prefix", "AD"},
            {"General", "TXChainCode", chainCode},
        };
        entries += more;
        writeIni(profileFolder() + QStringLiteral("/Split%1.ini").arg(number), entries);
    }

    static void writeLines(const QString& path, const QStringList& lines,
                           const QByteArray& lineEnd = "\r\n") {
        QByteArray content;
        for (const QString& line : lines)
            content += line.toLatin1() + lineEnd;
        TestFiles::write(path, content);
    }

    static QStringList readLines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        QString text = QString::fromLatin1(file.readAll());
        EXPECT_TRUE(text.isEmpty() || text.endsWith(QLatin1String("\r\n"))) << path.toStdString();
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }

    // Long enough before the clock not to count as still being written.
    static QDateTime settled() { return Clock::now().addSecs(-600); }

    static QString line(const char* time, const char* chain, const char* cart, const char* title,
                        float length, const char* reference = "") {
        return AdvertLog_FN::MakeAdLogLine(time, chain, cart, title, reference, length).value();
    }

protected:
    bool loadProfile(int numberSplits) {
        splits.Settings().SetNumberSplits(static_cast<std::int16_t>(numberSplits));
        return splits.LoadProfile(kProfile);
    }

    FakeEngine::Players players{12};
    FakeAudioSettings audioSettings{12};
    FakeEngine::ItemStore store;
    FakeSplitSettingsDialog dialog;
    cSplits splits;
};
