// The web view off screen: pages of a local web server, posted form data, and a local document
// edited in place and read back.
#include "LocalWebServer.h"
#include "SanitizerBuild.h"
#include "WebViewDriver.h"
#include "cWebViewModule.h"
#include "uWebBrowser.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace {

// How long each wait below for a load, a change or a read may take before the test fails.
constexpr int kLoadMs = WebViewDriver::kLoadMs;

class WebBrowserTest : public testing::Test {
protected:
    // Under a sanitizer the test is skipped before the server or the view exist, so no test body
    // runs with a null browser.
    void SetUp() override {
        if (SanitizerBuild::kActive)
            GTEST_SKIP() << SanitizerBuild::kWebEngine;
        // The server is started before the view is made, so every test can navigate to it at once.
        ASSERT_TRUE(server.start()) << "python3's web server did not start";
        browser = std::make_unique<uWebBrowser>();
        // The view is shown at a small fixed size so that pages lay out and load.
        browser->resize(480, 320);
        browser->show();
    }

    bool navigate(const QUrl& address, const QByteArray& postData = {},
                  const QByteArray& headers = {}) {
        // The spy is attached before the call so an emission during Navigate is recorded. False
        // means no load finished within kLoadMs.
        QSignalSpy complete(browser.get(), &uWebBrowser::NavigateComplete);
        browser->Navigate(address, postData, headers);
        return complete.wait(kLoadMs);
    }

    QString read(uWebBrowser::Content what, QString* characterSet = nullptr) {
        return WebViewDriver::Read(*browser, what, characterSet);
    }
    // ASSERT in a void helper ends only this helper on failure, not the calling test.
    void typeAtEnd(const QString& text) { ASSERT_TRUE(WebViewDriver::TypeAtEnd(*browser, text)); }

    QString localDocument(const QByteArray& content, const QString& name = "doc.html") {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value. The QFile closes when it goes out of scope, so the content is on disk
        // before the path is returned.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    LocalWebServer server;
    QTemporaryDir folder;
    std::unique_ptr<uWebBrowser> browser; // none under a sanitizer
};

TEST_F(WebBrowserTest, ShowsAPageOfTheLocalServer) {
    const QUrl address(server.url("/hello"));
    QSignalSpy started(browser.get(), &uWebBrowser::NavigateStarted);
    QSignalSpy complete(browser.get(), &uWebBrowser::NavigateComplete);
    browser->Navigate(address, {}, "Content-Type: application/x-www-form-urlencoded\r\n");
    ASSERT_TRUE(complete.wait(kLoadMs));
    EXPECT_EQ(started.count(), 1);
    // The first argument of the first NavigateComplete emission is the address that was loaded.
    EXPECT_EQ(complete.first().first().toUrl(), address);
    EXPECT_EQ(read(uWebBrowser::Content::Text), "Page /hello");
    const auto request = server.waitForRequest("/hello");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET") << "no post data, no post";
}

TEST_F(WebBrowserTest, PostDataReachesTheServerWithItsHeaders) {
    ASSERT_TRUE(navigate(QUrl(server.url("/form")), "station=North+FM&split=2",
                         "Content-Type: application/x-www-form-urlencoded\r\n"));
    const auto request = server.waitForRequest("/form");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request->body, "station=North+FM&split=2");
    EXPECT_EQ(read(uWebBrowser::Content::Text), "Posted station=North+FM&split=2");
}

TEST_F(WebBrowserTest, EditModeLetsTheUserChangeTheDocumentAndReadsItBack) {
    const QString path = localDocument("<html><head><meta charset=\"utf-8\"></head>"
                                       "<body><p>Breaks at ten</p></body></html>");
    ASSERT_TRUE(navigate(QUrl::fromLocalFile(path)));
    // Spied only after the load, so changes made by loading are not counted.
    QSignalSpy changed(browser.get(), &uWebBrowser::ContentChanged);

    // Not in edit mode the document cannot be changed.
    typeAtEnd(" and eleven");
    // BodyHtml gives the body's inner markup, without the html and head elements.
    EXPECT_EQ(read(uWebBrowser::Content::BodyHtml), "<p>Breaks at ten</p>");
    EXPECT_EQ(changed.count(), 0);

    browser->SetEditMode(true);
    EXPECT_TRUE(browser->EditMode());
    typeAtEnd(" and eleven");
    // The signal may already have come while typing. The wait is only for when it has not.
    EXPECT_TRUE(changed.count() > 0 || changed.wait(kLoadMs));
    QString characterSet;
    EXPECT_EQ(read(uWebBrowser::Content::BodyHtml, &characterSet),
              "<p>Breaks at ten and eleven</p>");
    // The character set comes from the document's meta charset.
    EXPECT_EQ(characterSet, "UTF-8");
    EXPECT_EQ(read(uWebBrowser::Content::Text), "Breaks at ten and eleven");
}

TEST_F(WebBrowserTest, EditModeHoldsForTheNextDocumentAndResetEndsIt) {
    // Set before any document is loaded; the test checks that it applies to the document loaded
    // next.
    browser->SetEditMode(true);
    ASSERT_TRUE(navigate(QUrl::fromLocalFile(localDocument("<p>One</p>", "one.htm"))));
    QSignalSpy changed(browser.get(), &uWebBrowser::ContentChanged);
    typeAtEnd("!");
    EXPECT_TRUE(changed.count() > 0 || changed.wait(kLoadMs));
    EXPECT_EQ(read(uWebBrowser::Content::Text), "One!");

    browser->Reset();
    EXPECT_FALSE(browser->EditMode());
    ASSERT_TRUE(navigate(QUrl::fromLocalFile(localDocument("<p>Two</p>", "two.htm"))));
    typeAtEnd("!");
    // After Reset, typing leaves the document as it was.
    EXPECT_EQ(read(uWebBrowser::Content::Text), "Two");
}

TEST_F(WebBrowserTest, ShowsATextOfItsOwnAsText) {
    QSignalSpy complete(browser.get(), &uWebBrowser::NavigateComplete);
    browser->ShowText("<b>There is nothing</b> & more");
    ASSERT_TRUE(complete.wait(kLoadMs));
    // Markup and the ampersand read back as written, not as markup or an entity.
    EXPECT_EQ(read(uWebBrowser::Content::Text), "<b>There is nothing</b> & more");
}

// Where the module is missing the view says why, in place of a page, and does nothing; a read
// is answered as not read, so that a save fails rather than writes an empty document.
TEST(WebBrowserWithoutItsModule, SaysWhyAndAnswersNothingAsRead) {
    QTemporaryDir folder;
    // The module is looked for in an empty temporary folder, so it is missing.
    cWebViewModule missing(folder.filePath(cWebViewModule::kFileName));
    uWebBrowser browser(missing, nullptr);
    EXPECT_TRUE(browser.Unavailable().contains(folder.path()))
        << browser.Unavailable().toStdString();
    const auto* why = browser.findChild<QLabel*>("unavailable");
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->text().contains(browser.Unavailable()));

    QSignalSpy started(&browser, &uWebBrowser::NavigateStarted);
    browser.Navigate(QUrl("http://127.0.0.1:1/"), {}, {});
    browser.ShowText("text");
    std::optional<bool> read;
    // The answer comes through a callback, possibly later, so the test waits for it to be set
    // rather than checking it at once.
    browser.ReadContent(uWebBrowser::Content::Text,
                        [&](bool wasRead, const QString&, const QString&) { read = wasRead; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, kLoadMs));
    EXPECT_EQ(read, false);
    // No navigation was started for the Navigate call above.
    EXPECT_EQ(started.count(), 0);
}

} // namespace
