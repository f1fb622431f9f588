/*
 * Serves the cart wall's output formats, builds export file names from a pattern, and runs the
 * global settings dialog. Each output format index keeps its own text setting in the catalogue's
 * store settings. That format is made the first time it is asked for and then reused, and every
 * change it makes is written straight back to the catalogue.
 */
#include "cCartWall.h"

#include "cCartWallSettingsDialog.h"

#include <QRegularExpression>

namespace {

// Index 2 gives the key OutputFormat2, so each index has a setting of its own.
QString formatKey(int index) {
    return QStringLiteral("OutputFormat%1").arg(index);
}

} // namespace

cCartWall::cCartWall(std::shared_ptr<cCartCatalogue> catalogue)
    : m_catalogue(std::move(catalogue)) {}

IAudioFormat* cCartWall::OutputFormat(int index) {
    // operator[] inserts an empty pointer the first time an index is asked for. The format is then
    // built once, and later calls return the same object.
    auto& format = m_formats[index];
    if (!format) {
        const QString key = formatKey(index);
        format =
            std::make_unique<cAudioFormat>(m_catalogue->StoreSetting(key, QString()),
                                           [catalogue = m_catalogue, key](const QString& text) {
                                               catalogue->WriteStoreSetting(key, text);
                                           });
    }
    return format.get();
}

QString cCartWall::MakeExportName(const IHDItem& item, const QString& filenameFormat) const {
    QString name = filenameFormat.trimmed();
    if (name.isEmpty())
        return item.Reference();
    name.replace(QLatin1String("<REF>"), item.Reference(), Qt::CaseInsensitive);
    name.replace(QLatin1String("<TITLE>"), item.Title(), Qt::CaseInsensitive);
    // The name lands in a folder: nothing in it may lead elsewhere.
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|]|\.\.)"));
    // For example, the pattern "<REF> <title>/a..b" for cart 0042 titled Jingle gives "0042
    // Jingle_a_b".
    return name.replace(unsafe, QStringLiteral("_"));
}

bool cCartWall::ShowGlobalSettings(quint32 backColour) {
    cCartWallSettingsDialog dialog(*OutputFormat(0), backColour);
    // Apply runs only after OK. The result is true only when the chosen format text differs from
    // the one first shown and was written.
    return dialog.exec() == QDialog::Accepted && dialog.Apply();
}
