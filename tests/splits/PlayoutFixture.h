#pragma once

#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "FakePlayoutGeneral.h"
#include "IHardwareOutputs.h"
#include "INetworkMaster.h"
#include "SplitsFixture.h"
#include "cPlayers.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Every line sent and every output switched, in one list in the order they happened:
// "down <line>" to the network, "up <line>" to the master, "line <n> <state>" for one hardware
// line and "misc <state> <data 1>" for the miscellaneous outputs.
class PlayoutJournal : public INetworkMaster, public IHardwareOutputs {
public:
    QStringList entries;
    bool masterAnswers = true;
    // Called with each line that goes up, as it goes.
    std::function<void(const QString&)> onSentUp;

    bool SendMessageToNetwork(const QString& line, std::int32_t destination,
                              bool addToLog) override {
        const bool plain = destination == nrAll && !addToLog;
        entries.append((plain ? QStringLiteral("down ")
                              : QStringLiteral("down[%1,%2] ").arg(destination).arg(addToLog)) +
                       line);
        return true;
    }
    bool SendMessageToMaster(const QString& line) override {
        entries.append(QStringLiteral("up ") + line);
        if (onSentUp)
            onSentUp(line);
        return masterAnswers;
    }
    bool SetHardware(std::int32_t hardwareNo, std::int32_t state) override {
        entries.append(QStringLiteral("line %1 %2").arg(hardwareNo).arg(stateName(state)));
        return true;
    }
    void SetHardwareItem(std::int32_t action, std::int32_t state, std::int32_t actionData1,
                         std::int32_t actionData2, std::int32_t actionData3,
                         std::int32_t actionData4, bool outputsOnly) override {
        const bool misc = action == hwaMiscOutput && actionData2 == kAnyData &&
                          actionData3 == kAnyData && actionData4 == kAnyData && !outputsOnly;
        entries.append(misc ? QStringLiteral("misc %1 %2").arg(stateName(state)).arg(actionData1)
                            : QStringLiteral("item %1 %2 %3 %4 %5 %6 %7")
                                  .arg(action)
                                  .arg(stateName(state))
                                  .arg(actionData1)
                                  .arg(actionData2)
                                  .arg(actionData3)
                                  .arg(actionData4)
                                  .arg(outputsOnly));
    }

    // The entries that start with the prefix.
    QStringList starting(const QString& prefix) const {
        QStringList found;
        for (const QString& entry : entries) {
            if (entry.startsWith(prefix))
                found.append(entry);
        }
        return found;
    }

private:
    static QString stateName(std::int32_t state) {
        static const QStringList names{"off", "on", "flash", "pulse"};
        return state >= 0 && state < names.size() ? names[state] : QString::number(state);
    }
};

// The split collection on the real engine (twelve players on the silent output, driven by the
// manual clock) with generated carts, and a journal in place of the network and the hardware.
class PlayoutFixture : public SplitsFixture {
protected:
    // The day after the fixture's day.
    static std::int32_t nextDay() { return logDay() + 1; }
    static SDDateTime at(const char* time, std::int32_t day = logDay()) {
        return {day, static_cast<float>(QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() /
                                        1000)};
    }
    static QString iso(const char* time, const char* date = "2010-11-15") {
        return QStringLiteral("%1T%2").arg(date, time);
    }

    void SetUp() override {
        SplitsFixture::SetUp();
        AudioTestFiles::UseSilentOutput();
        engine = std::make_unique<cPlayers>(12, cAudioEngine::OutputMode::Silent);
        splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
        playoutGeneral.dataFolder = DataRoot::root() + QStringLiteral("/PlayoutData");
        splits.SetLinks({&journal, &journal, &playoutGeneral, {}, &dialog});
        ASSERT_TRUE(QDir().mkpath(sourceFolder()));
    }
    void TearDown() override {
        engine->Close();
        SplitsFixture::TearDown();
    }

    // Split n has the chain code "A", "B", ... in that order.
    static QString chainOf(int n) { return QString(QChar('A' + n - 1)); }
    // Splits 1 to count, loaded.
    void loadSplits(int count) {
        for (int i = 1; i <= count; ++i)
            configureSplit(i, chainOf(i));
        ASSERT_TRUE(loadProfile(count));
    }
    // The local copy of a day of split n, written as given.
    void writeDay(int n, const QStringList& lines, std::int32_t day = logDay()) {
        writeLines(splits.Split(n)->GetDestLogFileName(day, false), lines);
    }
    // The lines of a break of split n: one per cart, each scheduled for its length in seconds.
    static QStringList breakLines(int n, const char* time,
                                  const QList<QPair<QString, int>>& carts) {
        QStringList lines;
        for (const auto& [cart, seconds] : carts)
            lines.append(AdvertLog_FN::MakeAdLogLine(time, chainOf(n), cart, "Advert " + cart,
                                                     QString(), static_cast<float>(seconds))
                             .value());
        return lines;
    }
    // Opens the fixture's day in every split and makes the break at that time current.
    void openDayAt(const char* time) {
        ASSERT_TRUE(splits.OpenLogFileByDate(logDay()));
        ASSERT_TRUE(splits.BreakCueSD(at(time), true, true, false, false, 0, false));
    }
    IPlayer& logPlayerOf(int n) { return *engine->Player(splits.Split(n)->LogPlayer()); }

    // Runs the clock on by the longest play still to go, then waits for the run to end. The
    // output makes up any time the clock ran ahead of the decoding.
    bool playToTheEnd() {
        double remaining = 0.0;
        for (int player = 1; player <= engine->Count(); ++player)
            remaining = std::max<double>(remaining, engine->Player(player)->SecondsRemaining());
        RunClock(std::llround(std::ceil(remaining * 1000.0)));
        return WaitUntil([&] { return !splits.LogRunning(); });
    }

    PlayoutJournal journal;
    FakePlayoutGeneral playoutGeneral;
    TemporaryCartStore carts;
    std::unique_ptr<cPlayers> engine;
};
