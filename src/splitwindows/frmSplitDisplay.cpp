// The split window: binding to a split, settings, the future-log check, the one-second cue
// timer, the window layout and the split's events.
#include "frmSplitDisplay.h"

#include "ColourValue.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IGraphicsRenderer.h"
#include "ISplitWindowHost.h"
#include "PlayerCodes.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplitCommandServer.h"
#include "cSplitQVTLink.h"
#include "cSplits.h"
#include "uElidedLabel.h"
#include "uLogPicture.h"
#include "uLogPlayer.h"
#include "uMiniPlayer.h"
#include "uPanel3.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include <utility>

namespace {

constexpr int kTwips = 15;
constexpr quint32 kGreen = 65280;
constexpr quint32 kRed = 255;
constexpr int kStripDesignHeight = 1935;
constexpr int kCaptionDesignHeight = 375;
constexpr int kLogPlayerHeight = 855;
constexpr int kStripMinimumWidth = 2000;
// Narrow enough for four split windows side by side in the smallest main window.
constexpr int kMinimumWidth = 2800;
constexpr int kMiniPlayerHeight = 900;
// From the window's top to the log picture: the caption bar with its margins.
constexpr int kLogTop = 60 + kCaptionDesignHeight + 60;
// Between the log picture and the players strip: the margin and the two lines.
constexpr int kAboveStrip = 60 + 30 + 30;

int px(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwips));
}

QRect pixels(const QRect& twips) {
    return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
}

void setBackground(QWidget* widget, quint32 colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColourValue::ToQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

frmSplitDisplay::frmSplitDisplay(cSplits& splits, ISplitWindowHost& host, QWidget* parent)
    : QWidget(parent), m_splits(splits), m_host(host) {
    m_pnlSplitName = new uPanel3(this);
    m_pnlSplitName->resize(px(4000), px(kCaptionDesignHeight));
    m_picLog = new uLogPicture(this);
    m_lineDark = new QFrame(this);
    m_lineLight = new QFrame(this);
    setBackground(m_lineDark, ColourValue::FromRgb(64, 64, 64));
    setBackground(m_lineLight, ColourValue::FromRgb(255, 255, 255));

    m_picPlayers = new QWidget(this);
    m_picPlayers->resize(px(4000), px(kStripDesignHeight));
    m_lblAdBreakListDesc = new QLabel(QStringLiteral("Advert Break Player:"), m_picPlayers);
    m_lblCartGroupPlayerDesc = new QLabel(QStringLiteral("Cart Group Players:"), m_picPlayers);
    m_lblAdBreakListDesc->hide();
    m_lblCartGroupPlayerDesc->hide();
    m_logPlayer = new uLogPlayer(splits, m_picPlayers);
    m_logPlayer->resize(px(4000), px(kLogPlayerHeight));
    connect(m_logPlayer, &uLogPlayer::ExtraHeightChanged, this, [this] {
        if (!isMinimized() && !m_host.IsMinimised())
            layoutAndRedraw();
    });
    for (auto& player : m_cartGroupPlayers) {
        player = new uMiniPlayer(m_picPlayers);
        player->resize(px(2000), px(kMiniPlayerHeight));
    }

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(m_statusBar);
    m_qvtPanel = new QLabel(m_statusBar);
    m_remoteSlot = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_statusPanel, 2);
    m_statusBar->addWidget(m_qvtPanel, 2);
    m_statusBar->addWidget(m_remoteSlot, 1);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->hide();
    m_pnlFutureLogStatus = new uElidedLabel(QStringLiteral("Checking Future Logs"), this);
    m_pnlFutureLogStatus->setObjectName(QStringLiteral("pnlFutureLogStatus"));
    m_pnlFutureLogStatus->setAlignment(Qt::AlignCenter);
    m_pnlFutureLogStatus->installEventFilter(this);
    m_pnlQVTStatus = new QLabel(this);
    m_pnlQVTStatus->setObjectName(QStringLiteral("pnlQVTStatus"));
    m_pnlQVTStatus->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_remotePanel = new QLabel(QStringLiteral("No Remote"), this);
    m_remotePanel->setObjectName(QStringLiteral("pnlRemoteStatus"));
    m_remotePanel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    m_picLog->onMouseDown = [this](Qt::MouseButton button, double y, const QPoint& global) {
        LogMouseDown(button, y, global);
    };
    m_picLog->onDragOver = [this](const QString& text, double y, int state) {
        return LogDragOver(text, y, state);
    };
    m_picLog->onDrop = [this](const QString& text, double y) { return LogDrop(text, y); };

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &frmSplitDisplay::LogUpdateTick);

    if (const auto renderer = m_host.GraphicsRenderer())
        m_rendererEvents = connect(renderer.get(), &IGraphicsRenderer::FactorsChanged, this,
                                   &frmSplitDisplay::recolour);
    createLinks();
    recolour();
    applyLeastSize();
}

frmSplitDisplay::~frmSplitDisplay() {
    Unload();
}

void frmSplitDisplay::SetSplit(cSplit* newSplit) {
    m_split = newSplit;
    bindSplitEvents();
    UpdateSettings();
}

void frmSplitDisplay::bindSplitEvents() {
    for (const auto& connection : m_splitEvents)
        disconnect(connection);
    m_splitEvents.clear();
    if (!m_split)
        return;
    cSplit* const split = m_split;
    m_splitEvents << connect(split, &cSplit::CurrentBreakChanged, this, [this] {
        if (m_split && !m_split->SetBreakInProgress())
            SendCurrentLogItemInformation(0);
    }) << connect(split, &cSplit::CurrentBreakItemChanged, this, [this] {
        SendCurrentInfoToQVT();
    }) << connect(split, &cSplit::UpdateDisplay, this, [this](bool jump) {
        UpdateLogDisplay(jump);
    }) << connect(split, &cSplit::ImportingLogFileStart, this, [this] {
        m_progressBar->setValue(0);
        m_progressBar->show();
        m_progressBar->raise();
        m_progressBar->setFocus();
    }) << connect(split, &cSplit::ImportingLogFileProgress, this, [this](int progress) {
        m_progressBar->setValue(progress);
    }) << connect(split, &cSplit::ImportingLogFileFinish, this, [this] {
        m_progressBar->hide();
    }) << connect(split, &cSplit::SettingsChanged, this, [this] {
        if (m_displayBreakTime == -1.0f)
            m_displayBreakTime = m_splits.GetCurrentBreakDate().Seconds;
        UpdateSettings();
    });
}

void frmSplitDisplay::UpdateSettings() {
    if (!m_split || m_split->SplitNumber() <= 0 || m_splits.LogRunning() ||
        m_split->LogStatus() <= PlayerCodes::kStatusPaused || m_split->LogCopyInProgress())
        return;
    m_pnlSplitName->SetCaption(captionText());
    m_timer.start();
    m_logPlayer->SetSplit(m_split);
    IPlayers* const players = m_splits.Engine().Players;
    m_cartGroupPlayers[0]->SetPlayer(players, m_split->CartGroupPrimaryPlayer());
    m_cartGroupPlayers[1]->SetPlayer(players, m_split->CartGroupPrimaryPlayer() + 1);
    CheckForFutureLogFilesResult();
    if (m_linksHeld) {
        m_linksAsked = true;
        return;
    }
    ConnectToQVT();
    setupCommandServer();
}

void frmSplitDisplay::OpenLinks() {
    m_linksHeld = false;
    if (!std::exchange(m_linksAsked, false))
        return;
    ConnectToQVT();
    setupCommandServer();
}

bool frmSplitDisplay::CheckForFutureLogFilesResult() {
    if (!m_split || m_split->LogStatus() <= PlayerCodes::kStatusPaused ||
        m_split->LogCopyInProgress())
        return false;
    bwGeneral::WriteDebugLog(QStringLiteral("CheckForFutureLogFiles"));
    const SDDateTime now = IDateTimeUtility::NowSD();
    const int hour = static_cast<int>(now.Seconds / 3600.0f);
    const std::int16_t days =
        m_splits.Settings().GetLogWarningDaysForDate(now.Day, static_cast<std::int16_t>(hour));
    if (days <= 0) {
        setFutureLog(QStringLiteral("Not checking for Future Logs"), kGreen);
        return false;
    }
    QStringList missing;
    for (int i = 1; i <= days; ++i) {
        const std::int32_t day = now.Day + i;
        // A file of length 0 is there; only a missing one counts.
        const bool present =
            IFileUtility::FileLength(m_split->GetDestLogFileName(day, false)) >= 0 ||
            IFileUtility::FileLength(m_split->GetSourceLogFileName(day, false)) >= 0;
        if (!present)
            missing.append(QLocale().toString(SDDateTime{day, 0.0f}.date(), QLocale::ShortFormat));
    }
    if (missing.isEmpty())
        setFutureLog(QStringLiteral("All required Future Logs are available"), kGreen);
    else
        setFutureLog(
            (QStringLiteral("No logs for : ") + missing.join(QStringLiteral(", "))).trimmed(),
            kRed);
    return true;
}

// The check runs every minute or so and mostly finds what it found before: only a new caption
// or colour, or a layout left undone while the window was not shown, costs the status row's
// layout and repaint.
void frmSplitDisplay::setFutureLog(const QString& text, quint32 colour) {
    if (text == m_pnlFutureLogStatus->Text() && colour == m_futureLogColour &&
        !m_statusLayoutPending)
        return;
    m_pnlFutureLogStatus->SetText(text);
    m_futureLogColour = colour;
    setBackground(m_pnlFutureLogStatus, colour);
    statusCaptionsChanged();
}

// A caption that no longer fits its row, or fits again, changes the status area's rows and with
// them the room left for the log.
void frmSplitDisplay::statusCaptionsChanged() {
    applyLeastSize();
    m_statusLayoutPending = isMinimized() || m_host.IsMinimised() || !isVisible();
    if (!m_statusLayoutPending)
        layoutAndRedraw();
}

// The log picture drawn again when its size changed with the layout.
void frmSplitDisplay::layoutAndRedraw() {
    const QSize log = m_picLog->size();
    layoutWindow();
    if (m_picLog->size() != log)
        UpdateLogDisplay(false);
}

QString frmSplitDisplay::FutureLogText() const {
    return m_pnlFutureLogStatus->Text();
}

QString frmSplitDisplay::SplitNameCaption() const {
    return m_pnlSplitName->Caption();
}

// The split's name, and the day of the log it holds; a window shows no other day's date, also
// while its settings are applied.
QString frmSplitDisplay::captionText() const {
    if (!m_split)
        return QString();
    const SDDateTime current = m_split->GetCurrentBreakDate();
    if (!m_split->HasLogItems() || current.Day <= 0)
        return m_split->SplitName();
    return m_split->SplitName() + QStringLiteral(" : ") +
           QLocale(QLocale::English).toString(current.date(), QStringLiteral("dd MMM yyyy"));
}

QString frmSplitDisplay::QVTStatusText() const {
    return m_pnlQVTStatus->text();
}

QString frmSplitDisplay::RemoteStatusText() const {
    return m_remotePanel->text();
}

uMiniPlayer* frmSplitDisplay::CartGroupPlayer(int index) const {
    return index >= 1 && index <= 2 ? m_cartGroupPlayers[index - 1] : nullptr;
}

void frmSplitDisplay::LogUpdateTick() {
    if (!m_split || !m_splits.Settings().CueLogItemsImmediately())
        return;
    const LogItemsPtr current = m_split->CurrentBreak();
    if (current && current->Count() > 0 && m_split->LogStatus() == PlayerCodes::kStatusEmpty)
        m_split->BreakCueCurrentIntoPlayer();
}

void frmSplitDisplay::Unload() {
    if (m_unloading)
        return;
    m_unloading = true;
    disconnect(m_rendererEvents);
    shutLinks();
    for (const auto& connection : m_splitEvents)
        disconnect(connection);
    m_splitEvents.clear();
    m_timer.stop();
    close();
}

void frmSplitDisplay::closeEvent(QCloseEvent* event) {
    // The user's close box leaves the window open as long as its split is configured; the
    // program closes it through Unload.
    if (!m_unloading)
        event->ignore();
    else
        event->accept();
}

void frmSplitDisplay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_timer.setInterval(1000);
        showRemoteError();
    }
}

// Layout ------------------------------------------------------------------------------------

std::optional<frmSplitDisplay::StripLayout>
frmSplitDisplay::PlayersStripLayout(int innerWidth, int logPlayerHeight) {
    if (innerWidth < kStripMinimumWidth)
        return std::nullopt;
    StripLayout layout;
    layout.LogPlayer = QRect(0, 0, innerWidth, logPlayerHeight);
    const int top = layout.LogPlayer.top() + logPlayerHeight + 60;
    const int width = static_cast<int>(std::nearbyint((innerWidth - 60) / 2.0));
    layout.CartGroupPlayer1 = QRect(0, top, width, kMiniPlayerHeight);
    layout.CartGroupPlayer2 = QRect(width + 60, top, width, kMiniPlayerHeight);
    return layout;
}

void frmSplitDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized() || m_host.IsMinimised())
        return;
    layoutWindow();
    UpdateLogDisplay(false);
}

// One row of the status bar's three panels while each caption fits its panel whole; in a window
// too narrow for that, one row each across the whole width, the future-log and QVT captions
// wrapping over the lines they need. Gives the top of the status area.
int frmSplitDisplay::layoutStatus(int scaleWidth, int scaleHeight) {
    const int panelWidth = scaleWidth * 2 / 5;
    const auto wholeWidth = [](const QLabel* label) {
        return (label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() +
                label->frameWidth() * 2) *
               kTwips;
    };
    const bool oneRow = m_pnlFutureLogStatus->WholeWidth() * kTwips <= panelWidth - 30 &&
                        wholeWidth(m_pnlQVTStatus) <= panelWidth &&
                        wholeWidth(m_remotePanel) <= scaleWidth - 2 * panelWidth;
    m_pnlFutureLogStatus->SetWrapped(!oneRow);
    m_pnlQVTStatus->setWordWrap(!oneRow);
    for (QLabel* placeholder : {m_statusPanel, m_qvtPanel, m_remoteSlot})
        placeholder->setVisible(oneRow);
    for (QLabel* caption :
         {static_cast<QLabel*>(m_pnlFutureLogStatus), m_pnlQVTStatus, m_remotePanel})
        caption->setFrameStyle(oneRow ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);

    const int barHeight = m_statusBar->sizeHint().height() * kTwips;
    if (oneRow) {
        const int top = scaleHeight - barHeight;
        m_statusBar->setGeometry(pixels(QRect(0, top, scaleWidth, barHeight)));
        m_statusPanel->setMinimumWidth(px(panelWidth));
        m_qvtPanel->setMinimumWidth(px(panelWidth));
        const QRect overStatus(30, top + 30, panelWidth - 30, barHeight - 30);
        m_progressBar->setGeometry(pixels(overStatus));
        m_pnlFutureLogStatus->setGeometry(pixels(overStatus));
        m_pnlQVTStatus->setGeometry(
            pixels(QRect(panelWidth, top + 30, panelWidth, barHeight - 30)));
        m_remotePanel->setGeometry(
            pixels(QRect(2 * panelWidth, top + 30, scaleWidth - 2 * panelWidth, barHeight - 30)));
        return top;
    }
    int top = scaleHeight;
    for (QLabel* caption :
         {m_remotePanel, m_pnlQVTStatus, static_cast<QLabel*>(m_pnlFutureLogStatus)}) {
        const int height = wrappedCaptionHeight(caption, width());
        top -= height;
        caption->setGeometry(pixels(QRect(0, top, scaleWidth, height)));
    }
    m_progressBar->setGeometry(m_pnlFutureLogStatus->geometry());
    m_statusBar->setGeometry(pixels(QRect(0, top, scaleWidth, scaleHeight - top)));
    return top;
}

// The height of a status caption that takes a row of its own across the window, in twips.
int frmSplitDisplay::wrappedCaptionHeight(const QLabel* caption, int widthPixels) const {
    const int barHeight = m_statusBar->sizeHint().height() * kTwips;
    return std::max(barHeight - 30, caption->heightForWidth(widthPixels) * kTwips);
}

// At its least size the window still shows a break of one advert whole: at the least width,
// where each status caption takes a row of its own and an advert two lines, with the log
// player given half of the log's room for a long title.
void frmSplitDisplay::applyLeastSize() {
    int status = 0;
    for (QLabel* caption :
         {m_remotePanel, m_pnlQVTStatus, static_cast<QLabel*>(m_pnlFutureLogStatus)})
        status += wrappedCaptionHeight(caption, px(kMinimumWidth));
    const bool largeFont = m_splits.Settings().DisplayLogUseLargeFont();
    const int oneBreak =
        LogDisplay::OneBreakHeight(kMinimumWidth - 30, LogDisplay::LogFont(largeFont));
    const int leastHeight = kLogTop + 2 * oneBreak + kAboveStrip + kStripDesignHeight + status;
    setMinimumSize(px(kMinimumWidth), static_cast<int>(std::ceil(double(leastHeight) / kTwips)));
}

void frmSplitDisplay::layoutWindow() {
    const int scaleWidth = width() * kTwips;
    const int scaleHeight = height() * kTwips;
    const int statusTop = layoutStatus(scaleWidth, scaleHeight);
    const int logTop = kLogTop;

    // A log player whose titles take more lines is given them from the log picture, up to half
    // of the picture's room: the break list keeps the other half, however long a title.
    const int designedLogHeight = statusTop - kStripDesignHeight - kAboveStrip - logTop;
    const int extra =
        std::clamp(m_logPlayer->ExtraHeight() * kTwips, 0, std::max(0, designedLogHeight / 2));
    const int stripHeight = kStripDesignHeight + extra;
    const int stripTop = statusTop - stripHeight - 30;
    const QRect strip(60, stripTop, scaleWidth - 60, stripHeight);
    m_picPlayers->setGeometry(pixels(strip));
    const int darkY = stripTop - 30;
    m_lineDark->setGeometry(0, px(darkY), width(), 1);
    m_lineLight->setGeometry(0, px(darkY + 15) + 1, width(), 1);

    m_pnlSplitName->setGeometry(pixels(QRect(60, 60, scaleWidth - 120, kCaptionDesignHeight)));
    m_picLog->setGeometry(pixels(QRect(60, logTop, scaleWidth - 30, darkY - 60 - logTop)));
    layoutPlayersStrip(kLogPlayerHeight + extra);
}

void frmSplitDisplay::layoutPlayersStrip(int logPlayerHeight) {
    const auto layout = PlayersStripLayout(m_picPlayers->width() * kTwips, logPlayerHeight);
    if (!layout)
        return;
    m_logPlayer->setGeometry(pixels(layout->LogPlayer));
    m_cartGroupPlayers[0]->setGeometry(pixels(layout->CartGroupPlayer1));
    m_cartGroupPlayers[1]->setGeometry(pixels(layout->CartGroupPlayer2));
}

void frmSplitDisplay::recolour() {
    const auto renderer = m_host.GraphicsRenderer();
    if (!renderer)
        return;
    const quint32 colour = renderer->WindowColour();
    for (QWidget* widget :
         {static_cast<QWidget*>(this), m_picPlayers, static_cast<QWidget*>(m_lblAdBreakListDesc),
          static_cast<QWidget*>(m_lblCartGroupPlayerDesc)})
        setBackground(widget, colour);
    m_pnlSplitName->SetRenderer(renderer);
}

// Log display -------------------------------------------------------------------------------

void frmSplitDisplay::UpdateLogDisplay(bool jumpToCurrentBreak) {
    cDebugTrace trace(QStringLiteral("UpdateLogDisplay"), QString(), 5);
    // A window without a log shows none: no block, menu or drop of a day it held before.
    if (!m_split || !m_split->HasLogItems()) {
        const LogDisplay::Picture picture = fittedPicture();
        if (m_split)
            m_pnlSplitName->SetCaption(captionText());
        showNoBlocks(picture);
        trace.Exit(m_split ? QStringLiteral("Exit as no Log in Split")
                           : QStringLiteral("Exit as no Split Object"));
        return;
    }
    // The breaks' lengths come from the item store: until it answers for carts the log is drawn
    // empty, and in full once it does. While the work that waited for it runs, the window is
    // drawn in a turn of its own behind that work, once, with the log as it stands then.
    m_drawJumpsToCurrentBreak = m_drawJumpsToCurrentBreak || jumpToCurrentBreak;
    if (!std::exchange(m_drawWaitsForCarts, true))
        m_splits.WhenCartsAnswerInATurnOfItsOwn([window = QPointer<frmSplitDisplay>(this)] {
            if (window && std::exchange(window->m_drawWaitsForCarts, false))
                window->drawLog();
        });
    if (m_drawWaitsForCarts) {
        showNoBlocks(fittedPicture());
        trace.Exit(QStringLiteral("Exit as the item store does not answer yet"));
    }
}

void frmSplitDisplay::drawLog() {
    const bool jumpToCurrentBreak = std::exchange(m_drawJumpsToCurrentBreak, false);
    if (!m_split || !m_split->HasLogItems()) {
        UpdateLogDisplay(false);
        return;
    }
    const LogDisplay::Picture picture = fittedPicture();
    if (jumpToCurrentBreak)
        m_displayBreakTime = m_split->GetCurrentBreakDate().Seconds;
    m_pnlSplitName->SetCaption(captionText());
    m_breakBlocks = LogDisplay::Build(m_splits, *m_split, m_displayBreakTime, picture);
    m_breakBlocksCreated = true;
    showBlocks(picture);
}

// Blocks of a day no longer shown go with it, so that no menu or drop acts on them.
void frmSplitDisplay::showNoBlocks(const LogDisplay::Picture& picture) {
    m_breakBlocks.clear();
    m_breakBlocksCreated = false;
    m_dropMarkerBlock = 0;
    showBlocks(picture);
}

LogDisplay::Picture frmSplitDisplay::fittedPicture() {
    const bool largeFont = m_splits.Settings().DisplayLogUseLargeFont();
    applyLeastSize();
    return {m_picLog->ScaleWidth(), m_picLog->ScaleHeight(), LogDisplay::LogFont(largeFont),
            largeFont};
}

void frmSplitDisplay::showBlocks(const LogDisplay::Picture& picture) {
    const auto yellow = m_host.YellowGraphicsRenderer();
    const quint32 background = yellow ? yellow->DisplayColour() : 0xFFFFFF;
    const uLogPicture::Renderers renderers{m_host.GraphicsRenderer(), m_host.RedGraphicsRenderer(),
                                           m_host.GreenGraphicsRenderer(), yellow};
    m_picLog->ShowBlocks(background, m_breakBlocks, picture, renderers);
}

void frmSplitDisplay::DisplayBreak(float newBreakTime) {
    m_displayBreakTime = newBreakTime;
    if (newBreakTime >= 0.0f)
        UpdateLogDisplay(false);
}
