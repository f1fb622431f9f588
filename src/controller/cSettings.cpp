/*
 * Holds the controller's settings and moves them between two profile INI files and the settings
 * dialog. ReadSettings reads Split1.ini itself and leaves Settings.ini to cNetworkControl.
 * WriteSettings reloads both files under their locks, writes both, and commits them through one
 * FileReplacement so that neither changes alone. DisplaySettings snapshots the values the dialog
 * edits and lets SettingsControls::ShowUntilSaved save through WriteSettings or put the snapshot
 * back; CheckQVTSource copies the control source's items into the current items.
 */
#include "cSettings.h"

#include "FileReplacement.h"
#include "IFileUtility.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "SettingsControls.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "frmSettings.h"

#include <QStringList>

#include <array>

namespace controller {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kQVT = QStringLiteral("QVT");
const QString kStationName = QStringLiteral("StationName");
const QString kServerName = QStringLiteral("ServerName");
const QString kControlPort = QStringLiteral("ControlPort");

} // namespace

cSettings::cSettings()
    : m_networkControl(std::make_unique<cNetworkControl>()), m_currentItems(ILogItems::Create()) {
    m_networkControl->SetWriteMasterSelectionOnly(true);
}

cSettings::~cSettings() = default;

QString cSettings::SplitIniFileOf(const QString& profileName) {
    return ProfileIni::ProfileFolder(profileName) + QStringLiteral("/Split1.ini");
}

bool cSettings::ReadSettings(const QString& profileName) {
    // An empty name returns false before any member changes.
    if (profileName.isEmpty())
        return false;
    const cDebugTrace trace(QStringLiteral("cSettings.ReadSettings"));
    m_profileName = profileName;
    m_splitIniFile = SplitIniFileOf(profileName);
    // The profile folder is created before reading; the result of that is not checked.
    IFileUtility::CreateFolder(ProfileIni::ProfileFolder(profileName));
    IniFile ini(m_splitIniFile);
    // An unreadable file reads as empty: the settings are incomplete and the dialog opens.
    ini.load();
    // The refusal is kept for ReadRefusal while reading goes on with the empty values.
    m_splitReadRefusal = ini.readRefusal();
    m_stationName = ini.readString(kGeneral, kStationName);
    m_qvtServerName = ini.readString(kQVT, kServerName);
    // A missing key gives kDefaultControlPort (1), and the value is clamped to the int16 range.
    m_qvtControlPort =
        ProfileIni::ClampToInt16(ini.readInt(kQVT, kControlPort, kDefaultControlPort));
    // A failed network read returns false before the names are checked; the Split1.ini values have
    // already been stored.
    if (!m_networkControl->ReadSettings(profileName))
        return false;
    return !m_qvtServerName.isEmpty() && !m_stationName.isEmpty();
}

QString cSettings::ReadRefusal() const {
    // Empty refusals are dropped: only a network refusal "B" gives "B", both give "A; B", and
    // neither gives an empty string.
    QStringList refusals{m_splitReadRefusal, m_networkControl->ReadRefusal()};
    refusals.removeAll(QString());
    return refusals.join(QStringLiteral("; "));
}

bool cSettings::WriteSettings(QString& profileName, QString* error) {
    const auto failed = [error](const QString& why) {
        bwGeneral::WriteDebugLog(QStringLiteral("The settings could not be written: ") + why);
        if (error)
            *error = why;
        return false;
    };
    // An empty caller name is filled with the profile last read and handed back through the
    // reference.
    if (profileName.isEmpty())
        profileName = m_profileName;
    if (profileName.isEmpty())
        return failed(QStringLiteral("no profile was read"));
    const cDebugTrace trace(QStringLiteral("cSettings.WriteSettings"));
    // The Split1.ini path uses the profile last read whenever there is one, while Settings.ini
    // below uses profileName.
    m_splitIniFile = SplitIniFileOf(m_profileName.isEmpty() ? profileName : m_profileName);
    const QString folder = IFileUtility::GetFolderPart(m_splitIniFile);
    if (!IFileUtility::CreateFolder(folder))
        return failed(QStringLiteral("Cannot make the folder '%1'").arg(folder));
    // The split's keys and the link settings go together: a file that cannot take them leaves
    // both as they were.
    // Read again under their locks: what the network program saves meanwhile into the same
    // profile stays in the files. Settings.ini is locked first, as the network program does.
    FileReplacement both;
    IniFile split(m_splitIniFile);
    IniFile links(ProfileIni::SettingsFile(profileName));
    // Any file that fails to load returns before either file has been written.
    for (IniFile* file : {&links, &split}) {
        QString why;
        if (!file->loadForChange(both, &why))
            return failed(why);
    }
    split.writeString(kGeneral, kStationName, m_stationName);
    split.writeString(kQVT, kServerName, m_qvtServerName);
    split.writeString(kQVT, kControlPort, QString::number(m_qvtControlPort));
    m_networkControl->SetIniFile(links.path());
    m_networkControl->WriteSettingsKeys(links);
    // A value that cannot be stored aborts here, before any file is replaced.
    for (const IniFile* file : {&split, &links}) {
        if (file->refusedWrite())
            return failed(QStringLiteral("a value for '%1' holds characters that the settings "
                                         "files cannot store")
                              .arg(file->path()));
    }
    // The calls short-circuit: a failed split save skips the links save and the commit, and the
    // reason comes from the shared FileReplacement.
    if (!split.saveInto(both) || !links.saveInto(both) || !both.commit())
        return failed(both.errorString());
    return true;
}

struct cSettings::DialogValues {
    QString StationName;
    QString QVTServerName;
    std::int16_t QVTControlPort = kDefaultControlPort;
    std::array<QString, cNetworkControl::kNumberPresets> PresetAddresses;
    // The modes start at zero; the strings start empty.
    std::array<std::int32_t, cNetworkControl::kNumberPresets> PresetModes{};
    std::array<QString, cNetworkControl::kNumberPresets> PresetQVTSources;
    QString SerialProfileName;
    QString QVTSource;
};

cSettings::DialogValues cSettings::dialogValues() const {
    DialogValues values;
    values.StationName = m_stationName;
    values.QVTServerName = m_qvtServerName;
    values.QVTControlPort = m_qvtControlPort;
    const cNetworkControl& control = *m_networkControl;
    // Presets are numbered from 1 in cNetworkControl and stored from 0 in the arrays.
    for (int n = 1; n <= cNetworkControl::kNumberPresets; ++n) {
        const auto index = static_cast<std::int16_t>(n);
        values.PresetAddresses[n - 1] = control.MasterHWBCDAddress(index);
        values.PresetModes[n - 1] = control.MasterHWBCDMode(index);
        values.PresetQVTSources[n - 1] = control.MasterHWBCDQVTSource(index);
    }
    values.SerialProfileName = control.SerialProfileName();
    values.QVTSource = control.QVTFileSource().SourceLocation();
    return values;
}

void cSettings::restore(const DialogValues& values) {
    m_stationName = values.StationName;
    m_qvtServerName = values.QVTServerName;
    m_qvtControlPort = values.QVTControlPort;
    cNetworkControl& control = *m_networkControl;
    for (int n = 1; n <= cNetworkControl::kNumberPresets; ++n) {
        const auto index = static_cast<std::int16_t>(n);
        control.SetMasterHWBCDAddress(index, values.PresetAddresses[n - 1]);
        control.SetMasterHWBCDMode(index, values.PresetModes[n - 1]);
        control.SetMasterHWBCDQVTSource(index, values.PresetQVTSources[n - 1]);
    }
    control.SetSerialProfileName(values.SerialProfileName);
    control.QVTFileSource().SetSourceLocation(values.QVTSource);
}

bool cSettings::DisplaySettings(QWidget* owner) {
    frmSettings dialog(*this, owner);
    dialog.Load();
    // The snapshot holds the settings as they are before the dialog is shown; the restore callback
    // puts these values back.
    const DialogValues before = dialogValues();
    const bool saved = SettingsControls::ShowUntilSaved(
        dialog, [&dialog] { return dialog.Cancelled(); },
        [this](QString& error) { return WriteSettings(m_profileName, &error); },
        [this, &before] { restore(before); });
    // After a save, the serial profile is re-read from the folder of Split1.ini and the serial
    // profile name.
    if (saved)
        m_networkControl->ReadSerialProfile(IFileUtility::GetFolderPart(m_splitIniFile) +
                                            QLatin1Char('/') +
                                            m_networkControl->SerialProfileName());
    return saved;
}

bool cSettings::CheckQVTSource() {
    // Outside serial master mode, with an empty source location, or when CheckSource fails, the
    // current items stay as they were.
    if (m_networkControl->MasterMode() != nmSerial)
        return false;
    cQVTFileSource& source = m_networkControl->QVTFileSource();
    if (source.SourceLocation().isEmpty())
        return false;
    if (!source.CheckSource(false))
        return false;
    // A copy: the reader clears and refills its own collection on the next change.
    LogItemsPtr items = ILogItems::Create();
    for (int i = 1; i <= source.LogItems()->Count(); ++i)
        items->Add(source.LogItems()->Item(i));
    // m_currentItems now points to the new copy; the previous collection is not changed.
    m_currentItems = items;
    return true;
}

} // namespace controller
