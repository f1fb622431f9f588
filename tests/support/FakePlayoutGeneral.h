/*
 * Gives the program fixed play-out answers: only the location number, data folder and command
 * names come from the test's fields. Every other call returns true, false, zero, empty or null.
 */
#pragma once

#include "IPlayoutGeneral.h"

// The play-out system as far as the program reads it in tests: its location number, its
// data folder and the names of its commands.
class FakePlayoutGeneral : public IPlayoutGeneral {
public:
    int location = 0;
    // Returned only for kFolderData; every other base folder is empty.
    QString dataFolder;
    QStringList commandNames;

    bool Initialise(const QString&, bool, bool) override { return true; }
    bool SetApplication(QObject*, bool) override { return true; }
    bool Close() override { return true; }
    int DebugLevel() const override { return 0; }
    void SetDebugLevel(int) override {}
    QString BaseFolder(int number) const override {
        return number == kFolderData ? dataFolder : QString();
    }
    QString GetFolder(int) const override { return QString(); }
    QStringList SupportFileList(int) const override { return {}; }
    int ComputerID() const override { return 0; }
    QStringList GetComputerInfo(int) const override { return {}; }
    int LocationNumber() const override { return location; }
    // Always false, so no command can be looked up even when its name is in commandNames.
    bool GetCommand(const QString&, PlayoutCommand&) const override { return false; }
    QStringList CommandNames() const override { return commandNames; }
    bool ShowCommandEditor(quint32) override { return false; }
    bool ShowFileLocations(bool, int, quint32) override { return false; }
    bool SelectProfile(const QString&, bool) override { return false; }
    // No audio or logging object exists, so callers get null.
    IPlayoutAudio* Audio() const override { return nullptr; }
    IPlayoutLogging* Logging() const override { return nullptr; }
};
