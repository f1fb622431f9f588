/*
 * Tests the splash window and the about box as widgets. Each test builds a frmSplash or frmAbout,
 * sometimes after writing pictures, files or registry values beside or above the program folder.
 * It then checks labels, sizes, the chosen picture files and what links and buttons do. Paths come
 * from program() and pictures from writePicture, both rooted at DataRoot::programFolder(). The
 * link test sends opened URLs to UrlCatcher, whose slot relies on the moc output included at the
 * end of the file.
 */
#include "DataRoot.h"
#include "HelpMenu.h"
#include "ModalDriver.h"
#include "ProgramVersion.h"
#include "QtPrinters.h"
#include "RegistryStore.h"
#include "SupportAddress.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "frmAbout.h"
#include "frmSplash.h"
#include "uHoverButton.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Full path of a file in the program folder, where the forms look for their pictures and where
// several tests put files.
QString program(const QString& name) {
    return DataRoot::programFolder() + "/" + name;
}

// Writes a solid dark green BMP of the given size, making its folder first. A failed save ends
// only this helper, so the calling test goes on and fails at its later checks.
void writePicture(const QString& path, int width, int height) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, "BMP"));
}

TEST(Splash, ShowsTheVersionCompanyNoticeAndTheCurrentAction) {
    frmSplash splash;
    const ProgramVersion version = ProgramVersion::Current();
    EXPECT_EQ(splash.lblVersion->text(), "Version " + version.NumberText());
    // The company label carries one trailing space after the company name.
    EXPECT_EQ(splash.lblCompany->text(), version.CompanyName + " ");
    EXPECT_EQ(splash.lblCopyright->text(), version.LegalCopyright);
    EXPECT_FALSE(splash.lblPlatform->text().isEmpty());
    EXPECT_EQ(splash.CurrentAction(), "Loading");
    splash.show();
    splash.SetCurrentAction("Loading Hardware Manager...");
    EXPECT_EQ(splash.lblStatus->text(), "Loading Hardware Manager...");
    // With no picture found, the splash keeps its design size of 400 by 400.
    EXPECT_EQ(splash.width(), 400);
    EXPECT_EQ(splash.height(), 400);
    EXPECT_TRUE(splash.LogoFilename.isEmpty()); // nothing beside the program
    splash.Unload();
    EXPECT_FALSE(splash.isVisible());
}

// What the splash shows without a picture of the program's own: a blue-black shade with three
// rings, painted here as a plain gradient over the whole square.
TEST(Splash, TheDesignPictureIsTheShadeWithItsRings) {
    // The loop draws rings of radius 60, 100, 140 and 180 around (200, 200) with a 3 pixel
    // antialiased pen. They sit over a gradient from (10, 20, 40) at the top to black at the
    // bottom.
    QImage expected(400, 400, QImage::Format_RGB32);
    {
        QPainter painter(&expected);
        QLinearGradient shade(0, 0, 0, 400);
        shade.setColorAt(0, QColor(10, 20, 40));
        shade.setColorAt(1, QColor(0, 0, 0));
        painter.fillRect(expected.rect(), shade);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(40, 110, 200), 3));
        for (int r = 60; r <= 180; r += 40)
            painter.drawEllipse(QPoint(200, 200), r, r);
    }
    frmSplash splash;
    QImage shown(splash.size(), QImage::Format_RGB32);
    // DrawWindowBackground without DrawChildren renders only the form's own painting, so the
    // labels laid over it stay out of the comparison.
    splash.render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Only the top 400 by 400 square is compared.
    EXPECT_EQ(shown.copy(0, 0, 400, 400), expected);
}

TEST(Splash, TheServicePackTextEndsBeforeAComma) {
    // The text is cut at the first comma, and text without a comma comes back whole.
    EXPECT_EQ(frmSplash::ServicePackText("Service Pack 3, v.5512"), "Service Pack 3");
    EXPECT_EQ(frmSplash::ServicePackText("Service Pack 1"), "Service Pack 1");
}

TEST(Splash, TheProgramsOwnPictureComesFirstAndSetsTheHeight) {
    // Both pictures exist and the one named after the application wins over logo.bmp. The splash
    // takes that picture's height of 300, while its width stays 400.
    writePicture(program(QCoreApplication::applicationName() + ".bmp"), 400, 300);
    writePicture(program("logo.bmp"), 400, 350);
    frmSplash splash;
    EXPECT_EQ(splash.LogoFilename, program(QCoreApplication::applicationName() + ".bmp"));
    EXPECT_EQ(splash.height(), 300);
    EXPECT_EQ(splash.width(), 400);
}

TEST(Splash, PicturesAreSearchedBesideAndAboveTheProgram) {
    const QString above = QFileInfo(DataRoot::programFolder()).absolutePath();
    // Each write adds a better-ranked candidate, and a new splash picks it. From lowest to highest
    // the order is: logo.bmp above, tools.bmp above, logo.bmp beside, tools.bmp beside.
    writePicture(above + "/logo.bmp", 400, 200);
    EXPECT_EQ(frmSplash().LogoFilename, above + "/logo.bmp");
    writePicture(above + "/tools.bmp", 400, 200);
    EXPECT_EQ(frmSplash().LogoFilename, above + "/tools.bmp");
    writePicture(program("logo.bmp"), 400, 200);
    EXPECT_EQ(frmSplash().LogoFilename, program("logo.bmp"));
    writePicture(program("tools.bmp"), 400, 200);
    EXPECT_EQ(frmSplash().LogoFilename, program("tools.bmp"));
}

TEST(Splash, ABrokenPictureLeavesTheDesignOne) {
    // A file that is not an image is still chosen by name. It cannot be loaded, so the splash
    // keeps the design picture and its 400 height.
    TestFiles::write(program("logo.bmp"), "not a picture");
    frmSplash splash;
    EXPECT_EQ(splash.LogoFilename, program("logo.bmp"));
    EXPECT_EQ(splash.height(), 400);
}

TEST(Splash, TheIconRowIsLaidOutShownAndCleared) {
    frmSplash splash;
    splash.show();
    splash.SetNumberIcons(3);
    EXPECT_EQ(splash.NumberIcons(), 3);
    // Three icons add 1200 / 15 = 80 pixels, so the height grows from 400 to 480.
    EXPECT_EQ(splash.height(), 400 + 1200 / 15);
    // Worked through: (400 - 8) / 3 = 130.67, which rounds to 131. Icon i is then centred at (i -
    // 1) * 131 + 4 + 65.5, for example 200.5 for the second, within 1.5 pixels.
    const int spacing = static_cast<int>(std::nearbyint((splash.width() - 120 / 15) / 3.0));
    for (int i = 1; i <= 3; ++i) {
        QLabel* icon = splash.imgIcon[i];
        QLabel* caption = splash.lblIconDescription[i];
        EXPECT_TRUE(icon->isVisible());
        EXPECT_NEAR(icon->x() + icon->width() / 2.0, (i - 1) * spacing + 4 + spacing / 2.0, 1.5);
        // geometry().bottom() is the last pixel row, so adding 1 gives the caption's lower edge.
        // That edge must sit 6 pixels above the bottom: 474 for a height of 480.
        EXPECT_EQ(caption->geometry().bottom() + 1, splash.height() - 90 / 15);
        EXPECT_GT(caption->y(), icon->y());
    }
    splash.SetIconInfo(2, "local", "Local Database");
    EXPECT_EQ(splash.LastIconChangedIndex(), 2);
    EXPECT_FALSE(splash.imgIcon[2]->pixmap().isNull());
    EXPECT_EQ(splash.lblIconDescription[2]->text(), "Local Database");
    // A key without a picture leaves the icon empty, yet it still sets the caption and counts as
    // the last change.
    splash.SetIconInfo(3, "no such key", "Unknown");
    EXPECT_TRUE(splash.imgIcon[3]->pixmap().isNull());
    EXPECT_EQ(splash.lblIconDescription[3]->text(), "Unknown");
    EXPECT_EQ(splash.LastIconChangedIndex(), 3);

    // Shrinking to one icon hides positions 2 and 3 and clears their pictures, while their
    // captions keep their text.
    splash.SetNumberIcons(1);
    EXPECT_TRUE(splash.imgIcon[1]->isVisible());
    EXPECT_FALSE(splash.imgIcon[2]->isVisible());
    EXPECT_TRUE(splash.imgIcon[2]->pixmap().isNull());
    EXPECT_FALSE(splash.lblIconDescription[3]->isVisible());
    // An index beyond the current count is ignored: neither the caption nor LastIconChangedIndex
    // moves.
    splash.SetIconInfo(2, "local", "Ignored");
    EXPECT_EQ(splash.LastIconChangedIndex(), 3); // outside the row: nothing changes
    EXPECT_EQ(splash.lblIconDescription[2]->text(), "Local Database");

    // Zero icons restores the 400 height and also empties the first caption.
    splash.SetNumberIcons(0);
    EXPECT_EQ(splash.NumberIcons(), 0);
    EXPECT_EQ(splash.height(), 400);
    EXPECT_FALSE(splash.imgIcon[1]->isVisible());
    EXPECT_EQ(splash.lblIconDescription[1]->text(), "");
}

TEST(Splash, EveryIconKeyHasAPicture) {
    // There are ten keys, each with a 32 by 32 picture; an unknown key gives a null picture.
    EXPECT_EQ(frmSplash::IconKeys().size(), 10);
    for (const QString& key : frmSplash::IconKeys())
        EXPECT_EQ(frmSplash::IconPicture(key).size(), QSize(32, 32)) << key.toStdString();
    EXPECT_TRUE(frmSplash::IconPicture("other").isNull());
}

TEST(Splash, FloatingKeepsItAboveOtherWindows) {
    frmSplash splash;
    splash.show();
    splash.SetFloating(true);
    EXPECT_TRUE(splash.Floating());
    // In Qt, changing the window flags of a shown widget hides it. The visibility check therefore
    // shows that SetFloating shows the splash again.
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.isVisible());
    splash.SetFloating(false);
    EXPECT_FALSE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
}

// ---- About box ----

TEST(About, ShowsTheProductVersionAndNotice) {
    frmAbout about;
    const ProgramVersion version = ProgramVersion::Current();
    EXPECT_EQ(about.windowTitle(), "About " + version.ProductName);
    EXPECT_EQ(about.lblProductNameDesc->text(), version.ProductName);
    EXPECT_TRUE(
        about.lblVersion->text().startsWith("Version " + version.NumberText() + " (Build Date: "))
        << about.lblVersion->text().toStdString();
    EXPECT_EQ(about.lblCopyright->text(), "Copyright " + version.LegalCopyright);
    EXPECT_EQ(about.lblDisclaimer->text(), frmAbout::kDisclaimer);
    EXPECT_TRUE(about.LogoFilename.isEmpty());
    EXPECT_EQ(about.picLogo->cursor().shape(), Qt::ArrowCursor); // no sound beside the program
}

TEST(About, TheVersionHasABuildDateOnlyWhenTheProgramFileIsFound) {
    const QString version = "Version " + ProgramVersion::Current().NumberText();
    // VersionText adds the build date only when the file passed to it exists; for a missing path
    // it returns the bare version text.
    EXPECT_EQ(frmAbout::VersionText(program("missing")), version);
    TestFiles::write(program("TavrinNet3"), "x");
    EXPECT_TRUE(
        frmAbout::VersionText(program("TavrinNet3")).startsWith(version + " (Build Date: "));
}

TEST(About, APictureBesideTheProgramReplacesTheLogo) {
    // A 300 by 90 about.bmp beside the program becomes the logo, so the shown pixmap is 90 high.
    writePicture(program("about.bmp"), 300, 90);
    frmAbout about;
    EXPECT_EQ(about.LogoFilename, program("about.bmp"));
    EXPECT_EQ(about.picLogo->pixmap().height(), 90);
}

TEST(About, TheSupportMailNamesTheProductAndVersion) {
    frmAbout about;
    // The subject is the product name, a space, then the whole version label, build date included.
    EXPECT_EQ(about.SupportMailUrl(), "mailto:" + SupportAddress::Email() +
                                          "?subject=" + ProgramVersion::Current().ProductName +
                                          " " + about.lblVersion->text());
}

// Catches the URLs the desktop services would open. QDesktopServices calls the open slot by name,
// which needs Q_OBJECT, and the list keeps the URLs in call order.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(About, TheLinksOpenTheirAddresses) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    frmAbout about;
    about.show();
    QTest::mouseClick(about.lblSupportWeb, Qt::LeftButton);
    QTest::mouseClick(about.lblSupportEmail, Qt::LeftButton);
    // The handlers are removed before the assertions, so a failing ASSERT_EQ cannot leave them
    // pointing at the catcher after it is destroyed.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.opened.size(), 2);
    // The web link was clicked first, so its URL comes first.
    EXPECT_EQ(catcher.opened[0], QUrl(SupportAddress::kDefaultWebPage));
    EXPECT_EQ(catcher.opened[1].scheme(), "mailto");
}

// The support site is the one address the Help menu opens too: the registry's, else its default.
TEST(About, TheSupportSiteIsTheHelpMenusSupportPage) {
    // The empty entry must come first. Nothing is written for it, so the default applies, and a
    // value written in the second pass stays in the registry.
    const QString stored[] = {QString(), "https://help.example.org/desk"};
    for (const QString& address : stored) {
        if (!address.isEmpty())
            RegistryStore::machine().writeString(SupportAddress::kWebKey,
                                                 SupportAddress::kWebPageValue, address);
        // A fresh box on each pass reads the support address when it is built.
        const frmAbout about;
        EXPECT_EQ(about.lblSupportWeb->text(),
                  address.isEmpty() ? SupportAddress::kDefaultWebPage : address);
        EXPECT_EQ(about.lblSupportWeb->text(), HelpMenu::SupportPageAddress());
    }
}

TEST(About, WithoutTheToolSystemInformationIsUnavailable) {
    frmAbout about;
    // With no tool path in the registry, the start fails with one message.
    about.StartSysInfo();
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_EQ(TestEnvironment::shownMessages().first().text,
              "System Information Is Unavailable At This Time");
    // A path that names no file: the start fails the same way.
    RegistryStore::machine().writeString("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                                         program("none/msinfo"));
    about.StartSysInfo();
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 2);
}

TEST(About, TheToolNamedInTheRegistryIsStarted) {
    const QString marker = program("started");
    const QString tool = program("Tools/MSINFO32.EXE");
    // The tool is a shell script that touches the marker, and the owner execute permission lets it
    // run. The registry value names its folder.
    TestFiles::write(tool, ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RegistryStore::machine().writeString("SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                                         program("Tools"));
    frmAbout about;
    about.StartSysInfo();
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    // The tool runs on its own, so the test polls for the marker for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
}

TEST(About, GetKeyValueReadsTheValueWithoutATrailingZero) {
    // The trailing zero character is dropped on reading, and the integer 261 comes back as the
    // text '261'.
    RegistryStore::machine().writeString("SOFTWARE\\Test", "Text", QString("abc") + QChar(0));
    RegistryStore::machine().writeInt("SOFTWARE\\Test", "Number", 261);
    QString value = "before";
    EXPECT_TRUE(frmAbout::GetKeyValue("SOFTWARE\\Test", "Text", value));
    EXPECT_EQ(value, "abc");
    EXPECT_TRUE(frmAbout::GetKeyValue("SOFTWARE\\Test", "Number", value));
    EXPECT_EQ(value, "261");
    // A missing value returns false and also clears the output, which held '261' before.
    EXPECT_FALSE(frmAbout::GetKeyValue("SOFTWARE\\Test", "Missing", value));
    EXPECT_EQ(value, "");
}

TEST(About, OKClosesTheModalBox) {
    // The callback clicks OK. exec returning Accepted shows the click ended the modal loop, and
    // driver.seen shows the callback ran.
    ModalDriver<frmAbout> driver([](frmAbout* about) { emit about->cmdOK->Click(); });
    frmAbout about;
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver.seen);
}

} // namespace

#include "SplashAndAboutTest.moc"
