#pragma once

#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "Clock.h"
#include "DebugLogCapture.h"
#include "FakeAudioSettings.h"
#include "FakePlayoutGeneral.h"
#include "IHardwareLineTable.h"
#include "IHardwareOutputs.h"
#include "TestEnvironment.h"
#include "cCartPad.h"
#include "cCommandProcessor.h"
#include "cPlayers.h"
#include "cSplits.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The play-out system of the macro tests: a command store held in memory, a computer id and
// name, folders in the data root, and the debug level it was handed.
class MacroPlayout : public FakePlayoutGeneral {
public:
    QMap<QString, PlayoutCommand> commands;
    int computerId = 7;
    QString computerName = QStringLiteral("Studio A");
    int debugLevel = 0;
    QMap<int, QString> folders;
    IPlayoutAudio* audio = nullptr;

    void addMacro(const QString& reference, const QString& text) {
        PlayoutCommand command;
        command.CommandType = 1;
        command.CommandText = text;
        commands[reference.toUpper()] = command;
    }
    bool GetCommand(const QString& reference, PlayoutCommand& command) const override {
        const auto it = commands.find(reference.trimmed().toUpper());
        if (it == commands.end())
            return false;
        command = *it;
        return true;
    }
    int DebugLevel() const override { return debugLevel; }
    void SetDebugLevel(int level) override { debugLevel = level; }
    QString GetFolder(int kind) const override { return folders.value(kind); }
    int ComputerID() const override { return computerId; }
    QStringList GetComputerInfo(int id) const override {
        return id == computerId ? QStringList{computerName} : QStringList{};
    }
    IPlayoutAudio* Audio() const override { return audio; }
};

// Audio settings that keep the debug level handed to them.
class LevelAudioSettings : public FakeAudioSettings {
public:
    using FakeAudioSettings::FakeAudioSettings;
    int level = 0;
    int DebugLevel() const override { return level; }
    void SetDebugLevel(int value) override { level = value; }
};

// Every hardware line switched, as "<line>=<state>".
class RecordingOutputs : public IHardwareOutputs {
public:
    QStringList calls;
    bool SetHardware(std::int32_t hardwareNo, std::int32_t state) override {
        calls.append(QStringLiteral("%1=%2").arg(hardwareNo).arg(state));
        return hardwareNo >= 1 && hardwareNo <= 300;
    }
    void SetHardwareItem(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, bool) override {}
};

// Lines that are on, by number (card - 1) * 100 + line.
class FakeLineTable : public IHardwareLineTable {
public:
    QSet<int> on;
    std::int16_t NumberLines(int) const override { return 100; }
    Line GetLine(int card, int line) const override {
        Line l;
        l.LineType = kLineTypeInput;
        l.State = on.contains((card - 1) * 100 + line);
        return l;
    }
};

// The command processor on the real engine (four players on the silent output, the manual
// clock at 09:00 on 15 November 2010), a cart store of generated files, and the debug log at
// its fullest.
class MacroFixture : public testing::Test {
protected:
    void SetUp() override {
        Clock::setManual(QDateTime(QDate(2010, 11, 15), QTime(9, 0)));
        // Every line, without the memory figures of the highest level.
        IGeneralUtility::SetDebugLevel(9);
        AudioTestFiles::UseSilentOutput();
        engine = std::make_unique<cPlayers>(4, cAudioEngine::OutputMode::Silent);
        playout.audio = &carts.Store();
        splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
        cSplits::Links links;
        links.PlayoutGeneral = &playout;
        links.Hardware = &outputs;
        splits.SetLinks(links);
        pad.SetEngine(engine.get(), &carts.Store());
        cCommandProcessor::Services services;
        services.Splits = &splits;
        services.HardwareLines = &lines;
        services.Pad = &pad;
        services.ShowWebPage = [this](const QString& caption, const QString& url) {
            shownPages.append(caption + QLatin1Char('|') + url);
            return true;
        };
        services.ProfileFolder = [] { return TestEnvironment::dataRoot() + "/Profile"; };
        processor.SetServices(services);
    }
    void TearDown() override {
        engine->Close();
        Clock::useSystemTime();
    }

    std::int32_t run(const QString& line) { return processor.ProcessMacro("[Test]", line, true); }

    // What a run ended with, once it has; kNotEnded while it has not.
    static constexpr std::int32_t kNotEnded = -99;
    struct Ending {
        std::int32_t result = kNotEnded;
        int calls = 0;
        cCommandProcessor::Done done() {
            return [this](std::int32_t value) {
                result = value;
                ++calls;
            };
        }
    };
    // A run carried to its end, its waits included (a program to end, a player to reach its
    // extro); kNotEnded when it did not end in time (the run then ends with its owner).
    std::int32_t
    endOf(const std::function<std::int32_t(QObject* owner, cCommandProcessor::Done)>& start,
          int timeoutMs = 20000) {
        QObject owner;
        Ending ending;
        start(&owner, ending.done());
        (void)QTest::qWaitFor([&] { return ending.calls > 0; }, timeoutMs);
        return ending.result;
    }
    std::int32_t runToEnd(const QString& line) {
        return endOf([&](QObject* owner, cCommandProcessor::Done done) {
            return processor.ProcessMacro("[Test]", line, true, owner, std::move(done));
        });
    }
    std::int32_t performToEnd(const QString& command, bool silent = true) {
        return endOf([&](QObject* owner, cCommandProcessor::Done done) {
            return processor.PerformCommand(command, "test", silent, owner, std::move(done));
        });
    }
    // A remote client's line: whether it succeeded, once it has ended.
    bool remote(const QString& line) {
        return endOf([&](QObject* owner, cCommandProcessor::Done done) {
                   processor.RunRemote("[Remote]", line, owner, 1, [done](bool succeeded) {
                       done(succeeded ? cCommandProcessor::kSuccess : cCommandProcessor::kFail);
                   });
                   return 0;
               }) == cCommandProcessor::kSuccess;
    }

    // The debug log's texts without their times and indents, from the mark on.
    QStringList logLines() const {
        QStringList lines;
        for (const QString& line : log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QString text = line;
            if (text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            lines.append(text.mid(8).trimmed());
        }
        return lines.mid(m_mark);
    }
    void markLog() { m_mark = static_cast<int>(logLinesAll()); }
    bool logged(const QString& text) const { return logLines().contains(text); }

    DebugLogCapture log;
    MacroPlayout playout;
    RecordingOutputs outputs;
    FakeLineTable lines;
    LevelAudioSettings audioSettings{4};
    TemporaryCartStore carts;
    std::unique_ptr<cPlayers> engine;
    cSplits splits;
    cCartPad pad;
    cCommandProcessor processor;
    QStringList shownPages;

private:
    qsizetype logLinesAll() const {
        return log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    }
    int m_mark = 0;
};
