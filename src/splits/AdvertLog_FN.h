#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The one place that knows the layout of an advert log line. Lines arrive in the current
// layout or in one of three older ones; every reader normalises before it cuts out its field,
// so all readers accept all layouts. Nothing here keeps state.
//
// Current layout (columns from 1, "|" between fields):
//   1-8 time HH:MM:SS | 10-13 chain code | 15-22 cart (right-aligned) | 24-53 title |
//   55-58 length in whole seconds (right-aligned) | 60- scheduler reference [ | 101- notes ]
namespace AdvertLog_FN {

// The cart of a line that carries the break's required length (its length field), not an advert.
inline constexpr QLatin1String kTimeStretch("TSTRETCH");
// The characters of a cart that a line of the current layout holds.
inline constexpr int kCartWidth = 8;

QString NormaliseAdLogLine(const QString& line);

// Readers: an empty line (no characters at all) gives the empty value noted. Fields lose
// blanks at their ends, nothing else.
float GetAdLogLineTime(const QString& line);           // seconds since midnight; -1
float GetAdLogLineLength(const QString& line);         // seconds; -1
QString GetAdLogLineSchedulerRef(const QString& line); // columns 60-99 as they stand
QString GetAdLogLineNotes(const QString& line);        // decoded
QString GetAdLogLineTitle(const QString& line);
// "0" for an empty line; with an offset, a number in plain decimal.
QString GetAdLogLineCart(const QString& line, int hdOffset);
QString GetAdLogLineChainCode(const QString& line); // upper case, still 8-bit

// Why no line can hold the cart, in words; empty when its field takes it. A cart is never cut
// to its field: what is left of it names another cart.
QString CartRefusal(const QString& cart, bool shortLayout = false);

// The length is written in whole seconds, held to what its field can show. No line when the
// cart is longer than its field (CartRefusal says why).
std::optional<QString> MakeAdLogLine(const QString& timeText, const QString& chainCode,
                                     const QString& cart, const QString& title,
                                     const QString& schedulerRef, float length,
                                     bool shortLayout = false, const QString& notes = QString());
std::optional<QString> MakeAdLogLineFromSeconds(float timeSeconds, const QString& chainCode,
                                                const QString& cart, const QString& title,
                                                const QString& schedulerRef, float length,
                                                bool shortLayout = false,
                                                const QString& notes = QString());

// "+" becomes a blank, then every "%" and two hexadecimal digits the character of that code.
// A malformed escape leaves the text as it was given (blanks not restored) and clears *ok.
QString DecodeAdLogNotes(const QString& text, bool* ok = nullptr);
// The inverse: one line without "|", "%", "+" or line breaks that DecodeAdLogNotes restores.
QString EncodeAdLogNotes(const QString& text);

// The leading number of a text: blanks skipped, reading stops at the first character that
// cannot continue the number, no number gives 0.
double Value(QStringView text);
inline double Value(const QString& text) {
    return Value(QStringView(text));
}

// True when NormaliseAdLogLine would give the line back as it is.
bool IsCurrentLayout(QStringView line);
// NormaliseAdLogLine without a copy for a line already in the current layout: the line itself,
// or its normalised form held in store.
QStringView Normalised(QStringView line, QString& store);

// Readers of a line already in the current layout: what the readers above give after
// NormaliseAdLogLine, without normalising or copying the line again.
namespace Current {
float Time(QStringView line);
float Length(QStringView line);
QString SchedulerRef(QStringView line);
QString Notes(QStringView line);
QString Title(QStringView line);
QString Cart(QStringView line, int hdOffset);
QString ChainCode(QStringView line);
// Whether the line's chain code reads as the code given in capitals.
bool HasChainCode(QStringView line, QStringView upperCode);
} // namespace Current

} // namespace AdvertLog_FN
