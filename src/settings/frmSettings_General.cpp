// The General tab and the audio and router frames of the Audio/Hardware tab.
#include "frmSettings.h"

#include "IFormUtility.h"
#include "ProfileIni.h"
#include "SettingsControls.h"
#include "TwipsLayout.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "uListSettings.h"
#include "uNetworkMasterPresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <limits>

using TwipsLayout::Place;
using namespace SettingsControls;

namespace {

// A hardware line is card (1-3) and line (1-100) as one number; 0 is none.
constexpr int kHighestHardwareLine = 300;
// The lowest and highest allowed maximum stretch percentage; clampedPercent forces values into
// this range, the same range the label beside the box gives.
constexpr int kLowestStretchPercent = 1;
constexpr int kHighestStretchPercent = 50;

// Turns the value into a whole number with roundedTo, then puts a "+" before zero and positive
// values, since QString::number already writes the "-" of negative ones. If roundedTo gives 250
// the text is "+250", -40 gives "-40" and 0 gives "+0".
QString signedText(double value) {
    const auto whole = roundedTo<std::int32_t>(value);
    return (whole < 0 ? QString() : QStringLiteral("+")) + QString::number(whole);
}

// Turns the value into a whole number with roundedTo, then forces it into 1..50, so 0 becomes 1,
// 75 becomes 50 and 20 stays 20. The box uses it when left (leaveMaxPercentage) and the save path
// uses it again (saveTimeStretchAndDrop).
int clampedPercent(double value) {
    return std::clamp(roundedTo<int>(value), kLowestStretchPercent, kHighestStretchPercent);
}

// One boolean row of the settings list. category is the key of the row's group, and
// categoryCaption is set only on the row that opens a new group. key is the name the save methods
// later pass to BooleanValue, so it must match those strings exactly. caption is the text shown
// beside the tick.
struct ListRow {
    const char* category;
    const char* categoryCaption;
    const char* key;
    const char* caption;
};

// Rows are paired with the values array in loadNetworkSettingsList purely by position, so adding,
// removing or reordering a row needs the same change there. A different count fails to compile,
// because fillList takes both arrays with one N, but a swapped order does not.
const ListRow kNetworkRows[] = {
    {"OTHERNET", "Connections with other Tavrin Network/Monitor Computers",
     "NetworkAllowSlaveConnections",
     "Allow other Tavrin Network Computers to connect to this computer"},
    {"OTHERNET", nullptr, "NetworkAllowTCPControl",
     "Allow Tavrin Network to be controlled/monitored remotely using TCP/IP Connections"},
    {"OTHERNET", nullptr, "NetworkSendPlayFromHardware",
     "Send Play commands to slaves when triggered by hardware"},
    {"OTHERNET", nullptr, "NetworkRespondLogPlayCommands",
     "Respond to received Log 'Play' commands"},
    {"OTHERNET", nullptr, "NetworkRespondLogOtherCommands",
     "Respond to received Log 'Cue', 'Dump' and 'Back' commands"},
    {"QVT", "Send 'Now Playing' Information for:", "QVTOnAirShowAdvertsNow", "Advert Log Items"},
    {"QVT", nullptr, "QVTOnAirShowGroupsNow", "Cart Group Items"},
};

// Paired by position with the values array in loadOtherSettingsList, under the same rule as
// kNetworkRows.
const ListRow kOtherRows[] = {
    {"LOGITEMS", "Log Item Cue/Play behaviour", "AutoPlayLogItems",
     "Automatically Play Log Items at the specified times"},
    {"LOGITEMS", nullptr, "CueLogItemsImmediately",
     "Automatically Cue Log Items after previous items end"},
    {"PLAYLOGS", "Play Log / Reconciliation Files", "LogCartGroupPlays",
     "Log Cart Groups being played"},
    {"PLAYLOGS", nullptr, "LogWhenController",
     "Only log plays when have 'On-Air control' of QVT/Dunmarrow"},
    {"AUDIO", "Audio Settings", "AudioDisplayErrors", "Display Audio Related Error messages"},
    {"DISPLAY", "Display Settings", "DisplayCartGroupsAtStartup", "Display Cart Groups At Startup"},
    {"DISPLAY", nullptr, "DisplayLogUseLargeFont", "Display Log using a larger font"},
};

// Walks the rows in order and adds each boolean under the most recently opened category. A row
// with a caption first opens a new category, so rows with a null caption join the group above
// them. Both tables start with a captioned row, so no boolean is added before a category exists.
template <std::size_t N>
void fillList(uListSettings* list, const ListRow (&rows)[N], const bool (&values)[N]) {
    // Kept across iterations so that rows with a null caption attach to the last category opened.
    QTreeWidgetItem* category = nullptr;
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].categoryCaption)
            category = list->AddCategory(QLatin1String(rows[i].category),
                                         QLatin1String(rows[i].categoryCaption));
        list->AddBoolean(category, QLatin1String(rows[i].key), QLatin1String(rows[i].caption),
                         values[i]);
    }
}

} // namespace

// Builds the General Settings and Time Stretch frames on the page and keeps the controls in
// members that the load, leave, check and save methods below read and write.
void frmSettings::buildGeneralTab(QWidget* page) {
    QGroupBox* general =
        frame(page, "fraGeneral", QStringLiteral("General Settings"), 120, 360, 4995);
    label(general, "lblNumberSplitsDesc", QStringLiteral("Number of Splits to use:"), 240, 300,
          1680);
    // Empty here; loadNumberSplitsAndTimeStretch fills the four choices.
    m_comboNumberSplits = named(new QComboBox(general), "comboNumberSplits");
    Place(m_comboNumberSplits, 2100, 300, 1875);
    m_ctlSettings = named(new uListSettings(general), "ctlSettings");
    Place(m_ctlSettings, 180, 720, 7575, 3735);
    m_chkDropBreak =
        named(new QCheckBox(QStringLiteral("Drop a break if it is not played within"), general),
              "chkDropBreak");
    Place(m_chkDropBreak, 240, 4560, 2895);
    // Shows 5 and starts disabled. dropBreakClicked enables it with the tick, and loadDropBreak
    // replaces the 5 only when a nonzero value is stored.
    m_txtDropMins = textBox(general, "txtDropMins", 3300, 4560, 435, 3);
    m_txtDropMins->setText(QStringLiteral("5"));
    IFormUtility::EnableControl(m_txtDropMins, false);
    watch(m_txtDropMins, KeyFilter::Number);
    label(general, "lbldropmins", QStringLiteral("minutes of it's scheduled play time."), 3840,
          4575, 3495);
    // toggled is also emitted when loadDropBreak calls setChecked(true), so the minutes box is
    // enabled on load without an explicit call.
    connect(m_chkDropBreak, &QCheckBox::toggled, this, &frmSettings::dropBreakClicked);

    QGroupBox* stretch =
        frame(page, "fraTimeStretch", QStringLiteral("Time Stretch Options:"), 120, 5400, 1455);
    m_chkTimeStretchLogItems =
        named(new QCheckBox(QStringLiteral("Stretch Log Items to match 'Scheduled' Lengths, with "),
                            stretch),
              "chkTimeStretchLogItems");
    Place(m_chkTimeStretchLogItems, 240, 300, 4095);
    // Starts disabled; timeStretchLogItemsClicked enables it when Log Items stretching is ticked.
    m_txtTimeStretchAdjustMS = textBox(stretch, "txtTimeStretchAdjustMS", 4380, 300, 615, 5);
    IFormUtility::EnableControl(m_txtTimeStretchAdjustMS, false);
    watch(m_txtTimeStretchAdjustMS, KeyFilter::Number);
    label(stretch, "lblTimeStretchAdjustMSDesc",
          QStringLiteral("milliseconds adjustment (>30secs)"), 5040, 330, 2385);
    m_chkTimeStretchCartGroups = named(
        new QCheckBox(QStringLiteral("Stretch Cart Groups to match 'Required' Lengths"), stretch),
        "chkTimeStretchCartGroups");
    Place(m_chkTimeStretchCartGroups, 240, 660, 4095);
    m_lblTimeStretchMaxDesc =
        label(stretch, "lblTimeStretchMaxDesc", QStringLiteral("Only allow Stretching up to "), 510,
              1020, 1935);
    m_txtTimeStretchMaxPerc = textBox(stretch, "txtTimeStretchMaxPerc", 2520, 1020, 495, 2);
    watch(m_txtTimeStretchMaxPerc, KeyFilter::None);
    m_lblTimeStretchMaxPercDesc =
        label(stretch, "lblTimeStretchMaxPercDesc", QStringLiteral("% - (Minimum 1%, Maximum 50%)"),
              3060, 1020, 2220);
    // The label, box and suffix of the maximum percentage start disabled together;
    // setMaxPercentageControls then keeps all three in step.
    m_lblTimeStretchMaxDesc->setEnabled(false);
    IFormUtility::EnableControl(m_txtTimeStretchMaxPerc, false);
    m_lblTimeStretchMaxPercDesc->setEnabled(false);
    // The Log Items tick goes through timeStretchLogItemsClicked, which also refreshes the
    // maximum-percentage controls. The Cart Groups tick has no box of its own, so it calls
    // setMaxPercentageControls directly.
    connect(m_chkTimeStretchLogItems, &QCheckBox::toggled, this,
            &frmSettings::timeStretchLogItemsClicked);
    connect(m_chkTimeStretchCartGroups, &QCheckBox::toggled, this,
            &frmSettings::setMaxPercentageControls);
}

// Builds the mismatch thresholds, the audio router line and mute option, and the network master
// presets control on the Audio/Hardware page.
void frmSettings::buildAudioTab(QWidget* page) {
    QGroupBox* audio =
        frame(page, "fraAudio", QStringLiteral("Audio and Advert Break Lengths"), 120, 360, 1215);
    label(audio, "lblAudioLengthMismatchThresholdDesc",
          QStringLiteral("Highlight Adverts with more than "), 180, 360, 2325);
    m_txtAudioLengthMismatchThreshold =
        textBox(audio, "txtAudioLengthMismatchThreshold", 2520, 360, 495);
    watch(m_txtAudioLengthMismatchThreshold, KeyFilter::Number);
    label(audio, "lblAudioLengthMismatchThresholdDesc2",
          QStringLiteral("seconds difference between the Scheduled Length and the Audio."), 3120,
          360, 4710);
    label(audio, "lblBreakLengthMismatchThresholdDesc",
          QStringLiteral("Highlight Breaks with more than "), 180, 720, 2280);
    m_txtBreakLengthMismatchThreshold =
        textBox(audio, "txtBreakLengthMismatchThreshold", 2520, 720, 495);
    watch(m_txtBreakLengthMismatchThreshold, KeyFilter::Number);
    label(audio, "lblBreakLengthMismatchThresholdDesc2",
          QStringLiteral("seconds difference from the other Splits."), 3120, 720, 2835);

    QGroupBox* router = frame(page, "frameAudioRouterControl",
                              QStringLiteral("Audio Router Control:"), 120, 1620, 735);
    label(router, "lblSourceHWLine",
          QStringLiteral("Hardware Line to enable when software starts:"), 180, 300, 3285);
    m_txtSourceHWLine = textBox(router, "txtSourceHWLine", 3540, 300, 495);
    watch(m_txtSourceHWLine, KeyFilter::Number);
    m_chkMuteSource =
        named(new QCheckBox(QStringLiteral("Mute when playing Log?"), router), "chkMuteSource");
    Place(m_chkMuteSource, 4200, 300, 2355);

    QGroupBox* presets =
        frame(page, "fraNetworkMasterBCD",
              QStringLiteral("Network Masters and matching QVT Sources (also via Hardware BCD):"),
              120, 2400, 4455);
    m_presets = named(new uNetworkMasterPresets(presets), "uNetworkMasterPresets");
    Place(m_presets, 120, 300, 7720, 4035);
    // Hands the presets control the dialog's OK button.
    m_presets->SetHostOkButton(m_ok);
}

// Offers 1 to 4 splits and selects index NumberSplits-1 after clamping, so a stored 0 selects "1
// Split" and a stored 7 selects "4 Splits". saveGeneral writes index+1 back.
void frmSettings::loadNumberSplitsAndTimeStretch() {
    m_comboNumberSplits->clear();
    for (int n = 1; n <= 4; ++n)
        m_comboNumberSplits->addItem(QString::number(n) + QStringLiteral(" Split") +
                                     (n > 1 ? QStringLiteral("s") : QString()));
    m_comboNumberSplits->setCurrentIndex(
        std::clamp<int>(m_settings.NumberSplits(), 1, m_comboNumberSplits->count()) - 1);

    m_chkTimeStretchLogItems->setChecked(m_settings.TimeStretchLogItems());
    // Called explicitly because setChecked emits toggled only when the state changes. If the
    // stored value matches the current tick, nothing else would set the enabled state of the
    // adjust and percentage boxes.
    timeStretchLogItemsClicked();
    m_chkTimeStretchCartGroups->setChecked(m_settings.TimeStretchCartGroups());
    // Shown with its sign by signedText, e.g. a stored -250 reads "-250" and 250 reads "+250".
    m_txtTimeStretchAdjustMS->setText(signedText(m_settings.TimeStretchAdjustMS()));
    m_txtTimeStretchMaxPerc->setText(QString::number(m_settings.TimeStretchMaxPercentage()));
}

void frmSettings::loadNetworkSettingsList() {
    const cNetworkControl& control = m_settings.NetworkControl();
    // Must stay in the same order as kNetworkRows.
    const bool values[] = {control.AllowSlaveConnections(),   control.AllowTCPControl(),
                           control.SendPlayFromHardware(),    control.RespondLogPlayCommands(),
                           control.RespondLogOtherCommands(), control.QVTOnAirShowAdvertsNow(),
                           control.QVTOnAirShowGroupsNow()};
    fillList(m_ctlSettings, kNetworkRows, values);
}

void frmSettings::loadOtherSettingsList() {
    const cSettings& s = m_settings;
    // Must stay in the same order as kOtherRows.
    const bool values[] = {s.AutoPlayLogItems(),      s.CueLogItemsImmediately(),
                           s.LogCartGroupPlays(),     s.LogWhenController(),
                           s.AudioDisplayErrors(),    s.DisplayCartGroupsAtStartup(),
                           s.DisplayLogUseLargeFont()};
    fillList(m_ctlSettings, kOtherRows, values);
    // Opens every category in the list so all booleans are visible without clicking.
    m_ctlSettings->expandAll();
}

void frmSettings::loadAudioAndRouter() {
    m_txtAudioLengthMismatchThreshold->setText(
        ProfileIni::DecimalText(m_settings.AudioLengthMismatchThreshold()));
    m_txtBreakLengthMismatchThreshold->setText(
        ProfileIni::DecimalText(m_settings.BreakLengthMismatchThreshold()));
    m_txtSourceHWLine->setText(QString::number(m_settings.SourceLine()));
    m_chkMuteSource->setChecked(m_settings.SourceMuteDuringLogPlay());
}

void frmSettings::loadDropBreak() {
    // A stored 0 means the option is off. In that case the tick and the default text set by
    // buildGeneralTab stay as they are.
    if (m_settings.DropLateLogItems() != 0) {
        m_chkDropBreak->setChecked(true);
        m_txtDropMins->setText(QString::number(m_settings.DropLateLogItems()));
    }
}

void frmSettings::dropBreakClicked() {
    // Only the minutes box follows the tick; its text is kept while disabled.
    IFormUtility::EnableControl(m_txtDropMins, m_chkDropBreak->isChecked());
}

void frmSettings::timeStretchLogItemsClicked() {
    IFormUtility::EnableControl(m_txtTimeStretchAdjustMS, m_chkTimeStretchLogItems->isChecked());
    setMaxPercentageControls();
}

// The limit holds for both kinds of stretching, so either box enables it.
void frmSettings::setMaxPercentageControls() {
    const bool enabled =
        m_chkTimeStretchLogItems->isChecked() || m_chkTimeStretchCartGroups->isChecked();
    m_lblTimeStretchMaxDesc->setEnabled(enabled);
    IFormUtility::EnableControl(m_txtTimeStretchMaxPerc, enabled);
    m_lblTimeStretchMaxPercDesc->setEnabled(enabled);
}

void frmSettings::leaveAdjustMS() {
    // Rewrites the box in signed form when focus leaves it, e.g. "250" becomes "+250".
    m_txtTimeStretchAdjustMS->setText(signedText(numericValue(m_txtTimeStretchAdjustMS)));
}

void frmSettings::leaveMaxPercentage() {
    // Forces the text into 1..50 when focus leaves the box, e.g. "80" becomes "50" and "0" becomes
    // "1".
    m_txtTimeStretchMaxPerc->setText(
        QString::number(clampedPercent(numericValue(m_txtTimeStretchMaxPerc))));
}

// Refuses only a negative number of minutes while the option is ticked. A 0 passes and is saved as
// 0, which loadDropBreak reads back as the option being off.
bool frmSettings::checkDropBreak() {
    if (m_chkDropBreak->isChecked() && numericValue(m_txtDropMins) < 0) {
        refuse(tabGeneral,
               QStringLiteral(
                   "You must enter a number of minutes to drop a break after if it isn't played"),
               true);
        return false;
    }
    return true;
}

void frmSettings::saveGeneral(cSettings& settings) {
    // The combo index 0..3 is stored as 1..4 splits.
    settings.SetNumberSplits(static_cast<std::int16_t>(m_comboNumberSplits->currentIndex() + 1));
    settings.SetDisplayCartGroupsAtStartup(
        m_ctlSettings->BooleanValue(QStringLiteral("DisplayCartGroupsAtStartup")));
    settings.SetBreakLengthMismatchThreshold(
        static_cast<float>(numericValue(m_txtBreakLengthMismatchThreshold)));
    settings.SetAudioLengthMismatchThreshold(
        static_cast<float>(numericValue(m_txtAudioLengthMismatchThreshold)));
    settings.SetAudioDisplayErrors(
        m_ctlSettings->BooleanValue(QStringLiteral("AudioDisplayErrors")));

    // Taken by reference, so the setters below change the network settings held inside settings.
    cNetworkControl& control = settings.NetworkControl();
    control.SetQVTOnAirShowAdvertsNow(
        m_ctlSettings->BooleanValue(QStringLiteral("QVTOnAirShowAdvertsNow")));
    control.SetQVTOnAirShowGroupsNow(
        m_ctlSettings->BooleanValue(QStringLiteral("QVTOnAirShowGroupsNow")));
    control.SetAllowSlaveConnections(
        m_ctlSettings->BooleanValue(QStringLiteral("NetworkAllowSlaveConnections")));
    control.SetAllowTCPControl(
        m_ctlSettings->BooleanValue(QStringLiteral("NetworkAllowTCPControl")));
    control.SetRespondLogOtherCommands(
        m_ctlSettings->BooleanValue(QStringLiteral("NetworkRespondLogOtherCommands")));
    control.SetRespondLogPlayCommands(
        m_ctlSettings->BooleanValue(QStringLiteral("NetworkRespondLogPlayCommands")));
    control.SetSendPlayFromHardware(
        m_ctlSettings->BooleanValue(QStringLiteral("NetworkSendPlayFromHardware")));
}

void frmSettings::saveTimeStretchAndDrop(cSettings& settings) {
    // An unticked option stores 0 whatever the box holds, so a box showing 5 with no tick saves 0.
    settings.SetDropLateLogItems(m_chkDropBreak->isChecked()
                                     ? roundedTo<std::int16_t>(numericValue(m_txtDropMins))
                                     : std::int16_t(0));
    settings.SetTimeStretchLogItems(m_chkTimeStretchLogItems->isChecked());
    // Stored whether or not Log Items stretching is ticked, so the adjustment survives while the
    // option is off.
    settings.SetTimeStretchAdjustMS(
        roundedTo<std::int32_t>(numericValue(m_txtTimeStretchAdjustMS)));
    // A value confirmed with Enter never left its box, so it is limited here too.
    settings.SetTimeStretchMaxPercentage(
        static_cast<std::int16_t>(clampedPercent(numericValue(m_txtTimeStretchMaxPerc))));
    settings.SetTimeStretchCartGroups(m_chkTimeStretchCartGroups->isChecked());
}

void frmSettings::saveOtherSettingsList(cSettings& settings) {
    // The keys read here must match the keys in kOtherRows, or BooleanValue is asked for a row
    // that was never added.
    settings.SetAutoPlayLogItems(m_ctlSettings->BooleanValue(QStringLiteral("AutoPlayLogItems")));
    settings.SetCueLogItemsImmediately(
        m_ctlSettings->BooleanValue(QStringLiteral("CueLogItemsImmediately")));
    settings.SetLogCartGroupPlays(m_ctlSettings->BooleanValue(QStringLiteral("LogCartGroupPlays")));
    settings.SetLogWhenController(m_ctlSettings->BooleanValue(QStringLiteral("LogWhenController")));
    settings.SetDisplayLogUseLargeFont(
        m_ctlSettings->BooleanValue(QStringLiteral("DisplayLogUseLargeFont")));
    // A line number beyond the three cards of a hundred lines names no line.
    settings.SetSourceLine(static_cast<std::int16_t>(
        std::clamp(roundedTo<int>(numericValue(m_txtSourceHWLine)), 0, kHighestHardwareLine)));
    // Saved as the tick stands; it has no link to the hardware line value above.
    settings.SetSourceMuteDuringLogPlay(m_chkMuteSource->isChecked());
}
