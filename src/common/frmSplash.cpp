#include "frmSplash.h"

#include "DataRoot.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "ProgramVersion.h"
#include "VerticalShade.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSysInfo>

#include <cmath>

namespace {

// Integer division drops any remainder; at 15 twips per pixel, for example, 6000 twips become 400
// pixels.
constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}
// Side of the square design picture, and the window height when no logo is found and no icon row
// is open.
constexpr int kPictureSize = 400;
constexpr int kIconSize = 32;

QFont arial(double points, bool bold, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Painted straight onto the window: a picture of its own would be fresh memory, touched page by
// page, for something drawn once.
void paintDesign(QPainter& painter) {
    // VerticalShade::Rows gives one colour per row for the two colours; each is filled as a strip
    // one pixel high across the picture.
    const QList<QRgb> rows = VerticalShade::Rows(kPictureSize, QColor(10, 20, 40), QColor(0, 0, 0));
    for (int y = 0; y < kPictureSize; ++y)
        painter.fillRect(0, y, kPictureSize, 1, QColor::fromRgb(rows[y]));
    // save and restore keep the antialiasing and the ring pen from carrying over into the rest of
    // paintEvent.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 110, 200), 3));
    // Four rings around the picture's centre, with radii 60, 100, 140 and 180.
    for (int r = 60; r <= 180; r += 40)
        painter.drawEllipse(QPoint(200, 200), r, r);
    painter.restore();
}

// A blue disc 16 pixels across on a 20-pixel black square, shown centred in the label at the
// top-left corner.
QPixmap emblem() {
    QPixmap picture(20, 20);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(2, 2, 16, 16));
    return picture;
}

// Creates a white-text child label at the given pixel position and sizes it to its text. Callers
// that need a fixed box or a fixed right edge set the geometry afterwards, since right alignment
// only shows within a box wider than the text.
QLabel* label(QWidget* parent, const QString& text, const QFont& font, int left, int top,
              Qt::Alignment alignment = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(palette);
    l->move(left, top);
    l->adjustSize();
    return l;
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    findLogo();
    load();
}

frmSplash::~frmSplash() = default;

// Tries the candidates in order and keeps the first that exists; when none does, LogoFilename
// keeps what it held, which is empty for a new window.
void frmSplash::findLogo() {
    const QString folder = DataRoot::programFolder();
    const QString parent = IFileUtility::ParentFolder(folder);
    const QString exeName = QCoreApplication::applicationName();
    for (const QString& candidate :
         {folder + QLatin1Char('/') + exeName + QStringLiteral(".bmp"),
          folder + QStringLiteral("/tools.bmp"), folder + QStringLiteral("/logo.bmp"),
          parent + QStringLiteral("/tools.bmp"), parent + QStringLiteral("/logo.bmp")}) {
        if (IFileUtility::FileExists(candidate)) {
            LogoFilename = candidate;
            return;
        }
    }
}

void frmSplash::load() {
    // An unreadable picture leaves the design one.
    if (!LogoFilename.isEmpty() && IFileUtility::FileExists(LogoFilename) &&
        !m_logo.load(LogoFilename))
        m_logo = QPixmap();
    // Only the width is fixed here; the height is fixed by SetNumberIcons, once the logo's height
    // is known.
    setFixedWidth(px(6000));

    auto* emblemHolder = new QLabel(this);
    emblemHolder->setGeometry(0, 0, px(435), px(435));
    emblemHolder->setPixmap(emblem());
    emblemHolder->setAlignment(Qt::AlignCenter);

    const ProgramVersion version = ProgramVersion::Current();
    // The trailing space pads the strip after the name; autoFillBackground with a black Window
    // colour paints that strip behind the name over the logo or design.
    lblCompany = label(this, version.CompanyName + QLatin1Char(' '), arial(18, true), px(420), 0);
    lblCompany->setAutoFillBackground(true);
    QPalette black = lblCompany->palette();
    black.setColor(QPalette::Window, Qt::black);
    lblCompany->setPalette(black);

    const QString platform = QSysInfo::prettyProductName();
    // Fallback words when the platform gives no product name, so the label is never empty.
    lblPlatform = label(this, platform.isEmpty() ? QStringLiteral("Platform") : platform,
                        arial(12, true), px(60), px(480));
    const QString servicePack =
        ServicePackText(QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    lblPlatformSP =
        label(this, servicePack.trimmed().isEmpty() ? QStringLiteral("Service Pack") : servicePack,
              arial(12, true), px(45), px(780));

    // Built with the window's own font, then given a fixed box so that right alignment keeps the
    // text's right edge in place as SetCurrentAction changes its length.
    lblStatus = label(this, QStringLiteral("Loading"), font(), px(3000), px(4980), Qt::AlignRight);
    lblStatus->setGeometry(px(3000), px(4980), px(2895), px(255));

    lblVersion = label(this, QStringLiteral("Version ") + version.NumberText(), arial(15.75, true),
                       0, px(5280), Qt::AlignRight);
    // Right edge pinned at px(4740) + px(1140), whatever the width of the version text.
    lblVersion->move(px(4740) + px(1140) - lblVersion->width(), px(5280));

    lblCopyright = label(this, version.LegalCopyright, arial(8.25, false, true), px(3180), px(5700),
                         Qt::AlignRight);
    lblCopyright->setGeometry(px(3180), px(5700), px(2685), px(255));

    // Slot 0 of each vector is a null placeholder, so slot numbers match the 1-based icon indices;
    // SetNumberIcons(0) then sets the height to that of the picture alone.
    imgIcon = {nullptr};
    lblIconDescription = {nullptr};
    SetNumberIcons(0);
}

// For example, "Linux 6.1,extra" gives "Linux 6.1"; text without a comma comes back whole.
QString frmSplash::ServicePackText(const QString& text) {
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? text : text.left(comma);
}

void frmSplash::SetFloating(bool floating) {
    m_floating = floating;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    if (visible)
        show(); // changing the flags hides the window; shown again without activation
}

void frmSplash::SetCurrentAction(const QString& action) {
    lblStatus->setText(action);
    // repaint() paints at once rather than queuing a paint as update() would.
    lblStatus->repaint();
}

QString frmSplash::CurrentAction() const {
    return lblStatus->text();
}

int frmSplash::pictureHeight() const {
    // A null logo means the design picture, which is kPictureSize high.
    return m_logo.isNull() ? kPictureSize : m_logo.height();
}

QStringList frmSplash::IconKeys() {
    return {QStringLiteral("playouton"),    QStringLiteral("validateon"),
            QStringLiteral("security"),     QStringLiteral("securityon"),
            QStringLiteral("local"),        QStringLiteral("localon"),
            QStringLiteral("opendatabase"), QStringLiteral("opendatabaseon"),
            QStringLiteral("playout"),      QStringLiteral("validate")};
}

QPixmap frmSplash::IconPicture(const QString& key) {
    // The index is only a membership test: keys outside IconKeys give a null picture.
    const int index = static_cast<int>(IconKeys().indexOf(key));
    if (index < 0)
        return QPixmap();
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keys ending in "on" are drawn green and the rest grey. The letter is the key's first,
    // upper-cased, so "validateon" gives a green V and "local" a grey L.
    const bool on = key.endsWith(QLatin1String("on"));
    painter.setBrush(on ? QColor(60, 200, 90) : QColor(120, 120, 120));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRect(3, 3, kIconSize - 6, kIconSize - 6));
    painter.setFont(arial(11, true));
    painter.drawText(picture.rect(), Qt::AlignCenter, key.left(1).toUpper());
    return picture;
}

void frmSplash::ensureIcons(int count) {
    // Grows both vectors together until slot count exists, that is to size count + 1 with the
    // placeholder at 0; existing labels are reused and never removed.
    while (imgIcon.size() <= count) {
        auto* icon = new QLabel(this);
        icon->resize(px(480), px(480));
        icon->setAlignment(Qt::AlignCenter);
        icon->hide();
        auto* caption = new QLabel(this);
        caption->resize(px(915), px(435));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setWordWrap(true);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        caption->setPalette(palette);
        caption->hide();
        imgIcon.append(icon);
        lblIconDescription.append(caption);
    }
}

void frmSplash::SetNumberIcons(int count) {
    count = std::max(0, count);
    if (count == 0) {
        // Starts at 1 to skip the null placeholder.
        for (int i = 1; i < imgIcon.size(); ++i) {
            imgIcon[i]->clear();
            imgIcon[i]->hide();
            lblIconDescription[i]->clear();
        }
        setFixedHeight(pictureHeight());
    } else {
        ensureIcons(count);
        // The icon row adds px(1200) below the picture.
        setFixedHeight(pictureHeight() + px(1200));
        // Each icon gets an equal, rounded slot of the width less px(120) of margins; with a
        // 400-pixel width, an 8-pixel margin and 4 icons, for example, each slot is 98 pixels.
        const int spacing = static_cast<int>(std::nearbyint((width() - px(120)) / double(count)));
        for (int i = 1; i <= count; ++i) {
            QLabel* icon = imgIcon[i];
            QLabel* caption = lblIconDescription[i];
            caption->resize(spacing - px(60), caption->height());
            // The icon is centred in its slot after a px(60) left margin, and placed so that icon,
            // caption and a px(90) bottom margin stack up to the window's bottom edge.
            icon->move((i - 1) * spacing + px(60) + (spacing - icon->width()) / 2,
                       height() - px(90) - px(480) - caption->height());
            caption->move(icon->x() + (icon->width() - caption->width()) / 2,
                          height() - px(90) - caption->height());
            icon->show();
            caption->show();
        }
        // Slots beyond the count, left from a larger earlier row, are emptied and hidden.
        for (int i = count + 1; i < imgIcon.size(); ++i) {
            imgIcon[i]->clear();
            imgIcon[i]->hide();
            lblIconDescription[i]->hide();
        }
    }
    m_numberIcons = count;
}

void frmSplash::SetIconInfo(int iconIndex, const QString& iconReference,
                            const QString& description) {
    // Checked against the count set by SetNumberIcons, not the vector size, so slots that are
    // built but hidden are ignored.
    if (iconIndex < 1 || iconIndex > m_numberIcons)
        return;
    const QPixmap picture = IconPicture(iconReference);
    if (!picture.isNull())
        imgIcon[iconIndex]->setPixmap(picture);
    imgIcon[iconIndex]->repaint();
    lblIconDescription[iconIndex]->setText(description);
    // Recorded even when the key was unknown and the picture stayed as it was.
    m_lastIconChangedIndex = iconIndex;
}

void frmSplash::Unload() {
    // Clearing the icon row first also resets the height to the bare picture's.
    SetNumberIcons(0);
    m_lastIconChangedIndex = 0;
    close();
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black first, so the icon row below a shorter picture stays black.
    painter.fillRect(rect(), Qt::black);
    if (m_logo.isNull())
        paintDesign(painter);
    else
        painter.drawPixmap(0, 0, m_logo);
}

void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Re-centred on the primary screen's available area on each show, once the size is final.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Events are processed only on the first show, so the window paints before the start-up's
    // blocking work begins.
    if (!m_activated) {
        m_activated = true;
        QCoreApplication::processEvents(); // paint before the start-up work goes on
    }
}
