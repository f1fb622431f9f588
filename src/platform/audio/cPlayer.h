#pragma once

#include "IPlayer.h"
#include "cPlayLogEntry.h"
#include "cPlayerStream.h"
#include "cStreamProducer.h"

#include <functional>
#include <memory>
#include <vector>

class cAudioEngine;
class cPlayer;

// The list object of a player.
class cPlayerItem : public IPlayerItem {
public:
    explicit cPlayerItem(cPlayer& player) : m_player(player) {}

    bool CueItems(int volume) override;
    int ListIndex() const override;
    int Count() const override;
    HDItemPtr Item(int index) const override;
    PlayLogEntryPtr PlayLogEntry() const override;
    PlayLogEntryPtr PreviousListItemPlayLog() const override;

private:
    cPlayer& m_player;
};

// A player's state machine on the main thread: what it holds, its status, its play-log
// entries, and the events it raises, both for the calls made on it and for what its stream
// reports from the output.
class cPlayer : public IPlayer {
public:
    struct Event {
        int Code = 0;
        QString Reference;
        float Value1 = 0.0f;
        float Value2 = 0.0f;
        QString Text1;
        QString Text2;
    };
    using EventRaiser = std::function<void(int player, const Event& event)>;

    cPlayer(int number, cAudioEngine& engine, EventRaiser raise, std::function<bool()> showErrors);

    int PlayerNumber() const override { return m_number; }
    int Status() const override { return m_status; }
    int PlayPhase() const override { return m_phase; }
    QString Tag() const override { return m_tag; }
    void SetTag(const QString& tag) override { m_tag = tag; }
    float TimeStretchRatio() const override { return m_ratio; }
    void SetTimeStretchRatio(float ratio) override { m_ratio = ratio; }
    float Position() const override;
    float SecondsRemaining() const override;
    float TimeValue2() const override { return SecondsRemaining(); }
    int Volume() const override { return m_volume; }
    void SetVolume(int volume) override;
    bool PreviewMode() const override { return m_previewMode; }
    void SetPreviewMode(bool preview) override { m_previewMode = preview; }
    bool AutoEject() const override { return m_autoEject; }
    void SetAutoEject(bool autoEject) override { m_autoEject = autoEject; }
    bool ListMode() const override { return m_listMode; }
    bool ItemLoaded() const override;
    IPlayerItem* ItemList() override { return &m_itemList; }
    HDItemPtr CurrentItem() const override;
    QString CurrentItemReference() const override;
    PlayLogEntryPtr PlayLogEntry() const override { return m_entry; }
    PlayLogEntryPtr LastPlayLogEntry() const override { return m_lastEntry; }

    bool Cue(const HDItemPtr& item, bool runItemActions) override;
    bool Play(const HDItemPtr& item, bool runItemActions) override;
    bool Pause() override;
    bool Eject(float fadeSeconds) override { return CloseItem(fadeSeconds); }
    bool CloseItem(float fadeSeconds) override;
    bool Fade(float startPosition, float fadeLength, int kind) override;
    bool ListAddList(const IItemList& list) override;

    bool HoldsItem(const QString& reference) const;
    // What the player's stream reports, delivered on the main thread.
    void HandleStreamEvent(const StreamEvent& event);
    // Drops everything without an event (the collection is closing).
    void Abandon();

private:
    friend class cPlayerItem;

    bool cueList(int volume);
    bool loadItem(const HDItemPtr& item, bool runItemActions);
    bool load(); // hands what the player holds to its stream, from the start
    void start(bool freshStart);
    void closeNow();
    void endPlay();
    void finishListItem(double position);
    void startItem(const StreamEvent& event);
    void reportError(const StreamEvent& event);
    float effectiveRatio(const IHDItem& item) const;
    std::shared_ptr<cPlayLogEntry> newEntry(const HDItemPtr& item, double duration,
                                            const QDateTime& start) const;
    void raise(int code, float value1 = 0.0f, float value2 = 0.0f, const QString& text = {});
    void raiseFor(const QString& reference, int code, float value1 = 0.0f, float value2 = 0.0f,
                  const QString& text = {});

    const int m_number;
    cAudioEngine& m_engine;
    const EventRaiser m_raise;
    const std::function<bool()> m_showErrors;
    cPlayerItem m_itemList;

    int m_status;
    int m_phase;
    QString m_tag;
    float m_ratio = 1.0f;
    int m_volume = 100;
    bool m_previewMode = false;
    bool m_autoEject = false;
    bool m_runItemActions = true;

    bool m_listMode = false;
    std::vector<ItemListEntry> m_entries; // the list, or the one item
    std::vector<double> m_lengths;        // what each entry plays for, stretched
    double m_totalLength = 0.0;
    quint64 m_session = 0;
    bool m_started = false;

    int m_listIndex = 0;
    double m_itemStart = 0.0;
    bool m_itemInProgress = false;

    std::shared_ptr<cPlayLogEntry> m_entry;     // the play in progress (item, or whole list)
    bool m_entryPlayed = false;                 // its start is when its first frame played
    std::shared_ptr<cPlayLogEntry> m_itemEntry; // the list item in progress
    PlayLogEntryPtr m_lastEntry;
    PlayLogEntryPtr m_listEntry;
    PlayLogEntryPtr m_previousListItemEntry;
};
