/*
 * Checks the conversion of a markdown README into HTML help pages. The unit tests feed in kReadme
 * and single lines: Sections splits the text at headings into anchored sections, each with HTML
 * and plain search text. Inline renders links, images, code and bold, rewriting `.md` targets to
 * `.html` pages relative to a folder prefix. Guide and SearchPage assemble the pages from those
 * sections. The UserGuideBuilt tests read the files the build wrote into TAVRIN_HELP_DIR and check
 * their headings, pictures and links against each other.
 */
#include "UserGuideHtml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using UserGuideHtml::Section;

// An unreadable or absent file gives an empty string, which the built-guide tests take as a page
// that is not there.
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One sample meant to hold every block kind at once: single stars that must stay literal, a list
// item continued on an indented line, characters that need escaping, a table of images, a fenced
// block, a list broken by a blank line, and the heading "Layout" twice.
const char* const kReadme = R"(# Tavrin Network

The *network* companion: `./run.sh` starts it.

- **TavrinNet3**, the network program, plays
  the breaks.
- NetQVTController3 selects the master.

Settings <live> under a root & more.

| Idle | Playing |
|---|---|
| ![Split window, idle](docs/screenshots/idle.png) | ![Playing](docs/screenshots/playing.png) |

## The controller

```
platform    src/platform: <INI> files
```

## Layout

- one
- two

- three after a blank line

## Layout
Text right under the heading.
)";

// Four headings give four sections, whatever their level. The id is the title in lower case with
// hyphens for spaces, and the second "Layout" is told apart as "layout-2". A heading with a line
// of text right below it, and no blank line between, still opens a paragraph.
TEST(UserGuideHtml, HeadingsBecomeSectionsWithUniqueAnchors) {
    const QList<Section> sections = UserGuideHtml::Sections(kReadme, "docs/");
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].title, "Tavrin Network");
    EXPECT_EQ(sections[0].level, 1);
    EXPECT_EQ(sections[0].id, "tavrin-network");
    EXPECT_EQ(sections[1].id, "the-controller");
    EXPECT_EQ(sections[1].level, 2);
    EXPECT_EQ(sections[2].id, "layout");
    EXPECT_EQ(sections[3].id, "layout-2");
    EXPECT_EQ(sections[3].html, "<p>Text right under the heading.</p>\n");
}

TEST(UserGuideHtml, BlocksBecomeTheirHtml) {
    const QList<Section> sections = UserGuideHtml::Sections(kReadme, "docs/");
    const QString intro = sections[0].html;
    // Single stars around "network" pass through as they stand; only double stars make bold.
    EXPECT_TRUE(intro.contains("<p>The *network* companion: <code>./run.sh</code> starts it.</p>"))
        << intro.toStdString();
    // The indented continuation line joins its item with one space, so the first item is a single
    // li.
    EXPECT_TRUE(intro.contains("<ul><li><strong>TavrinNet3</strong>, the network program, plays "
                               "the breaks.</li><li>NetQVTController3 selects the master.</li>"
                               "</ul>"))
        << intro.toStdString();
    EXPECT_TRUE(intro.contains("<p>Settings &lt;live&gt; under a root &amp; more.</p>"));
    // The images under the "docs/" prefix lose that prefix, and the alt text comes from the
    // brackets.
    EXPECT_TRUE(intro.contains(
        "<table><tr><th>Idle</th><th>Playing</th></tr><tr><td><img src=\"screenshots/idle.png\" "
        "alt=\"Split window, idle\"></td><td><img src=\"screenshots/playing.png\" "
        "alt=\"Playing\"></td></tr></table>"))
        << intro.toStdString();
    // A fenced block keeps its inner run of spaces and escapes angle brackets.
    EXPECT_EQ(sections[1].html, "<pre>platform    src/platform: &lt;INI&gt; files</pre>\n");
    // The blank line before "three" does not start a second list.
    EXPECT_EQ(sections[2].html,
              "<ul><li>one</li><li>two</li><li>three after a blank line</li></ul>\n");
}

TEST(UserGuideHtml, SearchTextHoldsTheWordsWithoutMarkup) {
    const QList<Section> sections = UserGuideHtml::Sections(kReadme, "docs/");
    // Search text keeps the raw characters unescaped and holds no tags, while the code line's run
    // of spaces shrinks to one.
    EXPECT_TRUE(sections[0].text.contains("Settings <live> under a root & more."));
    EXPECT_FALSE(sections[0].text.contains("<strong>"));
    EXPECT_EQ(sections[1].text, "platform src/platform: <INI> files");
}

// Each case is rendered on its own with prefix "docs/". A `.md` target becomes its `.html` page:
// README.md becomes TavrinNetwork.html, and bench/README.md becomes bench-README.html. Absolute
// URLs, bare anchors and links to other files stay as they are. Code spans hide stars from bold,
// and only an image under docs/ loses its prefix.
TEST(UserGuideHtml, InlineMarkupTable) {
    const struct {
        const char* markdown;
        const char* html;
    } cases[] = {
        {"plain", "plain"},
        {"`a <b>`", "<code>a &lt;b&gt;</code>"},
        {"see [the docs](docs/protocols.md)", "see <a href=\"protocols.html\">the docs</a>"},
        {"[back](README.md#layout)", "<a href=\"TavrinNetwork.html#layout\">back</a>"},
        {"[benches](bench/README.md)", "<a href=\"bench-README.html\">benches</a>"},
        {"[site](https://example.org/a.md)", "<a href=\"https://example.org/a.md\">site</a>"},
        {"[below](#what-it-does-not-do)", "<a href=\"#what-it-does-not-do\">below</a>"},
        {"[a script](scripts/run.sh)", "<a href=\"scripts/run.sh\">a script</a>"},
        {"**bold** and **more**", "<strong>bold</strong> and <strong>more</strong>"},
        {"`**not bold**`", "<code>**not bold**</code>"},
        {"a \"quote\"", "a &quot;quote&quot;"},
        {"![x](docs/a.png) ![y](other/b.png)", "<img src=\"a.png\" alt=\"x\"> <img "
                                               "src=\"other/b.png\" alt=\"y\">"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserGuideHtml::Inline(c.markdown, "docs/"), c.html) << c.markdown;
}

TEST(UserGuideHtml, TheGuideListsEverySectionInItsContents) {
    // Here Sections is called without a prefix. Each of the four ids must appear both as a
    // contents link and as an element's id attribute.
    const QString guide = UserGuideHtml::Guide(UserGuideHtml::Sections(kReadme), "Guide");
    EXPECT_TRUE(guide.contains("<title>Guide</title>"));
    for (const char* id : {"tavrin-network", "the-controller", "layout", "layout-2"}) {
        EXPECT_TRUE(guide.contains(QString("<a href=\"#%1\">").arg(id))) << id;
        EXPECT_TRUE(guide.contains(QString(" id=\"%1\">").arg(id))) << id;
    }
}

// A page of docs/ links to its neighbours by their own names, and they are found from the top.
TEST(UserGuideHtml, APageLinksAndShowsRelativeToItsOwnFolder) {
    // The third argument is the folder the page sits in. Links are then taken relative to it:
    // ../README.md reaches the top page, and an image beside the page keeps its own path.
    EXPECT_EQ(UserGuideHtml::Inline("[p](protocols.md#framing)", "docs/", "docs"),
              "<a href=\"protocols.html#framing\">p</a>");
    EXPECT_EQ(UserGuideHtml::Inline("[home](../README.md)", "docs/", "docs"),
              "<a href=\"TavrinNetwork.html\">home</a>");
    EXPECT_EQ(UserGuideHtml::Inline("![x](screenshots/a.png)", "docs/", "docs"),
              "<img src=\"screenshots/a.png\" alt=\"x\">");
    // Only `.md` pages count, each once and in first-seen order, with the folder put in front and
    // the anchor cut off. The image whose name merely contains ".md" and the absolute URL are not
    // listed.
    EXPECT_EQ(UserGuideHtml::LinkedPages("[a](files.md) [b](protocols.md#x) [c](files.md) "
                                         "![d](e.md.png) [f](http://g/h.md)",
                                         "docs"),
              (QStringList{"docs/files.md", "docs/protocols.md"}));
}

TEST(UserGuideHtml, TheSearchPageCarriesTheSectionsOfEveryPageForItsScript) {
    // Each section becomes a JSON record naming its id and page. The first section's text holds a
    // literal "</script>", so a count of one proves it was escaped and cannot close the script
    // early.
    const QString page = UserGuideHtml::SearchPage(
        {{"Guide.html", UserGuideHtml::Sections("# A\n</script><b>x</b>\n")},
         {"files.html", UserGuideHtml::Sections("# Files\nwritten whole\n")}},
        "Guide");
    EXPECT_TRUE(page.contains("{\"id\":\"a\",\"page\":\"Guide.html\""));
    EXPECT_TRUE(page.contains("{\"id\":\"files\",\"page\":\"files.html\""));
    EXPECT_EQ(page.count("</script>"), 1) << "a section's text cannot end the script";
}

// The guide that the build wrote from this README, with the pictures it shows.
TEST(UserGuideBuilt, HoldsEveryHeadingOfTheReadmeAndItsPictures) {
    const QString readme = read(TAVRIN_README);
    const QString guide = read(QStringLiteral(TAVRIN_HELP_DIR) + "/TavrinNetwork.html");
    ASSERT_FALSE(readme.isEmpty());
    ASSERT_FALSE(guide.isEmpty());
    // Each README heading, trimmed and HTML-escaped, must end just before a closing h tag in the
    // built page. The count above one guards against a regex that matched nothing.
    const QRegularExpression heading("^#+\\s+(.*)$", QRegularExpression::MultilineOption);
    int headings = 0;
    for (const auto& match : heading.globalMatch(readme)) {
        ++headings;
        EXPECT_TRUE(guide.contains(">" + match.captured(1).trimmed().toHtmlEscaped() + "</h"))
            << match.captured(1).toStdString();
    }
    EXPECT_GT(headings, 1);
    const QRegularExpression picture("<img src=\"([^\"]+)\"");
    // Picture paths in the built page are relative to the help folder, so each one must name a
    // file there.
    for (const auto& match : picture.globalMatch(guide))
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TAVRIN_HELP_DIR) + "/" + match.captured(1)))
            << match.captured(1).toStdString();
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TAVRIN_HELP_DIR) + "/TavrinNetworkSearch.html"));
}

// Every link of the guide's pages that leads into the guide finds its page, and its anchor there.
TEST(UserGuideBuilt, EveryLinkOfTheGuideLeadsToAPageItWrote) {
    const QDir help(QStringLiteral(TAVRIN_HELP_DIR));
    const QStringList pages = help.entryList({"*.html"}, QDir::Files);
    ASSERT_TRUE(pages.contains("files.html")) << pages.join(' ').toStdString();
    ASSERT_TRUE(pages.contains("building.html"));
    ASSERT_TRUE(pages.contains("protocols.html"));
    const QRegularExpression link("<a href=\"([^\"]+)\"");
    int checked = 0;
    for (const QString& name : pages) {
        const QString html = read(help.filePath(name));
        for (const auto& match : link.globalMatch(html)) {
            const QString target = match.captured(1);
            // Links leaving the guide are not followed.
            if (target.contains("://") || target.startsWith("mailto:"))
                continue;
            // A link with no file part points into the page it sits on. For any other link, an
            // empty read means the build wrote no such page.
            const QString file = target.section('#', 0, 0);
            const QString anchor = target.section('#', 1);
            const QString page = file.isEmpty() ? html : read(help.filePath(file));
            EXPECT_FALSE(page.isEmpty()) << name.toStdString() << ": " << target.toStdString();
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(page.contains(" id=\"" + anchor + "\""))
                    << name.toStdString() << ": " << target.toStdString();
            }
            ++checked;
        }
    }
    // At least one internal link must have been checked, so that an empty folder cannot pass.
    EXPECT_GT(checked, 0);
}

} // namespace
