#include "frmHardwareSettings3.h"

#include "MessageBox.h"
#include "TwipsLayout.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "frmHardwareManager3.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <optional>

using TwipsLayout::Pixels;
using TwipsLayout::Place;

namespace {

constexpr int kMaxDeviceNumber = 0xFF;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left) {
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QLatin1String(name));
    // Enter belongs to the cell editors; no button takes it.
    result->setAutoDefault(false);
    Place(result, left, 6975, 1095, 375);
    return result;
}

// "0" to "FF" in either case, leading zeros allowed; nothing else.
std::optional<std::int32_t> deviceNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int value = trimmed.toInt(&ok, 16);
    const bool digitsOnly = std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return QStringLiteral("0123456789abcdefABCDEF").contains(c);
    });
    if (trimmed.isEmpty() || !ok || !digitsOnly || value < 0 || value > kMaxDeviceNumber)
        return std::nullopt;
    return value;
}

// The edited card made live: its settings from the dialog, each line's state as the program has
// set it since (the copy the dialog edits holds the states of when it opened). A line given
// another direction or usage starts off, for its state belonged to the old one.
void makeLive(HWCard& live, const HWCard& edited) {
    const HWCard running = live;
    live = edited;
    // The driver's handle of an open card is the manager's, which closes it on reload.
    live.DriverHandle = running.DriverHandle;
    live.BoardID = running.BoardID;
    for (int m = 1; m <= HWCard::kMaxLines; ++m) {
        HWLine& line = live.Line(m);
        const HWLine& was = running.Line(m);
        line.TakeStateOf(line.SameUsageAs(was) ? was : HWLine());
    }
}

void information(const QString& text) {
    MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Information);
}

} // namespace

frmHardwareSettings3::frmHardwareSettings3(const Context& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    m_offering.Offer.EnableTavrinSettings = false;
    m_offering.Offer.EnableTavrinNetworkSettings = false;
    m_offering.Offer.Controller = context.Controller;
    m_offering.CommandNames = context.CommandNames;
    build();
}

frmHardwareSettings3::~frmHardwareSettings3() = default;

void frmHardwareSettings3::ShowModal(const Context& context, QWidget* owner) {
    frmHardwareSettings3 dialog(context, owner);
    dialog.Load();
    dialog.SetEnableTavrinSettings(false);
    dialog.SetEnableTavrinNetworkSettings(true);
    dialog.exec();
}

void frmHardwareSettings3::build() {
    setObjectName(QStringLiteral("frmHardwareSettings3"));
    setWindowTitle(QStringLiteral("Hardware Settings"));
    // A fixed border with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Pixels(10650), Pixels(7440));
    m_tbsSettings = new QTabWidget(this);
    m_tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    Place(m_tbsSettings, 120, 120, 10425, 6255);
    for (int n = 1; n <= Hardware3_FN::kNumberCards; ++n) {
        m_tabs[n] = new uHardwareCardTab(n, m_editCards[n], m_offering);
        m_tbsSettings->addTab(m_tabs[n], QStringLiteral("Hardware Card %1").arg(n));
    }
    auto* note = new QLabel(
        QStringLiteral("The \"L\" column is for 'Active Low' - this allows you to flip the logic "
                       "of the line. e.g. when it is actually ON. it is registered as OFF"),
        this);
    note->setObjectName(QStringLiteral("lblDescription"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Place(note, 120, 6420, 10425, 435);
    m_cmdOK = button(this, "cmdOK", QStringLiteral("OK"), 6990);
    m_cmdCancel = button(this, "cmdCancel", QStringLiteral("Cancel"), 8220);
    m_cmdApply = button(this, "cmdApply", QStringLiteral("Apply"), 9420);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmHardwareSettings3::OK);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmHardwareSettings3::Cancel);
    connect(m_cmdApply, &QPushButton::clicked, this, &frmHardwareSettings3::Apply);
}

void frmHardwareSettings3::Load() {
    cDebugTrace trace(QStringLiteral("frmHardwareSettings3.Load"), QString(), 5);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_tbsSettings->setCurrentIndex(0);
    for (int n = 1; n <= Hardware3_FN::kNumberCards; ++n) {
        m_editCards[n] = Hardware3_FN::Card(n);
        uHardwareCardTab& tab = *m_tabs[n];
        // The device number is in its box before the type counts the card's lines, so an I/O
        // card is counted once, and never as a device that is not its own.
        tab.SetReferenceText(QString::number(m_editCards[n].Reference, 16).toUpper());
        tab.SelectCardType(m_editCards[n].Type);
        if (m_editCards[n].Type == hwCardSerial)
            tab.SelectPort(m_editCards[n].Reference - 1);
    }
    QGuiApplication::restoreOverrideCursor();
}

void frmHardwareSettings3::UpdateGridDisplay(int index) {
    if (index >= 1 && index <= Hardware3_FN::kNumberCards)
        m_tabs[index]->UpdateGridDisplay();
}

void frmHardwareSettings3::GetGridinfo(int index, int hardwareCard, int lineNumber) {
    if (index < 1 || index > Hardware3_FN::kNumberCards || hardwareCard < 1 ||
        hardwareCard > Hardware3_FN::kNumberCards || lineNumber < 1 ||
        lineNumber > HWCard::kMaxLines)
        return;
    m_tabs[index]->DrawRow(lineNumber, m_editCards[hardwareCard].Line(lineNumber));
}

void frmHardwareSettings3::redrawAll() {
    for (int n = 1; n <= Hardware3_FN::kNumberCards; ++n)
        UpdateGridDisplay(n);
}

void frmHardwareSettings3::SetEnableTavrinSettings(bool value) {
    m_offering.Offer.EnableTavrinSettings = value;
    redrawAll();
}

void frmHardwareSettings3::SetEnableTavrinNetworkSettings(bool value) {
    m_offering.Offer.EnableTavrinNetworkSettings = value;
    redrawAll();
}

bool frmHardwareSettings3::checkCard(int n, std::int32_t& type, std::int32_t& reference) const {
    const uHardwareCardTab& tab = *m_tabs[n];
    type = tab.CardType();
    reference = m_editCards[n].Reference;
    if (type < 0) {
        // A stored type the list does not hold stays as it was.
        type = m_editCards[n].Type;
        return true;
    }
    if (type == hwCardSerial) {
        if (tab.SelectedPort() < 0) {
            information(QStringLiteral("You must specify a Serial Port to connect to"));
            return false;
        }
        reference = tab.SelectedPort() + 1;
    } else if (type == hwCardAdvantech) {
        const std::optional<std::int32_t> device = deviceNumber(tab.ReferenceText());
        if (!device) {
            information(QStringLiteral("You must specify a Device Number from 0 to FF"));
            return false;
        }
        reference = *device;
    }
    return true;
}

// A text the registry cannot store would be left out of a save that writes the rest: it is
// shown in its cell and refused before anything is written.
bool frmHardwareSettings3::checkTexts(int n, std::int32_t type) {
    if (type == hwCardDisabled)
        return true; // its lines are not written
    HWCard card = m_editCards[n];
    card.Type = type;
    uHardwareCardTab& tab = *m_tabs[n];
    const auto refused = Hardware3_FN::FindRefusedText(card, tab.Grid()->rowCount());
    if (!refused)
        return true;
    const int column = refused->Field == 0 ? uHardwareCardTab::colDescription
                                           : uHardwareCardTab::colAction + refused->Field;
    m_tbsSettings->setCurrentIndex(n - 1);
    tab.SelectCell(refused->Line, column);
    information(QStringLiteral("The \"%1\" text of line %2 of Hardware Card %3 cannot be "
                               "stored: %4. Nothing was saved.")
                    .arg(tab.Grid()->horizontalHeaderItem(column)->text())
                    .arg(refused->Line)
                    .arg(n)
                    .arg(refused->Reason));
    return false;
}

bool frmHardwareSettings3::Apply() {
    cDebugTrace trace(QStringLiteral("frmHardwareSettings3.Apply"), QString(), 5);
    m_applyTag = QStringLiteral("0");
    // Every card is checked before anything changes: a refused card leaves the live table,
    // the registry and the polling of the cards as they were.
    std::array<std::int32_t, Hardware3_FN::kNumberCards + 1> types{}, references{};
    for (int n = 1; n <= Hardware3_FN::kNumberCards; ++n) {
        if (!checkCard(n, types[n], references[n])) {
            trace.Exit(QStringLiteral("Exit frmHardwareSettings3.Apply : card %1 refused").arg(n));
            return false;
        }
    }
    for (int n = 1; n <= Hardware3_FN::kNumberCards; ++n) {
        if (!checkTexts(n, types[n])) {
            trace.Exit(QStringLiteral("Exit frmHardwareSettings3.Apply : a text of card %1 "
                                      "refused")
                           .arg(n));
            return false;
        }
    }
    if (m_context.Manager)
        m_context.Manager->SetCheckingEnabled(false);
    for (int n = 1; n <= Hardware3_FN::kNumberCards; ++n) {
        m_editCards[n].Type = types[n];
        m_editCards[n].Reference = references[n];
        makeLive(Hardware3_FN::Card(n), m_editCards[n]);
    }
    const QString key = Hardware3_FN::HardwareRegistryKey(m_context.ProfileName);
    QString error;
    const bool saved = Hardware3_FN::WriteHardwareSettings(key, &error);
    // What the registry holds is what runs, also when the save failed. The write has just
    // counted the same cards and said what failed, so the read-back says it no second time.
    Hardware3_FN::ReadHardwareSettings(key, true);
    if (m_context.Manager)
        m_context.Manager->Reload(true);
    // A line just given the heartbeat flashes with the others.
    Hardware3_FN::StartHeartbeat();
    if (!saved) {
        bwGeneral::ShowErrorMessage(QStringLiteral("saving the hardware card settings"), error,
                                    false);
        return false;
    }
    m_applyTag = QStringLiteral("1");
    return true;
}

void frmHardwareSettings3::OK() {
    Apply();
    if (m_applyTag.toInt() != 0)
        accept();
}

void frmHardwareSettings3::Cancel() {
    reject();
}

void frmHardwareSettings3::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        const int tab = m_tbsSettings->currentIndex() + 1;
        if (!m_tabs[tab]->HideFocusedEditor())
            Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}
