#pragma once

#include "cItemReader.h"
#include "cPlayerStream.h"

#include <QString>
#include <QVector>

#include <memory>

// One item of what a player is to play, as the player worked it out.
struct PlannedItem {
    int Index = 0; // list position, 1 for a single item
    QString Reference;
    QString File;
    double Ratio = 1.0;
    double IntroEnd = 0.0; // seconds of the unstretched item; 0: none
    double ExtroPoint = 0.0;
};

// Fills one player's stream on the engine thread: opens the items in turn, decodes and
// stretches them chunk by chunk, and places the item events at their frames. A file that
// cannot be read is skipped with an error event; the rest of the list goes on.
class cStreamProducer {
public:
    cStreamProducer(std::shared_ptr<cPlayerStream> stream, int outputRate);

    // Readies the stream's ring for a first play.
    void WarmUp();
    void Load(quint64 session, const QVector<PlannedItem>& plan);
    void Stop();
    // Produces one chunk when the stream has room; true while there is more to do.
    bool ProduceChunk();
    const cPlayerStream& Stream() const { return *m_stream; }

private:
    bool openNextItem();
    void finishItem();
    void finishStream();
    void addEvent(qint64 frame, int code, int index, int value = 0, const QString& text = {});

    std::shared_ptr<cPlayerStream> m_stream;
    const int m_outputRate;
    quint64 m_session = 0;
    QVector<PlannedItem> m_plan;
    int m_next = 0;          // position in m_plan of the next item to open
    int m_lastPlayable = -1; // position in m_plan of the item whose extro ends the play
    bool m_extroPlaced = false;
    bool m_active = false;
    std::unique_ptr<cItemReader> m_reader;
    const PlannedItem* m_current = nullptr;
};
