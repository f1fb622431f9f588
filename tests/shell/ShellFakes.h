#pragma once

#include "IAudioSettings.h"
#include "IHardwareLineTable.h"
#include "IPlayoutGeneral.h"
#include "cAudioFormat.h"

#include <QSet>

// Audio settings with a fixed player count and volume.
class FakeAudioSettings : public IAudioSettings {
public:
    FakeAudioSettings(int players, int volume) : m_players(players), m_volume(volume) {}

    bool LoadProfile(const QString&) override { return true; }
    QString ProfileName() const override { return QStringLiteral("Test.Net"); }
    int DebugLevel() const override { return 0; }
    void SetDebugLevel(int) override {}
    int Mode() const override { return 0; }
    void SetMode(int) override {}
    void Reset(int) override {}
    int NumberPlayers() const override { return m_players; }
    void SetNumberPlayers(int count) override { m_players = count; }
    int PlayerOutputDevice(int) const override { return 0; }
    void SetPlayerOutputDevice(int, int) override {}
    int NumberCartPlayers() const override { return 0; }
    int KeyLockMode() const override { return 0; }
    int Volume() const override { return m_volume; }
    bool RunItemActions() const override { return true; }
    bool SynchroniseFormat() const override { return false; }
    IAudioFormat* OutputFormat() override { return &m_format; }
    bool ShowSettings(int) override { return false; }

private:
    int m_players;
    int m_volume;
    cAudioFormat m_format;
};

// Hardware lines numbered 1 to 300 across three cards, on where listed.
class FakeHardwareLines : public IHardwareLineTable {
public:
    FakeHardwareLines(QSet<int> onLines, int linesPerCard = 100)
        : m_on(std::move(onLines)), m_linesPerCard(linesPerCard) {}

    std::int16_t NumberLines(int card) const override {
        return card >= 1 && card <= 3 ? std::int16_t(m_linesPerCard) : 0;
    }
    Line GetLine(int card, int line) const override {
        Line result;
        result.State = m_on.contains((card - 1) * 100 + line);
        return result;
    }

private:
    QSet<int> m_on;
    int m_linesPerCard;
};

// The play-out system as far as the host reads it here: its location number.
class FakePlayoutGeneral : public IPlayoutGeneral {
public:
    explicit FakePlayoutGeneral(int location) : m_location(location) {}

    bool Initialise(const QString&, bool, bool) override { return true; }
    bool SetApplication(QObject*, bool) override { return true; }
    bool Close() override { return true; }
    int DebugLevel() const override { return 0; }
    void SetDebugLevel(int) override {}
    QString BaseFolder(int) const override { return {}; }
    QString GetFolder(int) const override { return {}; }
    QStringList SupportFileList(int) const override { return {}; }
    int ComputerID() const override { return 0; }
    QStringList GetComputerInfo(int) const override { return {}; }
    int LocationNumber() const override { return m_location; }
    bool GetCommand(const QString&, PlayoutCommand&) const override { return false; }
    bool ShowCommandEditor(quint32) override { return false; }
    bool ShowFileLocations(bool, int, quint32) override { return false; }
    bool SelectProfile(const QString&, bool) override { return false; }
    IPlayoutAudio* Audio() const override { return nullptr; }
    IPlayoutLogging* Logging() const override { return nullptr; }

private:
    int m_location;
};
