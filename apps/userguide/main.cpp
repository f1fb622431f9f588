// Writes the user guide and its search page from the README:
//   TavrinUserGuide <README.md> <output folder>
#include "UserGuideHtml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString kTitle = QStringLiteral("Tavrin Network User Guide");
const QString kGuide = QStringLiteral("TavrinNetwork.html");
const QString kSearch = QStringLiteral("TavrinNetworkSearch.html");

bool write(const QString& path, const QString& text) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 3) {
        errors << "usage: TavrinUserGuide <README.md> <output folder>\n";
        return 2;
    }
    QFile readme(arguments[1]);
    if (!readme.open(QIODevice::ReadOnly)) {
        errors << "cannot read " << arguments[1] << ": " << readme.errorString() << "\n";
        return 1;
    }
    const QList<UserGuideHtml::Section> sections =
        UserGuideHtml::Sections(QString::fromUtf8(readme.readAll()), QStringLiteral("docs/"));
    const QString folder = arguments[2];
    if (!QDir().mkpath(folder) ||
        !write(folder + QLatin1Char('/') + kGuide, UserGuideHtml::Guide(sections, kTitle)) ||
        !write(folder + QLatin1Char('/') + kSearch,
               UserGuideHtml::SearchPage(sections, kTitle, kGuide))) {
        errors << "cannot write the user guide into " << folder << "\n";
        return 1;
    }
    return 0;
}
