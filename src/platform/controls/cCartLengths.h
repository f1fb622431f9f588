#pragma once

#include <QCache>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <deque>

class IPlayoutAudio;

// The audio lengths of the carts a list shows, as "m:ss" ("--:--" when the audio cannot be
// read): each is read from its file only when the list asks for it, a few on each later turn of
// the event loop, and the lengths of the carts asked for last are kept.
class cCartLengths : public QObject {
    Q_OBJECT
public:
    static constexpr int kPerTurn = 40;
    static constexpr int kKept = 4096;
    // Carts waiting to be read; the ones asked for longest ago (scrolled past) are dropped.
    static constexpr int kMostWaiting = 512;

    explicit cCartLengths(QObject* parent = nullptr);

    // A store of its own: every length known is forgotten.
    void SetStore(IPlayoutAudio* store);
    // The length of the cart; empty while it is not read, and then it is read soon.
    QString Text(const QString& reference);
    // The length known, without asking for it.
    QString Known(const QString& reference) const;
    // The cart changed: its length is read again when it is next asked for.
    void Forget(const QString& reference);
    bool Busy() const { return m_reader.isActive(); }
    // Ends the reading; the carts not read yet keep no length until they are asked for again.
    void Stop();

signals:
    void Read(const QString& reference);
    // Every cart asked for has been read.
    void AllRead();

private:
    void readSome();

    IPlayoutAudio* m_store = nullptr;
    QCache<QString, QString> m_known{kKept};
    std::deque<QString> m_waiting;
    QSet<QString> m_isWaiting;
    QTimer m_reader;
};
