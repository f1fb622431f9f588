#pragma once

#include "CartRecord.h"

#include <QList>
#include <QPair>

// A cart's record as named values, as the catalogue's sections and the packages' record text
// hold it.
namespace CartRecordValues {

using NamedValues = QList<QPair<QString, QString>>;

// What is kept of a record, by name: the file always, other values only when not empty.
NamedValues Stored(const CartRecord& record);
// The record of the reference from its values. Names match regardless of case; the first of a
// name counts.
CartRecord Record(const QString& reference, const NamedValues& values);

} // namespace CartRecordValues
