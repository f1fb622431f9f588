// Writes the user guide, the pages of the repository it links to and its search page from the
// README:
//   TavrinUserGuide <README.md> <output folder>
#include "UserGuideHtml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString kTitle = QStringLiteral("Tavrin Network User Guide");
const QString kSearch = QStringLiteral("TavrinNetworkSearch.html");
const QString kReadme = QStringLiteral("README.md");

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves any earlier file as it was; each step that fails short-circuits to false.
bool write(const QString& path, const QString& text) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

// QFileInfo("README.md").path() is ".", which becomes an empty folder as Sections and LinkedPages
// expect for the README; "docs/files.md" gives "docs".
QString folderOf(const QString& repositoryPath) {
    const QString folder = QFileInfo(repositoryPath).path();
    return folder == QLatin1String(".") ? QString() : folder;
}

// A page's title: its first heading, else its name.
QString titleOf(const QList<UserGuideHtml::Section>& sections, const QString& repositoryPath) {
    for (const UserGuideHtml::Section& section : sections) {
        if (!section.title.isEmpty())
            return section.title;
    }
    return repositoryPath;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream errors(stderr);
    // Exit status 2 for a wrong call, 1 for any read or write that fails.
    if (arguments.size() != 3) {
        errors << "usage: TavrinUserGuide <README.md> <output folder>\n";
        return 2;
    }
    // Linked pages are paths from the repository's top, which is taken to be the README's folder.
    const QDir top = QFileInfo(arguments[1]).absoluteDir();
    const QString folder = arguments[2];
    if (!QDir().mkpath(folder)) {
        errors << "cannot make " << folder << "\n";
        return 1;
    }
    // The README, then every page it links to, and the pages they link to, each once.
    QList<UserGuideHtml::Page> pages;
    // toWrite is both the queue and the set of pages already seen, so a cycle of links ends.
    QStringList toWrite{kReadme};
    // An index rather than a range-for, because pages append to toWrite while the loop runs.
    for (qsizetype next = 0; next < toWrite.size(); ++next) {
        const QString path = toWrite[next];
        // The first page is read from the path given, whatever its name, and every later page from
        // under top.
        QFile source(next == 0 ? arguments[1] : top.filePath(path));
        if (!source.open(QIODevice::ReadOnly)) {
            errors << "cannot read " << source.fileName() << ": " << source.errorString() << "\n";
            return 1;
        }
        const QString markdown = QString::fromUtf8(source.readAll());
        const QList<UserGuideHtml::Section> sections =
            UserGuideHtml::Sections(markdown, QStringLiteral("docs/"), folderOf(path));
        const QString file = UserGuideHtml::GuidePageName(path);
        // Only the README becomes the guide under kTitle; other pages are titled by titleOf.
        const QString html = next == 0 ? UserGuideHtml::Guide(sections, kTitle)
                                       : UserGuideHtml::Document(sections, titleOf(sections, path));
        if (!write(folder + QLatin1Char('/') + file, html)) {
            errors << "cannot write " << file << " into " << folder << "\n";
            return 1;
        }
        pages.append({file, sections});
        for (const QString& linked : UserGuideHtml::LinkedPages(markdown, folderOf(path))) {
            if (!toWrite.contains(linked))
                toWrite.append(linked);
        }
    }
    // The search page comes last, as it indexes the sections of every page written before it.
    if (!write(folder + QLatin1Char('/') + kSearch, UserGuideHtml::SearchPage(pages, kTitle))) {
        errors << "cannot write the search page into " << folder << "\n";
        return 1;
    }
    return 0;
}
