#include "cTextFieldSource.h"

#include "cHtmlText.h"

#include <numeric>

cTextFieldSource::cTextFieldSource(QString source) : m_source(std::move(source)) {}

cTextFieldSource::~cTextFieldSource() = default;

// Each occurrence becomes one blank, as QString::replace makes it; positions inside an
// occurrence stand after that blank.
void cTextFieldSource::blankOut(Prepared& prepared, const QString& item) {
    const QString& text = prepared.text;
    QString out;
    out.reserve(text.size());
    std::vector<qsizetype> moved(size_t(text.size()) + 1);
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype hit = text.indexOf(item, from, Qt::CaseInsensitive);
        if (hit < 0)
            hit = text.size();
        for (qsizetype k = from; k < hit; ++k)
            moved[size_t(k)] = out.size() + (k - from);
        out += QStringView(text).mid(from, hit - from);
        if (hit == text.size())
            break;
        moved[size_t(hit)] = out.size();
        out += QLatin1Char(' ');
        for (qsizetype k = hit + 1; k < hit + item.size(); ++k)
            moved[size_t(k)] = out.size();
        from = hit + item.size();
    }
    moved[size_t(text.size())] = out.size();
    for (qsizetype& position : prepared.at)
        position = moved[size_t(position)];
    prepared.text = std::move(out);
}

cTextFieldSource::Prepared& cTextFieldSource::prepared(const QStringList& blanked) {
    const auto known = m_prepared.find(blanked);
    if (known != m_prepared.end())
        return known->second;
    Prepared& made = m_prepared[blanked];
    made.text = m_source;
    made.at.resize(size_t(m_source.size()) + 1);
    std::iota(made.at.begin(), made.at.end(), qsizetype{0});
    for (const QString& item : blanked) {
        if (!item.isEmpty())
            blankOut(made, item);
    }
    made.closings.assign(size_t(made.text.size()) + 1, 0);
    for (qsizetype i = 0; i < made.text.size(); ++i) {
        const bool opens = made.text[i] == QLatin1Char('<') && i + 1 < made.text.size() &&
                           made.text[i + 1] == QLatin1Char('/');
        made.closings[size_t(i) + 1] = made.closings[size_t(i)] + (opens ? 1 : 0);
    }
    return made;
}

QString cTextFieldSource::Cleaned(qsizetype from, qsizetype to, const QStringList& blanked) {
    Prepared& ready = prepared(blanked);
    const qsizetype start = ready.at[size_t(from)];
    const qsizetype end = ready.at[size_t(to)];
    if (!blanked.isEmpty()) {
        // Texts are blanked in the field as it was cut: one that crosses the field's edge is no
        // text of the field. The source blanked as a whole serves only where it left the field
        // as blanking the field alone does.
        QString field = m_source.mid(from, to - from);
        for (const QString& item : blanked)
            field.replace(item, QStringLiteral(" "), Qt::CaseInsensitive);
        if (QStringView(ready.text).mid(start, end - start) != field)
            return field.contains(QLatin1String("</")) ? cHtmlText::PlainText(field) : field;
    }
    // A "</" that starts at least two characters before the end lies wholly inside.
    const bool html =
        end - start >= 2 && ready.closings[size_t(end) - 1] > ready.closings[size_t(start)];
    if (!html)
        return ready.text.mid(start, end - start);
    if (!ready.html)
        ready.html = std::make_unique<cHtmlText>(ready.text);
    return ready.html->TextOf(start, end);
}
