#pragma once

#include <QColor>
#include <QString>

class QFont;

// General helpers that every subsystem leans on: the program's identity and debug
// settings, word splitting, field and attribute coding, time texts and number boxes.
class IGeneralUtility {
public:
    struct Application {
        QString title;   // shown in captions and message boxes
        QString folder;  // folder of the program's optional files
        QString exeName; // program file name without folder and extension
    };

    static void SetApplication(const Application& application);
    static const Application& GetApplication();

    static int DebugLevel();
    static void SetDebugLevel(int level);
    static QString DebugPath();
    static void SetDebugPath(const QString& path);

    // The upper-cased command line followed by one blank, set once at start-up.
    static QString StartupOptions();
    static void SetStartupOptions(const QString& options);

    static QString PadLeft(const QString& text, int width, QChar fill = QLatin1Char(' '));

    // The text from the 1-based start up to the next occurrence of the delimiter (or to the
    // end); foundAt is set to that occurrence, 0 when there is none.
    static QString NextWord(const QString& text, int start, const QString& delimiter, int& foundAt,
                            bool ignoreCase = true);
    static QString FirstWord(const QString& text);

    // A protocol field never holds "," or "|": those, "%" and control characters are
    // written as "%" and two hexadecimal digits.
    static QString EncodeField(const QString& text);
    static QString DecodeField(const QString& text);
    // Values taken from parameter texts use the same "%XX" coding.
    static QString DecodeParameterValue(const QString& text);

    // Appends separator, name, sign and value; a value holding the separator or a double
    // quote is written between double quotes, as the parameter readers expect.
    static QString AddAttribute(const QString& text, const QString& name, const QString& value,
                                const QString& sign = QStringLiteral("="),
                                const QString& separator = QStringLiteral(" "));

    static QString NewGUID();

    // Format codes: 1 "hh:mm:ss.hh", 2 "hh:mm:ss", 3 "mm:ss"; other texts read as colon-separated
    // parts.
    static double TextToSeconds(const QString& text, int format);
    static QString NumberToHex(qint64 number, int digits);

    // Character classes: 1 the characters of a number, 2 those that URL coding keeps.
    static bool IsCharInClass(QChar character, int characterClass);
    // The key code to keep for a typed character in a box of that class, or 0 to drop it.
    static int FilterKeyPress(int keyCode, int characterClass);

    // The text shortened (with "...") so that it fits the width in twips in the font.
    static QString FitTextToWidth(const QFont& font, const QString& text, int widthTwips);
    static QColor ShadeColour(const QColor& colour);

    static constexpr int kTwipsPerPixel = 15;
};
