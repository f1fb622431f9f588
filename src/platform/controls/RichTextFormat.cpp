/*
 * Converts between RTF bytes and a QTextDocument. Reading runs a single-pass Reader over the
 * bytes: braces push and pop a group state, and control words either change that state or yield
 * characters. Characters are decoded through the current code page table and gathered into a run.
 * The run is inserted with one format whenever the look changes, a group opens or closes, or a
 * paragraph ends. Writing walks the document's blocks and fragments, emits only bold, italic and
 * underline changes, and escapes each character for code page 1252.
 */
#include "RichTextFormat.h"

#include <QFont>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace RichTextFormat {
namespace {

// Used until a \ansicpg word names another page; also used for any number that is 0 or negative.
constexpr int kDefaultCodePage = 1252;
// What \line yields. A run of more than kMaxLinesInBlock of these in one block is split into
// blocks.
constexpr QChar kLineSeparator(0x2028);
// Qt lays a block out in time that grows with the square of its format runs and line breaks:
// a paragraph with more of them than this goes on in a block of its own, which looks the same.
constexpr int kMaxRunsInBlock = 256;
constexpr int kMaxLinesInBlock = 256;

// Code page 1252 differs from Latin-1 only from 0x80 to 0x9F; 0 marks the unused bytes,
// which keep their own value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

using ByteTable = std::array<QChar, 256>;

// Starts as the identity on all 256 bytes, then overrides the bytes from 0x80 to 0x9F whose
// entries are non-zero.
ByteTable windows1252() {
    ByteTable table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = QChar(char16_t(b));
    for (int b = 0x80; b < 0xA0; ++b) {
        if (const char16_t c = kWindows1252High[size_t(b - 0x80)])
            table[size_t(b)] = QChar(c);
    }
    return table;
}

// The bytes of an 8-bit code page; one the platform cannot decode reads as 1252.
ByteTable codePage(int number) {
    if (number == kDefaultCodePage || number <= 0)
        return windows1252();
    // Tries both name forms; the first one the platform accepts builds the table.
    for (const QString& name :
         {QStringLiteral("windows-%1").arg(number), QStringLiteral("CP%1").arg(number)}) {
        QStringDecoder decoder(qPrintable(name));
        if (!decoder.isValid())
            continue;
        // Starts from 1252, so bytes below 0x80 and bytes the codec cannot turn into exactly one
        // character keep their 1252 meaning.
        ByteTable table = windows1252();
        for (int b = 0x80; b < 256; ++b) {
            const char byte = char(b);
            // A fresh decoder for each byte, so that state or an error left by the previous byte
            // cannot carry over.
            QStringDecoder single(qPrintable(name));
            const QString decoded = single.decode(QByteArrayView(&byte, 1));
            if (decoded.size() == 1 && !single.hasError())
                table[size_t(b)] = decoded.at(0);
        }
        return table;
    }
    return windows1252();
}

// Destinations whose text is never shown.
bool isSkippedDestination(const QByteArray& word) {
    // Built once; the lookup is a linear search.
    static const QList<QByteArray> skipped = {"fonttbl",
                                              "colortbl",
                                              "stylesheet",
                                              "info",
                                              "pict",
                                              "header",
                                              "headerl",
                                              "headerr",
                                              "headerf",
                                              "footer",
                                              "footerl",
                                              "footerr",
                                              "footerf",
                                              "object",
                                              "fldinst",
                                              "listtable",
                                              "listoverridetable",
                                              "revtbl",
                                              "rsidtbl",
                                              "generator",
                                              "xmlnstbl",
                                              "themedata",
                                              "colorschememapping",
                                              "latentstyles",
                                              "datastore",
                                              "filetbl",
                                              "pgdsctbl",
                                              "footnote",
                                              "annotation",
                                              "nonshppict",
                                              "shppict",
                                              "bkmkstart",
                                              "bkmkend",
                                              "xe",
                                              "tc"};
    return skipped.contains(word);
}

// A linear search over the named symbols. nullopt tells controlWord that the word is not a
// character.
std::optional<QChar> namedCharacter(const QByteArray& word) {
    static const QList<QPair<QByteArray, char16_t>> named = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},   {"line", 0x2028},      {"tab", u'\t'},
        {"cell", u'\t'}};
    for (const auto& [name, character] : named) {
        if (name == word)
            return QChar(character);
    }
    return std::nullopt;
}

// How a group's text looks.
struct Look {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    double PointSize = 0.0; // 0: the document's own
    bool operator==(const Look&) const = default;
};

// Copied onto the stack at each '{' and restored at its '}', so a change of look or skipping
// inside a group ends with the group. A nested group inherits its parent's Skip.
struct GroupState {
    Look TextLook;
    bool Skip = false;
    int UnicodeSkip = 1; // characters that stand in for each Unicode escape
};

// Keeps a reference to data, so it must not outlive the bytes given to it; Read makes one and uses
// it at once.
class Reader {
public:
    // Starts on the 1252 table until the file names a code page.
    Reader(const QByteArray& data, QTextDocument& document, qsizetype maxCharacters)
        : m_data(data), m_cursor(&document), m_table(windows1252()),
          m_charactersLeft(maxCharacters) {}

    // Whether the text went on beyond the characters it was allowed.
    bool Cut() const { return m_cut; }

    // Bare CR and LF are ignored, because RTF breaks paragraphs with \par. Any other byte is
    // decoded through the table. Reading stops at the end of the data, when the outermost group
    // closes, or when the character limit is reached.
    void Run() {
        m_cursor.beginEditBlock();
        while (m_pos < m_data.size() && !m_finished) {
            const char c = m_data.at(m_pos++);
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                control();
            else if (c != '\r' && c != '\n')
                character(m_table[size_t(uchar(c))]);
        }
        // Writes the last run before the edit block closes.
        flush();
        m_cursor.endEditBlock();
    }

private:
    void openGroup() {
        // The pending run was gathered under the current look, so it is written before the group's
        // state can change.
        flush();
        m_stack.push_back(m_state);
        m_pendingSkip = 0;
    }

    void closeGroup() {
        flush();
        m_pendingSkip = 0;
        // An unmatched '}' ends the reading instead of popping an empty stack.
        if (m_stack.empty()) {
            m_finished = true;
            return;
        }
        m_state = m_stack.back();
        m_stack.pop_back();
        // The outermost group closes the document.
        if (m_stack.empty())
            m_finished = true;
    }

    // Example: "\fs24 text" yields the word "fs" with parameter 24, and the single space after it
    // is consumed as the delimiter. A byte after the backslash that is not a letter is a control
    // symbol.
    void control() {
        if (m_pos >= m_data.size())
            return;
        const char c = m_data.at(m_pos);
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            symbol(c);
            return;
        }
        QByteArray word;
        while (m_pos < m_data.size() && std::isalpha(uchar(m_data.at(m_pos))))
            word += m_data.at(m_pos++);
        std::optional<int> parameter;
        const qsizetype numberStart = m_pos;
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-')
            ++m_pos;
        while (m_pos < m_data.size() && std::isdigit(uchar(m_data.at(m_pos))))
            ++m_pos;
        if (m_pos > numberStart)
            parameter = m_data.mid(numberStart, m_pos - numberStart).toInt();
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos;
        if (m_pendingSkip > 0 && word != "u") {
            --m_pendingSkip;
            return;
        }
        controlWord(word, parameter);
    }

    void symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            character(QChar(QLatin1Char(c)));
            break;
        case '~':
            character(QChar(0x00A0));
            break;
        case '_':
            character(QChar(0x2011));
            break;
        case '*':
            m_state.Skip = true;
            break;
        case '\'':
            hexCharacter();
            break;
        case '\r':
        case '\n':
            paragraph();
            break;
        default: // optional hyphens, index marks
            break;
        }
    }

    void hexCharacter() {
        bool ok = false;
        // Example: \'41 reads byte 0x41 through the table. Invalid hex writes nothing, and m_pos
        // never passes the end of the data.
        const int value = m_data.mid(m_pos, 2).toInt(&ok, 16);
        m_pos = std::min(m_pos + 2, m_data.size());
        if (ok)
            character(m_table[size_t(value & 0xFF)]);
    }

    void controlWord(const QByteArray& word, std::optional<int> parameter) {
        // A word without a parameter, or with a non-zero one, turns its format on: \b is on and
        // \b0 is off.
        const bool on = parameter.value_or(1) != 0;
        // Skipped destinations are tested first, so their words never reach the branches below.
        if (isSkippedDestination(word)) {
            m_state.Skip = true;
        } else if (word == "par" || word == "sect" || word == "page" || word == "row") {
            paragraph();
        } else if (const std::optional<QChar> named = namedCharacter(word)) {
            character(*named);
        } else if (word == "u" && parameter) {
            unicodeCharacter(*parameter);
        } else if (word == "uc" && parameter) {
            m_state.UnicodeSkip = std::max(0, *parameter);
        } else if (word == "ansicpg" && parameter) {
            // m_table is not part of GroupState, so the page holds for the rest of the document,
            // whatever group names it.
            m_table = codePage(*parameter);
        } else if (word == "b") {
            setFormat(m_state.TextLook.Bold, on);
        } else if (word == "i") {
            setFormat(m_state.TextLook.Italic, on);
        } else if (word == "ulnone") {
            setFormat(m_state.TextLook.Underline, false);
        } else if (word.startsWith("ul")) {
            setFormat(m_state.TextLook.Underline, on);
        } else if (word == "fs" && parameter) {
            flush();
            // The parameter is in half-points: \fs24 gives 12 points, and 0 or less returns to the
            // document's own size.
            m_state.TextLook.PointSize = *parameter > 0 ? *parameter / 2.0 : 0.0;
        } else if (word == "plain") {
            flush();
            m_state.TextLook = Look();
        }
    }

    void unicodeCharacter(int value) {
        // A negative value is the upper half of the 16-bit range.
        const int unit = value < 0 ? value + 0x10000 : value;
        if (m_pendingSkip > 0)
            --m_pendingSkip;
        character(QChar(char16_t(unit & 0xFFFF)));
        m_pendingSkip = m_state.UnicodeSkip;
    }

    void setFormat(bool& flag, bool on) {
        // Flushing only on a real change keeps a repeated \b from splitting a run.
        if (flag == on)
            return;
        flush();
        flag = on;
    }

    void character(QChar c) {
        // Text of skipped groups uses none of the character limit.
        if (m_state.Skip)
            return;
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        // With a limit of 3, three characters are kept and the fourth sets m_cut. Characters
        // already gathered in the run are still written by Run's final flush.
        if (m_charactersLeft-- <= 0) {
            m_cut = true;
            m_finished = true;
            return;
        }
        if (c == kLineSeparator && ++m_linesInBlock > kMaxLinesInBlock) {
            // The break of lines becomes a break of blocks.
            flush();
            // If flush has just broken the block for too many runs, that break serves this one
            // too.
            if (!m_brokenHere)
                breakBlock();
            return;
        }
        m_run += c;
    }

    void paragraph() {
        // A \par inside a skipped destination does not end a paragraph.
        if (m_state.Skip)
            return;
        flush();
        // A paragraph that ends just where its block was broken already starts the next one.
        if (!m_brokenHere)
            insertBlock();
        m_brokenHere = false;
        // The limits count per block, so they restart with each paragraph.
        m_runsInBlock = 0;
        m_linesInBlock = 0;
    }

    // A block as the cursor would make it, of the default block format and the format of the
    // text before it, without asking the document for either.
    void insertBlock() { m_cursor.insertBlock(m_blockFormat, m_lastFormat); }

    // The paragraph goes on in a block of its own.
    void breakBlock() {
        insertBlock();
        m_brokenHere = true;
        m_runsInBlock = 0;
        m_linesInBlock = 0;
    }

    // The format of the group's text, made once for each look the text has: building and
    // hashing a format for every run would cost as much as inserting the run.
    const QTextCharFormat& runFormat() {
        const Look& look = m_state.TextLook;
        for (const auto& [known, format] : m_formats) {
            if (known == look)
                return format;
        }
        QTextCharFormat format;
        format.setFontWeight(look.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(look.Italic);
        format.setFontUnderline(look.Underline);
        if (look.PointSize > 0.0)
            format.setFontPointSize(look.PointSize);
        return m_formats.emplace_back(look, format).second;
    }

    void flush() {
        if (m_run.isEmpty())
            return;
        m_lastFormat = runFormat();
        // m_lastFormat also becomes the character format of any block inserted next.
        m_cursor.insertText(m_run, m_lastFormat);
        m_run.resize(0); // keeps its room for the next run
        // Text has been written, so a later paragraph end must insert its own block.
        m_brokenHere = false;
        // The 256th run of a block breaks the block.
        if (++m_runsInBlock >= kMaxRunsInBlock)
            breakBlock();
    }

    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    ByteTable m_table;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    QString m_run;
    std::vector<std::pair<Look, QTextCharFormat>> m_formats; // a file has a few looks
    QTextCharFormat m_lastFormat;
    const QTextBlockFormat m_blockFormat;
    int m_pendingSkip = 0;
    // Set by the outermost '}', an unmatched '}', or the character limit; Run stops at once.
    bool m_finished = false;
    qsizetype m_charactersLeft;
    bool m_cut = false;
    int m_runsInBlock = 0;
    int m_linesInBlock = 0;
    bool m_brokenHere = false; // a block was broken and nothing has been written since
};

QByteArray escaped(QChar c) {
    const char16_t u = c.unicode();
    switch (u) {
    case u'\\':
        return "\\\\";
    case u'{':
        return "\\{";
    case u'}':
        return "\\}";
    case u'\t':
        return "\\tab ";
    case 0x2028:
        return "\\line ";
    case 0x00A0:
        return "\\~";
    default:
        break;
    }
    // Printable ASCII is written as itself.
    if (u >= 0x20 && u < 0x80)
        return QByteArray(1, char(u));
    // From 0xA0 to 0xFF the byte is the same in 1252 as in Latin-1, and always two hex digits
    // long.
    if (u >= 0xA0 && u <= 0xFF)
        return "\\'" + QByteArray::number(u, 16);
    // The reverse of the 1252 table: a character found there is written as its byte.
    for (size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == u)
            return "\\'" + QByteArray::number(int(0x80 + i), 16);
    }
    // Signed 16-bit, as readers expect, with one stand-in for those that know no Unicode.
    return "\\u" + QByteArray::number(qint16(u)) + '?';
}

} // namespace

bool IsRichText(const QByteArray& data) {
    // Leading whitespace is allowed before the header.
    return data.trimmed().startsWith("{\\rtf");
}

bool Read(const QByteArray& data, QTextDocument& document, bool* cut, qsizetype maxCharacters) {
    // Data that is not RTF leaves the document untouched.
    if (!IsRichText(data))
        return false;
    document.clear();
    Reader reader(data, document, maxCharacters);
    reader.Run();
    if (cut)
        *cut = reader.Cut();
    return true;
}

QByteArray Write(const QTextDocument& document) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
                     "\\uc1\\pard\\plain\\f0\\fs17 ";
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Emits a word only when the state changes. Everything starts off, matching \plain in the
    // header.
    const auto toggle = [&out](bool& current, bool wanted, const char* on, const char* off) {
        if (current == wanted)
            return;
        current = wanted;
        out += wanted ? on : off;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Blocks are separated by \par, with none after the last one.
        if (block != document.begin())
            out += "\\par\r\n";
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // Any weight above Normal is written as bold.
            toggle(bold, format.fontWeight() > QFont::Normal, "\\b ", "\\b0 ");
            toggle(italic, format.fontItalic(), "\\i ", "\\i0 ");
            toggle(underline, format.fontUnderline(), "\\ul ", "\\ulnone ");
            for (const QChar c : fragment.fragment().text())
                out += escaped(c);
        }
    }
    out += "\r\n}\r\n";
    return out;
}

} // namespace RichTextFormat
