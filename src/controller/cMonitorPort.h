#pragma once

#include "MonitorElementReader.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

class cNetworkControl;
class uComm3;

namespace controller {

// The monitor port on which a remote automation system (RCS) asks for the controller's status
// ("<Control cmd="STATUS?" />") and selects its network master ("<Control cmd="CONNECT"
// host=".." port=".." />"). Every reply, "<Slave status=OK host=.. port=.. uid= />" and a CR,
// goes to all monitor connections.
class cMonitorPort : public QObject {
    Q_OBJECT
public:
    explicit cMonitorPort(QObject* parent = nullptr);
    ~cMonitorPort() override;

    void SetNetworkControl(cNetworkControl* control) { m_control = control; }
    void SetDebugLevel(std::int32_t level);

    // Closes what was open and listens on the profile's monitor port (none for port 0).
    // False when listening failed; the error has been reported.
    bool Open(bool silent = false);
    void Close();
    bool Listening() const;
    std::int32_t ListeningPort() const;

    // Sends the slave status to every connection; false for a negative reference, without a
    // monitor port or outside the RCS dialect.
    bool SendSlaveStatusToRCS(std::int32_t destReference);
    static QString SlaveStatusElement(const QString& remoteAddress);

    // What arrives on a connection; public so that tests can feed it.
    void DataArrival(const QString& data, std::int32_t reference);
    QString Buffer(std::int32_t reference) const {
        return m_records.value(reference).reader.Buffer();
    }
    QString Peer(std::int32_t reference) const { return m_records.value(reference).peer; }

signals:
    // A CONNECT applied a preset: the status line shows the new control source.
    void MasterChanged();
    void StatusSent(const QString& element);
    // A connection was dropped as stalled: its entry for the debug log and the history.
    void Dropped(const QString& entry);

private:
    struct Record {
        MonitorElementReader reader{Qt::CaseSensitive};
        QString peer;
    };

    void handleElement(const QString& element, std::int32_t reference);
    void connectRequested(const QString& host, const QString& port, std::int32_t reference);
    bool rcsMode() const;

    uComm3* m_comm;
    cNetworkControl* m_control = nullptr;
    QHash<std::int32_t, Record> m_records;
};

} // namespace controller
