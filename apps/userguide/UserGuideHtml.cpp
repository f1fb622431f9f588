/*
 * Converts a small subset of markdown into the HTML pages of a user guide. Reader walks the lines
 * block by block: code fences, headings, tables, lists and paragraphs. It appends each block's
 * HTML to the current section, and each heading starts a new section with a unique anchor. Inline
 * text is escaped first, then images, links and bold are rewritten. Links to .md files are renamed
 * to guide pages through GuidePageName. Guide, Document and SearchPage put the sections into a
 * whole page through page(). SearchPage also embeds the sections' plain text as a JSON index.
 */
#include "UserGuideHtml.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace UserGuideHtml {
namespace {

// One to six hashes, then whitespace. Seven hashes never match, so such a line becomes a
// paragraph.
const QRegularExpression kHeading(QStringLiteral("^(#{1,6})\\s+(.*)$"));
// Both "-"/"*" items and numbered items match, and both are written into a ul. Leading spaces are
// allowed, so an indented item becomes an item of the same list.
const QRegularExpression kListItem(QStringLiteral("^\\s*(?:[-*]|\\d+\\.)\\s+(.*)$"));
// A table's rule line holds only pipes, spaces, colons and dashes, e.g. "|---|:--:|".
const QRegularExpression kTableRule(QStringLiteral("^\\|?[\\s:|-]+\\|?$"));
// Images are handled before links, because kLink also matches the bracketed part that follows an
// image's "!".
const QRegularExpression kImage(QStringLiteral("!\\[([^\\]]*)\\]\\(([^)\\s]+)\\)"));
const QRegularExpression kLink(QStringLiteral("\\[([^\\]]+)\\]\\(([^)\\s]+)\\)"));
// Non-greedy, so "**a** and **b**" gives two strong elements rather than one.
const QRegularExpression kBold(QStringLiteral("\\*\\*(.+?)\\*\\*"));
const QRegularExpression kTag(QStringLiteral("<[^>]*>"));

// The words of a block of HTML, as the search looks at them.
QString plainText(QString html) {
    html.replace(kTag, QStringLiteral(" "));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html.simplified();
}

// False for targets with a scheme, anchors of the same page, mailto and absolute paths. Only
// relative targets are resolved against the page's folder.
bool relative(const QString& target) {
    return !target.contains(QLatin1String("://")) && !target.startsWith(QLatin1Char('#')) &&
           !target.startsWith(QLatin1String("mailto:")) && !target.startsWith(QLatin1Char('/'));
}

// A relative path of a page taken from the repository's top.
QString fromTop(const QString& path, const QString& pageFolder) {
    // cleanPath folds "..": with page folder "docs/setup" and path "../images/a.png", the result
    // is "docs/images/a.png".
    return QDir::cleanPath(pageFolder.isEmpty() ? path : pageFolder + QLatin1Char('/') + path);
}

QString markup(const QString& text, const QString& stripImagePrefix, const QString& pageFolder) {
    // The text is escaped before any pattern runs, so only the tags made here are real HTML. Each
    // loop restarts just after the tag it inserted, so a generated tag is never matched again.
    QString html = text.toHtmlEscaped();
    QRegularExpressionMatch image;
    qsizetype from = 0;
    while ((image = kImage.match(html, from)).hasMatch()) {
        QString source = image.captured(2);
        if (relative(source))
            source = fromTop(source, pageFolder);
        // The prefix is removed after resolving from the repository top. For example, prefix
        // "docs/" with "images/a.png" on a page in "docs" gives "docs/images/a.png", then
        // "images/a.png".
        if (!stripImagePrefix.isEmpty() && source.startsWith(stripImagePrefix))
            source.remove(0, stripImagePrefix.size());
        const QString tag =
            QStringLiteral("<img src=\"%1\" alt=\"%2\">").arg(source, image.captured(1));
        html.replace(image.capturedStart(), image.capturedLength(), tag);
        from = image.capturedStart() + tag.size();
    }
    QRegularExpressionMatch link;
    from = 0;
    while ((link = kLink.match(html, from)).hasMatch()) {
        const QString tag = QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg(GuideLink(link.captured(2), pageFolder), link.captured(1));
        html.replace(link.capturedStart(), link.capturedLength(), tag);
        from = link.capturedStart() + tag.size();
    }
    // Bold runs last, over the text and over the tags made above.
    html.replace(kBold, QStringLiteral("<strong>\\1</strong>"));
    return html;
}

// Code spans keep their text as it is; the markup applies between them.
QString inlineText(const QString& text, const QString& stripImagePrefix,
                   const QString& pageFolder) {
    // Odd-numbered pieces lie between backticks. An odd piece that is also the last one had no
    // closing backtick. Its backtick is put back and it is marked up as plain text: "a `b" gives
    // "a `b", but "a `b` c" gives a code element.
    const QStringList parts = text.split(QLatin1Char('`'));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool code = i % 2 == 1 && i + 1 < parts.size();
        if (code)
            html += QStringLiteral("<code>") + parts[i].toHtmlEscaped() + QStringLiteral("</code>");
        else
            html += (i % 2 == 1 ? QStringLiteral("`") : QString()) +
                    markup(parts[i], stripImagePrefix, pageFolder);
    }
    return html;
}

// Drops at most one outer pipe at each end and trims each cell: "| a | b |" gives "a" and "b".
QStringList tableCells(QString row) {
    row = row.trimmed();
    if (row.startsWith(QLatin1Char('|')))
        row.remove(0, 1);
    if (row.endsWith(QLatin1Char('|')))
        row.chop(1);
    QStringList cells = row.split(QLatin1Char('|'));
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

// Reads the README block by block into sections.
class Reader {
public:
    // Trailing carriage returns are removed, so CRLF files read like LF files.
    Reader(const QString& markdown, const QString& stripImagePrefix, const QString& pageFolder)
        : m_lines(markdown.split(QLatin1Char('\n'))), m_prefix(stripImagePrefix),
          m_folder(pageFolder) {
        for (QString& line : m_lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
    }

    QList<Section> Read() {
        // Each handler consumes at least one line, so the loop always ends. The order matters: a
        // fence is tested before a heading, and anything unrecognised becomes a paragraph.
        while (m_next < m_lines.size()) {
            const QString line = m_lines[m_next];
            if (line.trimmed().isEmpty())
                ++m_next;
            else if (line.startsWith(QLatin1String("```")))
                code();
            else if (const QRegularExpressionMatch m = kHeading.match(line); m.hasMatch())
                heading(int(m.captured(1).size()), m.captured(2).trimmed());
            else if (line.startsWith(QLatin1Char('|')))
                table();
            else if (kListItem.match(line).hasMatch())
                list();
            else
                paragraph();
        }
        // The plain text is made only after every block is in place, because a section's HTML
        // grows until the next heading.
        for (Section& section : m_sections)
            section.text = plainText(section.html);
        return m_sections;
    }

private:
    // An index past the end counts as blank, which stops the scans below at the end of the file.
    bool blank(qsizetype index) const {
        return index >= m_lines.size() || m_lines[index].trimmed().isEmpty();
    }
    bool startsBlock(const QString& line) const {
        return line.startsWith(QLatin1String("```")) || kHeading.match(line).hasMatch() ||
               line.startsWith(QLatin1Char('|')) || kListItem.match(line).hasMatch();
    }
    // Text before the first heading goes into a level-1 section with id "top" and no title. It
    // gets no heading element and no contents entry.
    void add(const QString& html) {
        if (m_sections.isEmpty())
            m_sections.append(Section{1, QStringLiteral("top"), QString(), QString(), QString()});
        m_sections.last().html += html + QLatin1Char('\n');
    }

    void heading(int level, const QString& title) {
        ++m_next;
        // Builds a slug: "Play & Cue!" gives "play-cue". A title with no letters or digits gives
        // "section". A repeated slug gets "-2", "-3" and so on.
        QString id = title.toLower();
        id.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        id = id.mid(id.startsWith(QLatin1Char('-')) ? 1 : 0);
        if (id.endsWith(QLatin1Char('-')))
            id.chop(1);
        if (id.isEmpty())
            id = QStringLiteral("section");
        const QString base = id;
        for (int n = 2; m_ids.contains(id); ++n)
            id = base + QLatin1Char('-') + QString::number(n);
        m_ids.insert(id);
        m_sections.append(Section{level, id, title, QString(), QString()});
    }

    // A fence that is never closed runs to the end of the file. The lines are only escaped, with
    // no inline markup, and any text after the opening backticks is ignored.
    void code() {
        QStringList body;
        for (++m_next; m_next < m_lines.size() && !m_lines[m_next].startsWith(QLatin1String("```"));
             ++m_next)
            body.append(m_lines[m_next].toHtmlEscaped());
        ++m_next; // the closing fence
        add(QStringLiteral("<pre>") + body.join(QLatin1Char('\n')) + QStringLiteral("</pre>"));
    }

    void table() {
        QStringList rows;
        const qsizetype first = m_next;
        for (; m_next < m_lines.size() && m_lines[m_next].startsWith(QLatin1Char('|')); ++m_next) {
            // A rule line directly under the first row is dropped from the output. The same rule
            // makes that first row a header row.
            if (m_next == first + 1 && kTableRule.match(m_lines[m_next]).hasMatch())
                continue;
            // Example: "|a|b|", "|-|-|", "|1|2|" gives one th row and one td row. Without the rule
            // line, every row is td.
            const bool header = m_next == first && !blank(first + 1) &&
                                kTableRule.match(m_lines[first + 1]).hasMatch();
            const QString cell = header ? QStringLiteral("th") : QStringLiteral("td");
            QString row = QStringLiteral("<tr>");
            for (const QString& text : tableCells(m_lines[m_next]))
                row +=
                    QStringLiteral("<%1>%2</%1>").arg(cell, inlineText(text, m_prefix, m_folder));
            rows.append(row + QStringLiteral("</tr>"));
        }
        add(QStringLiteral("<table>") + rows.join(QString()) + QStringLiteral("</table>"));
    }

    // Items may be wrapped onto indented lines and parted by blank lines.
    void list() {
        QStringList items;
        while (m_next < m_lines.size()) {
            const QRegularExpressionMatch item = kListItem.match(m_lines[m_next]);
            if (!item.hasMatch())
                break;
            QString text = item.captured(1);
            // Lines that are neither blank nor the start of a block are joined onto the item with
            // a space.
            for (++m_next; !blank(m_next) && !startsBlock(m_lines[m_next]); ++m_next)
                text += QLatin1Char(' ') + m_lines[m_next].trimmed();
            items.append(QStringLiteral("<li>") + inlineText(text, m_prefix, m_folder) +
                         QStringLiteral("</li>"));
            // Blank lines are skipped only when another item follows them. Otherwise m_next stays
            // on the blank line and the list ends there.
            qsizetype after = m_next;
            while (after < m_lines.size() && blank(after))
                ++after;
            if (after < m_lines.size() && kListItem.match(m_lines[after]).hasMatch())
                m_next = after;
        }
        add(QStringLiteral("<ul>") + items.join(QString()) + QStringLiteral("</ul>"));
    }

    void paragraph() {
        QStringList text;
        // The first line is always taken, which guarantees progress. Later lines stop at a blank
        // line or at anything that starts a block.
        for (; !blank(m_next) && (text.isEmpty() || !startsBlock(m_lines[m_next])); ++m_next)
            text.append(m_lines[m_next].trimmed());
        add(QStringLiteral("<p>") + inlineText(text.join(QLatin1Char(' ')), m_prefix, m_folder) +
            QStringLiteral("</p>"));
    }

    QStringList m_lines;
    QString m_prefix;
    QString m_folder;
    qsizetype m_next = 0;
    QList<Section> m_sections;
    QSet<QString> m_ids;
};

QString page(const QString& title, const QString& body, const QString& script = QString()) {
    // A single arg() call fills %1, %2 and %3 in one pass, so a "%1" inside the body is never
    // replaced a second time. The title is escaped; the body and script go in as they are.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>%1</title>\n<style>\n"
               "body { font-family: sans-serif; max-width: 60em; margin: 1em auto; "
               "padding: 0 1em; line-height: 1.4; }\n"
               "img { max-width: 100%; }\n"
               "table { border-collapse: collapse; margin: 0.5em 0; }\n"
               "th, td { border: 1px solid #bbb; padding: 0.3em; vertical-align: top; }\n"
               "pre, code { background: #f2f2f2; }\n"
               "pre { padding: 0.5em; overflow-x: auto; }\n"
               "nav li { margin: 0.2em 0; }\n"
               "</style>\n%3</head>\n<body>\n%2</body>\n</html>\n")
        .arg(title.toHtmlEscaped(), body, script);
}

} // namespace

QString Inline(const QString& text, const QString& stripImagePrefix, const QString& pageFolder) {
    return inlineText(text, stripImagePrefix, pageFolder);
}

QList<Section> Sections(const QString& markdown, const QString& stripImagePrefix,
                        const QString& pageFolder) {
    return Reader(markdown, stripImagePrefix, pageFolder).Read();
}

// "docs/setup/audio.md" gives "setup-audio.html", and README.md gives kGuideFile. The last three
// characters are dropped whatever they are, so callers pass ".md" paths.
QString GuidePageName(const QString& repositoryPath) {
    if (repositoryPath == QLatin1String("README.md"))
        return kGuideFile;
    QString name = repositoryPath;
    if (name.startsWith(QLatin1String("docs/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.chop(3); // ".md"
    return name + QStringLiteral(".html");
}

// Any anchor is kept: "audio.md#levels" on a page in "docs" gives "docs/audio.md", then
// "audio.html#levels". Other targets are returned unchanged.
QString GuideLink(const QString& target, const QString& pageFolder) {
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? target : target.left(hash);
    if (!relative(target) || !path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
        return target;
    return GuidePageName(fromTop(path, pageFolder)) + (hash < 0 ? QString() : target.mid(hash));
}

// The pages are listed in the order they are first linked, without duplicates. The raw markdown is
// scanned, so a link written inside a code span or fence counts as well.
QStringList LinkedPages(const QString& markdown, const QString& pageFolder) {
    QStringList pages;
    for (const QRegularExpressionMatch& link : kLink.globalMatch(markdown)) {
        const QString target = link.captured(2).section(QLatin1Char('#'), 0, 0);
        if (!relative(target) || !target.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
            continue;
        const QString page = fromTop(target, pageFolder);
        if (!pages.contains(page))
            pages.append(page);
    }
    return pages;
}

// A section as the guide shows it: under its heading, which its anchor names.
QString sectionHtml(const Section& section) {
    if (section.title.isEmpty())
        return section.html;
    return QStringLiteral("<h%1 id=\"%2\">%3</h%1>\n")
               .arg(section.level)
               .arg(section.id, inlineText(section.title, QString(), QString())) +
           section.html;
}

QString Guide(const QList<Section>& sections, const QString& title) {
    QString contents = QStringLiteral("<nav id=\"contents\">\n<h2>Contents</h2>\n<ul>\n");
    QString body;
    for (const Section& section : sections) {
        if (!section.title.isEmpty())
            contents +=
                QStringLiteral("<li style=\"margin-left: %1em\"><a href=\"#%2\">%3</a></li>\n")
                    .arg(2 * (section.level - 1))
                    .arg(section.id, section.title.toHtmlEscaped());
        body += sectionHtml(section);
    }
    contents += QStringLiteral("</ul>\n</nav>\n");
    return page(title, QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>\n") +
                           contents + body);
}

// Has a link back to the guide and no contents list.
QString Document(const QList<Section>& sections, const QString& title) {
    QString body = QStringLiteral("<p><a href=\"%1\">Back to the user guide</a></p>\n")
                       .arg(kGuideFile.toHtmlEscaped());
    for (const Section& section : sections)
        body += sectionHtml(section);
    return page(title, body);
}

QString SearchPage(const QList<Page>& pages, const QString& title) {
    QJsonArray index;
    for (const Page& found : pages) {
        for (const Section& section : found.sections) {
            // Only titled sections are indexed, because only they have an anchor that a result can
            // link to.
            if (!section.title.isEmpty())
                index.append(QJsonObject{{QStringLiteral("page"), found.file},
                                         {QStringLiteral("id"), section.id},
                                         {QStringLiteral("title"), section.title},
                                         {QStringLiteral("text"), section.text}});
        }
    }
    const QString script =
        QStringLiteral(
            "<script>\n"
            "const sections = %1;\n"
            "function search(words) {\n"
            "  const wanted = words.toLowerCase().split(/\\s+/).filter(w => w.length > 0);\n"
            "  return sections.filter(s => {\n"
            "    const text = (s.title + ' ' + s.text).toLowerCase();\n"
            "    return wanted.length > 0 && wanted.every(w => text.includes(w));\n"
            "  });\n"
            "}\n"
            "function show() {\n"
            "  const list = document.getElementById('results');\n"
            "  list.textContent = '';\n"
            "  const words = document.getElementById('words').value;\n"
            "  const found = search(words);\n"
            "  for (const s of found) {\n"
            "    const item = document.createElement('li');\n"
            "    const link = document.createElement('a');\n"
            "    link.href = s.page + '#' + s.id;\n"
            "    link.textContent = s.title;\n"
            "    item.appendChild(link);\n"
            "    list.appendChild(item);\n"
            "  }\n"
            "  document.getElementById('count').textContent = words.trim() === '' ? '' :\n"
            "    found.length === 0 ? 'Nothing found.' : found.length + ' sections found.';\n"
            "}\n"
            "</script>\n")
            .arg(QString::fromUtf8(QJsonDocument(index).toJson(QJsonDocument::Compact))
                     .replace(QLatin1String("</"), QLatin1String("<\\/")));
    const QString body =
        QStringLiteral("<h1>Search: %1</h1>\n"
                       "<p><input id=\"words\" type=\"search\" size=\"40\" autofocus "
                       "oninput=\"show()\" placeholder=\"Words to look for\"> "
                       "<a href=\"%2\">Contents</a></p>\n"
                       "<p id=\"count\"></p>\n<ul id=\"results\"></ul>\n")
            .arg(title.toHtmlEscaped(), kGuideFile.toHtmlEscaped());
    return page(QStringLiteral("Search: ") + title, body, script);
}

} // namespace UserGuideHtml
