#include "cSettings.h"

#include "IFileUtility.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "cDebugTrace.h"
#include "cNetworkControl.h"
#include "cQVTFileSource.h"
#include "frmSettings.h"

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
    if (profileName.isEmpty())
        return false;
    const cDebugTrace trace(QStringLiteral("cSettings.ReadSettings"));
    m_profileName = profileName;
    m_splitIniFile = SplitIniFileOf(profileName);
    IFileUtility::CreateFolder(ProfileIni::ProfileFolder(profileName));
    IniFile ini(m_splitIniFile);
    ini.load();
    m_stationName = ini.readString(kGeneral, kStationName);
    m_qvtServerName = ini.readString(kQVT, kServerName);
    m_qvtControlPort =
        ProfileIni::ClampToInt16(ini.readInt(kQVT, kControlPort, kDefaultControlPort));
    if (!m_networkControl->ReadSettings(profileName))
        return false;
    return !m_qvtServerName.isEmpty() && !m_stationName.isEmpty();
}

bool cSettings::WriteSettings(QString& profileName) {
    if (profileName.isEmpty())
        profileName = m_profileName;
    if (profileName.isEmpty())
        return false;
    const cDebugTrace trace(QStringLiteral("cSettings.WriteSettings"));
    m_splitIniFile = SplitIniFileOf(m_profileName.isEmpty() ? profileName : m_profileName);
    if (!IFileUtility::CreateFolder(IFileUtility::GetFolderPart(m_splitIniFile)))
        return false;
    IniFile ini(m_splitIniFile);
    if (!ini.load())
        return false;
    ini.writeString(kGeneral, kStationName, m_stationName);
    ini.writeString(kQVT, kServerName, m_qvtServerName);
    ini.writeString(kQVT, kControlPort, QString::number(m_qvtControlPort));
    if (!ini.save())
        return false;
    return m_networkControl->WriteSettings(profileName);
}

bool cSettings::DisplaySettings(QWidget* owner) {
    bool result = false;
    frmSettings dialog(*this, owner);
    dialog.Load();
    dialog.exec();
    if (!dialog.Cancelled()) {
        result = WriteSettings(m_profileName);
        m_networkControl->ReadSerialProfile(IFileUtility::GetFolderPart(m_splitIniFile) +
                                            QLatin1Char('/') +
                                            m_networkControl->SerialProfileName());
    }
    return result;
}

bool cSettings::CheckQVTSource() {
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
    m_currentItems = items;
    return true;
}

} // namespace controller
