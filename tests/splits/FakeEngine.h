/*
 * Test doubles for the player engine, the item store and play-log entries. Each override returns
 * either a public field that a test sets or a fixed neutral value such as false, zero, null or
 * empty. Players owns FakePlayers numbered from 1. It hands them out as IPlayer through Player()
 * and as FakePlayer through player(), so a test can set status, phase and times on the same object
 * the code under test reads. ItemStore builds a fresh HDItem from its carts map on each GetItem
 * and counts every call in lookups. PlayLogEntry exposes its values as public fields that its
 * getters read back.
 */
#pragma once

#include "IAudioSettings.h"
#include "IDateTimeUtility.h"
#include "IPlayLogEntry.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "PlayerCodes.h"

#include <QMap>

#include <memory>
#include <vector>

// Small stand-ins for the audio engine and the item store: players whose status a test sets,
// a store that knows a few carts, and play-log entries with fixed values.
namespace FakeEngine {

// A player whose reported state is exactly its public fields; most commands are accepted and
// ignored, and report failure.
class FakePlayer : public IPlayer {
public:
    // The number is fixed for the player's life and is what PlayerNumber reports; Players passes 1
    // to count.
    explicit FakePlayer(int number) : m_number(number) {}
    // Starts empty in the body phase; a test moves it by assigning these fields directly.
    int status = PlayerCodes::kStatusEmpty;
    int phase = PlayerCodes::kPhaseBody;
    float position = 0.0f;
    float remaining = 0.0f;
    float timeValue2 = 0.0f;
    float ratio = 1.0f;
    int volume = 100;
    // While null, CurrentItemReference reports an empty string.
    HDItemPtr currentItem;
    // Decides both whether Play succeeds and whether it changes status.
    bool plays = false;

    int PlayerNumber() const override { return m_number; }
    int Status() const override { return status; }
    int PlayPhase() const override { return phase; }
    QString Tag() const override { return m_tag; }
    void SetTag(const QString& tag) override { m_tag = tag; }
    float TimeStretchRatio() const override { return ratio; }
    // The setters for ratio and volume discard their argument, so those values change only through
    // the public fields.
    void SetTimeStretchRatio(float) override {}
    float Position() const override { return position; }
    float SecondsRemaining() const override { return remaining; }
    float TimeValue2() const override { return timeValue2; }
    int Volume() const override { return volume; }
    void SetVolume(int) override {}
    bool PreviewMode() const override { return false; }
    void SetPreviewMode(bool) override {}
    bool AutoEject() const override { return false; }
    void SetAutoEject(bool) override {}
    bool ListMode() const override { return false; }
    bool ItemLoaded() const override { return false; }
    IPlayerItem* ItemList() override { return nullptr; }
    HDItemPtr CurrentItem() const override { return currentItem; }
    QString CurrentItemReference() const override {
        return currentItem ? currentItem->Reference() : QString();
    }
    PlayLogEntryPtr PlayLogEntry() const override { return nullptr; }
    PlayLogEntryPtr LastPlayLogEntry() const override { return nullptr; }
    bool Cue(const HDItemPtr&, bool) override { return false; }
    // A player told to play starts playing (and reports nothing) when the test lets it.
    bool Play(const HDItemPtr&, bool) override {
        if (plays)
            status = PlayerCodes::kStatusPlaying;
        return plays;
    }
    bool Pause() override { return false; }
    bool Eject(float) override { return false; }
    bool CloseItem(float) override { return false; }
    bool Fade(float, float, int) override { return false; }
    // Counts each call even though it always reports failure, so a test can see that lists were
    // offered.
    bool ListAddList(const IItemList&) override {
        ++listsAdded;
        return false;
    }
    // Read by tests; only ListAddList changes it.
    int listsAdded = 0;

private:
    int m_number;
    QString m_tag;
};

class Players : public IPlayers {
public:
    // A count of zero or less leaves the list empty, so Count is 0 and Player returns null for
    // every number.
    explicit Players(int count) {
        for (int i = 1; i <= count; ++i)
            m_players.push_back(std::make_unique<FakePlayer>(i));
    }
    // Numbers start at 1, so player(1) is the first element; a number outside 1 to Count makes
    // at() throw std::out_of_range instead of returning null.
    FakePlayer& player(int number) { return *m_players.at(number - 1); }

    int Count() const override { return static_cast<int>(m_players.size()); }
    // The bounds check makes, for example, Player(0) or Player(Count() + 1) give null rather than
    // reading past the vector.
    IPlayer* Player(int number) const override {
        return number >= 1 && number <= Count() ? m_players[number - 1].get() : nullptr;
    }
    IRecorder* Recorder() const override { return nullptr; }
    IAudioSettings* AudioSettings() const override { return m_audioSettings; }
    // Stores the pointer as given without taking ownership; the caller must keep the settings
    // alive.
    void SetAudioSettings(IAudioSettings* settings) override { m_audioSettings = settings; }
    int FindPlayerWithItem(const QString&, int) const override { return 0; }
    int FindPlayerByStatus(int, int, int, int) const override { return 0; }
    bool IsItemInPlayer(const QString&, int) const override { return false; }
    bool ShowErrors() const override { return false; }
    void SetShowErrors(bool) override {}
    bool KeyCommand(int, int) override { return false; }
    void CommitStarts() override {}
    void HoldReportsUntilCommit() override {}
    void Close() override {}

private:
    std::vector<std::unique_ptr<FakePlayer>> m_players;
    // Null until SetAudioSettings is called.
    IAudioSettings* m_audioSettings = nullptr;
};

class HDItem : public IHDItem {
public:
    // The time stamp is taken once at construction, so every call to TimeStamp on one item returns
    // the same value.
    HDItem(QString reference, QString title, float length)
        : m_reference(std::move(reference)), m_title(std::move(title)), m_length(length),
          m_stamp(IDateTimeUtility::NowSD()) {}

    QString Reference() const override { return m_reference; }
    QString Title() const override { return m_title; }
    void SetTitle(const QString& title) override { m_title = title; }
    QString ExtraText(int) const override { return QString(); }
    void SetExtraText(int, const QString&) override {}
    QString FileName() const override { return QString(); }
    // All four length getters report the same length, with the item running from 0 to that length
    // and its extro point at the end.
    float AudioLength() const override { return m_length; }
    float TotalLength() const override { return m_length; }
    float GetLength() const override { return m_length; }
    float Length() const override { return m_length; }
    float StartPoint() const override { return 0.0f; }
    float EndPoint() const override { return m_length; }
    float IntroEnd() const override { return 0.0f; }
    float ExtroPoint() const override { return m_length; }
    int EndType() const override { return 0; }
    QString LinkedCarts() const override { return QString(); }
    // Reports 0 rather than the player's default ratio of 1.
    float TimeStretchRatio() const override { return 0.0f; }
    void SetTimeStretchRatio(float) override {}
    SDDateTime TimeStamp() const override { return m_stamp; }
    QString ItemStartCommand() const override { return QString(); }
    bool HardwareAction(int, HDItemAction&) const override { return false; }
    float RealValue(int) const override { return 0.0f; }
    void SetColours(quint32, quint32) override {}
    QString Serialisation() const override { return QString(); }
    bool MarkExported(const QString&, int) override { return false; }

private:
    QString m_reference;
    QString m_title;
    float m_length;
    SDDateTime m_stamp;
};

// Knows the carts it is given; counts its look-ups.
class ItemStore : public IPlayoutAudio {
public:
    struct Cart {
        QString title;
        float length = 0.0f;
    };
    // Keyed by the exact reference text, so "01" and "1" are different carts.
    QMap<QString, Cart> carts;
    // The range the store's carts are numbered in.
    QString lowest = QStringLiteral("1");
    QString highest = QStringLiteral("99999");
    // Mutable so the const GetItem can count; each call counts, whether the cart was found or not.
    mutable int lookups = 0;

    // Builds a new shared HDItem on every call, so two look-ups of one reference give distinct
    // objects; the second argument is ignored and an unknown reference gives null.
    HDItemPtr GetItem(const QString& reference, int) const override {
        ++lookups;
        const auto found = carts.find(reference);
        if (found == carts.end())
            return nullptr;
        return std::make_shared<HDItem>(reference, found->title, found->length);
    }
    bool IsValidCart(const QString& reference) const override { return carts.contains(reference); }
    bool IsCartInRange(const QString& reference, const QString& start,
                       const QString& end) const override {
        // Compares as numbers, not text. "150" is in "100".."200", while "99" is not, even though
        // "99" sorts after "100" as text. Text that does not parse converts to 0.
        const double cart = reference.toDouble();
        return cart >= start.toDouble() && cart <= end.toDouble();
    }
    QString LowestCart() const override { return lowest; }
    QString HighestCart() const override { return highest; }
    int OptionFlags() const override { return 0; }
    QString FindFreeCart(const QString&) const override { return QString(); }
    QString NextEmptyCart(const QString&) const override { return QString(); }
    QString NextCart(const QString&) const override { return QString(); }
    // No window lists this store's carts.
    int CartCount() const override { return 0; }
    // Every index gets the same static, default-built listing, which lives until program exit.
    const CartListing& CartAt(int) const override {
        static const CartListing none;
        return none;
    }
    int PositionFrom(const QString&) const override { return 0; }
    quint64 ListingVersion() const override { return 0; }
    // Gives an empty list rather than an empty optional.
    std::optional<QList<CartListingChange>> ListingChangesSince(quint64) const override {
        return QList<CartListingChange>();
    }
    cCartListingSignal* ListingSignal() const override { return nullptr; }
    bool StoreItem(const QString&, const IHDItem&) override { return false; }
    bool DeleteCart(const QString&) override { return false; }
    bool CopyCart(const QString&, const QString&) override { return false; }
    bool MoveCart(const QString&, const QString&) override { return false; }
    bool ImportFile(const QString&, const QString&) override { return false; }
    bool ExportFile(const QString&, const QString&) const override { return false; }
    bool ImportPackage(const QString&, const QString&) override { return false; }
    bool ExportPackage(const QString&, const QString&) const override { return false; }
    // Fixed text, whatever operation was attempted.
    QString LastFailure() const override { return QStringLiteral("not held by this store"); }
    QString CartFileName(const QString&) const override { return QString(); }
    QString AudioFolder() const override { return QString(); }
    IAudioSettings* AudioSettings() const override { return nullptr; }
    void SetAudioSettings(IAudioSettings*) override {}
    ICartWall* CartWall() const override { return nullptr; }
};

// A log entry whose item, title, start, seconds played and schedule reference are public fields
// for a test to fill; everything else is zero or empty.
class PlayLogEntry : public IPlayLogEntry {
public:
    HDItemPtr item;
    QString title;
    SDDateTime start;
    float secondsPlayed = 0.0f;
    QString scheduleReference;

    HDItemPtr HDItem() const override { return item; }
    QString Title() const override { return title; }
    SDDateTime StartDateTime() const override { return start; }
    // Duration and SecondsPlayed both report secondsPlayed.
    float Duration() const override { return secondsPlayed; }
    float SecondsPlayed() const override { return secondsPlayed; }
    QString ScheduleReference() const override { return scheduleReference; }
    int Player() const override { return 0; }
    double LogReference() const override { return 0.0; }
    QString OnAirReference() const override { return QString(); }
    int Location() const override { return 0; }
    void SetLocation(int) override {}
    QString CurrentUser() const override { return QString(); }
    void SetCurrentUser(const QString&) override {}
    float ItemValue() const override { return 0.0f; }
    void SetItemValue(float) override {}
    QByteArray HardwareState() const override { return QByteArray(); }
    void SetHardwareState(const QByteArray&) override {}
    QString DatabaseName() const override { return QString(); }
    void SetDatabaseName(const QString&) override {}
    int Flags() const override { return 0; }
    void SetFlags(int) override {}
};

} // namespace FakeEngine
