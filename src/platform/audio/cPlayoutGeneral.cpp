/*
 * Gives every play-out path under one base folder: the data folder base/Data, the cart store in
 * Data/Carts, the play logs in Data/PlayLogs, Playout.ini in the base folder, and Commands.ini in
 * the data folder. The cart store and play log are made in the constructor from these paths.
 * Computer settings and commands are read from their INI files on each call, so edits take effect
 * without a restart. The dialog methods only show locations and change nothing.
 */
#include "cPlayoutGeneral.h"

#include "IFileUtility.h"
#include "ISystemInfo.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "cCartStore.h"
#include "cPlayoutLogging.h"

#include <QDir>
#include <QFile>

namespace {

// This is the INI section that holds the computer's own settings.
const QString kSettingsSection = QStringLiteral("Computer");

QString defaultBaseFolder() {
    return IFileUtility::CommonApplicationDataFolder() + QStringLiteral("/Brackwell/Playout");
}

QString dataFolderIn(const QString& base) {
    return base + QStringLiteral("/Data");
}

// The cart store folder is derived from the data folder, so it moves with the base folder.
QString itemStoreFolderIn(const QString& base) {
    return dataFolderIn(base) + QStringLiteral("/Carts");
}

} // namespace

// This always uses the default base folder, so it helps only an instance made without a base
// folder.
void cPlayoutGeneral::ReadItemStoreAhead() {
    cCartStore::ReadAheadIn(itemStoreFolderIn(defaultBaseFolder()));
}

// m_base is declared before m_store and m_logging, so it is set before they use it.
cPlayoutGeneral::cPlayoutGeneral(QString baseFolder)
    : m_base(baseFolder.isEmpty() ? defaultBaseFolder() : std::move(baseFolder)),
      m_store(std::make_unique<cCartStore>(itemStoreFolderIn(m_base))),
      m_logging(std::make_unique<cPlayoutLogging>(BaseFolder(kFolderData) +
                                                  QStringLiteral("/PlayLogs"))) {}

cPlayoutGeneral::~cPlayoutGeneral() = default;

// Any number other than kFolderData gives the base folder itself.
QString cPlayoutGeneral::BaseFolder(int number) const {
    return number == kFolderData ? dataFolderIn(m_base) : m_base;
}

QString cPlayoutGeneral::SettingsFile() const {
    return m_base + QStringLiteral("/Playout.ini");
}

QString cPlayoutGeneral::CommandsFile() const {
    return BaseFolder(kFolderData) + QStringLiteral("/Commands.ini");
}

// The third argument is ignored. The result is whether the data folder exists, so without
// createFolders a missing folder gives false, although the read-ahead still starts.
bool cPlayoutGeneral::Initialise(const QString& profile, bool createFolders, bool) {
    m_profile = profile;
    if (createFolders) {
        QDir().mkpath(BaseFolder(kFolderBase));
        QDir().mkpath(BaseFolder(kFolderData));
    }
    // A large catalogue is read while the program's start-up goes on.
    m_store->ReadAhead();
    return QDir(BaseFolder(kFolderData)).exists();
}

// The second argument is ignored; the application is only remembered.
bool cPlayoutGeneral::SetApplication(QObject* application, bool) {
    m_application = application;
    return true;
}

bool cPlayoutGeneral::Close() {
    m_application = nullptr;
    return true;
}

// Only files that exist are listed, and an unknown kind gives an empty list.
QStringList cPlayoutGeneral::SupportFileList(int kind) const {
    QStringList candidates;
    if (kind == kSupportSettingsFiles)
        candidates = {SettingsFile(), CommandsFile()};
    else if (kind == kSupportItemStoreFiles)
        candidates = {m_store->CataloguePath()};
    QStringList files;
    for (const QString& file : std::as_const(candidates)) {
        if (QFile::exists(file))
            files.append(file);
    }
    return files;
}

// The file is loaded afresh on every call, so the default also covers a missing file or key.
int cPlayoutGeneral::readSetting(const QString& key, int defaultValue) const {
    IniFile ini(SettingsFile());
    ini.load();
    return ini.readInt(kSettingsSection, key, defaultValue);
}

int cPlayoutGeneral::ComputerID() const {
    // With no setting, this computer is number 1.
    return readSetting(QStringLiteral("ComputerID"), 1);
}

QStringList cPlayoutGeneral::GetComputerInfo(int computerId) const {
    // Only this computer's own ID is answered; any other gives an empty list.
    if (computerId != ComputerID())
        return {};
    return {ISystemInfo::ComputerName()};
}

int cPlayoutGeneral::LocationNumber() const {
    // With no setting, the location is 0.
    return readSetting(QStringLiteral("Location"), 0);
}

bool cPlayoutGeneral::GetCommand(const QString& reference, PlayoutCommand& command) const {
    IniFile ini(CommandsFile());
    // The trimmed reference is the section name; a blank one never matches.
    const QString section = reference.trimmed();
    if (section.isEmpty() || !ini.load() || !ini.hasSection(section))
        return false;
    // A missing Type reads as 0.
    command.CommandType = ini.readInt(section, QStringLiteral("Type"), 0);
    command.CommandName = ini.readString(section, QStringLiteral("Name"));
    command.CommandFile = ini.readString(section, QStringLiteral("File"));
    // Reserved is always 0, as no key feeds it.
    command.Reserved = 0;
    command.CommandParameters = ini.readString(section, QStringLiteral("Parameters"));
    command.CommandText = ini.readString(section, QStringLiteral("Text"));
    return true;
}

QStringList cPlayoutGeneral::CommandNames() const {
    IniFile ini(CommandsFile());
    if (!ini.load())
        return {};
    // Each section of Commands.ini is one command, so its name is the command name.
    return ini.sectionNames();
}

bool cPlayoutGeneral::ShowCommandEditor(quint32) {
    // The commands are edited in their file; the editor only says where it is.
    MessageBox::show(QObject::tr("The play-out commands are kept in\n%1").arg(CommandsFile()),
                     MessageBox::Buttons::Ok, MessageBox::Icon::Information);
    // It returns false whatever the message.
    return false;
}

bool cPlayoutGeneral::ShowFileLocations(bool, int, quint32) {
    MessageBox::show(
        QObject::tr("Play-out folder: %1\nData folder: %2\nCarts: %3")
            .arg(BaseFolder(kFolderBase), BaseFolder(kFolderData), m_store->AudioFolder()),
        MessageBox::Buttons::Ok, MessageBox::Icon::Information);
    return false;
}

// The profile is only stored, and the second argument is ignored.
bool cPlayoutGeneral::SelectProfile(const QString& profile, bool) {
    m_profile = profile;
    return true;
}

IPlayoutAudio* cPlayoutGeneral::Audio() const {
    return m_store.get();
}

IPlayoutLogging* cPlayoutGeneral::Logging() const {
    return m_logging.get();
}
