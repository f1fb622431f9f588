/*
 * Builds the four-tab profile settings dialog over a cSettings reference, fills the controls from
 * it, and writes back only when OK's checks all pass. The constructor makes the tabs and buttons,
 * runs each tab's builder, fits the captions, applies any background colour, then runs the load
 * steps in a fixed order with debug log lines between them. ConfirmSettings stops at the first
 * failing check, which refuse() reports on its tab, then saves section by section and hides with
 * an Accepted result. Cancel, Esc and the close box all go through CancelSettings. One event
 * filter gives the watched boxes their key filters, select-all on focus and focus-out checks, and
 * drives the week grid's cell editor.
 */
#include "frmSettings.h"

#include "ColourValue.h"
#include "IAudioSettings.h"
#include "IFileUtility.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "SettingsControls.h"
#include "TwipsLayout.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "frmGoodInputBox.h"
#include "uNetworkMasterPresets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using TwipsLayout::Place;

namespace {

void debugLine(const QString& text) {
    // Level 5 marks the dialog's progress lines in the debug log.
    bwGeneral::WriteDebugLog(text, 5);
}

// The program's input box; no owner window, button-face background, no icon.
bool standardInputBox(const QString& prompt, const QString& title, QString& text, int maxLength) {
    QString result;
    const bool cancelled = modGoodInputBox::GoodInputBox(prompt, title, text, maxLength, result);
    // On cancel the caller's text stays as it was, so it can be used as the default again.
    if (!cancelled)
        text = result;
    return cancelled;
}

} // namespace

frmSettings::frmSettings(cSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_inputBox(standardInputBox) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("General Settings:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsLayout::Pixels(8445), TwipsLayout::Pixels(7695));
    // The size the boxes were designed for.
    QFont designFont = font();
    // Set before the tabs are built, so every child control inherits it and FitCaptions measures
    // with it.
    designFont.setPointSizeF(8.25);
    setFont(designFont);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tbsSettings"));
    Place(m_tabs, 120, 120, 8205, 6975);
    const QString captions[] = {QStringLiteral("General"), QStringLiteral("Network Control"),
                                QStringLiteral("Audio/Hardware"), QStringLiteral("Log Files")};
    QWidget* pages[4];
    for (int tab = 0; tab < 4; ++tab) {
        // Pages are made without a parent; addTab reparents them to the tab widget.
        pages[tab] = new QWidget;
        pages[tab]->setAutoFillBackground(true);
        m_tabs->addTab(pages[tab], captions[tab]);
    }

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    Place(m_ok, 5880, 7200, 1095, 375);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &frmSettings::ConfirmSettings);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    Place(m_cancel, 7080, 7200, 1095, 375);
    connect(m_cancel, &QPushButton::clicked, this, &frmSettings::CancelSettings);

    buildGeneralTab(pages[tabGeneral]);
    buildNetworkTab(pages[tabNetworkControl]);
    buildAudioTab(pages[tabAudioHardware]);
    buildLogFilesTab(pages[tabLogFiles]);
    // Runs after all four tabs exist, so every caption is fitted.
    SettingsControls::FitCaptions(this);

    // Loading, in this order.
    if (const auto& colour = m_settings.GetDialogServices().BackgroundColour) {
        // The colour is applied only when the dialog services supply one. The pages fill their own
        // background, so they receive the palette too.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ColourValue::ToQColor(colour()));
        setPalette(palette);
        for (QWidget* page : pages)
            page->setPalette(palette);
    }
    debugLine(QStringLiteral("Settings Form - Load"));
    // The load steps fill the controls from the settings; the order of these calls is the dialog's
    // load order.
    loadNumberSplitsAndTimeStretch();
    debugLine(QStringLiteral("Displaying Network Control Options"));
    loadNetworkSettingsList();
    debugLine(QStringLiteral("Displaying Other Options"));
    loadOtherSettingsList();
    debugLine(QStringLiteral("Displaying More Network Control Options"));
    loadNetworkControl();
    loadAudioAndRouter();
    loadLogFileChecking();
    debugLine(QStringLiteral("Re-sync options"));
    loadResync();
    loadDropBreak();
    loadReconciliation();
    debugLine(QStringLiteral("Week Grid"));
    loadWeekGrid();
    debugLine(QStringLiteral("Setting Tab 0"));
    m_tabs->setCurrentIndex(tabGeneral);
}

frmSettings::~frmSettings() = default;

bool frmSettings::ConfirmSettings() {
    // The first failing check is the only one reported.
    if (!checkStorableText() || !checkMaster() || !checkPlayers() || !checkDropBreak() ||
        !checkSerial() || !checkLogFiles() || !checkPresets() || !checkReconciliation())
        return false;

    cSettings& settings = m_settings;
    saveGeneral(settings);
    saveNetwork(settings.NetworkControl());
    saveLogFiles(settings);
    saveTimeStretchAndDrop(settings);
    saveOtherSettingsList(settings);
    saveWeekGrid(settings);
    // The dialog is hidden rather than accepted, so it stays alive for the opener to read
    // Cancelled() and the settings.
    m_cancelled = false;
    hide();
    setResult(QDialog::Accepted);
    return true;
}

void frmSettings::CancelSettings() {
    m_cancelled = true;
    // The base reject is called here, not the override, which would call back into this method.
    QDialog::reject();
}

void frmSettings::reject() {
    // Esc reaches reject(), so it cancels as the Cancel button does.
    CancelSettings();
}

// The close box counts as Cancel; the dialog is only hidden, so the opener can read it.
void frmSettings::closeEvent(QCloseEvent* event) {
    // The close is ignored and the dialog is hidden through reject(), so it is not closed.
    event->ignore();
    CancelSettings();
}

int frmSettings::playerCount() const {
    const auto& services = m_settings.GetDialogServices();
    // The services' count wins when it gives 0 or more; a negative answer falls back to the audio
    // settings.
    if (services.PlayerCount) {
        if (const int players = services.PlayerCount(); players >= 0)
            return players;
    }
    if (const IAudioSettings* audio = m_settings.AudioSettings())
        return audio->NumberPlayers();
    // Minus one means unknown, and checkPlayers lets an unknown count pass.
    return -1;
}

void frmSettings::refuse(int tab, const QString& message, bool tabBefore, QWidget* focus,
                         bool information) {
    // tabBefore chooses whether the tab switches before the message or after it; a tab of -1
    // leaves the current tab.
    if (tab >= 0 && tabBefore)
        m_tabs->setCurrentIndex(tab);
    MessageBox::show(message, MessageBox::Buttons::Ok,
                     information ? MessageBox::Icon::Information : MessageBox::Icon::Exclamation);
    if (tab >= 0 && !tabBefore)
        m_tabs->setCurrentIndex(tab);
    // Focus moves only to an enabled control.
    if (focus && focus->isEnabled())
        focus->setFocus();
}

bool frmSettings::checkPlayers() {
    const int players = playerCount();
    // The combo's index is one less than the split count: index 2 means 3 splits.
    const int splits = m_comboNumberSplits->currentIndex() + 1;
    // Each split needs 3 players. With 7 players and 3 splits, 7 < 9 is refused, and the message
    // allows 7 / 3 = 2 splits.
    if (players < 0 || players >= 3 * splits)
        return true;
    refuse(-1,
           QStringLiteral("You only have ") + QString::number(players) +
               QStringLiteral(" Cart Players, and each split requires 3 players, so you can "
                              "currently only have a maximum of ") +
               QString::number(players / 3) + QStringLiteral(" splits"),
           true);
    return false;
}

// The profile's files keep their code page; a text it cannot hold is refused, not changed.
bool frmSettings::checkStorableText() {
    // The chosen serial profile's text is checked along with the dialog's controls.
    const auto unstorable = SettingsControls::FindUnstorableText(
        this, {SettingsControls::ChosenSerialProfile(m_comboDataProfile, m_listDataProfile)});
    if (!unstorable)
        return true;
    // Switches to the tab holding the offending control before the message, then focuses that
    // control.
    refuse(SettingsControls::TabHolding(m_tabs, unstorable->Holder), unstorable->Message, true,
           unstorable->Holder);
    return false;
}

bool frmSettings::checkPresets() {
    // Zero means every preset passed; any other value is the number of the preset to report.
    const int preset = m_presets->CheckPresets();
    if (preset == 0)
        return true;
    refuse(tabAudioHardware,
           QStringLiteral("You have not specified a Network Name for Network Master ") +
               QString::number(preset) + QStringLiteral(" (BCD)"),
           true);
    return false;
}

void frmSettings::watch(QWidget* box, KeyFilter filter, bool selectAllOnFocus) {
    // A second watch of the same box replaces its earlier behaviour.
    m_boxes.insert(box, BoxBehaviour{filter, selectAllOnFocus});
    box->installEventFilter(this);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event) {
    // The week grid's viewport only records presses and reacts to releases; it answers false, so
    // the grid still gets the mouse.
    if (m_gridWeek && watched == m_gridWeek->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_weekGridPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            weekGridReleased();
        return false;
    }
    const auto found = m_boxes.constFind(watched);
    if (found == m_boxes.constEnd())
        return QDialog::eventFilter(watched, event);
    auto* box = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // In a week cell, Return, Enter and Escape close the editor and are swallowed, so they
        // never reach the dialog's default button or reject().
        if (found->filter == KeyFilter::WeekCell &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
             key->key() == Qt::Key_Escape)) {
            weekEditorFocused(false); // hides it
            return true;
        }
        const QString text = key->text();
        if (text.size() != 1 || text.at(0).unicode() < 32)
            return false; // editing and movement keys always pass
        switch (found->filter) {
        case KeyFilter::Number:
        case KeyFilter::WeekCell:
            // Number and week-cell boxes swallow a character when FilterKeyPress answers 0.
            return IGeneralUtility::FilterKeyPress(text.at(0).unicode(), 1) == 0;
        case KeyFilter::NoBlanks:
            // NoBlanks boxes swallow only the space character.
            return text.at(0) == u' ';
        case KeyFilter::None:
            return false;
        }
        return false;
    }
    case QEvent::ShortcutOverride:
        if (found->filter == KeyFilter::WeekCell) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                key->key() == Qt::Key_Escape)
                event->accept();
        }
        return false;
    case QEvent::FocusIn:
        if (found->selectAllOnFocus)
            IFormUtility::SelectAllText(box);
        // Entering a week cell shows its editor.
        if (found->filter == KeyFilter::WeekCell)
            weekEditorFocused(true);
        return false;
    case QEvent::FocusOut:
        // Leaving a box runs that box's own check; a week cell leaving hides the editor.
        if (box == m_txtTimeStretchAdjustMS)
            leaveAdjustMS();
        else if (box == m_txtTimeStretchMaxPerc)
            leaveMaxPercentage();
        else if (box == m_mskLogResyncDaily || box == m_mskLogResyncHourly ||
                 box == m_mskLogFileCheckHourly)
            leaveTimeBox(static_cast<QLineEdit*>(box));
        else if (found->filter == KeyFilter::WeekCell)
            weekEditorFocused(false);
        return false;
    default:
        return false;
    }
}

QString frmSettings::profileFolder() const {
    // The folder holding the profile's general ini file.
    return IFileUtility::GetFolderPart(m_settings.IniFileGeneral());
}
