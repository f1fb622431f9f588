#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

// The computer's locale (country and code page, from which windows take the character set
// of their log fonts) and the table of translated texts read from the language files in the
// program's folder.
namespace LocalisationFN {

struct LanguageEntry {
    QString Name; // the language's header cell
    std::int16_t Code = 1;
    QString FileName; // full path of the file it came from
    // The texts present, by text id; an id never given a text reads as empty. Kept sparse, so
    // that a file of many languages and a high id costs what it holds.
    QHash<int, QString> Texts;
};

// What the system default locale tells about itself.
struct LocaleInfo {
    std::int32_t CountryCode = 0; // the international dialling code, e.g. 44
    QString CountryName;
    QString NativeCountryName;
    QString AnsiCodePage; // e.g. "1252"
};

// Ids above this are refused, so one bad line cannot make every table huge.
inline constexpr int kMaxTextId = 32767;

extern std::int16_t gCharset;
extern QString gAnsiCodePage;
extern std::int32_t gCountryCode;
extern QString gCountryName;
extern QString gNativeCountryName;
extern QVector<LanguageEntry> gLanguages; // index 0 unused once sized; empty until then
extern std::int32_t gLanguageCode;
extern bool gLanguagesLoaded;
extern std::int16_t gLanguageIndex;

void InitialiseLocalisation(bool loadLanguages);
// The same, from the given locale values rather than the system's.
void InitialiseLocalisationFrom(const LocaleInfo& locale, bool loadLanguages);
void LoadLanguageFiles();
void SelectLanguage(std::int32_t code);
std::int16_t FindLanguageIndex(std::int32_t code);
std::int16_t CodePageToCharset(const QString& codePage);
QString TrimAtNull(const QString& text);

// The locale values of a locale: its territory's dialling code and names, and the code page
// its language was written in on the desktop.
LocaleInfo LocaleInfoFor(const QLocale& locale);

// The number at the start of a text, blanks, tabs and line feeds ignored wherever they stand:
// a signed decimal with an optional exponent (E or D), or "&H" hexadecimal, "&O" octal; 0 when
// the text does not start with a number.
double LeadingNumber(const QString& text);
// Halves go to the even neighbour.
double RoundHalfEven(double value);

// Back to the state before the first call (the table forgotten).
void ResetLocalisation();

} // namespace LocalisationFN
