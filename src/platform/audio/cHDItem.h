#pragma once

#include "IHDItem.h"
#include "cCartCatalogue.h"

#include <memory>

// A cart as handed out by the store: a copy of its catalogue record and the length of its
// audio file, read when the item was made.
class cHDItem : public IHDItem {
public:
    // audioSeconds below 0: the file cannot be read.
    cHDItem(CartRecord record, QString fileName, double audioSeconds,
            std::weak_ptr<cCartCatalogue> catalogue = {});

    // The engine's own item that stands for a whole list in play logs.
    static std::shared_ptr<cHDItem> ListItem();

    const CartRecord& Record() const { return m_record; }

    QString Reference() const override { return m_record.Reference; }
    QString Title() const override { return m_record.Title; }
    void SetTitle(const QString& title) override { m_record.Title = title; }
    QString ExtraText(int index) const override;
    void SetExtraText(int index, const QString& text) override;
    QString FileName() const override { return m_fileName; }

    float AudioLength() const override { return static_cast<float>(m_audioSeconds); }
    float TotalLength() const override;
    float GetLength() const override { return EndPoint() - StartPoint(); }
    float Length() const override;
    float StartPoint() const override { return 0.0f; }
    float EndPoint() const override { return TotalLength(); }
    float IntroEnd() const override { return m_record.IntroEnd; }
    float ExtroPoint() const override;
    int EndType() const override { return m_record.EndType; }
    QString LinkedCarts() const override { return m_record.LinkedCarts; }

    float TimeStretchRatio() const override { return m_timeStretchRatio; }
    void SetTimeStretchRatio(float ratio) override { m_timeStretchRatio = ratio; }
    SDDateTime TimeStamp() const override { return m_timeStamp; }

    QString ItemStartCommand() const override { return m_record.StartCommand; }
    bool HardwareAction(int eventCode, HDItemAction& action) const override;
    float RealValue(int index) const override { return index == 1 ? m_record.Value1 : 0.0f; }
    void SetColours(quint32 backColour, quint32 foreColour) override;

    QString Serialisation() const override;
    bool MarkExported(const QString& destination, int flags) override;

private:
    CartRecord m_record;
    QString m_fileName;
    double m_audioSeconds;
    float m_timeStretchRatio = 1.0f;
    SDDateTime m_timeStamp;
    std::weak_ptr<cCartCatalogue> m_catalogue;
};
