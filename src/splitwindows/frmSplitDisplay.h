#pragma once

#include "ISplitDisplay.h"
#include "cLogDisplayLayout.h"
#include "cSplit.h"

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class ISplitWindowHost;
class IRemoteMacroRunner;
class QFrame;
class QLabel;
class QProgressBar;
class QStatusBar;
class cSplit;
class cSplitCommandServer;
class cSplitQVTLink;
class cSplits;
class uLogPicture;
class uLogPlayer;
class uMiniPlayer;
class uElidedLabel;
class uPanel3;

// The window of one split: its advert log drawn as break blocks, its log player and two
// cart-group players, whether the coming days' logs are there, its command server for remote
// clients and its link to the split's QVT server. The main window creates one per split.
class frmSplitDisplay : public QWidget, public ISplitDisplay {
    Q_OBJECT
public:
    frmSplitDisplay(cSplits& splits, ISplitWindowHost& host, QWidget* parent = nullptr);
    ~frmSplitDisplay() override;

    // Time of day of the first break shown; -1 until set (the day's first break).
    float DisplayBreakTime() const override { return m_displayBreakTime; }
    void SetDisplayBreakTime(float time) { m_displayBreakTime = time; }

    cSplit* Split() const { return m_split; }
    void SetSplit(cSplit* newSplit);
    // Applies the split's settings; does nothing while the split's log plays or is copied.
    void UpdateSettings();
    // While the program starts, the split's command server and QVT link stay shut: a peer that
    // found one open would wait behind the start-up's work. OpenLinks opens them if asked for.
    void HoldLinks() { m_linksHeld = true; }
    void OpenLinks();
    void ConnectToQVT();
    void SetRemoteMacroRunner(IRemoteMacroRunner* runner);

    // ISplitDisplay
    void CheckForFutureLogFiles() override { CheckForFutureLogFilesResult(); }
    void UpdateLogDisplay(bool jumpToCurrentBreak) override;
    void DisplayBreak(float newBreakTime) override;
    int QVTLinkState() const override;
    bool SendToQVT(const QString& message) override;
    bool SendCurrentInfoToQVT() override;
    bool SendCurrentDisplayInformation(int destination, bool forceSend) override;

    // False, with nothing changed, while the log player plays or a log copy runs.
    bool CheckForFutureLogFilesResult();
    // The window is closed by the program only (the user's close box leaves it open).
    void Unload();

    // What the window shows, for its tests and the screenshots.
    QString SplitNameCaption() const;
    QString FutureLogText() const;
    quint32 FutureLogColour() const { return m_futureLogColour; }
    QString QVTStatusText() const;
    quint32 QVTStatusColour() const { return m_qvtStatusColour; }
    QString RemoteStatusText() const;
    const QList<LogDisplay::Block>& BreakBlocks() const { return m_breakBlocks; }
    int FindBreakBlock(double y) const { return LogDisplay::FindBreakBlock(m_breakBlocks, y); }
    uLogPicture* LogPicture() const { return m_picLog; }
    uLogPlayer* LogPlayerControl() const { return m_logPlayer; }
    uMiniPlayer* CartGroupPlayer(int index) const;
    QProgressBar* ImportProgress() const { return m_progressBar; }
    bool TimerActive() const { return m_timer.isActive(); }
    cSplitCommandServer& CommandServer() const { return *m_server; }
    cSplitQVTLink& QVTLink() const { return *m_qvt; }
    int DropMarkerBlock() const { return m_dropMarkerBlock; }

    // Places of the players strip's controls (twips, relative to the strip) for its inner
    // width; nothing below 2000 twips.
    struct StripLayout {
        QRect LogPlayer;
        QRect CartGroupPlayer1;
        QRect CartGroupPlayer2;
    };
    static std::optional<StripLayout> PlayersStripLayout(int innerWidth, int logPlayerHeight);

    // The log picture's mouse and drag handlers (y in twips), callable without a real drag.
    void LogMouseDown(Qt::MouseButton button, double y, const QPoint& globalPosition);
    // True when a drop would be taken (the copy effect).
    bool LogDragOver(const QString& text, double y, int state);
    bool LogDrop(const QString& text, double y);

    // The one-second timer's work: cues the current break into an empty log player.
    void LogUpdateTick();

    // Pushes the split's coming log items to the remote clients that asked for them.
    void SendCurrentLogItemInformation(int destination);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the caption shows of the split as it stands.
    QString captionText() const;
    void layoutWindow();
    int layoutStatus(int scaleWidth, int scaleHeight);
    int wrappedCaptionHeight(const QLabel* caption, int widthPixels) const;
    void applyLeastSize();
    // The log drawn in full, its blocks built from the log as it stands.
    void drawLog();
    void showNoBlocks(const LogDisplay::Picture& picture);
    // The picture at the window's size, its least size applied first.
    LogDisplay::Picture fittedPicture();
    void showBlocks(const LogDisplay::Picture& picture);
    void statusCaptionsChanged();
    void layoutAndRedraw();
    void layoutPlayersStrip(int logPlayerHeight);
    void recolour();
    void bindSplitEvents();
    void setFutureLog(const QString& text, quint32 colour);
    bool isDropTarget(int block) const;
    void eraseDropMarker();
    // The command server and the QVT link.
    void createLinks();
    void shutLinks();
    void setupCommandServer();
    void showRemoteError();
    void showQVTStatus();

    cSplits& m_splits;
    ISplitWindowHost& m_host;
    QPointer<cSplit> m_split;
    QList<QMetaObject::Connection> m_splitEvents;
    QMetaObject::Connection m_rendererEvents;
    float m_displayBreakTime = -1.0f;
    QList<LogDisplay::Block> m_breakBlocks;
    bool m_breakBlocksCreated = false;
    // The log is drawn again once the item store answers for carts, and where any of the calls
    // meanwhile asked for it, at the current break.
    bool m_drawWaitsForCarts = false;
    bool m_drawJumpsToCurrentBreak = false;
    int m_dropMarkerBlock = 0;
    bool m_unloading = false;
    bool m_linksHeld = false;
    bool m_linksAsked = false;
    QTimer m_timer;
    quint32 m_futureLogColour = 0;
    // The status row's captions changed while the window was not shown.
    bool m_statusLayoutPending = false;
    quint32 m_qvtStatusColour = 0;

    uPanel3* m_pnlSplitName = nullptr;
    uLogPicture* m_picLog = nullptr;
    QFrame* m_lineDark = nullptr;
    QFrame* m_lineLight = nullptr;
    QWidget* m_picPlayers = nullptr;
    QLabel* m_lblAdBreakListDesc = nullptr;
    QLabel* m_lblCartGroupPlayerDesc = nullptr;
    uLogPlayer* m_logPlayer = nullptr;
    std::array<uMiniPlayer*, 2> m_cartGroupPlayers{};
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanel = nullptr;
    QLabel* m_qvtPanel = nullptr;
    QLabel* m_remoteSlot = nullptr;  // the status bar's panel under the remote caption
    QLabel* m_remotePanel = nullptr; // the remote clients' caption
    QProgressBar* m_progressBar = nullptr;
    uElidedLabel* m_pnlFutureLogStatus = nullptr;
    QLabel* m_pnlQVTStatus = nullptr;

    std::unique_ptr<cSplitCommandServer> m_server;
    std::unique_ptr<cSplitQVTLink> m_qvt;
};
