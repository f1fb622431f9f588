/*
 * Holds one log line's values and turns them into attribute text and back. Serialise writes every
 * field except the log-line cart and the audio item. Deserialise first parses and range-checks all
 * the numbers, then assigns them. So text with any bad number leaves the item untouched, and a
 * good read drops the linked audio item. Engine codes and values are two slots each, reached only
 * by index 1 or 2.
 */
#include "cLogItem.h"

#include "AttributeText.h"
#include "CheckedNumber.h"

#include <algorithm>
#include <iterator>

namespace {

using Attributes = QHash<QString, QString>;

// Reads a float attribute. fits turns false when the check fails, and stays false for all later
// reads, so one call sequence decides the whole item. The value falls back to 0 so the caller can
// go on reading the rest.
float single(const Attributes& attributes, const char* name, bool& fits) {
    const auto checked =
        CheckedNumber::Single(AttributeText::Number(attributes, QLatin1String(name)));
    fits = fits && checked;
    return checked.value_or(0.0f);
}

// Whole fields are read as they are written, without a fraction.
template <typename Int> Int whole(const Attributes& attributes, const char* name, bool& fits) {
    // Truncation means "12.9" reads as 12 rather than 13, matching how whole fields are written.
    const auto checked = CheckedNumber::Whole<Int>(
        AttributeText::Number(attributes, QLatin1String(name)), CheckedNumber::Rounding::Truncate);
    fits = fits && checked;
    return checked.value_or(Int{});
}

} // namespace

std::shared_ptr<ILogItem> ILogItem::Create() {
    return std::make_shared<cLogItem>();
}

// Another cart is no longer what the line held.
void cLogItem::SetCartReference(const QString& reference) {
    if (reference != m_cartReference)
        m_logLineCart.clear();
    m_cartReference = reference;
}

// The copy shares no audio item; the caller must link a new one with SetHDItem if needed. The
// log-line cart is copied along with the other texts.
std::shared_ptr<ILogItem> cLogItem::Copy() const {
    auto copy = std::make_shared<cLogItem>(*this);
    copy->m_hdItem = nullptr;
    return copy;
}

// Any index other than 1 or 2 reads as 0, and the setters below ignore it.
int cLogItem::EngineCode(int index) const {
    return isPair(index) ? m_engineCodes[index - 1] : 0;
}

void cLogItem::SetEngineCode(int index, int code) {
    if (isPair(index))
        m_engineCodes[index - 1] = code;
}

int cLogItem::EngineValue(int index) const {
    return isPair(index) ? m_engineValues[index - 1] : 0;
}

void cLogItem::SetEngineValue(int index, int value) {
    if (isPair(index))
        m_engineValues[index - 1] = value;
}

// Fields are written in a fixed order. The engine pairs go out as C1, C2, V1 and V2, which
// Deserialise reads back under the same names.
QString cLogItem::Serialise() const {
    QString text;
    AttributeText::Append(text, QStringLiteral("Cart"), m_cartReference);
    AttributeText::Append(text, QStringLiteral("Title"), m_title);
    AttributeText::Append(text, QStringLiteral("Artist"), m_artist);
    AttributeText::Append(text, QStringLiteral("Desc"), m_description);
    AttributeText::Append(text, QStringLiteral("Type"), m_itemType);
    AttributeText::Append(text, QStringLiteral("SchRef"), m_schedulerReference);
    AttributeText::Append(text, QStringLiteral("Notes"), m_notes);
    AttributeText::Append(text, QStringLiteral("Len"), m_length);
    AttributeText::Append(text, QStringLiteral("ALen"), m_audioLength);
    AttributeText::Append(text, QStringLiteral("TSLen"), m_timeStretchLength);
    AttributeText::Append(text, QStringLiteral("Time"), m_scheduledTime);
    AttributeText::Append(text, QStringLiteral("Date"), m_breakDate);
    AttributeText::Append(text, QStringLiteral("FPos"), static_cast<double>(m_filePosition));
    AttributeText::Append(text, QStringLiteral("C1"), m_engineCodes[0]);
    AttributeText::Append(text, QStringLiteral("C2"), m_engineCodes[1]);
    AttributeText::Append(text, QStringLiteral("V1"), m_engineValues[0]);
    AttributeText::Append(text, QStringLiteral("V2"), m_engineValues[1]);
    return text;
}

// Returns false, changing nothing, for text with no attributes or with any number that does not
// fit its field.
bool cLogItem::Deserialise(const QString& text) {
    const auto attributes = AttributeText::Parse(text);
    // Empty or unparsable text is refused before any field is read.
    if (attributes.isEmpty())
        return false;
    const auto value = [&](const char* name) {
        return AttributeText::Value(attributes, QLatin1String(name));
    };
    // Every number is checked before anything changes: an item with one that does not fit its
    // field is refused whole.
    bool fits = true;
    const float length = single(attributes, "Len", fits);
    const float audioLength = single(attributes, "ALen", fits);
    const float timeStretchLength = single(attributes, "TSLen", fits);
    const float scheduledTime = single(attributes, "Time", fits);
    const auto breakDate = whole<std::int32_t>(attributes, "Date", fits);
    const auto filePosition = whole<qint64>(attributes, "FPos", fits);
    const int codes[] = {whole<int>(attributes, "C1", fits), whole<int>(attributes, "C2", fits)};
    const int values[] = {whole<int>(attributes, "V1", fits), whole<int>(attributes, "V2", fits)};
    if (!fits)
        return false;
    // The cart is assigned directly, not through SetCartReference, so the log-line cart is kept
    // even when the cart changes.
    m_cartReference = value("Cart");
    m_title = value("Title");
    m_artist = value("Artist");
    m_description = value("Desc");
    m_itemType = value("Type");
    m_schedulerReference = value("SchRef");
    m_notes = value("Notes");
    // The audio item belonged to the previous contents, so it is dropped rather than left paired
    // with new values.
    m_hdItem.reset();
    m_length = length;
    m_audioLength = audioLength;
    m_timeStretchLength = timeStretchLength;
    m_scheduledTime = scheduledTime;
    m_breakDate = breakDate;
    m_filePosition = filePosition;
    std::copy(std::begin(codes), std::end(codes), m_engineCodes);
    std::copy(std::begin(values), std::end(values), m_engineValues);
    return true;
}
