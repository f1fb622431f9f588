/*
 * Implements the cart item the store hands out. Most values come from the copied CartRecord, and
 * the lengths come from the audio seconds given when the item was made. The time stamp is the
 * clock's time at construction. Edits change only this copy. MarkExported writes back to the
 * catalogue through a weak pointer and returns false once that catalogue is gone.
 */
#include "cHDItem.h"

#include "AttributeText.h"
#include "Clock.h"

#include <algorithm>

cHDItem::cHDItem(CartRecord record, QString fileName, double audioSeconds,
                 std::weak_ptr<cCartCatalogue> catalogue)
    : m_record(std::move(record)), m_fileName(std::move(fileName)), m_audioSeconds(audioSeconds),
      m_timeStamp(SDDateTime::fromDateTime(Clock::now())), m_catalogue(std::move(catalogue)) {}

std::shared_ptr<cHDItem> cHDItem::ListItem() {
    CartRecord record;
    record.Reference = QStringLiteral("LIST");
    record.Title = QStringLiteral("List");
    // Has no file, zero audio seconds and no catalogue, so its MarkExported returns false.
    return std::make_shared<cHDItem>(record, QString(), 0.0);
}

QString cHDItem::ExtraText(int index) const {
    if (index == 1)
        return m_record.ExtraText1;
    // Only indexes 1 and 2 exist. Any other index reads as empty, and SetExtraText ignores it.
    return index == 2 ? m_record.ExtraText2 : QString();
}

void cHDItem::SetExtraText(int index, const QString& text) {
    if (index == 1)
        m_record.ExtraText1 = text;
    else if (index == 2)
        m_record.ExtraText2 = text;
}

float cHDItem::TotalLength() const {
    // A negative length, meaning an unreadable file, counts as 0. This makes EndPoint and
    // GetLength 0 as well.
    return static_cast<float>(std::max(m_audioSeconds, 0.0));
}

float cHDItem::Length() const {
    // An item with linked carts reports 0 here, although GetLength still gives its own audio
    // length.
    return m_record.LinkedCarts.isEmpty() ? GetLength() : 0.0f;
}

float cHDItem::ExtroPoint() const {
    const float end = EndPoint();
    const float extro = m_record.ExtroPoint;
    // The extro point is used only when it lies inside the audio. For example, with 180 s of
    // audio, 95 stays 95, while 0 or 200 fall back to 180.
    return extro > 0.0f && extro < end ? extro : end;
}

bool cHDItem::HardwareAction(int eventCode, HDItemAction& action) const {
    const auto it = m_record.Actions.constFind(eventCode);
    if (it == m_record.Actions.cend())
        return false;
    action = *it;
    return true;
}

void cHDItem::SetColours(quint32 backColour, quint32 foreColour) {
    m_record.BackColour = backColour;
    m_record.ForeColour = foreColour;
}

QString cHDItem::Serialisation() const {
    QString text;
    AttributeText::Append(text, QStringLiteral("Ref"), m_record.Reference);
    AttributeText::Append(text, QStringLiteral("Title"), m_record.Title);
    AttributeText::Append(text, QStringLiteral("Extra1"), m_record.ExtraText1);
    AttributeText::Append(text, QStringLiteral("Extra2"), m_record.ExtraText2);
    AttributeText::Append(text, QStringLiteral("File"), m_fileName);
    AttributeText::Append(text, QStringLiteral("Len"), GetLength());
    AttributeText::Append(text, QStringLiteral("Intro"), IntroEnd());
    AttributeText::Append(text, QStringLiteral("Extro"), ExtroPoint());
    AttributeText::Append(text, QStringLiteral("EndType"), m_record.EndType);
    AttributeText::Append(text, QStringLiteral("Linked"), m_record.LinkedCarts);
    return text;
}

bool cHDItem::MarkExported(const QString& destination, int flags) {
    const auto catalogue = m_catalogue.lock();
    if (!catalogue)
        return false;
    // Written under the cart's reference as destination and flags joined by a comma, for example
    // "D:\out,2". The catalogue's own result is returned.
    return catalogue->WriteValue(m_record.Reference, QStringLiteral("LastExport"),
                                 destination + QLatin1Char(',') + QString::number(flags));
}
