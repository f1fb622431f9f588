/*
 * Builds the about box, whose labels and pictures are placed on a grid of twips converted to
 * pixels. The constructor lays out every control, replaces the drawn logo with a picture file when
 * one loads, and installs this dialog as event filter on the logo and the two support links.
 * eventFilter turns left-button releases on those three widgets into PlayLogoSound, OpenSupportWeb
 * or OpenSupportEmail. The sound object is created on the first logo click and kept in m_sound.
 * The destructor, closeEvent and done all stop it, so it does not outlive the window.
 */
#include "frmAbout.h"

#include "DataRoot.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "ProgramVersion.h"
#include "RegistryStore.h"
#include "SupportAddress.h"
#include "uHoverButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QSoundEffect>
#include <QUrl>

namespace {

// Integer division drops any remainder, so a twips value that is not a whole number of pixels
// rounds down.
constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}

const QString kSysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Drawn logo used when no picture file replaces it. It is as wide as the dialog, with the company
// name drawn over a left-to-right blue gradient; fillRect covers every pixel, so the pixmap needs
// no fill first.
QPixmap designLogo() {
    QPixmap picture(px(5850), px(1905));
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, picture.width(), 0);
    shade.setColorAt(0, QColor(10, 30, 70));
    shade.setColorAt(1, QColor(40, 110, 200));
    painter.fillRect(picture.rect(), shade);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     ProgramVersion::Current().CompanyName);
    return picture;
}

// Icon for the system-information button: a white "i" on an antialiased blue disc, on a
// transparent background.
QPixmap sysInfoPicture() {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(1, 1, 22, 22));
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("i"));
    return picture;
}

// With a width of 0 the height is ignored and the label takes the size of its text; otherwise both
// twips sizes are used as given.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width = 0,
              int height = 0) {
    auto* l = new QLabel(text, parent);
    l->move(px(left), px(top));
    if (width > 0)
        l->resize(px(width), px(height));
    else
        l->adjustSize();
    return l;
}

// adjustSize runs again because the new font changes the text's size. Clicks are handled by the
// dialog's eventFilter, which the constructor installs on each link.
QLabel* link(QWidget* parent, const QString& text, int left, int top) {
    QLabel* l = label(parent, text, left, top);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setUnderline(true);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(palette);
    l->setCursor(Qt::PointingHandCursor);
    l->adjustSize();
    return l;
}

} // namespace

const QString frmAbout::kDisclaimer = QStringLiteral(
    "Warning: this computer program is protected by copyright law and international treaties. "
    "Unauthorised reproduction or distribution of this program, or any portion of it, may "
    "result in severe civil and criminal penalties, and will be prosecuted to the maximum "
    "extent possible under the law.");

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(px(5850), px(7095));
    QFont font = this->font();
    font.setPointSizeF(8.25);
    setFont(font);
    // LogoFilename is set only when the file exists, so an empty name means no replacement is
    // tried.
    const QString about = DataRoot::programFolder() + QStringLiteral("/about.bmp");
    if (IFileUtility::FileExists(about))
        LogoFilename = about;

    picLogo = new QLabel(this);
    picLogo->move(0, 0);
    QPixmap logo = designLogo();
    if (!LogoFilename.isEmpty()) {
        QPixmap replacement;
        if (replacement.load(LogoFilename))
            logo = replacement; // an unreadable picture leaves the design logo
    }
    picLogo->setPixmap(logo);
    // The label is at least as wide as the dialog even when the picture is narrower.
    picLogo->resize(std::max(width(), logo.width()), logo.height());
    picLogo->installEventFilter(this);

    const ProgramVersion version = ProgramVersion::Current();
    setWindowTitle(QStringLiteral("About ") + version.ProductName);
    lblProductNameDesc = label(this, version.ProductName, 660, 2100, 4605, 240);
    lblVersion =
        label(this, VersionText(QCoreApplication::applicationFilePath()), 660, 2400, 4605, 240);
    lblCopyright =
        label(this, QStringLiteral("Copyright ") + version.LegalCopyright, 660, 2700, 4605, 225);
    // The given height is only a start: two lines later it is replaced by the height the wrapped
    // text needs at that width.
    lblDisclaimer = label(this, kDisclaimer, 660, 3000, 4575, 975);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->resize(px(4575), lblDisclaimer->heightForWidth(px(4575)));

    auto* grey = new QFrame(this);
    // One pixel high, running from the text column to 5700 twips.
    grey->setGeometry(px(660), px(5565), px(5700 - 660), 1);
    grey->setFrameShape(QFrame::HLine);
    grey->setStyleSheet(QStringLiteral("color: grey"));

    QLabel* webDesc = label(this, QStringLiteral("Support Website:"), 660, 5700);
    QLabel* mailDesc = label(this, QStringLiteral("Support e-mail:"), 660, 5940);
    lblSupportWeb = link(this, SupportAddress::WebPage(), 1980, 5700);
    lblSupportEmail = link(this, SupportAddress::Email(), 1980, 5940);
    // Links start after the longer description in the font this system has.
    const int linkLeft =
        std::max(px(1980), std::max(webDesc->geometry().right(), mailDesc->geometry().right()) + 6);
    lblSupportWeb->move(linkLeft, lblSupportWeb->y());
    lblSupportEmail->move(linkLeft, lblSupportEmail->y());
    lblSupportWeb->installEventFilter(this);
    lblSupportEmail->installEventFilter(this);

    cmdSysInfo = new uHoverButton(this);
    cmdSysInfo->setGeometry(px(120), px(6480), px(495), px(495));
    cmdSysInfo->SetPicture(sysInfoPicture());
    cmdSysInfo->setToolTip(QStringLiteral("System Information"));
    connect(cmdSysInfo, &uHoverButton::Click, this, &frmAbout::StartSysInfo);

    cmdOK = new uHoverButton(this);
    cmdOK->setGeometry(px(4440), px(6600), px(1275), px(375));
    cmdOK->SetCaption(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &uHoverButton::Click, this, &QDialog::accept);

    // The hand cursor is only a hint; PlayLogoSound checks the file again on each click.
    if (IFileUtility::FileLength(SoundFile()) > 0)
        picLogo->setCursor(Qt::PointingHandCursor);
}

frmAbout::~frmAbout() {
    // Stops playback before m_sound is destroyed with the dialog.
    stopSound();
}

// Gives "Version " plus the version number, and adds " (Build Date: <short date> <long time>)"
// from the file's last-modified time in the current locale. An empty path, or one that is not a
// file, gives the version alone.
QString frmAbout::VersionText(const QString& programFile) {
    QString text = QStringLiteral("Version ") + ProgramVersion::Current().NumberText();
    const QFileInfo program(programFile);
    if (!programFile.isEmpty() && program.isFile()) {
        const QLocale locale;
        const QDateTime built = program.lastModified();
        text += QStringLiteral(" (Build Date: ") +
                locale.toString(built.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                locale.toString(built.time(), QLocale::LongFormat) + QLatin1Char(')');
    }
    return text;
}

QString frmAbout::SoundFile() {
    return DataRoot::programFolder() + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral(".abt");
}

// Built from the shown label texts: the address in lblSupportEmail, and a subject of the product
// name followed by the whole version line.
QString frmAbout::SupportMailUrl() const {
    return QStringLiteral("mailto:") + lblSupportEmail->text() + QStringLiteral("?subject=") +
           ProgramVersion::Current().ProductName + QLatin1Char(' ') + lblVersion->text();
}

bool frmAbout::GetKeyValue(const QString& keyName, const QString& valueName, QString& keyValue) {
    const RegistryStore& store = RegistryStore::machine();
    // A missing value clears the caller's string, so it never keeps an earlier value.
    if (!store.hasValue(keyName, valueName)) {
        keyValue.clear();
        return false;
    }
    keyValue = store.readString(keyName, valueName);
    // Only one trailing NUL character is removed.
    if (keyValue.endsWith(QChar(0)))
        keyValue.chop(1);
    return true;
}

// The path from the first key is launched without an existence check. The folder from the second
// key is used only when MSINFO32.EXE is found in it.
void frmAbout::StartSysInfo() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString tool;
    QString value;
    if (GetKeyValue(kSysInfoKey, QStringLiteral("PATH"), value)) {
        tool = value;
    } else if (GetKeyValue(kSysInfoLocationKey, QStringLiteral("MSINFO"), value)) {
        const QString candidate = DataRoot::toLocalPath(value) + QStringLiteral("/MSINFO32.EXE");
        if (IFileUtility::FileExists(candidate))
            tool = candidate;
    }
    const bool started = !tool.isEmpty() && QProcess::startDetached(DataRoot::toLocalPath(tool));
    // The wait cursor is restored before any message, so the message box does not show it.
    QApplication::restoreOverrideCursor();
    if (!started)
        MessageBox::show(QStringLiteral("System Information Is Unavailable At This Time"));
}

void frmAbout::OpenSupportWeb() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // fromUserInput gives a scheme to a text that has none, so a bare host name in the label can
    // be opened.
    QDesktopServices::openUrl(QUrl::fromUserInput(lblSupportWeb->text()));
    QApplication::restoreOverrideCursor();
}

void frmAbout::OpenSupportEmail() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(QUrl(SupportMailUrl()));
    QApplication::restoreOverrideCursor();
}

void frmAbout::PlayLogoSound() {
    if (IFileUtility::FileLength(SoundFile()) <= 0)
        return;
    // Created once, on the first click with a non-empty sound file, and reused after.
    if (!m_sound) {
        m_sound = std::make_unique<QSoundEffect>();
        m_sound->setSource(QUrl::fromLocalFile(SoundFile()));
    }
    // Stopping first makes a click during playback restart the sound from the beginning.
    m_sound->stop();
    m_sound->play(); // a new click starts it again
}

bool frmAbout::IsSoundPlaying() const {
    return m_sound && m_sound->isPlaying();
}

void frmAbout::stopSound() {
    if (m_sound)
        m_sound->stop();
}

void frmAbout::closeEvent(QCloseEvent* event) {
    stopSound();
    QDialog::closeEvent(event);
}

// accept and reject from OK or Esc end here without a close event, so the sound is stopped here
// too.
void frmAbout::done(int result) {
    stopSound();
    QDialog::done(result);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release acts. The event is still passed to QDialog, so the watched
    // widgets handle it as usual.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == picLogo)
            PlayLogoSound();
        else if (watched == lblSupportWeb)
            OpenSupportWeb();
        else if (watched == lblSupportEmail)
            OpenSupportEmail();
    }
    return QDialog::eventFilter(watched, event);
}
