#include "frmMain.h"

#include "ColourValue.h"
#include "HelpMenu.h"
#include "IAudioSettings.h"
#include "IDateTimeUtility.h"
#include "IGraphicsRenderer.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "IPlayoutGeneral.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "ShellGlobals.h"
#include "TavrinNet3_FN.h"
#include "bwGeneral.h"
#include "cHardware.h"
#include "cNetworkMoment.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "cSplitsCartGroupLists.h"
#include "frmAbout.h"
#include "frmAdLogViewer.h"
#include "frmCartGroups.h"
#include "frmDatePicker.h"
#include "frmHardwareSettings3.h"
#include "frmSupportFile.h"

#include <QCoreApplication>

namespace {

// The first player that holds an item, 0 when none does.
int firstLoadedPlayer() {
    if (!gPlayers)
        return 0;
    for (int n = 1; n <= gPlayers->Count(); ++n) {
        const IPlayer* player = gPlayers->Player(n);
        if (player && player->Status() != PlayerCodes::kStatusEmpty)
            return n;
    }
    return 0;
}

} // namespace

void frmMain::mnuJump_Click() {
    if (!m_splits || jumpRefused())
        return;
    const cNetworkMoment openedAt(*m_splits);
    const SDDateTime chosen = frmDatePicker::SelectDate(
        m_splits->GetCurrentBreakDate(),
        frmDatePicker::dfDate | frmDatePicker::dfHour | frmDatePicker::dfMinutes, this);
    // A break may have begun while the picker was open: the jump would take it off air. One
    // that has played since would air again, and past the day's last break the jump would take
    // the network back a day.
    if (chosen.Day == 0 || !m_splits || jumpRefused() ||
        refused(openedAt.CueRefusal(QStringLiteral("the Jump To Date/Time"))))
        return;
    m_splits->BreakCueSD(chosen, false, true, true, true, 0, false);
}

bool frmMain::refused(const QString& refusal) {
    if (refusal.isEmpty())
        return false;
    MessageBox::show(refusal, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
    return true;
}

bool frmMain::jumpRefused() const {
    // A playing break is named first, also while a log is being imported.
    if (m_splits->LogRunning()) {
        MessageBox::show(QStringLiteral("You cannot Jump while a Break is playing"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return true;
    }
    if (m_splits->LogCopyInProgress()) {
        MessageBox::show(QStringLiteral("You cannot Jump while a new Log is being imported"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return true;
    }
    return false;
}

void frmMain::mnuCartGroupSettings_Click() {
    if (m_splits) {
        cSplitsCartGroupLists lists(*m_splits);
        frmCartGroups::Edit(m_splits->Settings(), lists, this);
    }
    UpdateCartGroupTabs();
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout about(this);
    about.exec();
}

void frmMain::mnuUpdateInfo_Click() {
    HelpMenu::ShowUpdateInformation(TavrinNet3_FN::kApplicationKey);
}

void frmMain::mnuSupportFile_Click() {
    frmSupportFile window(m_splits, gPlayoutGeneral, m_renderer->BackgroundColour(), this);
    window.exec();
}

void frmMain::mnuAudioSettings_Click() {
    // Asked once, however many players hold an item.
    if (firstLoadedPlayer() > 0 &&
        MessageBox::show(QStringLiteral("You should avoid changing any Audio Settings while a "
                                        "cart is playing\n\nAre you sure you want to continue?"),
                         MessageBox::Buttons::YesNo, MessageBox::Icon::Question, QString(),
                         MessageBox::Answer::No) == MessageBox::Answer::No)
        return;
    if (!gAudioSettings || !gAudioSettings->ShowSettings(7))
        return;
    TavrinNet3_FN::AddAuditEntry(2, 15, QStringLiteral("Audio Settings Changed"),
                                 QStringLiteral("Main Audio Settings"), true);
    MessageBox::show(QStringLiteral("Any changes made to your Player Sound Cart Assignments will "
                                    "take effect the next time you start Tavrin Network"),
                     MessageBox::Buttons::Ok, MessageBox::Icon::Information);
}

void frmMain::mnuGlobalSolvaneSettings_Click() {
    IPlayoutAudio* audio = itemStore();
    ICartWall* wall = audio ? audio->CartWall() : nullptr;
    if (!wall || !wall->ShowGlobalSettings(m_renderer->BackgroundColour()))
        return;
    TavrinNet3_FN::AddAuditEntry(2, 15, QStringLiteral("Audio Settings Changed"),
                                 QStringLiteral("Global Solvane Settings"), true);
    TavrinNet3_FN::SynchroniseOutputFormat(audio);
    gPlayoutGeneral->SetApplication(QCoreApplication::instance(), true);
}

void frmMain::mnuTavrinFileLocations_Click() {
    if (firstLoadedPlayer() > 0) {
        MessageBox::show(
            QStringLiteral("You cannot change the File Locations while a cart is playing!"),
            MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    if (!gPlayoutGeneral ||
        !gPlayoutGeneral->ShowFileLocations(true, -1, m_renderer->BackgroundColour()))
        return;
    // The play-out interface works with the new locations from here on.
    if (gPlayoutGeneral->SelectProfile(gProfileName, true))
        gPlayoutGeneral->Initialise(gProfileName, true, false);
}

// A split added here reaches the file's split count only once its own settings are accepted:
// a kill or a power cut while its dialog waits leaves the profile with the splits it had, so
// that no later start waits at that dialog.
void frmMain::mnuTavrinSettings_Click() {
    if (!m_splits)
        return;
    const std::int16_t splitsBefore = m_splits->Settings().NumberSplits();
    m_splits->Settings().LimitStoredNumberSplits(splitsBefore);
    const bool confirmed = m_splits->Settings().DisplaySettings();
    // The dialogs ran their own event loops: the window may have been unloaded meanwhile.
    if (!m_splits)
        return;
    if (!confirmed) {
        m_splits->Settings().LimitStoredNumberSplits(cSettings::kMaxSplits);
        return;
    }
    if (!LoadSettings()) {
        if (m_splits)
            keepSplitsOfRefusedLoad(splitsBefore);
        return;
    }
    if (m_splits)
        storeAddedSplits(splitsBefore);
}

void frmMain::storeAddedSplits(std::int16_t splitsBefore) {
    cSettings& settings = m_splits->Settings();
    if (settings.NumberSplits() <= splitsBefore) {
        settings.LimitStoredNumberSplits(cSettings::kMaxSplits); // the file holds the count
        return;
    }
    QString error;
    if (settings.StoreNumberSplits(&error))
        return;
    MessageBox::show(QStringLiteral("The profile now has %1 splits, but that could not be saved, "
                                    "so the next start has %2: ")
                             .arg(settings.NumberSplits())
                             .arg(splitsBefore) +
                         error,
                     MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

// A split added in the settings whose own settings were then cancelled is not added: the
// profile goes on with the splits it had, as its file still says. The user is told either way.
void frmMain::keepSplitsOfRefusedLoad(std::int16_t splitsBefore) {
    cSettings& settings = m_splits->Settings();
    settings.LimitStoredNumberSplits(cSettings::kMaxSplits);
    QString message = m_splits->LoadRefusal();
    if (!message.isEmpty())
        message[0] = message[0].toUpper();
    if (settings.NumberSplits() > splitsBefore) {
        settings.SetNumberSplits(splitsBefore);
        LoadSettings();
        message += QStringLiteral(": the profile keeps its %1 split(s)").arg(splitsBefore);
    }
    MessageBox::show(message, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

void frmMain::mnuEditCommands_Click() {
    if (gPlayoutGeneral)
        gPlayoutGeneral->ShowCommandEditor(m_renderer->SecondBackgroundColour());
}

void frmMain::mnuHardwareSettings_Click() {
    frmHardwareSettings3::Context context;
    context.ProfileName = gProfileName;
    if (m_root && m_root->Hardware())
        context.Manager = m_root->Hardware()->ManagerWindow();
    context.CommandNames = [] {
        return gPlayoutGeneral ? gPlayoutGeneral->CommandNames() : QStringList();
    };
    frmHardwareSettings3::ShowModal(context, this);
}

void frmMain::ViewLogSplit(int splitNumber) {
    cSplit* split = m_splits ? m_splits->Split(splitNumber) : nullptr;
    if (!split)
        return;
    if (!m_adLogViewer)
        m_adLogViewer =
            new frmAdLogViewer(ColourValue::ToQColor(m_renderer->BackgroundColour()), this);
    m_adLogViewer->DisplayLog(split, IDateTimeUtility::NowSD().Day + 1, 0.0f);
    m_adLogViewer->show();
    m_adLogViewer->raise();
    m_adLogViewer->activateWindow();
}
