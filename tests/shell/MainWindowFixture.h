#pragma once

#include "AudioTestFiles.h"
#include "Clock.h"
#include "DemoProfile.h"
#include "INetworkMaster.h"
#include "INetworkMasterWindow.h"
#include "IProfileLibrary.h"
#include "TavrinNet3_FN.h"
#include "cSplits.h"
#include "frmMain.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Link states and slaves that a test sets; counts how often the captions asked.
class FakeNetworkMasterWindow : public INetworkMasterWindow {
public:
    LinkStates states;
    std::int16_t slaves = 0;
    std::int16_t splits = 0;
    QList<ConnectionInfo> connections;
    int loads = 0;

    bool LoadSettings() override {
        ++loads;
        return true;
    }
    void ShowWindow() override {}
    LinkStates GetLinkStates() const override { return states; }
    std::int16_t GetNumberSlavesConnected() const override { return slaves; }
    std::int16_t GetNumberSplitsConnected(bool) const override { return splits; }
    int GetConnectionSlotCount() const override { return int(connections.size()); }
    ConnectionInfo GetConnectionSlotInfo(int index) const override {
        return index >= 1 && index <= connections.size() ? connections[index - 1]
                                                         : ConnectionInfo{};
    }
};

// The lines the split model and the main window send down the network and up to the master.
class RecordingNetwork : public INetworkMaster {
public:
    QStringList down;
    QStringList up;
    bool SendMessageToNetwork(const QString& line, std::int32_t destination,
                              bool addToLog) override {
        down.append(line + (destination == 0 && !addToLog ? "" : " <not to all, or logged>"));
        return true;
    }
    bool SendMessageToMaster(const QString& line) override {
        up.append(line);
        return true;
    }
    QStringList rangeLines() const { return down.filter(QStringLiteral("DIS CG RG")); }
};

// Answers the profile question with the demo profile.
class DemoProfileLibrary : public IProfileLibrary {
public:
    QStringList Profiles() const override { return {DemoProfile::kProfileName}; }
    int ProfileCount() const override { return 1; }
    QString SuggestedProfile() const override { return DemoProfile::kProfileName; }
    void SetSuggestedProfile(const QString&) override {}
    QString ChooseProfile(const QString&) override { return DemoProfile::kProfileName; }
};

// The main window loaded on the demo profile (short carts, breaks from 10:00 every three
// minutes), on the silent output unless a test chooses otherwise, with the manual clock at 09:58:30
// and without hardware.
class MainWindowFixture : public testing::Test {
protected:
    static QDate day() { return QDate(2025, 3, 12); }
    static float seconds(const char* time) {
        return float(QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() / 1000);
    }

    void SetUp() override {
        chooseOutput();
        Clock::setManual(QDateTime(day(), QTime(9, 58, 30)));
        DemoProfile::Options options;
        options.FirstBreak = QDateTime(day(), QTime(10, 0));
        options.ShortCarts = true;
        options.AutoPlay = false;
        adjustDemo(options);
        ASSERT_TRUE(DemoProfile::Create(options));
        TavrinNet3_FN::SetProfileLibraryFactory(
            [] { return std::make_unique<DemoProfileLibrary>(); });
        window = std::make_unique<frmMain>();
        frmMain::Services services;
        services.NetworkMaster = &network;
        services.NoHardware = true;
        adjustServices(services);
        window->SetServices(services);
        window->resize(1280, 800);
        ASSERT_TRUE(window->Load());
        if (waitsForStartWork()) {
            ASSERT_TRUE(StartWorkDone(*window));
        }
    }
    // The start's work that waits for the item store's first read (the cue of the break due
    // then and the tick), and all that waited behind it, is done: the tick runs and nothing
    // waits any more. The work runs a turn at a time once the store answers.
    static bool StartWorkDone(frmMain& window) {
        return QTest::qWaitFor(
            [&] { return window.TickTimer().isActive() && !window.Splits()->CartsWait(); }, 10000);
    }
    // Whether SetUp waits for that work.
    virtual bool waitsForStartWork() const { return true; }
    // What a test gives in place of the program's own parts before the window loads.
    virtual void adjustServices(frmMain::Services&) {}
    // What a test changes in the demo profile before it is made.
    virtual void adjustDemo(DemoProfile::Options&) {}
    // Where the engine plays: the silent output unless a test has a sound server.
    virtual void chooseOutput() { AudioTestFiles::UseSilentOutput(); }
    void TearDown() override {
        window.reset();
        TavrinNet3_FN::SetProfileLibraryFactory({});
    }

    FakeNetworkMasterWindow network;
    std::unique_ptr<frmMain> window;
};
