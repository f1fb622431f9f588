/*
 * Builds the demo profile in three stages that Create runs in order, stopping at the first
 * failure. First come generated WAV carts registered in the cart store, then today's and
 * tomorrow's advert logs in SourceFolder, then the profile's settings, split and audio ini files
 * and registry values. Carts 1001 to 1030 drive everything deterministically: each cart's length,
 * title and waveform, and the carts in each break, follow from its number and the break index.
 * Split files beyond the requested count are removed through DemoMadeFiles only while unchanged,
 * and each split file written is recorded there.
 */
#include "DemoProfile.h"

#include "AdvertLog_FN.h"
#include "Clock.h"
#include "DataRoot.h"
#include "DemoMadeFiles.h"
#include "IFileUtility.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "RegistryStore.h"
#include "cCartStore.h"
#include "cPlayoutGeneral.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sndfile.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace DemoProfile {

namespace {

constexpr int kSampleRate = 48000;
// Carts are numbered 1001 to 1030, and the cart arithmetic below wraps indices modulo this count.
constexpr int kNumberCarts = 30;
constexpr int kFirstCart = 1001;
// Breaks at or past this many seconds after midnight are not written into today's log.
constexpr int kSecondsPerDay = 24 * 3600;

// logPlayer is the split's log player, and the player after it becomes its cart-group primary
// player; the splits' players are spaced three apart.
struct SplitDefinition {
    const char* name;
    const char* chainCode;
    int logPlayer;
};
// The demo has the first two; a third and a fourth, when asked for, play North's and South's
// breaks on players of their own.
const SplitDefinition kSplits[] = {{"North", "NRTH", 1},
                                   {"South", "STH", 4},
                                   {"North Coast", "NRTH", 7},
                                   {"South Valley", "STH", 10}};
// Four here; ParseToolArguments uses it as the upper bound of --splits.
constexpr int kMaxDemoSplits = int(sizeof(kSplits) / sizeof(kSplits[0]));

// Exactly ten names, since cartTitle indexes them with index % 10.
const char* const kAdvertisers[] = {"Harbour Bakery",  "Green Valley Dairy", "Tidewater Motors",
                                    "Lantern Books",   "Copperfield Gym",    "Northgate Garden",
                                    "Saltmarsh Cafe",  "Riverside Pharmacy", "Oakline Travel",
                                    "Brightwell Glass"};

// Always returns false, so callers can write either return fail(...) or ok || fail(...).
bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// A tone (odd carts) or a burst of filtered noise (even ones), faded in and out.
bool writeAudio(const QString& path, double seconds, int cart) {
    // Stereo 16-bit PCM WAV at 48 kHz; each sample is written to both channels.
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // For example, 2.5 seconds gives 120000 frames.
    const auto frames = static_cast<sf_count_t>(std::llround(seconds * kSampleRate));
    // Semitone steps above 220 Hz: cart 1003 has 1003 % 12 = 7, giving 220 * 2^(7/12), about 329.6
    // Hz.
    const double frequency = 220.0 * std::pow(2.0, double(cart % 12) / 12.0);
    const bool noise = cart % 2 == 0;
    // Seeded with the cart number, so each cart's noise comes out the same on every run.
    QRandomGenerator random{quint32(cart)};
    double smoothed = 0.0;
    std::vector<float> block;
    block.reserve(2 * 4096);
    // Writes in blocks of up to 4096 frames, interleaved left then right, so memory stays bounded
    // for long carts.
    for (sf_count_t done = 0; done < frames;) {
        const sf_count_t step = std::min<sf_count_t>(4096, frames - done);
        block.clear();
        for (sf_count_t i = 0; i < step; ++i) {
            const double t = double(done + i) / kSampleRate;
            // Linear 50 ms ramps: fade drops below 1 only within 0.05 s of either end.
            const double fade = std::min({1.0, t / 0.05, (seconds - t) / 0.05});
            double sample = 0.0;
            if (noise) {
                // A one-pole low-pass filter over uniform noise in [-1, 1): each value keeps 90%
                // of the previous one, which softens the burst.
                smoothed = 0.9 * smoothed + 0.1 * (random.generateDouble() * 2.0 - 1.0);
                sample = 0.6 * smoothed;
            } else {
                sample = 0.15 * std::sin(2.0 * std::numbers::pi * frequency * t);
            }
            const auto value = static_cast<float>(sample * std::max(0.0, fade));
            block.push_back(value);
            block.push_back(value);
        }
        sf_writef_float(file, block.data(), step);
        done += step;
    }
    sf_close(file);
    return true;
}

// Short carts cycle through 1, 1.5, 2, 2.5 and 3 s by index. Normal ones are 5 + (index*7 mod 16),
// from 5 to 20 s; cart 1003 (index 2) gives 5 + 14 = 19 s.
double cartSeconds(int cart, bool shortCarts) {
    const int index = cart - kFirstCart;
    return shortCarts ? 1.0 + (index % 5) * 0.5 : 5.0 + (index * 7) % 16;
}

// The cart number in decimal, e.g. "1001"; the file names, the store and the log lines all use it.
QString cartReference(int cart) {
    return QString::number(cart);
}

// Indices 0 to 9 get the bare name, 10 to 19 add " 2" and 20 to 29 add " 3"; cart 1013 (index 12)
// is "Tidewater Motors 2".
QString cartTitle(int cart) {
    const int index = cart - kFirstCart;
    return QString::fromLatin1(kAdvertisers[index % 10]) +
           (index >= 10 ? QStringLiteral(" %1").arg(index / 10 + 1) : QString());
}

// Writes each cart's WAV into the Carts subfolder of the playout data folder and registers it,
// returning at the first cart that fails.
bool writeCarts(bool shortCarts, QString* error) {
    cPlayoutGeneral playout;
    const QString folder =
        playout.BaseFolder(IPlayoutGeneral::kFolderData) + QStringLiteral("/Carts");
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("Cannot create ") + folder);
    cCartStore store(folder);
    for (int cart = kFirstCart; cart < kFirstCart + kNumberCarts; ++cart) {
        const QString file =
            folder + QStringLiteral("/demo-") + cartReference(cart) + QStringLiteral(".wav");
        const double seconds = cartSeconds(cart, shortCarts);
        if (!writeAudio(file, seconds, cart))
            return fail(error, QStringLiteral("Cannot write ") + file);
        CartRecord record;
        record.Reference = cartReference(cart);
        record.File = file;
        record.Title = cartTitle(cart);
        // The extro point is one second before the end, clamped at zero, so a 1 s short cart gets
        // 0.
        record.ExtroPoint = float(std::max(0.0, seconds - 1.0));
        if (!store.AddCart(record))
            return fail(error, QStringLiteral("Cannot register cart ") + record.Reference);
    }
    return true;
}

// Builds a line from (column, text) pieces, blanks elsewhere; columns count from 1.
QString place(std::initializer_list<std::pair<int, QString>> pieces) {
    // Pads with spaces up to each piece's end before overwriting in place, so pieces may come in
    // any order and a later piece overwrites an earlier one it overlaps.
    QString line;
    for (const auto& [column, text] : pieces) {
        const int end = column - 1 + int(text.size());
        if (line.size() < end)
            line = line.leftJustified(end);
        line.replace(column - 1, text.size(), text);
    }
    return line;
}

// Current and Short lines come from AdvertLog_FN::MakeAdLogLine; Bar and C lines are laid out here
// by fixed columns.
enum class Layout { Current, Short, Bar, C };

QString lineIn(Layout layout, int seconds, const QString& chain, const QString& cart,
               const QString& title, int length) {
    const QTime time = QTime(0, 0).addSecs(seconds);
    switch (layout) {
    case Layout::Current:
        // value() takes the optional's contents, so MakeAdLogLine must yield a line for these
        // fields.
        return AdvertLog_FN::MakeAdLogLine(time.toString(QStringLiteral("HH:mm:ss")), chain, cart,
                                           title, QStringLiteral("DEMO"), float(length))
            .value();
    case Layout::Short:
        return AdvertLog_FN::MakeAdLogLine(time.toString(QStringLiteral("HH:mm:ss")), chain, cart,
                                           title, QStringLiteral("DEMO"), float(length), true)
            .value();
    case Layout::Bar:
        // The cart is right-justified in five columns from column 15, the chain sits at 21, the
        // title is cut to 42 characters at 26, and the length is right-justified in four columns
        // at 70.
        return place({{1, QStringLiteral("0001")},
                      {5, QStringLiteral("|")},
                      {6, time.toString(QStringLiteral("HH:mm:ss"))},
                      {15, cart.rightJustified(5)},
                      {21, chain},
                      {26, title.left(42)},
                      {70, QString::number(length).rightJustified(4)}});
    case Layout::C:
        // Has no chain field. The cart keeps its last four characters, and the length is written
        // as m:ss with a space-padded minute, so 75 s gives " 1:15".
        return place({{1, QStringLiteral("C") + time.toString(QStringLiteral("HHmm")) + ":"},
                      {9, cart.right(4)},
                      {13, title.left(26)},
                      {39, QStringLiteral("%1:%2")
                               .arg(length / 60, 2)
                               .arg(length % 60, 2, 10, QLatin1Char('0'))},
                      {48, QStringLiteral("DEMO")}});
    }
    // Reached only for a value outside the four layouts.
    return QString();
}

// A cart of the same length as the cart given, other than it where there is one: the South
// split's advert in the place of the North split's.
int sameLengthCart(int cart, bool shortCarts) {
    // Searches forward from the next cart, wrapping past 1030, and takes the first one of equal
    // length. With normal carts, 1001 (5 s) pairs with 1017, since 7*16 mod 16 = 0. When nothing
    // matches, the cart itself comes back.
    for (int step = 1; step < kNumberCarts; ++step) {
        const int other = kFirstCart + (cart - kFirstCart + step) % kNumberCarts;
        if (cartSeconds(other, shortCarts) == cartSeconds(cart, shortCarts))
            return other;
    }
    return cart;
}

// The carts of one break of one split: two to four of them. The splits play different adverts
// of the same lengths, so their breaks agree, except the day's second break, whose South break
// is longer on purpose: the log display shows a break whose lengths differ.
QList<int> breakCarts(int breakNumber, int splitIndex, bool shortCarts) {
    constexpr int kDifferingBreak = 1;
    QList<int> carts;
    // The count cycles through 2, 3 and 4 as the break number rises.
    const int count = 2 + breakNumber % 3;
    for (int c = 0; c < count; ++c) {
        // Cart c of break b is 1001 + (3b + 7c) mod 30, so break 1 takes 1004, 1011 and 1018.
        const int cart = kFirstCart + (breakNumber * 3 + c * 7) % kNumberCarts;
        carts.append(splitIndex == 0 ? cart : sameLengthCart(cart, shortCarts));
    }
    if (breakNumber == kDifferingBreak && splitIndex > 0)
        carts.append(kFirstCart + (breakNumber * 3 + count * 7) % kNumberCarts);
    return carts;
}

// The lines of one break of one split: its carts and the required length.
QStringList breakLines(Layout layout, int seconds, int breakNumber, int splitIndex,
                       bool shortCarts) {
    QStringList lines;
    // The split index picks the chain code, so index 1 writes STH.
    const QString chain = QString::fromLatin1(kSplits[splitIndex].chainCode);
    double total = 0.0;
    for (const int cart : breakCarts(breakNumber, splitIndex, shortCarts)) {
        const double length = cartSeconds(cart, shortCarts);
        total += length;
        // Log lines carry whole seconds, so a 2.5 s short cart is written as 3 s, while total
        // keeps the exact sum.
        lines.append(lineIn(layout, seconds, chain, cartReference(cart), cartTitle(cart),
                            int(std::lround(length))));
    }
    // The required length stretches the audio a little, so the stretch is heard. The older
    // layouts' cart columns are too narrow for the stretch line, so their breaks play as they are.
    if (layout == Layout::Short || layout == Layout::Bar)
        return lines;
    // Even breaks ask for 6% more than the carts' total and odd ones for 5% less, so 40 s becomes
    // 42 s or 38 s; the max keeps it at least 1 s.
    const int required = int(std::lround(total * (breakNumber % 2 == 0 ? 1.06 : 0.95)));
    // The stretch line carries kTimeStretch in the cart column and the required length as its
    // length.
    lines.append(lineIn(layout, seconds, chain, QString(AdvertLog_FN::kTimeStretch),
                        QStringLiteral("Required length"), std::max(1, required)));
    return lines;
}

bool writeLog(const QString& path, const QStringList& lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("Cannot write ") + path);
    for (const QString& line : lines)
        file.write(line.toLatin1() + "\r\n");
    file.flush();
    // A log written a moment ago counts as still being written; these are finished.
    file.setFileTime(Clock::now().addSecs(-600), QFileDevice::FileModificationTime);
    return true;
}

// AD, then yyMMdd, then .log, matching the Prefix, DateFormat and Extension that each split ini is
// given.
QString logName(const QDate& date) {
    return QStringLiteral("AD") + date.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".log");
}

bool writeLogs(const Options& options, const QDateTime& firstBreak, QString* error) {
    if (!QDir().mkpath(SourceFolder()))
        return fail(error, QStringLiteral("Cannot create ") + SourceFolder());
    // Today: every break in the current layout when a test places breaks to the second,
    // otherwise taking turns between the current, short and bar layouts.
    const bool toTheSecond = firstBreak.time().second() != 0;
    QStringList today;
    // The first break's time in whole seconds since midnight.
    const int start = firstBreak.time().msecsSinceStartOfDay() / 1000;
    for (int b = 0; b < options.BreakCount; ++b) {
        const int seconds = start + b * options.BreakSpacingSeconds;
        // Breaks past midnight are dropped rather than wrapped, so fewer than BreakCount may be
        // written; a first break at 23:00 with 180 s spacing fits 20.
        if (seconds >= kSecondsPerDay)
            break;
        const Layout layout =
            toTheSecond ? Layout::Current
                        : std::array{Layout::Current, Layout::Short, Layout::Bar}[size_t(b % 3)];
        // Only North and South get lines; the third and fourth splits share their chain codes.
        for (int split = 0; split < 2; ++split)
            today += breakLines(layout, seconds, b, split, options.ShortCarts);
    }
    // Tomorrow: a break every half hour from six in the morning, in the bar layout; the
    // oldest layout has no chain codes, so its lines belong to no split of the demo.
    QStringList tomorrow;
    // 36 breaks from 06:00 to 23:30, in Current on even breaks and Bar on odd ones.
    for (int b = 0; b < 36; ++b) {
        const int seconds = 6 * 3600 + b * 1800;
        for (int split = 0; split < 2; ++split)
            tomorrow += breakLines(b % 2 ? Layout::Bar : Layout::Current, seconds, b, split,
                                   options.ShortCarts);
    }
    // A C-layout line with no chain code at 23:50.
    tomorrow += lineIn(Layout::C, 23 * 3600 + 50 * 60, QString(), cartReference(kFirstCart),
                       QStringLiteral("Station sign-off"), 10);
    const QDate day = firstBreak.date();
    // Tomorrow's log is written only when today's succeeded.
    return writeLog(SourceFolder() + QLatin1Char('/') + logName(day), today, error) &&
           writeLog(SourceFolder() + QLatin1Char('/') + logName(day.addDays(1)), tomorrow, error);
}

// Loads any existing file first, so keys not listed here survive. Each entry must hold section,
// key and value, in that order.
bool writeIni(const QString& path, const QList<QStringList>& entries, QString* error) {
    QDir().mkpath(IFileUtility::GetFolderPart(path));
    IniFile ini(path);
    ini.load();
    for (const QStringList& entry : entries)
        ini.writeString(entry[0], entry[1], entry[2]);
    return ini.save() || fail(error, QStringLiteral("Cannot write ") + path);
}

// The splits' files past those asked for go, where the maker made them as they stand; any
// other is left and said.
bool removeSplitsBeyond(const Options& options, DemoMadeFiles& made, QStringList* notes,
                        QString* error) {
    const QString folder = ProfileIni::ProfileFolder(options.ProfileName);
    // n runs from Splits + 1 to 4, so with two splits it checks Split3.ini and Split4.ini.
    for (int n = options.Splits + 1; n <= int(std::size(kSplits)); ++n) {
        const QString path = folder + QStringLiteral("/Split%1.ini").arg(n);
        QString why;
        switch (made.RemoveIfMade(path, &why)) {
        case DemoMadeFiles::Removal::Removed:
        case DemoMadeFiles::Removal::Absent:
            break;
        case DemoMadeFiles::Removal::NotProvenMade:
            if (notes)
                notes->append(QStringLiteral("%1 was left as it is: %2.").arg(path, why));
            break;
        case DemoMadeFiles::Removal::Failed:
            // Only a failed delete of a file proven made stops Create; a file that is not proven
            // only adds a note.
            return fail(error, QStringLiteral("Cannot remove %1: %2").arg(path, why));
        }
    }
    return true;
}

bool writeSettings(const Options& options, QStringList* notes, QString* error) {
    const QString& profile = options.ProfileName;
    const QString folder = ProfileIni::ProfileFolder(profile);
    if (!writeIni(ProfileIni::SettingsFile(profile),
                  {{"General", "NumberSplits", QString::number(options.Splits)},
                   {"General", "AutoPlayLogItems", options.AutoPlay ? "1" : "0"},
                   {"General", "DropLateLogItems", "2"},
                   {"General", "TimeStretchLogItems", "1"},
                   {"General", "TimeStretchMaxPercentage", "10"},
                   {"General", "ShowCartGroups", "1"},
                   {"LogFiles", "CheckMode", "1"},
                   {"LogFiles", "CheckInterval", "60"},
                   {"LogFiles", "ResyncMode", "2"},
                   {"LogFiles", "ResyncInterval", "30"},
                   // Network peers from this machine only.
                   {"Network", "AllowedPeers", "127.0.0.0/8 ::1"}},
                  error))
        return false;
    // Removal runs before the split files are written, so Split1 up to SplitN are rewritten and
    // noted afresh.
    DemoMadeFiles made(folder);
    if (!removeSplitsBeyond(options, made, notes, error))
        return false;
    for (int i = 0; i < options.Splits; ++i) {
        const SplitDefinition& split = kSplits[i];
        const QString path = folder + QStringLiteral("/Split%1.ini").arg(i + 1);
        // Note runs right after each write, so the recorded digest matches the file just saved.
        if (!writeIni(
                path,
                {{"General", "SplitName", split.name},
                 {"General", "TXChainCode", split.chainCode},
                 {"LogFiles", "SourceDirectory", SourceFolder()},
                 {"LogFiles", "Prefix", "AD"},
                 {"LogFiles", "DateFormat", "yymmdd"},
                 {"LogFiles", "Extension", "log"},
                 {"AudioSettings", "LogPlayer", QString::number(split.logPlayer)},
                 {"AudioSettings", "CartGroupPrimaryPlayer", QString::number(split.logPlayer + 1)}},
                error) ||
            !made.Note(path, error))
            return false;
    }
    // Three players per split for up to four splits, every one a cart player.
    const QString audio = IFileUtility::CommonApplicationDataFolder() +
                          QStringLiteral("/Brackwell/AudioSettings/") + profile +
                          QStringLiteral(".Net.ini");
    // Twelve covers three players for each of four splits, whose log players are 1, 4, 7 and 10.
    if (!writeIni(audio, {{"Audio", "NumberPlayers", "12"}, {"Audio", "NumberCartPlayers", "12"}},
                  error))
        return false;
    RegistryStore& machine = RegistryStore::machine();
    machine.writeInt(QStringLiteral("SOFTWARE\\Brackwell\\AudioSettings\\Profiles\\") + profile +
                         QStringLiteral(".Net\\Players"),
                     QStringLiteral("NumberPlayers"), 12);
    // The players strip shows from the normal debug level on.
    if (!machine.hasValue(QStringLiteral("SOFTWARE\\Brackwell"), QStringLiteral("DebugMode")))
        machine.writeInt(QStringLiteral("SOFTWARE\\Brackwell"), QStringLiteral("DebugMode"), 5);
    return true;
}

} // namespace

QString SourceFolder() {
    return DataRoot::root() + QStringLiteral("/DemoLogs");
}

// Checks the profile's settings file only, not its splits, logs or carts.
bool Exists(const QString& profileName) {
    return QFile::exists(ProfileIni::SettingsFile(profileName));
}

bool Create(const Options& options, QString* error, QStringList* notes) {
    QDateTime firstBreak = options.FirstBreak;
    if (!firstBreak.isValid()) {
        const QDateTime now = Clock::now();
        // Truncates now to the minute and adds two minutes: at 14:37:45 the first break is
        // 14:39:00, so its seconds are zero and writeLogs rotates the layouts.
        firstBreak =
            QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(120);
    }
    // Each stage runs only when the one before it succeeded; files from earlier stages stay in
    // place.
    return writeCarts(options.ShortCarts, error) && writeLogs(options, firstBreak, error) &&
           writeSettings(options, notes, error);
}

bool WriteUpdateInformation(QString* error) {
    const QString path = DataRoot::programFolder() + QStringLiteral("/UPDATES.RTF");
    // An existing file is kept whatever it holds.
    if (QFile::exists(path))
        return true;
    if (!QDir().mkpath(DataRoot::programFolder()))
        return fail(error, QStringLiteral("Cannot create ") + DataRoot::programFolder());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write ") + path);
    file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n"
               "{\\b\\fs28 Tavrin Network - the demo profile}\\par\\par\n"
               "The demo plays the advert breaks of its splits ({\\b North}, {\\b South}, "
               "{\\b North Coast} and {\\b South Valley}, as many as it is made with; two "
               "unless asked) every three minutes from two minutes after its first start."
               "\\par\\par\n"
               "{\\b What the split windows show}\\par\n"
               "The current break is drawn blue-grey, and green while it plays. The day's "
               "second break is drawn red on purpose: its South break is longer than its North "
               "break.\\par\\par\n"
               "{\\b Keys}\\par\n"
               "Ctrl+Space plays the current break, Ctrl+Backspace cues it again, Ctrl+Pause "
               "dumps it and Ctrl+Alt+Esc stops all output.\\par\\par\n"
               "This page opens by itself once after each change of UPDATES.RTF in the program "
               "folder, and from Help > Update Information whenever it is asked for.\\par\n"
               "}\n");
    // Checks the device's error state once after writing, rather than each write's result.
    return file.error() == QFileDevice::NoError ||
           fail(error, QStringLiteral("Cannot write ") + path);
}

QString Description() {
    return QStringLiteral(
        "The demo profile \"Demo\" is made on the first run under the data root\n"
        "($TAVRIN_DATA_ROOT, or the XDG data folder): two splits, North (chain code NRTH)\n"
        "and South (STH), today's and tomorrow's advert logs in the folder DemoLogs, and\n"
        "30 carts of generated tones and noise. Today's breaks start two minutes after the\n"
        "first run and follow every three minutes; automatic play is on, so each break is\n"
        "cued five seconds before its time and played on every split.\n"
        "\n"
        "build/demo/TavrinDemoProfile makes it; ./run.sh runs it before each start:\n"
        "  --splits=<n>  1 to 4 splits: North, South, North Coast and South Valley, the last\n"
        "                two playing North's and South's logs again (2 when not given)\n"
        "  --force       make the profile again, as it is made on the first run\n"
        "  --help        this text\n"
        "So build/demo/TavrinDemoProfile --splits=4 --force, then ./run.sh, shows four splits.");
}

// Takes arguments in order, so a later --splits replaces an earlier one and a later message
// replaces an earlier Error. Setting Error leaves Help and Force as they are.
ToolRequest ParseToolArguments(const QStringList& arguments) {
    ToolRequest request;
    const QString splits = QStringLiteral("--splits=");
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--help")) {
            request.Help = true;
        } else if (argument == QLatin1String("--force")) {
            request.Force = true;
        } else if (argument.startsWith(splits)) {
            bool number = false;
            const int count = argument.mid(splits.size()).toInt(&number);
            // toInt fails on empty or non-numeric text, so --splits= and --splits=x both get the
            // range message.
            if (!number || count < 1 || count > kMaxDemoSplits)
                request.Error = QStringLiteral("%1: the demo makes 1 to %2 splits")
                                    .arg(argument)
                                    .arg(kMaxDemoSplits);
            else
                request.Splits = count;
        } else {
            request.Error =
                QStringLiteral("%1: not an option of the demo profile's maker").arg(argument);
        }
    }
    return request;
}

} // namespace DemoProfile
