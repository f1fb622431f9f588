#pragma once

#include "IPlayoutGeneral.h"

#include <QString>

#include <memory>

class cCartStore;
class cPlayoutLogging;

// The play-out system's general interface: its folders under one base folder, the settings
// of this computer (Playout.ini), the command store (Commands.ini in the data folder), and the
// item store and play log that live in the data folder.
class cPlayoutGeneral : public IPlayoutGeneral {
public:
    // By default the base folder lies in the common application data.
    explicit cPlayoutGeneral(QString baseFolder = QString());
    ~cPlayoutGeneral() override;
    // Starts reading the item store's catalogue in the default base folder before the
    // interface is made, so that a large one is read while the program starts.
    static void ReadItemStoreAhead();

    bool Initialise(const QString& profile, bool createFolders, bool allowNewProfile) override;
    bool SetApplication(QObject* application, bool registerApplication) override;
    bool Close() override;

    int DebugLevel() const override { return m_debugLevel; }
    void SetDebugLevel(int level) override { m_debugLevel = level; }

    QString BaseFolder(int number) const override;
    QString GetFolder(int kind) const override { return BaseFolder(kind); }
    QStringList SupportFileList(int kind) const override;

    int ComputerID() const override;
    QStringList GetComputerInfo(int computerId) const override;
    int LocationNumber() const override;
    bool GetCommand(const QString& reference, PlayoutCommand& command) const override;
    QStringList CommandNames() const override;

    bool ShowCommandEditor(quint32 backColour) override;
    bool ShowFileLocations(bool allowChanges, int page, quint32 backColour) override;
    bool SelectProfile(const QString& profile, bool allowNewProfile) override;

    IPlayoutAudio* Audio() const override;
    IPlayoutLogging* Logging() const override;

    QString Profile() const { return m_profile; }
    QString SettingsFile() const;
    QString CommandsFile() const;

private:
    int readSetting(const QString& key, int defaultValue) const;

    QString m_base;
    QString m_profile;
    int m_debugLevel = 0;
    QObject* m_application = nullptr;
    std::unique_ptr<cCartStore> m_store;
    std::unique_ptr<cPlayoutLogging> m_logging;
};
