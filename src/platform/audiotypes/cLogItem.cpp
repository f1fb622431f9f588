#include "cLogItem.h"

#include "AttributeText.h"

std::shared_ptr<ILogItem> ILogItem::Create() {
    return std::make_shared<cLogItem>();
}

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

bool cLogItem::Deserialise(const QString& text) {
    const auto attributes = AttributeText::Parse(text);
    if (attributes.isEmpty())
        return false;
    const auto value = [&](const char* name) {
        return AttributeText::Value(attributes, QLatin1String(name));
    };
    const auto number = [&](const char* name) {
        return AttributeText::Number(attributes, QLatin1String(name));
    };
    m_cartReference = value("Cart");
    m_title = value("Title");
    m_artist = value("Artist");
    m_description = value("Desc");
    m_itemType = value("Type");
    m_schedulerReference = value("SchRef");
    m_notes = value("Notes");
    m_hdItem.reset();
    m_length = static_cast<float>(number("Len"));
    m_audioLength = static_cast<float>(number("ALen"));
    m_timeStretchLength = static_cast<float>(number("TSLen"));
    m_scheduledTime = static_cast<float>(number("Time"));
    m_breakDate = static_cast<std::int32_t>(number("Date"));
    m_filePosition = static_cast<qint64>(number("FPos"));
    m_engineCodes[0] = static_cast<int>(number("C1"));
    m_engineCodes[1] = static_cast<int>(number("C2"));
    m_engineValues[0] = static_cast<int>(number("V1"));
    m_engineValues[1] = static_cast<int>(number("V2"));
    return true;
}
