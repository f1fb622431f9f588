/*
 * A plain value holder for one log line, with text form and copying implemented in its source
 * file. Changing the cart clears the log-line cart. The audio item is a shared pointer that Copy
 * and Deserialise both drop. The engine fields are two-slot arrays guarded by isPair.
 */
#pragma once

#include "ILogItem.h"

// The engine's log item: plain values with their text form.
class cLogItem : public ILogItem {
public:
    QString CartReference() const override { return m_cartReference; }
    // Clears LogLineCart only when the reference really changes. Setting the same cart again keeps
    // it.
    void SetCartReference(const QString& reference) override;
    // Set independently of the cart, and emptied by SetCartReference when the cart changes.
    QString LogLineCart() const override { return m_logLineCart; }
    void SetLogLineCart(const QString& cart) override { m_logLineCart = cart; }
    QString Title() const override { return m_title; }
    void SetTitle(const QString& title) override { m_title = title; }
    QString Artist() const override { return m_artist; }
    void SetArtist(const QString& artist) override { m_artist = artist; }
    QString Description() const override { return m_description; }
    void SetDescription(const QString& description) override { m_description = description; }
    QString ItemType() const override { return m_itemType; }
    void SetItemType(const QString& type) override { m_itemType = type; }
    QString SchedulerReference() const override { return m_schedulerReference; }
    void SetSchedulerReference(const QString& reference) override {
        m_schedulerReference = reference;
    }
    QString Notes() const override { return m_notes; }
    void SetNotes(const QString& notes) override { m_notes = notes; }

    // Shared with whoever set it; not part of the text form.
    HDItemPtr HDItem() const override { return m_hdItem; }
    void SetHDItem(const HDItemPtr& item) override { m_hdItem = item; }

    float Length() const override { return m_length; }
    void SetLength(float seconds) override { m_length = seconds; }
    float AudioLength() const override { return m_audioLength; }
    void SetAudioLength(float seconds) override { m_audioLength = seconds; }
    float TimeStretchLength() const override { return m_timeStretchLength; }
    void SetTimeStretchLength(float seconds) override { m_timeStretchLength = seconds; }

    float ScheduledTime() const override { return m_scheduledTime; }
    void SetScheduledTime(float seconds) override { m_scheduledTime = seconds; }
    std::int32_t BreakDate() const override { return m_breakDate; }
    void SetBreakDate(std::int32_t day) override { m_breakDate = day; }
    qint64 FilePosition() const override { return m_filePosition; }
    void SetFilePosition(qint64 position) override { m_filePosition = position; }

    // Indices are 1-based: 1 and 2 reach the two slots, and any other index reads 0 or is ignored
    // on set.
    int EngineCode(int index) const override;
    void SetEngineCode(int index, int code) override;
    int EngineValue(int index) const override;
    void SetEngineValue(int index, int value) override;

    QString Serialise() const override;
    bool Deserialise(const QString& text) override;
    std::shared_ptr<ILogItem> Copy() const override;

private:
    // The only guard on the two-element arrays below; every engine accessor goes through it.
    static bool isPair(int index) { return index == 1 || index == 2; }

    QString m_cartReference;
    QString m_logLineCart;
    QString m_title;
    QString m_artist;
    QString m_description;
    QString m_itemType;
    QString m_schedulerReference;
    QString m_notes;
    HDItemPtr m_hdItem;
    float m_length = 0.0f;
    float m_audioLength = 0.0f;
    float m_timeStretchLength = 0.0f;
    float m_scheduledTime = 0.0f;
    std::int32_t m_breakDate = 0;
    // Serialised as a double, and read back as a truncated whole number.
    qint64 m_filePosition = 0;
    int m_engineCodes[2] = {0, 0};
    int m_engineValues[2] = {0, 0};
};
