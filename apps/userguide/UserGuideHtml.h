#pragma once

#include <QList>
#include <QString>

// The programs' user guide, made from the README when the programs are built: its headings
// become the guide's sections and contents, and a search page finds the sections that hold
// every word asked for.
namespace UserGuideHtml {

struct Section {
    int level = 1; // of its heading: 1 for "#", 2 for "##", ...
    QString id;    // the anchor, unique in the guide
    QString title;
    QString html; // the blocks under the heading
    QString text; // the same without markup, for the search
};

// The README's text as sections. Image paths starting with stripImagePrefix lose it, as the
// pictures lie beside the guide.
QList<Section> Sections(const QString& markdown, const QString& stripImagePrefix = QString());
// One line of the README's inline markup (code, pictures, links, bold) as HTML.
QString Inline(const QString& text, const QString& stripImagePrefix = QString());

QString Guide(const QList<Section>& sections, const QString& title);
QString SearchPage(const QList<Section>& sections, const QString& title,
                   const QString& guideFileName);

} // namespace UserGuideHtml
