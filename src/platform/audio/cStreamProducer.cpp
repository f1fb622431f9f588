/*
 * Turns a player's plan into audio and events in its stream's ring, tagged with a session number
 * so that the work of an older load is refused. Load resets the state and finds the last item
 * whose header reads. Each ProduceChunk opens the next item if none is open, fills up to one
 * chunk, and finishes the item once its reader is done. When no item is left, it places the
 * closing events and marks the producer done. Events fall at frames counted from what the session
 * has written so far.
 */
#include "cStreamProducer.h"

#include "PlayerCodes.h"

#include <cmath>

cStreamProducer::cStreamProducer(std::shared_ptr<cPlayerStream> stream, int outputRate)
    : m_stream(std::move(stream)), m_outputRate(outputRate) {}

void cStreamProducer::WarmUp() {
    m_stream->PrepareRing();
}

// Replaces any play under way: reader, position and extro state all start over.
void cStreamProducer::Load(quint64 session, const QVector<PlannedItem>& plan) {
    m_session = session;
    m_plan = plan;
    m_next = 0;
    m_extroPlaced = false;
    m_reader.reset();
    m_current = nullptr;
    // Only the headers: the extro that ends the play belongs to the last item that can play.
    m_lastPlayable = -1;
    for (int i = 0; i < m_plan.size(); ++i) {
        AudioFileInfo info;
        // Only the header is read here; an item that passes can still fail to open, and then
        // finishStream places the extro instead.
        if (cAudioDecoder::ReadInfo(m_plan[i].File, info))
            m_lastPlayable = i;
    }
    m_active = true;
}

void cStreamProducer::Stop() {
    m_active = false;
    m_reader.reset();
    m_current = nullptr;
    m_plan.clear();
}

void cStreamProducer::addEvent(qint64 frame, int code, int index, int value, const QString& text) {
    StreamEvent event;
    event.Code = code;
    event.Index = index;
    event.Value = value;
    event.Text = text;
    m_stream->AddEvent(m_session, frame, event);
}

bool cStreamProducer::openNextItem() {
    while (m_next < m_plan.size()) {
        // m_next moves on before the open, so an item that fails is not tried again.
        const int position = m_next++;
        const PlannedItem& item = m_plan[position];
        auto reader = std::make_unique<cItemReader>();
        // The item's frames start where the session's written frames end; its events are placed
        // from there.
        const qint64 start = m_stream->WrittenFrames(m_session);
        if (!reader->Open(item.File, m_outputRate, item.Ratio)) {
            const QString text = QStringLiteral("Cannot play cart %1 ('%2'): %3")
                                     .arg(item.Reference, item.File, reader->ErrorText());
            addEvent(start, PlayerCodes::kEventError, item.Index, PlayerCodes::kErrorUnreadableFile,
                     text);
            continue;
        }
        const auto frameOf = [&](double seconds) {
            // For example, 2.5 s at 48000 Hz with Ratio 1.0 gives start + 120000.
            return start + std::llround(seconds * m_outputRate * item.Ratio);
        };
        const qint64 end = start + reader->ExpectedFrames();
        addEvent(start, PlayerCodes::kEventListItemStarted, item.Index);
        // An intro end at or past the item's expected end places no event.
        if (item.IntroEnd > 0.0 && frameOf(item.IntroEnd) < end)
            addEvent(frameOf(item.IntroEnd), PlayerCodes::kEventIntroEnded, item.Index);
        if (position == m_lastPlayable) {
            const bool extroInside = item.ExtroPoint > 0.0 && frameOf(item.ExtroPoint) < end;
            // The extro falls at the item's end when it has no extro point or the point lies past
            // the end.
            addEvent(extroInside ? frameOf(item.ExtroPoint) : end, PlayerCodes::kEventExtroReached,
                     item.Index);
            m_extroPlaced = true;
        }
        m_reader = std::move(reader);
        m_current = &item;
        return true;
    }
    return false;
}

void cStreamProducer::finishItem() {
    addEvent(m_stream->WrittenFrames(m_session), PlayerCodes::kEventListItemFinished,
             m_current->Index);
    m_reader.reset();
    m_current = nullptr;
}

void cStreamProducer::finishStream() {
    const qint64 end = m_stream->WrittenFrames(m_session);
    // When the last playable item never opened, or none could, the extro is placed here with index
    // 0, on the same frame as kEventEmpty.
    if (!m_extroPlaced)
        addEvent(end, PlayerCodes::kEventExtroReached, 0);
    addEvent(end, PlayerCodes::kEventEmpty, 0);
    m_stream->SetProducerDone(m_session);
    m_active = false;
}

bool cStreamProducer::ProduceChunk() {
    if (!m_active)
        return false;
    // Another load has taken the stream, so this producer stops and leaves the ring alone.
    if (m_stream->Session() != m_session) {
        Stop();
        return false;
    }
    const qint64 free = m_stream->FreeFrames(m_session);
    if (free <= 0)
        return false; // full: the output asks again once it has taken some
    // Items are opened lazily, one at a time; when none opens, the play ends.
    if (!m_reader && !openNextItem()) {
        finishStream();
        return false;
    }
    // A chunk a round, read straight into the ring; what does not fit waits in the reader.
    m_stream->Fill(m_session, std::min(free, cItemReader::kChunkFrames),
                   [this](float* ring, qint64 frames) { return m_reader->Read(ring, frames); });
    // The finish event falls at the frames written after this fill.
    if (m_reader->IsDone())
        finishItem();
    return true;
}
