/*
 * Runs one numbered player on top of the audio engine. The player holds either a single cued item
 * or a list of entries. It sends the engine a plan of files with their stretch ratios, keeps the
 * planned lengths, and turns the engine's stream events into player events and play-log entries.
 * load, closeNow and Abandon each move to a new session number, and HandleStreamEvent drops events
 * carrying any other session. The status runs from empty to loaded (lists only) or cued, then to
 * playing and paused, and back to empty through closeNow. cPlayerItem reads the player's list with
 * 1-based indexes.
 */
#include "cPlayer.h"

#include "Clock.h"
#include "LogSink.h"
#include "PlayerCodes.h"
#include "cAudioEngine.h"
#include "cHDItem.h"

#include <algorithm>
#include <cmath>

using namespace PlayerCodes;

namespace {

// Ratios outside these bounds (or of an item without audio) play unstretched.
constexpr float kLowestRatio = 0.5f;
constexpr float kHighestRatio = 2.0f;

} // namespace

bool cPlayerItem::CueItems(int volume) {
    // Used for lists. cueList refuses while playing and sets the volume before loading.
    return m_player.cueList(volume);
}

int cPlayerItem::ListIndex() const {
    return m_player.m_listIndex;
}

int cPlayerItem::Count() const {
    // Outside list mode the count is 0, so a single cued item is not seen as a list.
    return m_player.m_listMode ? static_cast<int>(m_player.m_entries.size()) : 0;
}

HDItemPtr cPlayerItem::Item(int index) const {
    // Valid indexes run from 1 to Count(). Anything else, and any index outside list mode, gives
    // null.
    if (index < 1 || index > Count())
        return nullptr;
    return m_player.m_entries[static_cast<size_t>(index - 1)].Item;
}

PlayLogEntryPtr cPlayerItem::PlayLogEntry() const {
    return m_player.m_listEntry;
}

PlayLogEntryPtr cPlayerItem::PreviousListItemPlayLog() const {
    return m_player.m_previousListItemEntry;
}

cPlayer::cPlayer(int number, cAudioEngine& engine, EventRaiser raise,
                 std::function<bool()> showErrors)
    : m_number(number), m_engine(engine), m_raise(std::move(raise)),
      m_showErrors(std::move(showErrors)), m_itemList(*this), m_status(kStatusEmpty),
      m_phase(kPhaseBody) {}

void cPlayer::raise(int code, float value1, float value2, const QString& text) {
    // Events carry the current item's reference, or an empty one when nothing is held.
    raiseFor(CurrentItemReference(), code, value1, value2, text);
}

void cPlayer::raiseFor(const QString& reference, int code, float value1, float value2,
                       const QString& text) {
    m_raise(m_number, {code, reference, value1, value2, text, QString()});
}

float cPlayer::Position() const {
    if (m_status == kStatusEmpty)
        return 0.0f;
    return static_cast<float>(m_engine.Position(m_number));
}

float cPlayer::SecondsRemaining() const {
    if (m_status == kStatusEmpty)
        return 0.0f;
    // Uses the stretched total. For example, a 60 s file at ratio 0.9 with 10 s played has 44 s
    // left, and the result never goes below 0.
    return static_cast<float>(std::max(0.0, m_totalLength - m_engine.Position(m_number)));
}

void cPlayer::SetVolume(int volume) {
    // The volume is clamped to 0-100. An unchanged volume neither touches the gain nor raises an
    // event.
    volume = std::clamp(volume, 0, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    m_engine.SetGain(m_number, float(volume) / 100.0f);
    raise(kEventVolumeChanged, float(volume));
}

bool cPlayer::ItemLoaded() const {
    // m_listIndex is 0 until the engine reports the first item started, then it holds the 1-based
    // index of the playing item.
    return m_listMode && m_status != kStatusEmpty &&
           m_listIndex < static_cast<int>(m_entries.size());
}

HDItemPtr cPlayer::CurrentItem() const {
    if (m_entries.empty())
        return nullptr;
    // Before an item has started, m_listIndex is 0, so the clamp gives the first entry.
    const int index = m_listMode ? std::clamp(m_listIndex, 1, int(m_entries.size())) : 1;
    return m_entries[static_cast<size_t>(index - 1)].Item;
}

QString cPlayer::CurrentItemReference() const {
    const HDItemPtr item = CurrentItem();
    return item ? item->Reference() : QString();
}

bool cPlayer::HoldsItem(const QString& reference) const {
    return m_status != kStatusEmpty &&
           std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const ItemListEntry& entry) {
               return entry.Item->Reference() == reference;
           });
}

float cPlayer::effectiveRatio(const IHDItem& item) const {
    // The item's own ratio is used when it is positive. Otherwise the player's ratio applies.
    const float asked = item.TimeStretchRatio() > 0.0f ? item.TimeStretchRatio() : m_ratio;
    if (asked == 1.0f)
        return 1.0f;
    // The negated tests also send NaN to unstretched play. For example, a ratio of 2.5 is logged
    // and the item plays at 1.0, as does any ratio for an item without audio.
    if (!(asked >= kLowestRatio && asked <= kHighestRatio) || !(item.AudioLength() > 0.0f)) {
        LogSink::Write(QStringLiteral("Player %1: time-stretch ratio %2 for cart %3 "
                                      "cannot be used, playing it unstretched")
                           .arg(m_number)
                           .arg(asked)
                           .arg(item.Reference()));
        return 1.0f;
    }
    return asked;
}

bool cPlayer::load() {
    if (m_entries.empty())
        return false;
    QVector<PlannedItem> plan;
    m_lengths.clear();
    m_totalLength = 0.0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const IHDItem& item = *m_entries[i].Item;
        const float ratio = effectiveRatio(item);
        plan.append({int(i) + 1, item.Reference(), item.FileName(), ratio, item.IntroEnd(),
                     item.ExtroPoint()});
        // The planned length is the audio length times the ratio. For example, 120 s at 1.5 plans
        // 180 s. An item without readable audio adds 0.
        const double length = item.AudioLength() > 0.0f ? double(item.AudioLength()) * ratio : 0.0;
        m_lengths.push_back(length);
        m_totalLength += length;
    }
    // The engine is stopped and given the player's gain before it gets the new plan and its
    // session.
    m_engine.Stop(m_number);
    m_engine.SetGain(m_number, float(m_volume) / 100.0f);
    // The pre-increment gives this plan a fresh session, so events still arriving from the
    // previous plan are dropped.
    m_engine.Load(m_number, ++m_session, plan, m_totalLength);
    m_started = false;
    m_listIndex = 0;
    m_itemInProgress = false;
    // The phase follows the first item until the engine reports which item actually started.
    m_phase = m_entries.front().Item->IntroEnd() > 0.0f ? kPhaseIntro : kPhaseBody;
    return true;
}

bool cPlayer::loadItem(const HDItemPtr& item, bool runItemActions) {
    // Anything held is closed first. This logs what played and raises the empty event before the
    // new item loads.
    if (m_status != kStatusEmpty)
        closeNow();
    ItemListEntry entry;
    entry.Item = item;
    m_listMode = false;
    m_entries = {entry};
    m_runItemActions = runItemActions;
    return load();
}

bool cPlayer::Cue(const HDItemPtr& item, bool runItemActions) {
    if (item) {
        if (!loadItem(item, runItemActions))
            return false;
    } else if (m_status == kStatusEmpty) {
        return false;
    } else {
        // Cueing with no item reloads what is held from the start. An item that is playing first
        // has its play ended and logged.
        if (IsPlaying(m_status))
            endPlay();
        m_runItemActions = runItemActions;
        if (!load())
            return false;
    }
    m_status = kStatusCued;
    raise(kEventCued);
    return true;
}

bool cPlayer::cueList(int volume) {
    if (!m_listMode || m_entries.empty() || IsPlaying(m_status))
        return false;
    SetVolume(volume);
    m_runItemActions = true;
    if (!load())
        return false;
    m_status = kStatusCued;
    raise(kEventCued);
    return true;
}

bool cPlayer::Play(const HDItemPtr& item, bool runItemActions) {
    if (item) {
        if (!loadItem(item, runItemActions))
            return false;
        start(true);
        return true;
    }
    switch (m_status) {
    case kStatusLoaded:
        // ListAddList builds no plan, so a loaded list is planned here before starting.
        if (!load())
            return false;
        start(true);
        return true;
    case kStatusCued:
        start(true);
        return true;
    case kStatusPaused:
        // Resuming keeps the open play-log entry, and the playing event carries 0 as its action
        // flag.
        start(false);
        return true;
    default:
        return false; // empty, or already playing
    }
}

void cPlayer::start(bool freshStart) {
    if (freshStart) {
        m_started = true;
        m_listEntry.reset();
        // A list is logged as one entry for the engine's list item and is also kept as
        // m_listEntry. A single item is logged as itself, with the stretched total as its
        // duration.
        m_entry = newEntry(m_listMode ? std::shared_ptr<IHDItem>(cHDItem::ListItem())
                                      : m_entries.front().Item,
                           m_totalLength, Clock::now());
        m_entryPlayed = false;
        if (m_listMode)
            m_listEntry = m_entry;
    }
    m_engine.Start(m_number);
    m_status = kStatusPlaying;
    // value2 is 1 only on a fresh start with item actions on.
    raise(kEventPlaying, Position(), freshStart && m_runItemActions ? 1.0f : 0.0f);
}

bool cPlayer::Pause() {
    if (m_status != kStatusPlaying)
        return false;
    m_engine.Pause(m_number);
    m_status = kStatusPaused;
    raise(kEventPaused, Position());
    return true;
}

bool cPlayer::CloseItem(float fadeSeconds) {
    if (m_status == kStatusEmpty)
        return false;
    // Fading from the current position leaves the player loaded. It is not emptied here.
    if (fadeSeconds > 0.0f && m_status == kStatusPlaying)
        return Fade(Position(), fadeSeconds, 3);
    closeNow();
    return true;
}

bool cPlayer::Fade(float startPosition, float fadeLength, [[maybe_unused]] int kind) {
    // kind is accepted but not passed to the engine.
    if (!IsPlaying(m_status))
        return false;
    m_engine.SetFade(m_number, startPosition, std::max(fadeLength, 0.0f));
    return true;
}

void cPlayer::closeNow() {
    endPlay();
    // Read before the entries are cleared, so the empty event still names the item that was held.
    const QString reference = CurrentItemReference();
    m_engine.Stop(m_number);
    ++m_session; // what the stream still has on its way is of no interest now
    m_status = kStatusEmpty;
    m_phase = kPhaseBody;
    m_entries.clear();
    m_lengths.clear();
    m_totalLength = 0.0;
    m_listIndex = 0;
    m_listMode = false;
    // Last: a listener may load the player again at once.
    raiseFor(reference, kEventEmpty);
}

bool cPlayer::ListAddList(const IItemList& list) {
    // An empty list is refused outright, and adding is refused while playing.
    if (list.Count() == 0 || IsPlaying(m_status))
        return false;
    // A single item that is held is closed first. A list that is already loaded is added to.
    if (!m_listMode) {
        if (m_status != kStatusEmpty)
            closeNow();
        m_entries.clear();
        m_listMode = true;
    }
    for (int i = 1; i <= list.Count(); ++i) {
        ItemListEntry entry = list.Entry(i);
        // Entries without an item are skipped, so positions in the player can differ from those in
        // the source list.
        if (entry.Item)
            m_entries.push_back(std::move(entry));
    }
    m_status = kStatusLoaded;
    raise(kEventLoaded);
    return true;
}

// Unlike closeNow, this raises no event and logs nothing. The open play-log entries and list mode
// are left as they are.
void cPlayer::Abandon() {
    m_engine.Stop(m_number);
    ++m_session;
    m_status = kStatusEmpty;
    m_entries.clear();
}

void cPlayer::endPlay() {
    // Does something only after a fresh start. Repeated calls do nothing until the next start.
    if (!m_started)
        return;
    // The engine's position becomes the seconds played of the open list item and of the whole
    // entry. The finished entry is then kept as m_lastEntry.
    const double position = m_engine.Position(m_number);
    if (m_itemInProgress)
        finishListItem(position);
    if (m_entry) {
        m_entry->SetSecondsPlayed(float(position));
        m_lastEntry = m_entry;
        m_entry.reset();
    }
    m_started = false;
}

std::shared_ptr<cPlayLogEntry> cPlayer::newEntry(const HDItemPtr& item, double duration,
                                                 const QDateTime& start) const {
    auto entry = std::make_shared<cPlayLogEntry>();
    entry->SetHDItem(item);
    entry->SetTitle(item->Title());
    entry->SetStartDateTime(SDDateTime::fromDateTime(start));
    entry->SetDuration(float(duration));
    entry->SetPlayer(m_number);
    return entry;
}

// The entries start when the item's first frame played, however late this thread hears of it.
void cPlayer::startItem(const StreamEvent& event) {
    // The index is 1-based. An index past the entries is ignored, and 0 wraps to a huge value and
    // is ignored too.
    const size_t at = static_cast<size_t>(event.Index - 1);
    if (at >= m_entries.size())
        return;
    const ItemListEntry& entry = m_entries[at];
    const QDateTime playedAt =
        event.PlayedAtNs != 0 ? Clock::atSteady(event.PlayedAtNs) : Clock::now();
    m_listIndex = event.Index;
    m_itemStart = event.Position;
    m_phase = entry.Item->IntroEnd() > 0.0f ? kPhaseIntro : kPhaseBody;
    // The whole entry's start is moved only once, to when its first item actually played.
    if (m_entry && !m_entryPlayed)
        m_entry->SetStartDateTime(SDDateTime::fromDateTime(playedAt));
    m_entryPlayed = true;
    if (m_listMode) {
        m_itemInProgress = true;
        // Each list item gets its own entry with its planned, stretched length, plus the entry's
        // schedule reference and file position.
        m_itemEntry = newEntry(entry.Item, m_lengths[at], playedAt);
        m_itemEntry->SetScheduleReference(entry.SchedulerReference);
        m_itemEntry->SetLogReference(double(entry.FilePosition));
        raise(kEventListItemStarted, float(event.Index), m_runItemActions ? 1.0f : 0.0f);
    }
    if (entry.Item->IntroEnd() > 0.0f)
        raise(kEventIntroStarted, float(event.Index));
}

void cPlayer::finishListItem(double position) {
    m_itemInProgress = false;
    if (!m_itemEntry)
        return;
    // Counted from where the item started in the stream. For example, finishing at 95 s after
    // starting at 60 s gives 35 s.
    m_itemEntry->SetSecondsPlayed(float(position - m_itemStart));
    m_previousListItemEntry = m_itemEntry;
    m_itemEntry.reset();
    raise(kEventListItemFinished, float(m_listIndex));
}

void cPlayer::reportError(const StreamEvent& event) {
    const QString text = event.Text;
    LogSink::Write(QStringLiteral("Player %1: %2").arg(m_number).arg(text));
    // A failed sound device is reported once for all its players (cPlayers).
    if (m_showErrors() && event.Value != kErrorOutputFailed)
        LogSink::ReportError(QStringLiteral("playing audio"), text);
    // The event names the item that failed, not the one that played before it.
    const HDItemPtr failed = m_itemList.Item(event.Index);
    raiseFor(failed ? failed->Reference() : CurrentItemReference(), kEventError, float(event.Index),
             float(event.Value), text);
}

void cPlayer::HandleStreamEvent(const StreamEvent& event) {
    // Events from another session, or arriving after the player emptied, are dropped.
    if (event.Session != m_session || m_status == kStatusEmpty)
        return;
    switch (event.Code) {
    case kEventListItemStarted:
        startItem(event);
        break;
    case kEventIntroEnded:
        // max keeps the phase from moving back past body in the enum's order.
        m_phase = std::max(m_phase, kPhaseBody);
        raise(kEventIntroEnded, float(event.Index));
        break;
    case kEventExtroReached:
        m_phase = kPhaseExtro;
        raise(kEventExtroReached, float(event.Index));
        break;
    case kEventTimeReport:
        // Time reports keep both entries' seconds played current between an item's start and its
        // finish.
        if (m_itemEntry)
            m_itemEntry->SetSecondsPlayed(float(event.Position - m_itemStart));
        if (m_entry)
            m_entry->SetSecondsPlayed(float(event.Position));
        raise(kEventTimeReport, float(event.Position),
              float(std::max(0.0, m_totalLength - event.Position)));
        break;
    case kEventListItemFinished:
        if (m_listMode && m_itemInProgress)
            finishListItem(event.Position);
        break;
    case kEventError:
        reportError(event);
        break;
    case kEventEmpty:
        // An empty stream from the engine closes the player just as a local close would, logging
        // what played.
        closeNow();
        break;
    default:
        break;
    }
}
