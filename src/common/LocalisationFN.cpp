/*
 * Fills process-wide globals with the system locale's country, code page and character set. Reads
 * tab-separated language files into gLanguages, one entry per language column, each holding its
 * texts keyed by id. InitialiseLocalisation sets the locale globals and, when asked, calls
 * LoadLanguageFiles. LoadLanguageFiles picks a folder, loads the files once per run and then calls
 * SelectLanguage. SelectLanguage and FindLanguageIndex map a language code to an index into
 * gLanguages, with 0 meaning none. Every function reads or changes this shared state, and
 * ResetLocalisation returns it to the state before the first call.
 */
#include "LocalisationFN.h"

#include "CheckedNumber.h"
#include "DataRoot.h"
#include "HexDigit.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <optional>

namespace LocalisationFN {

// gLanguageCode 0 means localisation has not been set up yet; LoadLanguageFiles checks for that.
std::int16_t gCharset = 0;
QString gAnsiCodePage;
std::int32_t gCountryCode = 0;
QString gCountryName;
QString gNativeCountryName;
QVector<LanguageEntry> gLanguages;
std::int32_t gLanguageCode = 0;
bool gLanguagesLoaded = false;
std::int16_t gLanguageIndex = 0;

namespace {

// The code every initialisation asks for first, and the first fallback SelectLanguage tries when
// the asked code has no entry.
constexpr int kDefaultLanguage = 44;

// LocaleInfoFor scans every entry without stopping, so a territory listed twice would take the
// last entry's code.
struct DiallingCode {
    QLocale::Territory territory;
    int code;
};

// The territories a station is likely to run in; any other gives 0.
constexpr DiallingCode kDiallingCodes[] = {
    {QLocale::UnitedStates, 1},   {QLocale::Canada, 1},          {QLocale::Russia, 7},
    {QLocale::Egypt, 20},         {QLocale::SouthAfrica, 27},    {QLocale::Greece, 30},
    {QLocale::Netherlands, 31},   {QLocale::Belgium, 32},        {QLocale::France, 33},
    {QLocale::Spain, 34},         {QLocale::Portugal, 351},      {QLocale::Ireland, 353},
    {QLocale::Finland, 358},      {QLocale::Hungary, 36},        {QLocale::Italy, 39},
    {QLocale::Romania, 40},       {QLocale::Switzerland, 41},    {QLocale::Austria, 43},
    {QLocale::UnitedKingdom, 44}, {QLocale::Denmark, 45},        {QLocale::Sweden, 46},
    {QLocale::Norway, 47},        {QLocale::Poland, 48},         {QLocale::Germany, 49},
    {QLocale::Mexico, 52},        {QLocale::Brazil, 55},         {QLocale::Australia, 61},
    {QLocale::NewZealand, 64},    {QLocale::Japan, 81},          {QLocale::SouthKorea, 82},
    {QLocale::China, 86},         {QLocale::Turkey, 90},         {QLocale::India, 91},
    {QLocale::HongKong, 852},     {QLocale::Taiwan, 886},        {QLocale::Israel, 972},
    {QLocale::SaudiArabia, 966},  {QLocale::CzechRepublic, 420}, {QLocale::Ukraine, 380},
    {QLocale::Lithuania, 370},    {QLocale::Latvia, 371},        {QLocale::Estonia, 372},
};

// Languages not named fall to "1252". Chinese splits on script: traditional Han gives "950" and
// any other script "936".
QString codePageFor(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::Japanese:
        return QStringLiteral("932");
    case QLocale::Chinese:
        return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("950")
                                                                : QStringLiteral("936");
    case QLocale::Korean:
        return QStringLiteral("949");
    case QLocale::Thai:
        return QStringLiteral("874");
    case QLocale::Czech:
    case QLocale::Polish:
    case QLocale::Hungarian:
    case QLocale::Slovak:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
        return QStringLiteral("1250");
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Serbian:
        return QStringLiteral("1251");
    case QLocale::Greek:
        return QStringLiteral("1253");
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return QStringLiteral("1254");
    case QLocale::Hebrew:
        return QStringLiteral("1255");
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return QStringLiteral("1256");
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return QStringLiteral("1257");
    case QLocale::Vietnamese:
        return QStringLiteral("1258");
    default:
        return QStringLiteral("1252");
    }
}

QString programFolder() {
    return DataRoot::programFolder();
}

// Language files are plain text; one that is not UTF-8 is read a byte a character.
QStringList readLines(const QString& path, bool& opened) {
    QFile file(path);
    // opened is given apart from the lines so that the caller can tell a file that cannot be
    // opened from an empty one.
    opened = file.open(QIODevice::ReadOnly);
    if (!opened)
        return {};
    QStringList lines = bwGeneral::TextOfBytes(file.readAll()).split(QLatin1Char('\n'));
    // A file ending in a newline splits into one extra empty string; removing it keeps "a\nb\n" to
    // two lines.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // A carriage return is cut only at a line's end, so CRLF and LF files give the same lines.
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// singleFile marks the fallback language.txt, which loadFile gives code 1 whatever its name.
struct Source {
    QString folder; // with a trailing separator
    QStringList names;
    bool singleFile = false;
};

QStringList languageFilesIn(const QString& folder) {
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("lang-*.txt")});
    dir.setFilter(QDir::Files);
    // Sorting by name with case ignored appends languages in a fixed order, so earlier files get
    // lower indexes in gLanguages.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

Source chooseSource() {
    const QString p = programFolder();
    const QString languages = p + QStringLiteral("/Languages/");
    // A Languages subfolder with any lang-*.txt wins. Only when it has none is the program folder
    // itself searched, and language.txt is the last resort.
    if (const QStringList names = languageFilesIn(languages); !names.isEmpty())
        return {languages, names, false};
    if (const QStringList names = languageFilesIn(p + QLatin1Char('/')); !names.isEmpty())
        return {p + QLatin1Char('/'), names, false};
    return {p + QLatin1Char('/'), {QStringLiteral("language.txt")}, true};
}

// The code every language of a file gets: from "lang-<code>[-...].txt"; nothing when the number
// there does not fit a language code.
std::optional<std::int16_t> codeFromFileName(const QString& name) {
    int foundAt = 0;
    const QString word = IGeneralUtility::NextWord(name, 6, QStringLiteral("-"), foundAt);
    // LeadingNumber stops at the first character that cannot continue a number, so "33.txt" gives
    // 33 and an empty word gives 0. A value that does not fit a 16-bit code gives nothing.
    return CheckedNumber::Whole<std::int16_t>(LeadingNumber(word));
}

// The text id of a line, or 0 for a line that holds none (empty, comment, 0 or less).
int lineId(const QString& line, const QString& fileName, int lineNumber) {
    if (line.isEmpty())
        return 0;
    // Only the first tab cell is parsed, so "12\tHello" gives 12. A line starting with anything
    // other than a number, such as a comment, parses as 0.
    const double number = LeadingNumber(line.section(QLatin1Char('\t'), 0, 0));
    // The rounded value decides. 0.5 rounds to 0 and is skipped without a log line, while 1.5
    // rounds to 2 and goes on to the range check.
    if (!(RoundHalfEven(number) > 0))
        return 0;
    // Ids from 1 to kMaxTextId pass. 40000 fails and is logged with its 1-based line number before
    // being skipped.
    const std::optional<int> id =
        CheckedNumber::Whole<int>(number, CheckedNumber::Rounding::HalfEven, 1, kMaxTextId);
    if (!id) {
        bwGeneral::WriteDebugLog(QStringLiteral("Language file ") + fileName +
                                 QStringLiteral(" line ") + QString::number(lineNumber) +
                                 QStringLiteral(": text id above ") + QString::number(kMaxTextId) +
                                 QStringLiteral(" skipped"));
        return 0;
    }
    return *id;
}

void loadFile(const QString& path, bool singleFile) {
    // A file whose length is 0 or less adds nothing and logs nothing.
    if (IFileUtility::FileLength(path) <= 0)
        return;
    bool opened = false;
    const QStringList lines = readLines(path, opened);
    if (!opened) {
        bwGeneral::WriteDebugLog(QStringLiteral("Language file ") + path +
                                 QStringLiteral(" cannot be opened; skipped"));
        return;
    }
    // Cell 0 of the header is the id column and each further cell names one language, so m is the
    // number of languages.
    const QStringList header = lines.value(0).split(QLatin1Char('\t'));
    const int m = static_cast<int>(header.size()) - 1;
    // A header with no tab has no language columns, so the file is ignored.
    if (m < 1)
        return;
    const QString fileName = IFileUtility::GetFileName(path);
    // A lang- file whose name gives no code is logged and skipped.
    const std::optional<std::int16_t> named =
        singleFile ? std::int16_t{1} : codeFromFileName(fileName);
    if (!named) {
        bwGeneral::WriteDebugLog(QStringLiteral("Language file ") + path +
                                 QStringLiteral(": language code out of range; skipped"));
        return;
    }
    // A single language.txt, lang-.txt and lang-0.txt alike.
    const std::int16_t code = std::max<std::int16_t>(*named, 1);

    // Slot 0 is a placeholder, so that index 0 can mean "not found" in FindLanguageIndex and
    // gLanguageIndex.
    if (gLanguages.isEmpty())
        gLanguages.resize(1); // entries count from 1
    // n is the last index before this file's languages, so column j lands at gLanguages[n + j].
    // After one earlier file of two languages, n is 2 and column 1 goes to index 3.
    const int n = static_cast<int>(gLanguages.size()) - 1;
    for (int i = 1; i <= m; ++i) {
        LanguageEntry entry;
        entry.FileName = path;
        entry.Name = header.at(i);
        entry.Code = code;
        gLanguages.append(entry);
    }

    // Only the texts present are kept: an empty cell empties a text set before.
    for (int l = 1; l < lines.size(); ++l) {
        const int id = lineId(lines.at(l), path, l + 1);
        if (id <= 0)
            continue;
        const QStringList cells = lines.at(l).split(QLatin1Char('\t'));
        // Cells beyond the header's columns are ignored. A row with fewer cells leaves the missing
        // columns' texts as they were.
        for (int j = 1; j < cells.size() && j <= m; ++j) {
            QHash<int, QString>& texts = gLanguages[n + j].Texts;
            if (cells.at(j).isEmpty())
                texts.remove(id);
            else
                texts.insert(id, cells.at(j));
        }
    }
}

} // namespace

// For example, 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) {
    return CheckedNumber::Rounded(value, CheckedNumber::Rounding::HalfEven);
}

double LeadingNumber(const QString& text) {
    QString t;
    t.reserve(text.size());
    // Blanks are removed everywhere, not only at the start, so "1 2" reads as 12.
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            t += c;
    }
    // &H and &O, in either case, switch to base 16 or 8. Digits are read until the first that does
    // not fit the base, so "&O19" gives 1, "&HFF" gives 255 and "&H" alone gives 0.
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const bool hex = t.at(1).toUpper() == QLatin1Char('H');
        double value = 0;
        for (qsizetype i = 2; i < t.size(); ++i) {
            const int digit = HexDigitValue(t.at(i));
            if (digit < 0 || (!hex && digit > 7))
                break;
            value = value * (hex ? 16 : 8) + digit;
        }
        return value;
    }
    // Otherwise the text is read as a decimal: an optional sign, then ASCII digits and at most one
    // point. A second point ends the number, so "3.5.1" gives 3.5.
    qsizetype i = 0;
    QString number;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        number += t.at(i++);
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // unicode() < 128 keeps to ASCII digits, as isDigit is also true for digits of other
        // scripts.
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // A sign or point with no digit, such as "-" or ".", gives 0.
    if (!digits)
        return 0.0;
    if (i < t.size() &&
        (t.at(i).toUpper() == QLatin1Char('E') || t.at(i).toUpper() == QLatin1Char('D'))) {
        QString exponent = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < t.size() && (t.at(j) == QLatin1Char('+') || t.at(j) == QLatin1Char('-')))
            exponent += t.at(j++);
        bool expDigits = false;
        for (; j < t.size() && t.at(j).isDigit() && t.at(j).unicode() < 128; ++j) {
            exponent += t.at(j);
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

std::int16_t CodePageToCharset(const QString& codePage) {
    static const QHash<QString, std::int16_t> table = {
        {QStringLiteral("932"), 128},  {QStringLiteral("936"), 134},  {QStringLiteral("949"), 129},
        {QStringLiteral("950"), 136},  {QStringLiteral("1250"), 238}, {QStringLiteral("1251"), 204},
        {QStringLiteral("1252"), 0},   {QStringLiteral("1253"), 161}, {QStringLiteral("1254"), 162},
        {QStringLiteral("1255"), 177}, {QStringLiteral("1256"), 178}, {QStringLiteral("1257"), 186},
    };
    // An unknown or empty code page gives 0, the same as "1252".
    return table.value(codePage, 0);
}

QString TrimAtNull(const QString& text) {
    // Keeps what comes before the first NUL character; text with none comes back whole.
    const qsizetype at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

LocaleInfo LocaleInfoFor(const QLocale& locale) {
    LocaleInfo info;
    // A territory not in the table leaves CountryCode at 0.
    for (const DiallingCode& entry : kDiallingCodes) {
        if (entry.territory == locale.territory())
            info.CountryCode = entry.code;
    }
    info.CountryName = QLocale::territoryToString(locale.territory());
    info.NativeCountryName = locale.nativeTerritoryName();
    info.AnsiCodePage = codePageFor(locale);
    return info;
}

void InitialiseLocalisation(bool loadLanguages) {
    InitialiseLocalisationFrom(LocaleInfoFor(QLocale::system()), loadLanguages);
}

void InitialiseLocalisationFrom(const LocaleInfo& locale, bool loadLanguages) {
    // Each call starts again from the default code and index 0, forgetting any language chosen
    // before.
    gLanguageCode = kDefaultLanguage;
    gLanguageIndex = 0;
    gCountryCode = locale.CountryCode;
    gCountryName = TrimAtNull(locale.CountryName);
    gNativeCountryName = TrimAtNull(locale.NativeCountryName);
    gAnsiCodePage = TrimAtNull(locale.AnsiCodePage);
    gCharset = CodePageToCharset(gAnsiCodePage);
    if (!loadLanguages)
        return;
    LoadLanguageFiles();
    gLanguageIndex = FindLanguageIndex(gLanguageCode);
    // Recomputed after LoadLanguageFiles, whose SelectLanguage may have pointed at code 1 while
    // keeping the default code. Here the code itself becomes 1 when the default has no entry, and
    // the index stays 0 when neither is loaded.
    if (gLanguageIndex == 0) {
        gLanguageCode = 1;
        gLanguageIndex = FindLanguageIndex(1);
    }
}

void LoadLanguageFiles() {
    // When nothing has set the locale yet, it is set without loading, so gLanguageCode is the
    // default before SelectLanguage reads it.
    if (gLanguageCode == 0)
        InitialiseLocalisation(false);
    if (gLanguagesLoaded)
        return;
    gLanguagesLoaded = true; // once per run, even when nothing is found
    const Source source = chooseSource();
    for (const QString& name : source.names) {
        loadFile(source.folder + name, source.singleFile);
        if (source.singleFile)
            break;
    }
    // Runs after the files are read, since SelectLanguage finds nothing while gLanguages is empty.
    SelectLanguage(gLanguageCode);
}

void SelectLanguage(std::int32_t code) {
    // Reset first, so that with no table the code is the default and the index is 0, whatever code
    // was asked for.
    gLanguageCode = kDefaultLanguage;
    gLanguageIndex = 0;
    if (!gLanguagesLoaded || gLanguages.isEmpty())
        return;
    gLanguageCode = code;
    gLanguageIndex = FindLanguageIndex(code);
    // A missing code tries the default, and a missing default tries 1. Asking for 33 with only 44
    // and 1 loaded gives 44's index, while gLanguageCode keeps 33.
    if (gLanguageIndex == 0)
        gLanguageIndex = FindLanguageIndex(code == kDefaultLanguage ? 1 : kDefaultLanguage);
}

std::int16_t FindLanguageIndex(std::int32_t code) {
    if (!gLanguagesLoaded || gLanguages.isEmpty())
        return 0;
    // Starts at 1 to skip the placeholder. The first entry with the code wins, so an earlier file
    // shadows a later one with the same code.
    for (qsizetype i = 1; i < gLanguages.size(); ++i) {
        if (gLanguages.at(i).Code == code)
            return static_cast<std::int16_t>(i);
    }
    return 0;
}

// A gLanguageCode of 0 makes the next LoadLanguageFiles set the locale again, and gLanguagesLoaded
// false makes it read the files afresh.
void ResetLocalisation() {
    gCharset = 0;
    gAnsiCodePage.clear();
    gCountryCode = 0;
    gCountryName.clear();
    gNativeCountryName.clear();
    gLanguages.clear();
    gLanguageCode = 0;
    gLanguagesLoaded = false;
    gLanguageIndex = 0;
}

} // namespace LocalisationFN
