#pragma once

#include "IPlayoutAudio.h"
#include "IPlayoutLogging.h"

#include <QString>
#include <QStringList>

class QObject;

// A stored command of the play-out system's command store.
struct PlayoutCommand {
    int CommandType = 0; // 0 none, 1 macro text, 2 and 3 for listeners, 4 external program
    QString CommandName;
    QString CommandFile;
    int Reserved = 0;
    QString CommandParameters;
    QString CommandText;
};

// The play-out system's general interface: its folders, its command store, the computer's
// identity, and the audio store and play log that it hands out.
class IPlayoutGeneral {
public:
    virtual ~IPlayoutGeneral() = default;

    static constexpr int kFolderBase = 1;
    static constexpr int kFolderData = 4; // the play-out data folder

    virtual bool Initialise(const QString& profile, bool createFolders, bool allowNewProfile) = 0;
    virtual bool SetApplication(QObject* application, bool registerApplication) = 0;
    virtual bool Close() = 0;

    virtual int DebugLevel() const = 0;
    virtual void SetDebugLevel(int level) = 0;

    virtual QString BaseFolder(int number) const = 0;
    virtual QString GetFolder(int kind) const = 0;
    // Files worth sending to support: kind 1 the settings files, kind 256 the item store's
    // catalogue.
    static constexpr int kSupportSettingsFiles = 1;
    static constexpr int kSupportItemStoreFiles = 256;
    virtual QStringList SupportFileList(int kind) const = 0;

    virtual int ComputerID() const = 0;
    // The record of a computer: its name first.
    virtual QStringList GetComputerInfo(int computerId) const = 0;
    virtual int LocationNumber() const = 0;
    virtual bool GetCommand(const QString& reference, PlayoutCommand& command) const = 0;
    // The references of the stored commands, in the store's order.
    virtual QStringList CommandNames() const = 0;

    // Dialogs; each returns true when the user changed something.
    virtual bool ShowCommandEditor(quint32 backColour) = 0;
    virtual bool ShowFileLocations(bool allowChanges, int page, quint32 backColour) = 0;
    // Makes a profile current for the dialogs above; true to go on.
    virtual bool SelectProfile(const QString& profile, bool allowNewProfile) = 0;

    virtual IPlayoutAudio* Audio() const = 0;
    virtual IPlayoutLogging* Logging() const = 0;
};
