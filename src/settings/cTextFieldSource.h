#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class cHtmlText;

// One source text that many fields are cut from in one read. It is made ready once for each list
// of texts that fields blank out, and made plain text once where a stretch holds HTML; a field's
// stretch then takes its cleaned-up text from there instead of converting the stretch again.
class cTextFieldSource {
public:
    explicit cTextFieldSource(QString source);
    ~cTextFieldSource();
    cTextFieldSource(const cTextFieldSource&) = delete;
    cTextFieldSource& operator=(const cTextFieldSource&) = delete;

    const QString& Source() const { return m_source; }
    // The stretch from..to of the source with every text of blanked (escapes expanded) that
    // lies in it replaced by one blank, as plain text when that holds "</".
    QString Cleaned(qsizetype from, qsizetype to, const QStringList& blanked);
    // Finished field values by whatever key their reader gives them.
    QHash<QString, QString>& Values() { return m_values; }

private:
    struct Prepared {
        QString text;                    // the source with the texts blanked
        std::vector<qsizetype> at;       // where each position of the source stands in text
        std::vector<qsizetype> closings; // how many "</" start before each position of text
        std::unique_ptr<cHtmlText> html; // made when a stretch first needs it
    };
    Prepared& prepared(const QStringList& blanked);
    static void blankOut(Prepared& prepared, const QString& item);

    QString m_source;
    std::map<QStringList, Prepared> m_prepared;
    QHash<QString, QString> m_values;
};
