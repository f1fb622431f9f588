#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The programs' user guide, made from the README when the programs are built: its headings
// become the guide's sections and contents, the repository's pages it links to (docs/*.md)
// pages of the guide of their own, and a search page finds the sections that hold every word
// asked for.
namespace UserGuideHtml {

inline const QString kGuideFile = QStringLiteral("TavrinNetwork.html");

struct Section {
    int level = 1; // of its heading: 1 for "#", 2 for "##", ...
    QString id;    // the anchor, unique in the guide
    QString title;
    QString html; // the blocks under the heading
    QString text; // the same without markup, for the search
};

// A page's text as sections. pageFolder is the page's folder in the repository (empty for the
// README's), which its links and pictures are relative to; picture paths starting with
// stripImagePrefix lose it, as the pictures lie beside the guide.
QList<Section> Sections(const QString& markdown, const QString& stripImagePrefix = QString(),
                        const QString& pageFolder = QString());
// One line of inline markup (code, pictures, links, bold) as HTML.
QString Inline(const QString& text, const QString& stripImagePrefix = QString(),
               const QString& pageFolder = QString());

// The guide's file of a page of the repository (a path from its top, "docs/files.md"): the
// README is the guide itself, "docs/files.md" is "files.html", "bench/README.md"
// "bench-README.html".
QString GuidePageName(const QString& repositoryPath);
// Where a link of a page leads in the guide: a relative link to a page of the repository (a
// ".md" file) leads to that page's file, its anchor kept; any other link stays as it is.
QString GuideLink(const QString& target, const QString& pageFolder);
// The repository's pages that a page links to, as paths from the repository's top, in order.
QStringList LinkedPages(const QString& markdown, const QString& pageFolder = QString());

// A page of the guide and the sections it holds, for the search.
struct Page {
    QString file;
    QList<Section> sections;
};

QString Guide(const QList<Section>& sections, const QString& title);
// A page of the guide other than its first: its sections under a way back to the guide.
QString Document(const QList<Section>& sections, const QString& title);
QString SearchPage(const QList<Page>& pages, const QString& title);

} // namespace UserGuideHtml
