#pragma once

#include "ILogItems.h"
#include "LineFramer.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

#include <QString>
#include <QStringList>
#include <functional>

#include <cstdint>
#include <memory>

class IRemoteMacroRunner;
class ISplitWindowHost;
class cSplit;
class cSplits;
class uComm3;

// A split window's TCP server for remote clients (port 6950 plus the split number): their
// queries and commands for this split, and the status lines pushed to the clients that asked
// for them. Connections are references 3 upward; 0 names all of them.
class cSplitCommandServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kBasePort = 6950;

    // One record per connection reference.
    struct RemoteConnection {
        QString RemoteName; // empty: the reference is free
        bool PlayerEvents = false;
        // -1 every position report, 0 none, n > 0 when moved on by n seconds (or gone back).
        int PositionInterval = 0;
        bool PlayerVolumes = false;
        int MaxLogItems = 0;
        bool Display = false;
        QList<float> LastPositions; // per engine player, index 0 for player 1
        LineFramer Framer;
        // Which connection holds the reference: each one taken is counted anew; 0 once it
        // has closed.
        quint64 Serial = 0;
        // A line of the connection waits (a macro, or an answer that needs the item store):
        // its later lines wait here for its answer, in order, and its link reads no further
        // until they are answered.
        bool LineUnderWay = false;
        bool InputHeld = false;
        QStringList HeldLines;
    };

    cSplitCommandServer(cSplits& splits, ISplitWindowHost& host, QObject* parent = nullptr);
    ~cSplitCommandServer() override;

    void SetSplit(cSplit* split) { m_split = split; }
    // Until one is set, every remote macro is refused.
    void SetRemoteMacroRunner(IRemoteMacroRunner* runner) { m_macros = runner; }
    // Where the server listens; by default the machine's listen address.
    void SetListenAddress(const QHostAddress& address);

    // (Re)opens the listener on 6950 plus the split number when the link settings allow TCP
    // control; the last error's text is kept in RemoteErrorText.
    void Setup();
    void StopListening();
    bool Listening() const;
    int ListeningPort() const;
    const QString& RemoteErrorText() const { return m_remoteErrorText; }
    // The "remotestatus" panel's text and the list shown when it is clicked.
    const QString& RemoteStatusText() const { return m_remoteStatusText; }
    QString RemoteListText() const;
    const QList<RemoteConnection>& RemoteConnections() const { return m_connections; }

    // Replies and pushes (destination 0: every connection).
    void SendMessageToRemote(const QString& message, int destination);
    bool SendCurrentDisplayInformation(int destination, bool forceSend);
    int GetMaxRemoteLogItemCount() const;
    void SendCurrentLogItemInformation(int destination);
    bool SendLogItemsToRemotes(const LogItemsPtr& logItems, int destination);
    bool SendPlayerInformation(int playerNumber, int infoMask, int destination);
    // Carries out one command line from the connection sourceReference.
    bool ProcessRemoteMessage(const QString& messageReference, const QString& message,
                              bool silentMode, int sourceReference);

signals:
    void RemoteStatusChanged(const QString& text);

private:
    void accepted(std::int16_t n, const QString& remoteAddress);
    void closed(std::int16_t n);
    void received(const QString& data, std::int32_t reference);
    void commError(const QString& description);
    void route(const QString& line, int reference);
    void runMacro(const QString& line, int reference);
    void macroEnded(int reference, quint64 serial, const QString& line, bool succeeded);
    // The connection's line is answered: what came meanwhile is handled in order, until a line
    // waits in its turn, and then its link reads on.
    void lineAnswered(int reference, quint64 serial);
    // An answer that asks the item store about single carts, asked before the store can answer:
    // the connection waits, held, and answer() is made in its turn once the store answers. True
    // when it waits.
    bool answerWhenCartsAnswer(int reference, std::function<void()> answer);
    // The reference is still held by the connection with that serial.
    bool stillHeldBy(int reference, quint64 serial) const;
    void holdInput(int reference, bool hold);
    void playerEvent(int playerReference, int eventReference, float sValue1);
    void grow(int reference);
    void updateRemoteStatus();
    // The link and a connection's peer ("address:port") as the communication log names them.
    QString linkName() const;
    QString peerOf(int reference) const;
    QString displayLine() const;
    int playerPlace(int playerNumber) const;
    bool processGet(const QString& w2, const QStringList& params, bool hasParams, int source);
    bool processRequest(const QString& w2, const QStringList& params, bool hasParams, int source);
    bool processCartGroup(const QString& w2, const QStringList& params, bool hasParams);
    bool processLog(const QString& w2, const QStringList& params, bool hasParams);
    QString cartGroupInfoLine(const QStringList& params) const;
    QString rangeInfoLine(const QStringList& params) const;
    template <typename Each> void forEachRecord(int destination, Each each);

    cSplits& m_splits;
    ISplitWindowHost& m_host;
    QPointer<cSplit> m_split;
    IRemoteMacroRunner* m_macros = nullptr;
    std::unique_ptr<uComm3> m_link;
    QList<RemoteConnection> m_connections;
    quint64 m_lastSerial = 0;
    QString m_remoteErrorText;
    QString m_remoteStatusText = QStringLiteral("No Remote");
    QMetaObject::Connection m_playerEvents;
};
