/*
 * Builds and runs the modal dialog that edits one split's settings on three tabs: General, Audio
 * and QVT. The constructor places every control at fixed positions, hooks up the edit-box
 * behaviour and adds the twenty QVT port entries. LoadSplit then copies a cSplit into the
 * controls, listing the players with notes about other splits, and StoreSplit copies the controls
 * back into it. cmdOK_Click runs its checks in a fixed order; the first failure switches to its
 * tab and keeps the dialog open. Only a full pass clears m_cancelled and accepts. Cancel, Esc and
 * the close box all go through cmdCancel_Click, which leaves m_cancelled true.
 */
#include "frmSplitSettings.h"

#include "DataRoot.h"
#include "IAudioSettings.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IFormUtility.h"
#include "IPlayers.h"
#include "MessageBox.h"
#include "ProfileIni.h"
#include "SettingsControls.h"
#include "TwipsLayout.h"
#include "bwGeneral.h"
#include "cEditBoxBehaviour.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "cTypedLimit.h"
#include "uHoverButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

using SettingsControls::label;
using SettingsControls::named;
using SettingsControls::textBox;
using TwipsLayout::Place;

namespace {

// Passed as is to the flags argument of BrowseForFolder.
constexpr int kBrowseFlags = 80;
// The length given to the cTypedLimit on the offset box.
constexpr int kOffsetLength = 8;

// Every frame shares the same left edge and width on its page; only its top and height vary.
QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, int top, int height) {
    auto* box = named(new QGroupBox(caption, parent), name);
    Place(box, 120, top, 6945, height);
    return box;
}

QComboBox* dropDownList(QWidget* parent, const char* name, int left, int top, int width) {
    auto* list = named(new QComboBox(parent), name);
    Place(list, left, top, width);
    return list;
}

// A folder-icon button at a fixed right-hand position; the caller gives a top that lines it up
// with the path box beside it.
uHoverButton* browseButton(QWidget* parent, const char* name, int top) {
    auto* button = named(new uHoverButton(parent), name);
    button->SetPicture(parent->style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16));
    Place(button, 6300, top, 375, 345);
    return button;
}

bool exists(const QString& folder) {
    // The path is tested after mapping through DataRoot::toLocalPath, so a folder counts only when
    // that local path is a directory.
    return QFileInfo(DataRoot::toLocalPath(folder)).isDir();
}

// The offset as the box shows it: a sign before every number, plus or minus.
QString signedText(double value) {
    // The magnitude is rounded to a whole number before the sign goes on. For example, -12.6 gives
    // "-13", 7 gives "+7" and 2.5 gives "+3".
    const QString digits = QString::number(std::llround(std::fabs(value)));
    return (value < 0.0 ? QStringLiteral("-") : QStringLiteral("+")) + digits;
}

} // namespace

frmSplitSettings::frmSplitSettings(cSplits& splits, Services services, QWidget* parent)
    : QDialog(parent), m_splits(splits), m_services(std::move(services)),
      m_boxes(std::make_unique<cEditBoxBehaviour>()) {
    // A missing BrowseForFolder is filled with bwGeneral's dialog, so browse calls it without a
    // check. DeviceName is left as given, and playerEntry tests it before use.
    if (!m_services.BrowseForFolder)
        m_services.BrowseForFolder = [](QWidget* owner, const QString& title, const QString& folder,
                                        int flags) {
            return bwGeneral::BrowseForFolder(owner, title, folder, flags);
        };
    setObjectName(QStringLiteral("frmSplitSettings"));
    setWindowTitle(QStringLiteral("Split Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsLayout::Pixels(7455), TwipsLayout::Pixels(6690));
    QFont designFont = font();
    designFont.setPointSizeF(8.25);
    setFont(designFont);

    m_tabs = named(new QTabWidget(this), "tbsSettings");
    Place(m_tabs, 120, 120, 7215, 5955);
    const QString captions[] = {QStringLiteral("General"), QStringLiteral("Audio Settings"),
                                QStringLiteral("QVT Settings")};
    // The pages are created without a parent, and addTab takes them into the tab widget. The Tab
    // enum values index this array, so the captions must stay in enum order.
    QWidget* pages[3];
    for (int tab = 0; tab < 3; ++tab) {
        pages[tab] = new QWidget;
        pages[tab]->setAutoFillBackground(true);
        m_tabs->addTab(pages[tab], captions[tab]);
    }
    buildGeneralTab(pages[tabGeneral]);
    buildAudioTab(pages[tabAudio]);
    buildQVTTab(pages[tabQVT]);

    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    Place(ok, 4740, 6195, 1215, 375);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmSplitSettings::cmdOK_Click);
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    Place(cancel, 6120, 6195, 1215, 375);
    connect(cancel, &QPushButton::clicked, this, &frmSplitSettings::cmdCancel_Click);
    // Runs after every control exists. watchBoxes reads the box pointers that the build steps have
    // just set.
    SettingsControls::FitCaptions(this);
    watchBoxes();

    // Form_Load: the first tab, and the twenty ports of the QVT link.
    m_tabs->setCurrentIndex(tabGeneral);
    // Item k is port k+1, which LoadSplit and StoreSplit rely on. The items are added after
    // buildQVTTab, so the list is still empty when chkUseQVT_Click first runs.
    for (int port = 1; port <= kQVTPorts; ++port)
        m_comboQVTPort->addItem(QStringLiteral("Port ") + QString::number(port));
}

frmSplitSettings::~frmSplitSettings() = default;

void frmSplitSettings::buildGeneralTab(QWidget* page) {
    QGroupBox* general = frame(page, "fraGeneral", QStringLiteral("General Settings"), 60, 1035);
    label(general, "lblSplitName", QStringLiteral("Split Name:"), 240, 300, 1695);
    m_txtSplitName = textBox(general, "txtSplitName", 2040, 270, 3000);
    label(general, "lblLogTXChainCode", QStringLiteral("Transmitter Code:"), 240, 660, 1695);
    m_txtLogTXChainCode = textBox(general, "txtLogTXChainCode", 2040, 630, 1215);
    label(general, "lblLogTXChainCodeHint", QStringLiteral("(Usually left blank)"), 3360, 660,
          2500);

    QGroupBox* logFile = frame(page, "fraLogFile", QStringLiteral("Log file"), 1140, 1455);
    label(logFile, "lblPrefix", QStringLiteral("Prefix:"), 240, 300, 600);
    m_txtPrefix = textBox(logFile, "txtPrefix", 840, 270, 1095);
    label(logFile, "lblFormat", QStringLiteral("Date format :"), 2040, 300, 1095);
    m_txtFormat = textBox(logFile, "txtFormat", 3180, 270, 1095);
    label(logFile, "lblSuffix", QStringLiteral("Suffix:"), 4380, 300, 600);
    m_txtSuffix = textBox(logFile, "txtSuffix", 5040, 270, 1095);
    label(logFile, "lblFileExtension", QStringLiteral("File Extension :"), 240, 690, 1335);
    m_txtFileExtension = textBox(logFile, "txtFileExtension", 1620, 660, 735);
    label(logFile, "lblReconcileFileExtension", QStringLiteral("Reconcile Extension:"), 2640, 690,
          1695);
    m_txtReconcileFileExtension = textBox(logFile, "txtReconcileFileExtension", 4380, 660, 735);
    label(logFile, "lblSampleFilenameDesc", QStringLiteral("Sample Filename:"), 240, 1080, 1335);
    m_lblSampleFilename = label(logFile, "lblSampleFilename", QString(), 1620, 1080, 5100);
    // The reconcile extension is left out because it takes no part in the sample name.
    for (QLineEdit* box : {m_txtPrefix, m_txtFormat, m_txtSuffix, m_txtFileExtension})
        connect(box, &QLineEdit::textChanged, this, &frmSplitSettings::UpdateSampleFilename);

    QGroupBox* locations =
        frame(page, "fraFileLocations", QStringLiteral("File Locations"), 2640, 1575);
    label(locations, "lblSourceDirectory",
          QStringLiteral("Directory to check for new incoming log files from:"), 240, 270, 6500);
    m_txtSourceDirectory = textBox(locations, "txtSourceDirectory", 240, 540, 6000);
    m_cmdBrowseSource = browseButton(locations, "cmdBrowseSource", 525);
    connect(m_cmdBrowseSource, &QPushButton::clicked, this,
            &frmSplitSettings::cmdBrowseSource_Click);
    label(locations, "lblDestinationDirectory",
          QStringLiteral("Directory to copy log files into and work from:"), 240, 930, 6500);
    m_txtDestinationDirectory = textBox(locations, "txtDestinationDirectory", 240, 1200, 6000);
    m_cmdBrowseDest = browseButton(locations, "cmdBrowseDest", 1185);
    connect(m_cmdBrowseDest, &QPushButton::clicked, this, &frmSplitSettings::cmdBrowseDest_Click);

    QGroupBox* carts =
        frame(page, "fraCartNumbers", QStringLiteral("Cart Numbers in the Log Files"), 4260, 735);
    m_chkHDRefOffset =
        named(new QCheckBox(QStringLiteral("Add or subtract an amount the cart number:"), carts),
              "chkHDRefOffset");
    Place(m_chkHDRefOffset, 240, 300, 4000);
    connect(m_chkHDRefOffset, &QCheckBox::toggled, this, &frmSplitSettings::chkHDRefOffset_Click);
    m_txtHDOffset = textBox(carts, "txtHDOffset", 4320, 270, 1095);
    // An offset read back, or given its sign, shows whole: cut, OK would store another.
    m_offsetLimit = new cTypedLimit(m_txtHDOffset, kOffsetLength);
    // Stays disabled until the checkbox is ticked; chkHDRefOffset_Click keeps it in step from then
    // on.
    IFormUtility::EnableControl(m_txtHDOffset, false);
}

void frmSplitSettings::buildAudioTab(QWidget* page) {
    QGroupBox* audio = frame(page, "fraAudioSettings", QStringLiteral("Audio Settings"), 60, 1575);
    label(audio, "lblLogPlayer", QStringLiteral("Log Player:"), 240, 330, 1935);
    m_comboLogPlayer = dropDownList(audio, "comboLogPlayer", 2280, 300, 4440);
    label(audio, "lblCartGroupPlayer", QStringLiteral("Cart Group Player:"), 240, 750, 1935);
    m_comboCartGroupPlayer = dropDownList(audio, "comboCartGroupPlayer", 2280, 720, 4440);
    // Each change of cart group player rewrites the secondary-player label.
    connect(m_comboCartGroupPlayer, &QComboBox::currentIndexChanged, this,
            &frmSplitSettings::comboCartGroupPlayer_Click);
    label(audio, "lblSecCartGroupPlayerDesc", QStringLiteral("Secondary Group Player:"), 240, 1140,
          1935);
    m_lblSecCartGroupPlayer = label(audio, "lblSecCartGroupPlayer", QString(), 2280, 1140, 4440);
}

void frmSplitSettings::buildQVTTab(QWidget* page) {
    m_chkUseQVT =
        named(new QCheckBox(QStringLiteral("Send Currently Playing information to QVT / Dunmarrow"),
                            page),
              "chkUseQVT");
    Place(m_chkUseQVT, 240, 120, 6500);
    connect(m_chkUseQVT, &QCheckBox::toggled, this, &frmSplitSettings::chkUseQVT_Click);
    m_fraQVTDetails =
        frame(page, "fraQVTDetails", QStringLiteral("QVT Computer Details:"), 540, 1215);
    m_lblQVTServer = label(m_fraQVTDetails, "lblQVTServer",
                           QStringLiteral("Computer/TCP-IP Address:"), 240, 330, 2055);
    m_txtQVTServer = textBox(m_fraQVTDetails, "txtQVTServer", 2400, 300, 3000);
    m_lblQVTPortNumber = label(m_fraQVTDetails, "lblQVTPortNumber",
                               QStringLiteral("Connect using:"), 240, 750, 2055);
    m_comboQVTPort = dropDownList(m_fraQVTDetails, "comboQVTPort", 2400, 720, 1335);
    // Run once here so the details frame starts disabled, matching the unticked box.
    chkUseQVT_Click();
}

// Each text box is watched. The offset box takes only '+' and the keys NumberKey allows, and
// tidies its text through txtHDOffset_LostFocus when it loses focus. The server box refuses
// spaces.
void frmSplitSettings::watchBoxes() {
    for (QLineEdit* box : {m_txtSplitName, m_txtLogTXChainCode, m_txtPrefix, m_txtFormat,
                           m_txtSuffix, m_txtFileExtension, m_txtReconcileFileExtension,
                           m_txtSourceDirectory, m_txtDestinationDirectory})
        m_boxes->Watch(box);
    m_boxes->Watch(
        m_txtHDOffset,
        [](QChar key) { return key == QLatin1Char('+') || cEditBoxBehaviour::NumberKey(key); }, {},
        [this] { txtHDOffset_LostFocus(); });
    m_boxes->Watch(m_txtQVTServer, [](QChar key) { return key != QLatin1Char(' '); });
}

// Loading ----------------------------------------------------------------------------------

void frmSplitSettings::LoadSplit(const cSplit& split) {
    // Set on every load, so an OK from an earlier run does not carry over.
    m_cancelled = true;
    m_splitNumber = split.SplitNumber();
    setWindowTitle(QStringLiteral("Split Settings : Split ") +
                   QString::number(split.SplitNumber()));
    // The players are listed before the selections below, because select needs the item counts.
    fillPlayerLists(split);

    m_txtSplitName->setText(split.SplitName());
    m_txtLogTXChainCode->setText(split.LogTXChainCode());
    m_txtPrefix->setText(split.LogFilePrefix());
    m_txtFormat->setText(split.LogFileDateFormat());
    m_txtSuffix->setText(split.LogFileSuffix());
    m_txtFileExtension->setText(split.LogFileExtension());
    m_txtReconcileFileExtension->setText(split.LogFileRecExtension());
    m_txtSourceDirectory->setText(split.LogSourceDirectory());
    m_txtDestinationDirectory->setText(split.LogDestinationDirectory());
    UpdateSampleFilename();

    // Only a non-zero offset ticks the box and shows the amount signed: -5 shows as "-5" and 12 as
    // "+12".
    if (split.AudioHDOffset() != 0) {
        m_chkHDRefOffset->setChecked(true);
        m_offsetLimit->Show(signedText(split.AudioHDOffset()));
    }
    // The 1-based number is clamped into the list. With 10 items, 0 selects index 0 and 25 selects
    // index 9. An empty list is left with no selection.
    const auto select = [](QComboBox* list, int number) {
        if (list->count() > 0)
            list->setCurrentIndex(std::clamp(number, 1, list->count()) - 1);
    };
    select(m_comboLogPlayer, split.LogPlayer());
    select(m_comboCartGroupPlayer, split.CartGroupPrimaryPlayer());
    // Called directly because currentIndexChanged fires only when the index really moves, so the
    // label might not be refreshed otherwise.
    comboCartGroupPlayer_Click();

    // An empty server name means QVT is off; the box then shows localhost and the first port.
    if (split.QVTServerName().isEmpty()) {
        m_txtQVTServer->setText(QStringLiteral("localhost"));
        m_comboQVTPort->setCurrentIndex(0);
        m_chkUseQVT->setChecked(false);
    } else {
        m_txtQVTServer->setText(split.QVTServerName());
        select(m_comboQVTPort, split.QVTControlPort());
        m_chkUseQVT->setChecked(true);
    }
    // Called again because toggled fires only on a change of state.
    chkUseQVT_Click();
}

// The cart group list gets one entry fewer than the log list, so the player after any cart group
// choice exists in the log list. With 4 players, the log list holds Players 1–4 and the cart list
// Players 1–3. There are no entries when Players is null.
void frmSplitSettings::fillPlayerLists(const cSplit& split) {
    m_comboLogPlayer->clear();
    m_comboCartGroupPlayer->clear();
    const IPlayers* players = m_splits.Engine().Players;
    const int count = players ? players->Count() : 0;
    for (int p = 1; p <= count; ++p) {
        const QString entry = playerEntry(p, split);
        m_comboLogPlayer->addItem(entry);
        if (p < count)
            m_comboCartGroupPlayer->addItem(entry);
    }
}

// "Player n", noted with the split that uses it, else with the output device it plays on.
QString frmSplitSettings::playerEntry(int player, const cSplit& split) const {
    // The output device name is the first note. Any other split that has the player assigned
    // replaces it, and the highest such split number wins, giving for example "Player 3 (In use by
    // Split 2)".
    QString note;
    const IPlayers* players = m_splits.Engine().Players;
    if (const IAudioSettings* settings = players ? players->AudioSettings() : nullptr;
        settings && m_services.DeviceName)
        note = m_services.DeviceName(settings->PlayerOutputDevice(player));
    for (int k = 1; k <= m_splits.Settings().NumberSplits(); ++k) {
        const cSplit* other = m_splits.Split(k);
        if (k != split.SplitNumber() && other && other->IsPlayerAssigned(player))
            note = QStringLiteral("In use by Split ") + QString::number(k);
    }
    const QString entry = QStringLiteral("Player ") + QString::number(player);
    return note.isEmpty() ? entry : entry + QStringLiteral(" (") + note + QLatin1Char(')');
}

QString frmSplitSettings::playerClash() const {
    // The chosen players are sent as list index plus one, and this split is skipped by number. The
    // first non-empty clash text is returned; an empty string means no clash.
    for (int k = 1; k <= m_splits.Settings().NumberSplits(); ++k) {
        const cSplit* other = m_splits.Split(k);
        if (k == m_splitNumber || !other)
            continue;
        const QString clash =
            other->PlayerClash(m_splitNumber, m_comboLogPlayer->currentIndex() + 1,
                               m_comboCartGroupPlayer->currentIndex() + 1);
        if (!clash.isEmpty())
            return clash;
    }
    return QString();
}

void frmSplitSettings::StoreSplit(cSplit& split) const {
    // Text fields are trimmed, but the two folders are stored exactly as typed.
    split.SetSplitName(m_txtSplitName->text().trimmed());
    split.SetLogFileExtension(m_txtFileExtension->text().trimmed());
    split.SetLogFileRecExtension(m_txtReconcileFileExtension->text().trimmed());
    split.SetLogFileDateFormat(m_txtFormat->text().trimmed());
    split.SetLogFilePrefix(m_txtPrefix->text().trimmed());
    split.SetLogFileSuffix(m_txtSuffix->text().trimmed());
    split.SetLogTXChainCode(m_txtLogTXChainCode->text().trimmed());
    split.SetLogSourceDirectory(m_txtSourceDirectory->text());
    split.SetLogDestinationDirectory(m_txtDestinationDirectory->text());
    // An unticked box stores 0, the same value LoadSplit reads as "no offset".
    split.SetAudioHDOffset(m_chkHDRefOffset->isChecked() ? hdOffset() : 0);
    // Players are stored as list index plus one; OK refuses an empty selection before this runs.
    split.SetLogPlayer(static_cast<std::int16_t>(m_comboLogPlayer->currentIndex() + 1));
    split.SetCartGroupPrimaryPlayer(
        static_cast<std::int16_t>(m_comboCartGroupPlayer->currentIndex() + 1));
    const bool useQVT = m_chkUseQVT->isChecked();
    // With QVT off, the split gets an empty server and port 1, which LoadSplit reads back as "QVT
    // off".
    split.SetQVTServerName(useQVT ? m_txtQVTServer->text() : QString());
    split.SetQVTControlPort(
        static_cast<std::int16_t>(useQVT ? m_comboQVTPort->currentIndex() + 1 : 1));
}

int frmSplitSettings::hdOffset() const {
    // The number ProfileIni::LeadingNumber reads from the box, rounded by roundedTo into a 32-bit
    // integer; "+12" gives 12.
    return SettingsControls::roundedTo<std::int32_t>(
        ProfileIni::LeadingNumber(m_txtHDOffset->text()));
}

// OK and Cancel -----------------------------------------------------------------------------

bool frmSplitSettings::refuse(int tab, const QString& message, bool exclamation) {
    // The tab switches before the message, so the user sees the field at fault. The return is
    // always false, so callers can return it directly.
    m_tabs->setCurrentIndex(tab);
    MessageBox::show(message, MessageBox::Buttons::Ok,
                     exclamation ? MessageBox::Icon::Exclamation : MessageBox::Icon::Information);
    return false;
}

bool frmSplitSettings::offerToCreate(const QString& which, const QString& folder) {
    // An existing folder asks nothing. Yes creates the folder at its local path and goes on, No
    // goes on with the folder still missing, and Cancel stops OK.
    if (exists(folder))
        return true;
    switch (MessageBox::show(QStringLiteral("Do you want to have the ") + which +
                                 QStringLiteral(" directory ") + folder +
                                 QStringLiteral(" created for you?"),
                             MessageBox::Buttons::YesNoCancel, MessageBox::Icon::Question)) {
    case MessageBox::Answer::Yes:
        IFileUtility::CreateFolder(DataRoot::toLocalPath(folder));
        return true;
    case MessageBox::Answer::Cancel:
        return false;
    default:
        return true;
    }
}

bool frmSplitSettings::cmdOK_Click() {
    const QString source = m_txtSourceDirectory->text();
    const QString destination = m_txtDestinationDirectory->text();
    // The split's file keeps its code page; a text it cannot hold is refused, not changed.
    if (const auto unstorable = SettingsControls::FindUnstorableText(this)) {
        // This check runs first. The message uses the tab that holds the offending control, or the
        // current tab if none holds it, and then the focus moves to that control.
        const int tab = SettingsControls::TabHolding(m_tabs, unstorable->Holder);
        refuse(tab >= 0 ? tab : m_tabs->currentIndex(), unstorable->Message, true);
        unstorable->Holder->setFocus();
        return false;
    }
    if (m_txtSplitName->text().trimmed().isEmpty())
        return refuse(tabGeneral, QStringLiteral("You must give this split a name"), false);
    if (source.trimmed().isEmpty())
        return refuse(tabGeneral, QStringLiteral("You must enter an Incoming Log Directory"),
                      false);
    if (destination.trimmed().isEmpty())
        return refuse(tabGeneral,
                      QStringLiteral("You must enter an Directory for Tavrin Network to copy Logs "
                                     "into and work from"),
                      false);
    // The untrimmed texts are compared without regard to case. "C:\Logs" and "c:\logs" are
    // refused, but a trailing space makes them differ.
    if (source.compare(destination, Qt::CaseInsensitive) == 0)
        return refuse(tabGeneral,
                      QStringLiteral("You cannot set Tavrin Network to work from the the same "
                                     "directory you are checking for new Log files in"),
                      true);
    // The source is asked about first; Cancel there skips the question about the destination.
    if (!offerToCreate(QStringLiteral("Source"), source) ||
        !offerToCreate(QStringLiteral("Destination"), destination))
        return false;
    // A ticked offset whose number reads as zero is refused, for example "+0".
    if (m_chkHDRefOffset->isChecked() && ProfileIni::LeadingNumber(m_txtHDOffset->text()) == 0.0)
        return refuse(tabGeneral,
                      QStringLiteral("You must enter an amount to add or subtract from the cart "
                                     "number"),
                      true);
    // An index of -1 can only come from empty lists, that is, when there are no players.
    if (m_comboLogPlayer->currentIndex() < 0)
        return refuse(tabAudio, QStringLiteral("You must select an Log Player to use"), true);
    if (m_comboCartGroupPlayer->currentIndex() < 0)
        return refuse(tabAudio, QStringLiteral("You must select a Cart Group Player to use"), true);
    // A player another split uses would stop the next start; it is refused here instead.
    if (const QString clash = playerClash(); !clash.isEmpty())
        return refuse(tabAudio, clash, true);
    if (m_chkUseQVT->isChecked() && m_txtQVTServer->text().trimmed().isEmpty())
        return refuse(tabQVT,
                      QStringLiteral("You must enter the name of the computer running QVT or "
                                     "Dunmarrow"),
                      true);
    // Cleared only here, after every check has passed, just before the dialog hides.
    m_cancelled = false;
    QDialog::accept();
    return true;
}

void frmSplitSettings::cmdCancel_Click() {
    m_cancelled = true;
    // Calls the base reject directly, because the overridden reject would lead back here.
    QDialog::reject();
}

// Esc and the close box are Cancel.
void frmSplitSettings::reject() {
    cmdCancel_Click();
}

// Reactions of the controls -----------------------------------------------------------------

void frmSplitSettings::browse(QLineEdit* box, const QString& title) {
    const QString chosen = m_services.BrowseForFolder(this, title, box->text(), kBrowseFlags);
    // An empty result is a cancelled dialog, so the box keeps its text.
    if (!chosen.isEmpty())
        box->setText(chosen);
}

void frmSplitSettings::cmdBrowseSource_Click() {
    browse(m_txtSourceDirectory, QStringLiteral("Select Directory to copy Log files from"));
}

void frmSplitSettings::cmdBrowseDest_Click() {
    browse(m_txtDestinationDirectory, QStringLiteral("Select Directory to copy Log files to"));
}

void frmSplitSettings::chkHDRefOffset_Click() {
    // The box's enabled state follows the checkbox; its text is kept while it is disabled.
    IFormUtility::EnableControl(m_txtHDOffset, m_chkHDRefOffset->isChecked());
}

void frmSplitSettings::chkUseQVT_Click() {
    const bool use = m_chkUseQVT->isChecked();
    // The frame and labels are switched along with the box and list, so the whole group greys out
    // together.
    m_fraQVTDetails->setEnabled(use);
    m_lblQVTServer->setEnabled(use);
    m_lblQVTPortNumber->setEnabled(use);
    IFormUtility::EnableControl(m_txtQVTServer, use);
    bwGeneral::EnableComboBox(m_comboQVTPort, use);
}

// The secondary player is the one after the chosen cart-group player, with its note.
void frmSplitSettings::comboCartGroupPlayer_Click() {
    // Cart list index i is player i+1, and the secondary player i+2 sits at index i+1 of the log
    // list. For example, index 0 (Player 1) shows " Player 2" with any note. With no selection,
    // next is 0 and the label is cleared.
    const int next = m_comboCartGroupPlayer->currentIndex() + 1;
    m_lblSecCartGroupPlayer->setText(next >= 1 && next < m_comboLogPlayer->count()
                                         ? QLatin1Char(' ') + m_comboLogPlayer->itemText(next)
                                         : QString());
}

void frmSplitSettings::txtHDOffset_LostFocus() {
    // Zero, or text that reads as zero, clears the box. Any other value is shown again signed, so
    // "12" becomes "+12" and "-3.4" becomes "-3".
    const double value = ProfileIni::LeadingNumber(m_txtHDOffset->text());
    m_offsetLimit->Show(value != 0.0 ? signedText(value) : QString());
}

QString frmSplitSettings::SecondaryCartGroupPlayer() const {
    return m_lblSecCartGroupPlayer->text();
}

QString frmSplitSettings::SampleFilename() const {
    return m_lblSampleFilename->text();
}

// The name the split gives today's log, as the boxes stand.
void frmSplitSettings::UpdateSampleFilename() {
    // Built with today's date from NowSD; the reconcile extension plays no part.
    const QString name =
        cSplit::LogFileNameOf(m_txtPrefix->text(), m_txtFormat->text(), m_txtSuffix->text(),
                              m_txtFileExtension->text(), IDateTimeUtility::NowSD().date());
    // A '/', a '\\' or any control character below 32 anywhere in the name makes the label show
    // the invalid message instead.
    const bool invalid = std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32;
    });
    m_lblSampleFilename->setText(invalid ? QStringLiteral("The details are invalid") : name);
}
