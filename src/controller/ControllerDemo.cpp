/*
 * Prepares a profile for the controller demo and writes the control-source file that the profile
 * points at. Setup creates the profile folder and fills Split1.ini, the serial profile and the
 * settings file only where they lack values, saves them, then writes the source. SourceText picks
 * three items of a fixed list by the current minute, and WriteSource stores that text under the
 * data root.
 */
#include "ControllerDemo.h"

#include "DataRoot.h"
#include "FileReplacement.h"
#include "IFileUtility.h"
#include "IniFile.h"
#include "ProfileIni.h"

#include <QFile>

#include <array>

namespace ControllerDemo {

namespace {

struct Song {
    const char* title;
    const char* artist;
    const char* type;
    const char* cart;
};

// Eight items in fixed order; each line of the source gives them with the prefixes and "|"
// suffixes that the serial profile's QVTItem.Current keys declare.
constexpr std::array<Song, 8> kSongs{{
    {"Morning Light", "The Harbour Band", "MUS", "1001"},
    {"Traffic and Travel", "Newsroom", "INF", "2001"},
    {"Blue Canal", "Ana Rivers", "MUS", "1002"},
    {"Weather Outlook", "Newsroom", "INF", "2002"},
    {"Paper Kites", "Low Tide", "MUS", "1003"},
    {"Station Ident", "North FM", "JIN", "3001"},
    {"Long Way Home", "The Harbour Band", "MUS", "1004"},
    {"Sports Desk", "Newsroom", "INF", "2003"},
}};

// Lets each failure be stored and returned in one statement; error may be null.
bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Writes the key only where the profile has no value for it: what the user set stays.
void writeUnlessSet(IniFile& ini, const QString& section, const QString& key,
                    const QString& value) {
    // An empty read counts as unset, so a key set to an empty value is written as well.
    if (ini.readString(section, key).isEmpty())
        ini.writeString(section, key, value);
}

} // namespace

QString SourceFile() {
    return DataRoot::root() + QStringLiteral("/DemoFeeds/nowplaying.txt");
}

bool Setup(const QString& profileName, QString* error) {
    const QString folder = ProfileIni::ProfileFolder(profileName);
    if (!IFileUtility::CreateFolder(folder))
        return fail(error, QStringLiteral("Cannot create ") + folder);
    IniFile split(folder + QStringLiteral("/Split1.ini"));
    split.load();
    // Set up once: a station name means the controller was set up (or set by the user).
    if (!split.readString("General", "StationName").isEmpty())
        return WriteSource(QDateTime::currentDateTime());

    const QString serialPath = folder + QLatin1Char('/') + kSerialProfile;
    IniFile serial(serialPath);
    // The serial profile is filled only when its file is missing; an existing file is never saved
    // over, as serialSaved below shows.
    if (!IFileUtility::FileExists(serialPath)) {
        serial.writeString("General", "ProfileName", "Demo RCS");
        serial.writeString("General", "ProfileMode", "11");
        serial.writeString("General", "MonitorPort", QString::number(kMonitorPort));
        for (const auto& [field, prefix] :
             {std::pair{"Title", "T="}, {"Artist", "A="}, {"Type", "Y="}, {"HDReference", "R="}}) {
            serial.writeString("QVTItem.Current", QLatin1String(field) + ".Prefix", prefix);
            serial.writeString("QVTItem.Current", QLatin1String(field) + ".Suffix", "|");
        }
    }
    // The controller's own keys of Split1.ini; the QVT server is the network program's
    // split 1's too, so one already set is kept.
    split.writeString("General", "StationName", "North FM");
    if (split.readString("QVT", "ServerName").isEmpty()) {
        split.writeString("QVT", "ServerName", "127.0.0.1");
        split.writeString("QVT", "ControlPort", "1");
    }
    IniFile settings(ProfileIni::SettingsFile(profileName));
    settings.load();
    writeUnlessSet(settings, "Serial", "ProfileName", kSerialProfile);
    writeUnlessSet(settings, "Serial", "QVTSource", SourceFile());
    writeUnlessSet(settings, "Serial", "RemoteAddress", "127.0.0.1:6941");
    // The saves run in order and stop at the first failure, so a failed serial save leaves
    // Split1.ini and the settings file unwritten.
    const bool serialSaved = IFileUtility::FileExists(serialPath) || serial.save();
    if (!serialSaved || !split.save() || !settings.save())
        return fail(error,
                    QStringLiteral("Cannot write the controller settings of ") + profileName);
    return WriteSource(QDateTime::currentDateTime());
}

QByteArray SourceText(const QDateTime& time) {
    // The minute number since the epoch picks the first item. For example, minute 17 gives 17 % 8
    // = 1, so the lines are Traffic and Travel, Blue Canal and Weather Outlook; the list wraps
    // after the eighth item.
    const qint64 minute = time.toSecsSinceEpoch() / 60;
    QByteArray text;
    for (qint64 i = 0; i < 3; ++i) {
        const Song& song = kSongs[static_cast<std::size_t>((minute + i) % qint64(kSongs.size()))];
        // No line end after the last item: it would count as an empty item of its own.
        if (i > 0)
            text += '\n';
        text += QByteArray("T=") + song.title + "|A=" + song.artist + "|Y=" + song.type +
                "|R=" + song.cart + "|";
    }
    return text;
}

bool WriteSource(const QDateTime& time) {
    // The DemoFeeds folder may not yet exist under the data root.
    if (!IFileUtility::CreateFolder(IFileUtility::GetFolderPart(SourceFile())))
        return false;
    return FileReplacement::write(SourceFile(), SourceText(time));
}

} // namespace ControllerDemo
