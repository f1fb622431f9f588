/*
 * Tests for the playout services, each checked on disk or read back through a fresh instance. Play
 * logs go into one tab-separated file per day, audio settings are kept per profile, players follow
 * those settings, and profile folders are listed. The general service covers folders, settings and
 * commands, and the cart store addresses carts by their reference text. Fixture tests start on
 * silent output, with paths under the data root and a cart store of their own; the link test at
 * the end builds its own store.
 */
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "IniFile.h"
#include "TestFiles.h"
#include "ZipPackage.h"
#include "ZipPackageReader.h"
#include "cAudioSettings.h"
#include "cHDItem.h"
#include "cPlayLogEntry.h"
#include "cPlayers.h"
#include "cPlayoutGeneral.h"
#include "cPlayoutLogging.h"
#include "cProfileLibrary.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Returns the file's lines with empty ones dropped, or an empty list when it cannot be opened, so
// a missing log fails the size assertion instead of crashing. Text mode turns CRLF into '\n'
// before the split.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class PlayoutServicesTest : public testing::Test {
protected:
    void SetUp() override { AudioTestFiles::UseSilentOutput(); }

    // Every path a test builds lies under this root.
    QString m_root = DataRoot::root();
    TemporaryCartStore m_carts;
};

TEST_F(PlayoutServicesTest, PlayLogHasOneLinePerPlayInTheFileOfItsDay) {
    ASSERT_TRUE(m_carts.AddCart("0042", 0.2, "Spring\tSale"));
    cPlayoutLogging logging(m_root + "/PlayLogs");
    const QDate day(2024, 3, 1);
    cPlayLogEntry first;
    first.SetHDItem(m_carts.Store().GetItem("0042"));
    // The tab and newline must become spaces in the log line; otherwise the entry would spill into
    // extra fields or lines and break the 15-field and two-line checks.
    first.SetTitle("Spring\tSale\nNow");
    // 6 * 3600 + 30 = 21630 seconds into the day, which the log writes as 06:00:30.
    first.SetStartDateTime(SDDateTime::fromDate(day, 6 * 3600 + 30));
    first.SetSecondsPlayed(0.2f);
    first.SetPlayer(3);
    first.SetScheduleReference("SCH1");
    // The two raw bytes 0x01 0x00 are expected back as the hex text "0100" in field 11.
    first.SetHardwareState(QByteArray("\x01\x00", 2));
    // The copy differs only in its start time, so the second line begins 07:00:00 with the same
    // cart.
    cPlayLogEntry second = first;
    second.SetStartDateTime(SDDateTime::fromDate(day, 7 * 3600));

    ASSERT_TRUE(logging.AddPlayLogEntry(first));
    ASSERT_TRUE(logging.AddPlayLogEntry(second));
    // Both plays fall on 2024-03-01, so both land in that day's file.
    const QString file = m_root + "/PlayLogs/PlayLog20240301.txt";
    const QStringList lines = linesOf(file);
    ASSERT_EQ(lines.size(), 2);
    const QStringList fields = lines[0].split('\t');
    ASSERT_EQ(fields.size(), 15);
    EXPECT_EQ(fields[0], "06:00:30");
    EXPECT_EQ(fields[1], "0042");
    EXPECT_EQ(fields[2], "Spring Sale Now");
    EXPECT_EQ(fields[4], "0.20");
    EXPECT_EQ(fields[5], "SCH1");
    EXPECT_EQ(fields[6], "3");
    EXPECT_EQ(fields[11], "0100");
    EXPECT_TRUE(lines[1].startsWith("07:00:00\t0042"));

    // PlayLogFiles takes a range of day serials: three days either side includes the file, while
    // the days after it find nothing.
    const std::int32_t serial = SDDateTime::fromDate(day).Day;
    EXPECT_EQ(logging.PlayLogFiles(serial - 3, serial + 3), QStringList{file});
    EXPECT_TRUE(logging.PlayLogFiles(serial + 1, serial + 3).isEmpty());
    // A default entry has no start date, so there is no day file for it and the add is refused.
    cPlayLogEntry undated;
    EXPECT_FALSE(logging.AddPlayLogEntry(undated));
}

TEST_F(PlayoutServicesTest, AudioSettingsAreKeptPerProfile) {
    cAudioSettings settings(m_root + "/Audio");
    // No profile file exists yet, so the load fails but the defaults below still apply.
    EXPECT_FALSE(settings.LoadProfile("Studio.Net"));
    EXPECT_EQ(settings.NumberPlayers(), cAudioSettings::kDefaultPlayers);
    EXPECT_EQ(settings.PlayerOutputDevice(2), 0);
    EXPECT_EQ(settings.Volume(), 100);
    // These setters reach the loaded profile without any save call, as the second instance below
    // reads them back.
    settings.SetNumberPlayers(6);
    settings.SetPlayerOutputDevice(2, 3);
    settings.OutputFormat()->SetFormatText("PCM 48000 16 2");

    cAudioSettings again(m_root + "/Audio");
    EXPECT_TRUE(again.LoadProfile("Studio.Net"));
    EXPECT_EQ(again.NumberPlayers(), 6);
    EXPECT_EQ(again.PlayerOutputDevice(2), 3);
    EXPECT_EQ(again.OutputFormat()->FormatText(), "PCM 48000 16 2");
    // Loading a profile that does not exist fails and leaves the defaults in place, not the values
    // of the profile loaded before.
    EXPECT_FALSE(again.LoadProfile("Other.Net"));
    EXPECT_EQ(again.NumberPlayers(), cAudioSettings::kDefaultPlayers);

    again.LoadProfile("Studio.Net");
    again.Reset(0);
    EXPECT_EQ(again.NumberPlayers(), cAudioSettings::kDefaultPlayers);
    EXPECT_EQ(again.PlayerOutputDevice(2), 0);
}

TEST_F(PlayoutServicesTest, ProfileNamesCannotLeaveTheSettingsFolder) {
    cAudioSettings settings(m_root + "/Audio");
    // Names with a separator, a parent reference, or no text at all are refused.
    for (const char* name : {"../Outside", "a/b", "a\\b", "..", ""})
        EXPECT_FALSE(settings.LoadProfile(name)) << name;
    settings.SetNumberPlayers(2); // no profile: nothing is written
    // With no profile loaded, not even the settings folder is created.
    EXPECT_FALSE(QDir(m_root + "/Audio").exists());
    EXPECT_FALSE(QFile::exists(m_root + "/Outside.ini"));
}

TEST_F(PlayoutServicesTest, PlayersFollowTheAudioSettings) {
    cAudioSettings settings(m_root + "/Audio");
    settings.LoadProfile("Studio.Net");
    settings.SetNumberPlayers(3);
    cPlayers players;
    // Without settings there are no players.
    EXPECT_EQ(players.Count(), 0);
    // Setting the settings builds one player per configured player; Player(3) being valid with a
    // count of three shows that numbering starts at 1.
    players.SetAudioSettings(&settings);
    EXPECT_EQ(players.Count(), 3);
    EXPECT_EQ(players.AudioSettings(), &settings);
    EXPECT_NE(players.Player(3), nullptr);

    const cPlayers made(&settings);
    EXPECT_EQ(made.Count(), 3) << "made with the settings, it has their players at once";
    EXPECT_EQ(made.AudioSettings(), &settings);
    EXPECT_NE(made.Recorder(), nullptr);
    // Null settings give an empty set rather than a failure.
    EXPECT_EQ(cPlayers(static_cast<IAudioSettings*>(nullptr)).Count(), 0);
}

TEST_F(PlayoutServicesTest, ProfileLibraryListsTheProfileFolders) {
    const QString folder = m_root + "/Profiles";
    for (const char* name : {"Studio B", "alpha", "Studio A"})
        QDir().mkpath(folder + "/" + name);
    // A plain file beside the folders must not be listed as a profile.
    QFile(folder + "/stray.ini").open(QIODevice::WriteOnly);
    cProfileLibrary library(folder);
    // The sort ignores case: "alpha" comes before both "Studio" names.
    EXPECT_EQ(library.Profiles(), (QStringList{"alpha", "Studio A", "Studio B"}));
    EXPECT_EQ(library.ProfileCount(), 3);
    library.SetSuggestedProfile("Studio B");
    EXPECT_EQ(library.SuggestedProfile(), "Studio B");
}

TEST_F(PlayoutServicesTest, PlayoutGeneralFoldersSettingsAndCommands) {
    cPlayoutGeneral general(m_root + "/Playout");
    // Initialise creates the Data folder beneath the base folder.
    ASSERT_TRUE(general.Initialise("Studio", true, false));
    EXPECT_EQ(general.BaseFolder(IPlayoutGeneral::kFolderData), m_root + "/Playout/Data");
    EXPECT_TRUE(QDir(m_root + "/Playout/Data").exists());
    // With no Location key in the settings file yet, the location is 0.
    EXPECT_EQ(general.LocationNumber(), 0);

    IniFile settings(general.SettingsFile());
    // The settings file is written behind the service's back; LocationNumber below reads it on the
    // next query, with no reinitialise.
    settings.writeString("Computer", "Location", "7");
    ASSERT_TRUE(settings.save());
    IniFile commands(general.CommandsFile());
    commands.writeString("JINGLE", "Type", "4");
    commands.writeString("JINGLE", "File", "/usr/bin/true");
    commands.writeString("JINGLE", "Parameters", "--quiet");
    ASSERT_TRUE(commands.save());

    EXPECT_EQ(general.LocationNumber(), 7);
    PlayoutCommand command;
    // The lookup ignores case: "jingle" finds the JINGLE section.
    ASSERT_TRUE(general.GetCommand("jingle", command));
    EXPECT_EQ(command.CommandType, 4);
    EXPECT_EQ(command.CommandFile, "/usr/bin/true");
    EXPECT_EQ(command.CommandParameters, "--quiet");
    EXPECT_FALSE(general.GetCommand("MISSING", command));
    // The settings support list is exactly these two files, in this order.
    EXPECT_EQ(general.SupportFileList(IPlayoutGeneral::kSupportSettingsFiles),
              (QStringList{general.SettingsFile(), general.CommandsFile()}));
    // The catalogue appears with the first cart.
    EXPECT_TRUE(general.SupportFileList(IPlayoutGeneral::kSupportItemStoreFiles).isEmpty());
    ASSERT_TRUE(general.Audio()->ImportFile(
        "0007", AudioTestFiles::WriteWav(m_root + "/in/seven.wav", 0.1)));
    const QStringList catalogue = general.SupportFileList(IPlayoutGeneral::kSupportItemStoreFiles);
    ASSERT_EQ(catalogue.size(), 1);
    EXPECT_TRUE(QFile::exists(catalogue[0]));
    // Imported cart audio is kept in Data/Carts.
    EXPECT_EQ(general.Audio()->AudioFolder(), m_root + "/Playout/Data/Carts");
    ASSERT_NE(general.Logging(), nullptr);
}

struct LengthCase {
    double seconds;
    int sampleRate;
};

class CartLengthTest : public PlayoutServicesTest,
                       public testing::WithParamInterface<LengthCase> {};

// For each rate the store measures the length from the WAV file itself, to within a millisecond.
TEST_P(CartLengthTest, LengthsAreReadFromTheFile) {
    ASSERT_TRUE(
        m_carts.AddCart("0100", GetParam().seconds, "Timed", 0.0, 0.0, GetParam().sampleRate));
    const HDItemPtr item = m_carts.Store().GetItem("0100");
    ASSERT_TRUE(item);
    EXPECT_NEAR(item->AudioLength(), GetParam().seconds, 0.001);
    EXPECT_NEAR(item->GetLength(), GetParam().seconds, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Files, CartLengthTest,
                         testing::Values(LengthCase{0.25, 48000}, LengthCase{1.5, 44100},
                                         LengthCase{2.0, 22050}));

TEST_F(PlayoutServicesTest, CartsAreAddressedByTheirReferenceText) {
    ASSERT_TRUE(m_carts.AddCart("0007", 0.1, "Seven"));
    ASSERT_TRUE(m_carts.AddMissingCart("0008"));
    ASSERT_TRUE(m_carts.Store().GetItem("0007"));
    EXPECT_EQ(m_carts.Store().GetItem("0007")->Title(), "Seven");
    // References are compared as text, so "7" does not reach cart "0007".
    EXPECT_FALSE(m_carts.Store().GetItem("7"));
    EXPECT_FALSE(m_carts.Store().GetItem("TSTRETCH"));
    EXPECT_FALSE(m_carts.Store().GetItem("0009"));
    // A cart without its file is still an item; it cannot be measured.
    const HDItemPtr missing = m_carts.Store().GetItem("0008");
    ASSERT_TRUE(missing);
    // A negative AudioLength marks a cart whose file cannot be measured.
    EXPECT_LT(missing->AudioLength(), 0.0f);
}

TEST_F(PlayoutServicesTest, TheListingGoesByCartNumberWithoutOpeningTheAudio) {
    ASSERT_TRUE(m_carts.AddCart("42", 0.1, "Forty-two"));
    ASSERT_TRUE(m_carts.AddMissingCart("0042", "Old forty-two"));
    ASSERT_TRUE(m_carts.AddMissingCart("100", "Hundred"));
    ASSERT_TRUE(m_carts.AddCart("7", 0.1, "Seven"));
    const IPlayoutAudio& store = m_carts.Store();
    const auto listed = [&] {
        store.ListingVersion();
        QStringList carts;
        for (int position = 0; position < store.CartCount(); ++position)
            carts.append(store.CartAt(position).Reference + "=" + store.CartAt(position).Title);
        return carts;
    };
    // Carts are ordered by number; "0042" and "42" are equal in number, and the zero-padded one
    // comes first.
    EXPECT_EQ(listed(),
              QStringList({"7=Seven", "0042=Old forty-two", "42=Forty-two", "100=Hundred"}));
    EXPECT_EQ(store.PositionOf("42"), 2);
    // PositionOf needs the exact text: "042" is not "0042" or "42".
    EXPECT_EQ(store.PositionOf("042"), -1);
    // Listed numbers are 7, 42, 42 and 100, so the first cart past 43 is "100" at position 3.
    EXPECT_EQ(store.PositionFrom("43"), 3) << "the first cart after it";
    // Another writer's cart is listed once the catalogue changed on disk.
    cCartStore other(store.AudioFolder());
    CartRecord eight;
    eight.Reference = "8";
    // This file does not exist; the cart is listed all the same.
    eight.File = m_carts.Folder() + "/none.wav";
    eight.Title = "Eight";
    ASSERT_TRUE(other.AddCart(eight));
    EXPECT_EQ(listed(), QStringList({"7=Seven", "8=Eight", "0042=Old forty-two", "42=Forty-two",
                                     "100=Hundred"}));
}

// The catalogue is INI text with '|' standing for line ends; an empty expected value means no free
// cart.
struct FreeCartCase {
    const char* what;
    QByteArray catalogue;
    const char* start;
    const char* expected;
};

class FreeCartTest : public testing::TestWithParam<FreeCartCase> {};

// The first empty cart from a start on, the start's width kept: "0042" and "42" are two carts.
TEST_P(FreeCartTest, IsTheFirstNumberNoCartHolds) {
    const FreeCartCase& c = GetParam();
    TemporaryCartStore carts;
    QByteArray catalogue = c.catalogue;
    // The catalogue is written straight to the store's path, with CRLF line ends.
    TestFiles::write(carts.Store().CataloguePath(), catalogue.replace('|', "\r\n"));
    EXPECT_EQ(carts.Store().FindFreeCart(c.start), c.expected) << c.what;
}

// The 98 case: 98, 99 and 100 are all taken, so the search runs past two digits to 101. The
// ten-digit case offers no eleven-digit number, even though HighestCart allows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeCartTest,
    testing::Values(
        FreeCartCase{"the start is empty", "[5]|File=a|", "4", "4"},
        FreeCartCase{"a run of carts", "[1]|[2]|[3]|[5]|", "1", "4"},
        FreeCartCase{"leading zeros count", "[0001]|[0002]|", "0001", "0003"},
        FreeCartCase{"another width is another cart", "[0001]|[0002]|", "1", "1"},
        FreeCartCase{"past the last number of the width", "[98]|[99]|[100]|", "98", "101"},
        FreeCartCase{"past the highest cart", "[Store]|HighestCart=3|[1]|[2]|[3]|", "1", ""},
        FreeCartCase{"below the lowest cart", "[Store]|LowestCart=10|", "5", ""},
        FreeCartCase{"no number", "", "12a", ""},
        FreeCartCase{"the last number of ten digits",
                     "[Store]|HighestCart=99999999999|[9999999999]|", "9999999999", ""}));

TEST_F(PlayoutServicesTest, PackageCarriesTheCartToAnotherReference) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.3, "Packed"));
    const QString package = m_root + "/cart.zip";
    ASSERT_TRUE(m_carts.Store().ExportPackage("0001", package));
    ASSERT_TRUE(m_carts.Store().ImportPackage("0002", package));
    const HDItemPtr copy = m_carts.Store().GetItem("0002");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Title(), "Packed");
    EXPECT_NEAR(copy->AudioLength(), 0.3, 0.001);
    // The imported cart gets an audio file of its own, not the source cart's.
    EXPECT_NE(copy->FileName(), m_carts.Store().GetItem("0001")->FileName());

    QFile broken(m_root + "/broken.zip");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The zip local-header signature is followed by junk, so the import must fail and create no
    // cart.
    broken.write("PK\x03\x04 not really a package");
    broken.close();
    EXPECT_FALSE(m_carts.Store().ImportPackage("0003", broken.fileName()));
    EXPECT_FALSE(m_carts.Store().GetItem("0003"));

    // An audio entry whose name would lead the temporary file out of the store is refused.
    ZipPackageReader reader(package);
    ASSERT_TRUE(reader.Open());
    ZipPackage::Entries entries;
    for (const ZipPackageReader::Entry& entry : reader.Entries()) {
        // Each entry's content is read up to 1 MiB (1 << 20 bytes).
        const auto content = reader.Content(entry.Name, 1 << 20);
        ASSERT_TRUE(content) << entry.Name.toStdString();
        entries.append({entry.Name.startsWith("audio.") ? "audio./../../escaped" : entry.Name,
                        *content, QString()});
    }
    const QString crafted = m_root + "/crafted.zip";
    ASSERT_TRUE(ZipPackage::Write(crafted, entries));
    EXPECT_FALSE(m_carts.Store().ImportPackage("0004", crafted));
    // The refused import leaves no file at the escaped path.
    EXPECT_FALSE(QFile::exists(m_carts.Store().AudioFolder() + "/../../escaped"));
    EXPECT_FALSE(m_carts.Store().GetItem("0004"));
}

} // namespace

// A cart's audio in the store's own folder is the store's, however either is reached: deleting
// the cart removes it through a link as it does by the real path.
class StoreFolderThroughALink : public testing::TestWithParam<bool> {};

TEST_P(StoreFolderThroughALink, ADeletedCartsOwnAudioGoesWithIt) {
    // True opens the store through the link and writes the audio by the real path; false does the
    // opposite.
    const bool storeThroughLink = GetParam();
    const QString real = DataRoot::root() + "/RealAudio";
    const QString link = DataRoot::root() + "/LinkedAudio";
    ASSERT_TRUE(QDir().mkpath(real));
    // QFile::link creates a symbolic link to the real folder.
    ASSERT_TRUE(QFile::link(real, link));
    const QString audio =
        AudioTestFiles::WriteWav((storeThroughLink ? real : link) + "/0007.wav", 0.1);
    ASSERT_FALSE(audio.isEmpty());
    cCartStore store(storeThroughLink ? link : real);
    CartRecord seven;
    seven.Reference = "0007";
    seven.File = audio;
    seven.Title = "Seven";
    ASSERT_TRUE(store.AddCart(seven));

    ASSERT_TRUE(store.DeleteCart("0007"));
    // Either way, the file at the real path must be gone.
    EXPECT_FALSE(QFile::exists(real + "/0007.wav")) << "the store's own audio was left behind";
}

// Gives each of the two cases a readable name instead of its index.
INSTANTIATE_TEST_SUITE_P(EitherWay, StoreFolderThroughALink, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "StoreThroughTheLink"
                                                           : "AudioThroughTheLink");
                         });
