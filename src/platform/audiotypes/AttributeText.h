#pragma once

#include <QHash>
#include <QString>

// The text form of items: blank-separated name=value attributes whose values are
// percent-encoded, so that they hold no blank, comma or equals sign.
namespace AttributeText {

void Append(QString& text, const QString& name, const QString& value);
void Append(QString& text, const QString& name, double value);
// Names are matched regardless of case; later attributes win.
QHash<QString, QString> Parse(const QString& text);
QString Value(const QHash<QString, QString>& attributes, const QString& name);
double Number(const QHash<QString, QString>& attributes, const QString& name);

} // namespace AttributeText
