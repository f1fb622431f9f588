/*
 * Turns a CartRecord into name/value pairs and back. Stored always puts File first, leaves out
 * empty texts and zero numbers, and adds one ActionN entry of "line,state" per action. Record
 * matches names without regard to case and takes the first value of each field. Names that are not
 * fields are read as actions when they start with the prefix, and skipped otherwise.
 */
#include "CartRecordValues.h"

#include <array>
#include <bitset>

namespace {

const QString kActionPrefix = QStringLiteral("Action");

// Zero gives an empty text, so Stored leaves the value out; other values keep 9 significant
// digits, e.g. 12.5 gives "12.5".
QString number(double value) {
    return value == 0.0 ? QString() : QString::number(value, 'g', 9);
}

enum Field {
    kFile,
    kTitle,
    kExtra1,
    kExtra2,
    kIntroEnd,
    kExtro,
    kEndType,
    kLinkedCarts,
    kStartCommand,
    kValue1,
    kBackColour,
    kForeColour,
    kFields
};

const std::array<QLatin1String, kFields> kNames{
    QLatin1String("File"),    QLatin1String("Title"),       QLatin1String("Extra1"),
    QLatin1String("Extra2"),  QLatin1String("IntroEnd"),    QLatin1String("Extro"),
    QLatin1String("EndType"), QLatin1String("LinkedCarts"), QLatin1String("StartCommand"),
    QLatin1String("Value1"),  QLatin1String("BackColour"),  QLatin1String("ForeColour")};

int fieldOf(const QString& name) {
    for (int field = 0; field < kFields; ++field) {
        if (name.compare(kNames[size_t(field)], Qt::CaseInsensitive) == 0)
            return field;
    }
    // kFields means the name is no field.
    return kFields;
}

void setField(CartRecord& record, int field, const QString& value) {
    switch (field) {
    case kFile:
        record.File = value;
        break;
    case kTitle:
        record.Title = value;
        break;
    case kExtra1:
        record.ExtraText1 = value;
        break;
    case kExtra2:
        record.ExtraText2 = value;
        break;
    case kIntroEnd:
        // toFloat and toInt give 0 for text that is not a number.
        record.IntroEnd = value.toFloat();
        break;
    case kExtro:
        record.ExtroPoint = value.toFloat();
        break;
    case kEndType:
        record.EndType = value.toInt();
        break;
    case kLinkedCarts:
        record.LinkedCarts = value;
        break;
    case kStartCommand:
        record.StartCommand = value;
        break;
    case kValue1:
        record.Value1 = value.toFloat();
        break;
    case kBackColour:
        record.BackColour = value.toUInt();
        break;
    case kForeColour:
        record.ForeColour = value.toUInt();
        break;
    default:
        break;
    }
}

} // namespace

namespace CartRecordValues {

NamedValues Stored(const CartRecord& record) {
    NamedValues values{{kNames[kFile], record.File}};
    const auto put = [&](Field field, const QString& value) {
        if (!value.isEmpty())
            values.append({kNames[field], value});
    };
    put(kTitle, record.Title);
    put(kExtra1, record.ExtraText1);
    put(kExtra2, record.ExtraText2);
    put(kIntroEnd, number(record.IntroEnd));
    put(kExtro, number(record.ExtroPoint));
    put(kEndType, number(record.EndType));
    put(kLinkedCarts, record.LinkedCarts);
    put(kStartCommand, record.StartCommand);
    put(kValue1, number(record.Value1));
    put(kBackColour, number(record.BackColour));
    put(kForeColour, number(record.ForeColour));
    for (auto it = record.Actions.cbegin(); it != record.Actions.cend(); ++it)
        values.append({kActionPrefix + QString::number(it.key()),
                       QStringLiteral("%1,%2").arg(it->HardwareLine).arg(it->State)});
    return values;
}

CartRecord Record(const QString& reference, const NamedValues& values) {
    CartRecord record;
    record.Reference = reference;
    // Marks fields already read, so a repeated name after the first is ignored.
    std::bitset<kFields> set;
    for (const auto& [name, value] : values) {
        const int field = fieldOf(name);
        if (field < kFields && !set.test(size_t(field))) {
            set.set(size_t(field));
            setField(record, field, value);
        }
        // Field names never reach the action parse, even one that starts with the prefix.
        if (field < kFields || !name.startsWith(kActionPrefix, Qt::CaseInsensitive))
            continue;
        const QStringList parts = value.split(QLatin1Char(','));
        // A value that does not split into exactly two parts is dropped; a later entry of the same
        // action number replaces an earlier one. A number that does not parse becomes 0.
        if (parts.size() == 2)
            record.Actions.insert(name.mid(kActionPrefix.size()).toInt(),
                                  {parts[0].trimmed().toInt(), parts[1].trimmed().toInt()});
    }
    return record;
}

} // namespace CartRecordValues
