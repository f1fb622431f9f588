#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The demo profile that ./run.sh starts on: two splits ("North" and "South", each with its
// chain code; one to four when asked for), today's and tomorrow's advert logs in the layouts the
// log reader knows, and a few dozen carts of generated audio, all under the data root.
namespace DemoProfile {

inline const QString kProfileName = QStringLiteral("Demo");

struct Options {
    QString ProfileName = kProfileName;
    // Today's breaks start here (a whole minute after now when not given) and follow each
    // other every BreakSpacingSeconds, BreakCount of them (never past midnight).
    QDateTime FirstBreak;
    int BreakSpacingSeconds = 180;
    int BreakCount = 40;
    // Carts of 1 to 3 seconds instead of 5 to 20, for tests that play whole breaks.
    bool ShortCarts = false;
    bool AutoPlay = true;
    // North and South, and with 3 or 4 a split on each of their chains again.
    int Splits = 2;
};

// True when the profile's settings exist already.
bool Exists(const QString& profileName = kProfileName);
// Writes the profile, its logs and carts; false with the reason in *error. The files of splits
// past those asked for go where the maker made them and they are as it left them; each one left
// is said in *notes.
bool Create(const Options& options, QString* error = nullptr, QStringList* notes = nullptr);

// The update information that the demo ships in the program folder (UPDATES.RTF), written
// when the folder has none; one already there is kept.
bool WriteUpdateInformation(QString* error = nullptr);

// Where the demo's source logs are written.
QString SourceFolder();
// What the demo profile is and how the tool is asked to make it, in a few lines (for --help).
QString Description();

// What the tool that makes the demo profile was asked for on its command line.
struct ToolRequest {
    bool Help = false;
    // Makes the profile again where it exists.
    bool Force = false;
    // 1 to 4; nothing when not asked for (the demo's two).
    std::optional<int> Splits;
    // A word the tool does not know, or a number of splits it cannot make; empty when none.
    QString Error;
};
ToolRequest ParseToolArguments(const QStringList& arguments);

} // namespace DemoProfile
