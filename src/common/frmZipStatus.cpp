/*
 * Progress window for a packing job: two bars from 0 to 100, the current step above and the whole
 * job below, set through SetMinorProgress and SetMajorProgress. Cancel, Esc and the close box all
 * go through cmdCancel_Click, which raises CancelOption and emits CancelPressed; the job reads the
 * flag or the signal and closes the window itself. Hiding clears the flag.
 */
#include "frmZipStatus.h"

#include "IGeneralUtility.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}

QProgressBar* percentBar(QWidget* parent, int left, int top) {
    auto* bar = new QProgressBar(parent);
    bar->setGeometry(px(left), px(top), px(4395), px(315));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// Out-of-range values are clipped, not refused: -5 shows as 0 and 150 as 100.
int limitedPercent(std::int16_t percent) {
    return std::clamp<int>(percent, 0, 100);
}

} // namespace

frmZipStatus::frmZipStatus(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Zipping - "));
    resize(px(4680), px(1905));
    // Opening it must not take the focus from the window the user works in.
    setAttribute(Qt::WA_ShowWithoutActivating);

    lblMinor = new QLabel(this);
    // At least one line of the font, which may be taller than in the window's design.
    const int lineHeight = std::max(px(195), fontMetrics().height());
    lblMinor->setGeometry(px(150), px(120), px(4455), lineHeight);
    prgMinor = percentBar(this, 120, 360);
    lblMajor = new QLabel(QStringLiteral("Overall Progress"), this);
    lblMajor->setGeometry(px(150), px(780), px(4455), lineHeight);
    prgMajor = percentBar(this, 120, 1020);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(px(1620), px(1500), px(1275), px(315));
    connect(cmdCancel, &QPushButton::clicked, this, &frmZipStatus::cmdCancel_Click);
}

void frmZipStatus::SetMinorProgress(std::int16_t percent) {
    prgMinor->setValue(limitedPercent(percent));
}

void frmZipStatus::SetMajorProgress(std::int16_t percent) {
    prgMajor->setValue(limitedPercent(percent));
}

void frmZipStatus::cmdCancel_Click() {
    m_cancelOption = true;
    emit CancelPressed();
}

// QDialog::reject is not called, so the dialog is neither hidden nor given a result.
void frmZipStatus::reject() {
    cmdCancel_Click();
}

void frmZipStatus::hideEvent(QHideEvent* event) {
    // Cleared on hide, so the next job shown in this window starts uncancelled.
    m_cancelOption = false;
    QDialog::hideEvent(event);
}
