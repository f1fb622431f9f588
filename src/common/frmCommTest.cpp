#include "frmCommTest.h"

#include "IGeneralUtility.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}

} // namespace

frmCommTest::frmCommTest(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Test Command Recieved"));
    setFixedSize(px(4080), px(975));
    // Closed by OK it is gone: the next test command opens a fresh one that counts from 0.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Number of Test Commands Received:"), this);
    Label1->move(px(60), px(60));
    Label1->adjustSize();
    lblTestCount = new QLabel(QStringLiteral("0"), this);
    lblTestCount->setGeometry(px(2820), px(60), px(1215), px(255));
    lblTestCount->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblTestCount->setAlignment(Qt::AlignCenter);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(px(1380), px(540), px(1335), px(375));
    cmdOK->setDefault(true);
    // The caption may run longer than in the window's design: the count moves clear of it.
    const int countLeft = std::max(lblTestCount->x(), Label1->geometry().right() + px(60));
    lblTestCount->move(countLeft, lblTestCount->y());
    setFixedSize(std::max(width(), lblTestCount->geometry().right() + px(45)), height());
    cmdOK->move((width() - cmdOK->width()) / 2, cmdOK->y());
    // Enter presses the default button and Esc rejects: both close the window.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmCommTest::IncrementCount() {
    lblTestCount->setText(QString::number(lblTestCount->text().toLongLong() + 1));
}
