#pragma once

#include "cCartGroup.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class FileReplacement;
class IAudioSettings;
class IPlayoutAudio;
class QWidget;
class cNetworkControl;
class IniFile;

// The profile's settings: Settings.ini (with the network-link sections of cNetworkControl)
// and the cart-group definitions of CartGroups.ini. One object for the whole run.
class cSettings {
public:
    static constexpr int kNumberRanges = 20;
    static constexpr int kNumberCartGroups = 400;
    static constexpr int kWeekTableLength = 7 * 24;
    static constexpr std::int16_t kMaxSplits = 4;

    cSettings();
    ~cSettings();
    cSettings(const cSettings&) = delete;
    cSettings& operator=(const cSettings&) = delete;

    const QString& IniFileGeneral() const { return m_iniFileGeneral; }
    void SetIniFileGeneral(const QString& path) { m_iniFileGeneral = path; }
    const QString& IniFileCG() const { return m_iniFileCG; }
    void SetIniFileCG(const QString& path) { m_iniFileCG = path; }
    const QString& GUID() const { return m_guid; }
    void SetGUID(const QString& guid) { m_guid = guid; }

    bool DisplayCartGroupsAtStartup() const { return m_displayCartGroupsAtStartup; }
    void SetDisplayCartGroupsAtStartup(bool value) { m_displayCartGroupsAtStartup = value; }
    std::int16_t SourceLine() const { return m_sourceLine; }
    void SetSourceLine(std::int16_t line) { m_sourceLine = line; }
    bool SourceMuteDuringLogPlay() const { return m_sourceMuteDuringLogPlay; }
    void SetSourceMuteDuringLogPlay(bool value) { m_sourceMuteDuringLogPlay = value; }

    // 0 off, 1 every LogFilesCheckInterval seconds, 2 once an hour at that many seconds past.
    std::int32_t LogFilesCheckMode() const { return m_logFilesCheckMode; }
    void SetLogFilesCheckMode(std::int32_t mode) { m_logFilesCheckMode = mode; }
    float LogFilesCheckInterval() const { return m_logFilesCheckInterval; }
    void SetLogFilesCheckInterval(float seconds) { m_logFilesCheckInterval = seconds; }
    // 0 off, 1 once a day at LogReSyncInterval seconds after midnight, 2 once an hour.
    std::int32_t LogResyncMode() const { return m_logResyncMode; }
    void SetLogResyncMode(std::int32_t mode) { m_logResyncMode = mode; }
    float LogReSyncInterval() const { return m_logReSyncInterval; }
    void SetLogReSyncInterval(float seconds) { m_logReSyncInterval = seconds; }
    // 0: reconciliation files beside the source log; any other value: beside the local copy.
    std::int16_t LogFilesRecInDestDirectory() const { return m_logFilesRecInDestDirectory; }
    void SetLogFilesRecInDestDirectory(std::int16_t value) { m_logFilesRecInDestDirectory = value; }
    const QString& LogFilesRecAudioStartRef() const { return m_logFilesRecAudioStartRef; }
    void SetLogFilesRecAudioStartRef(const QString& ref) { m_logFilesRecAudioStartRef = ref; }
    const QString& LogFilesRecAudioEndRef() const { return m_logFilesRecAudioEndRef; }
    void SetLogFilesRecAudioEndRef(const QString& ref) { m_logFilesRecAudioEndRef = ref; }

    bool TimeStretchLogItems() const { return m_timeStretchLogItems; }
    void SetTimeStretchLogItems(bool value) { m_timeStretchLogItems = value; }
    bool TimeStretchCartGroups() const { return m_timeStretchCartGroups; }
    void SetTimeStretchCartGroups(bool value) { m_timeStretchCartGroups = value; }
    std::int32_t TimeStretchAdjustMS() const { return m_timeStretchAdjustMS; }
    void SetTimeStretchAdjustMS(std::int32_t ms) { m_timeStretchAdjustMS = ms; }
    std::int16_t TimeStretchMaxPercentage() const { return m_timeStretchMaxPercentage; }
    void SetTimeStretchMaxPercentage(std::int16_t percent) { m_timeStretchMaxPercentage = percent; }

    // Minutes after which a break that was not played is dropped; 0 = never.
    std::int16_t DropLateLogItems() const { return m_dropLateLogItems; }
    void SetDropLateLogItems(std::int16_t minutes) { m_dropLateLogItems = minutes; }
    bool AutoPlayLogItems() const { return m_autoPlayLogItems; }
    void SetAutoPlayLogItems(bool value) { m_autoPlayLogItems = value; }
    bool CueLogItemsImmediately() const { return m_cueLogItemsImmediately; }
    void SetCueLogItemsImmediately(bool value) { m_cueLogItemsImmediately = value; }
    bool LogCartGroupPlays() const { return m_logCartGroupPlays; }
    void SetLogCartGroupPlays(bool value) { m_logCartGroupPlays = value; }
    bool LogWhenController() const { return m_logWhenController; }
    void SetLogWhenController(bool value) { m_logWhenController = value; }
    bool DisplayLogUseLargeFont() const { return m_displayLogUseLargeFont; }
    void SetDisplayLogUseLargeFont(bool value) { m_displayLogUseLargeFont = value; }
    // Not stored: whether plays are being logged now.
    bool GenerateLogFiles() const { return m_generateLogFiles; }
    void SetGenerateLogFiles(bool value) { m_generateLogFiles = value; }

    float BreakLengthMismatchThreshold() const { return m_breakLengthMismatchThreshold; }
    void SetBreakLengthMismatchThreshold(float s) { m_breakLengthMismatchThreshold = s; }
    float AudioLengthMismatchThreshold() const { return m_audioLengthMismatchThreshold; }
    void SetAudioLengthMismatchThreshold(float s) { m_audioLengthMismatchThreshold = s; }
    bool AudioDisplayErrors() const { return m_audioDisplayErrors; }
    void SetAudioDisplayErrors(bool value) { m_audioDisplayErrors = value; }

    // The network-link settings, created with this object and kept for its whole life.
    cNetworkControl& NetworkControl() const { return *m_networkControl; }

    // The audio engine's settings, whose players ReadSettings checks against the splits;
    // not owned. Without them the check is skipped.
    void SetAudioSettings(IAudioSettings* audioSettings) { m_audioSettings = audioSettings; }
    IAudioSettings* AudioSettings() const { return m_audioSettings; }
    // Why the splits cannot play on that many players (three a split); empty when they can.
    QString PlayerCountRefusal(int players) const;

    // What the settings dialog uses from outside the settings; the program sets it once.
    struct DialogServices {
        // How many players exist; below 0 (or unset) before they are made, when the audio
        // settings' count stands in.
        std::function<int()> PlayerCount;
        // The play-out system's carts, for the reconciliation range; may be absent.
        IPlayoutAudio* PlayoutAudio = nullptr;
        // The main window's background colour (0x00BBGGRR), read each time a dialog opens.
        std::function<quint32()> BackgroundColour;
        // The window that the dialog is modal to.
        QWidget* Parent = nullptr;
    };
    const DialogServices& GetDialogServices() const { return m_dialogServices; }
    void SetDialogServices(DialogServices services) { m_dialogServices = std::move(services); }

    bool ReadSettings(const QString& profileName);
    // Why the last ReadSettings could not read the settings file, naming it; empty when it
    // could.
    const QString& ReadRefusal() const { return m_readRefusal; }
    // An empty name means the profile of the last ReadSettings; the name used is given back.
    // Settings.ini and CartGroups.ini are written whole, both or neither; why they were not
    // goes to error when given.
    bool WriteSettings(QString& profileName, QString* error = nullptr);
    // The same as two of several files replaced together: written beside now, put in place by
    // the caller's commit().
    bool WriteSettingsInto(FileReplacement& files, QString& profileName, QString* error = nullptr);
    // The settings dialog, modal; true when it was confirmed and the settings were written. A
    // save that fails is said and the dialog opens again with its edits, while the settings go
    // back to what the files hold.
    bool DisplaySettings();

    std::int16_t NumberSplits() const { return m_numberSplits; }
    void SetNumberSplits(std::int16_t value) { m_numberSplits = value; }
    // While splits are being added, the file's NumberSplits stays at most `count`: a split whose
    // own settings were never accepted must not hold the next unattended start at its dialog.
    // StoreNumberSplits lifts the limit once they are.
    void LimitStoredNumberSplits(std::int16_t count) { m_storedSplitsLimit = count; }
    bool StoreNumberSplits(QString* error = nullptr);

    // Days ahead (0-9) for which advert logs must already be present at that weekday and hour.
    std::int16_t GetLogWarningDaysForDate(std::int32_t logDate, std::int16_t logHour) const;
    // weekDay 1 (Monday) to 7, hourOfDay 0 to 23; 0 outside.
    std::int16_t GetLogWarningDays(std::int16_t weekDay, std::int16_t hourOfDay) const;
    bool SetLogWarningDays(std::int16_t weekDay, std::int16_t hourOfDay, std::int16_t newValue);

    // Range 1 to 20 holds the groups 20 * index - 19 to 20 * index.
    QString CartGroupRangeName(int index) const;
    void SetCartGroupRangeName(int index, const QString& name);
    // Groups 1 to 400; nothing outside, and nothing before the first reading. Every reading
    // replaces all 400 objects, so a group taken earlier keeps its old values.
    std::shared_ptr<cCartGroup> CartGroup(int index) const;
    // Re-reads the definitions when CartGroups.ini says another program changed them.
    bool CheckForCGUpdates();

private:
    bool storeNewGuid();
    void readGeneralKeys(const IniFile& ini);
    bool readStoredKeys();
    static bool writeFailed(const QString& profileName, const QString& why, QString* error);
    void writeGeneralKeys(IniFile& ini) const;
    bool readCartGroups();
    void writeCartGroups(IniFile& ini) const;
    bool checkPlayerCount() const;
    void readLogFileKeys(const IniFile& ini);
    void writeLogFileKeys(IniFile& ini) const;
    void setProfilePaths(const QString& profileName);

    std::unique_ptr<cNetworkControl> m_networkControl;
    IAudioSettings* m_audioSettings = nullptr;
    DialogServices m_dialogServices;
    QString m_lastProfileName;
    QString m_readRefusal;

    QString m_iniFileGeneral;
    QString m_iniFileCG;
    QString m_guid;
    bool m_displayCartGroupsAtStartup = false;
    std::int16_t m_sourceLine = 0;
    bool m_sourceMuteDuringLogPlay = false;
    std::int32_t m_logFilesCheckMode = 0;
    float m_logFilesCheckInterval = 0.0f;
    std::int32_t m_logResyncMode = 0;
    float m_logReSyncInterval = 0.0f;
    std::int16_t m_logFilesRecInDestDirectory = 0;
    QString m_logFilesRecAudioStartRef;
    QString m_logFilesRecAudioEndRef;
    bool m_timeStretchLogItems = false;
    bool m_timeStretchCartGroups = false;
    std::int32_t m_timeStretchAdjustMS = 0;
    std::int16_t m_timeStretchMaxPercentage = 0;
    std::int16_t m_dropLateLogItems = 0;
    bool m_autoPlayLogItems = false;
    bool m_cueLogItemsImmediately = false;
    bool m_logCartGroupPlays = false;
    bool m_logWhenController = false;
    bool m_displayLogUseLargeFont = false;
    bool m_generateLogFiles = false;
    float m_breakLengthMismatchThreshold = 0.0f;
    float m_audioLengthMismatchThreshold = 0.0f;
    bool m_audioDisplayErrors = false;

    std::int16_t m_numberSplits = 0;
    std::int16_t m_storedSplitsLimit = kMaxSplits;
    QString m_weekTable = QString(kWeekTableLength, QLatin1Char(' '));
    std::array<QString, kNumberRanges> m_rangeNames;
    std::array<std::shared_ptr<cCartGroup>, kNumberCartGroups> m_cartGroups;
};
