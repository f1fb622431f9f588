#include "cCartCatalogue.h"

#include "AttributeText.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kStoreSection = QStringLiteral("Store");
const QString kActionPrefix = QStringLiteral("Action");

QString number(double value) {
    return value == 0.0 ? QString() : QString::number(value, 'g', 9);
}

using NamedValues = QList<QPair<QString, QString>>;

// What is kept of a record, by name: the file always, other values only when not empty.
NamedValues storedValues(const CartRecord& record) {
    NamedValues values{{QStringLiteral("File"), record.File}};
    const auto put = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            values.append({QLatin1String(key), value});
    };
    put("Title", record.Title);
    put("Extra1", record.ExtraText1);
    put("Extra2", record.ExtraText2);
    put("IntroEnd", number(record.IntroEnd));
    put("Extro", number(record.ExtroPoint));
    put("EndType", number(record.EndType));
    put("LinkedCarts", record.LinkedCarts);
    put("StartCommand", record.StartCommand);
    put("Value1", number(record.Value1));
    put("BackColour", number(record.BackColour));
    put("ForeColour", number(record.ForeColour));
    for (auto it = record.Actions.cbegin(); it != record.Actions.cend(); ++it)
        values.append({kActionPrefix + QString::number(it.key()),
                       QStringLiteral("%1,%2").arg(it->HardwareLine).arg(it->State)});
    return values;
}

// Names match regardless of case; the first of a name counts.
CartRecord recordFrom(const QString& reference, const NamedValues& values) {
    QHash<QString, QString> byName;
    for (const auto& [name, value] : values) {
        if (!byName.contains(name.toLower()))
            byName.insert(name.toLower(), value);
    }
    const auto text = [&](const char* name) {
        return byName.value(QLatin1String(name).toString().toLower());
    };
    CartRecord record;
    record.Reference = reference;
    record.File = text("File");
    record.Title = text("Title");
    record.ExtraText1 = text("Extra1");
    record.ExtraText2 = text("Extra2");
    record.IntroEnd = text("IntroEnd").toFloat();
    record.ExtroPoint = text("Extro").toFloat();
    record.EndType = text("EndType").toInt();
    record.LinkedCarts = text("LinkedCarts");
    record.StartCommand = text("StartCommand");
    record.Value1 = text("Value1").toFloat();
    record.BackColour = text("BackColour").toUInt();
    record.ForeColour = text("ForeColour").toUInt();
    for (const auto& [name, value] : values) {
        const QStringList parts = value.split(QLatin1Char(','));
        if (name.startsWith(kActionPrefix, Qt::CaseInsensitive) && parts.size() == 2)
            record.Actions.insert(name.mid(kActionPrefix.size()).toInt(),
                                  {parts[0].trimmed().toInt(), parts[1].trimmed().toInt()});
    }
    return record;
}

CartRecord readRecord(const IniFile& ini, const QString& section) {
    return recordFrom(section, ini.keyValues(section));
}

void writeRecord(IniFile& ini, const CartRecord& record) {
    ini.deleteSection(record.Reference);
    for (const auto& [name, value] : storedValues(record))
        ini.writeString(record.Reference, name, value);
}

} // namespace

cCartCatalogue::cCartCatalogue(QString path) : m_path(std::move(path)) {}

void cCartCatalogue::refresh() const {
    const QFileInfo file(m_path);
    const qint64 size = file.exists() ? file.size() : -1;
    const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
    if (size == m_loadedSize && modified == m_loadedModified)
        return;
    IniFile ini(m_path);
    ini.load();
    m_records.clear();
    for (const QString& section : ini.sectionNames()) {
        if (section.compare(kStoreSection, Qt::CaseInsensitive) != 0 &&
            !m_records.contains(section))
            m_records.insert(section, readRecord(ini, section));
    }
    m_loadedSize = size;
    m_loadedModified = modified;
}

std::optional<CartRecord> cCartCatalogue::Record(const QString& reference) const {
    refresh();
    const auto it = m_records.constFind(reference);
    if (it == m_records.cend())
        return std::nullopt;
    return *it;
}

bool cCartCatalogue::Contains(const QString& reference) const {
    refresh();
    return m_records.contains(reference);
}

QList<CartRecord> cCartCatalogue::Records() const {
    refresh();
    return m_records.values();
}

bool cCartCatalogue::Store(const CartRecord& record) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    if (!ini.load())
        return false;
    writeRecord(ini, record);
    m_loadedSize = -2; // read again on the next look-up
    return ini.save();
}

bool cCartCatalogue::StoreInto(FileReplacement& replacement, const CartRecord& record,
                               const QString& removedReference) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    if (!ini.load())
        return false;
    writeRecord(ini, record);
    if (!removedReference.isEmpty())
        ini.deleteSection(removedReference);
    m_loadedSize = -2;
    return ini.saveInto(replacement);
}

bool cCartCatalogue::Remove(const QString& reference) {
    IniFile ini(m_path);
    if (!ini.load() || !ini.hasSection(reference))
        return false;
    ini.deleteSection(reference);
    m_loadedSize = -2;
    return ini.save();
}

bool cCartCatalogue::WriteValue(const QString& reference, const QString& key,
                                const QString& value) {
    IniFile ini(m_path);
    if (!ini.load() || !ini.hasSection(reference))
        return false;
    ini.writeString(reference, key, value);
    m_loadedSize = -2;
    return ini.save();
}

QString cCartCatalogue::StoreSetting(const QString& key, const QString& defaultValue) const {
    IniFile ini(m_path);
    ini.load();
    return ini.readString(kStoreSection, key, defaultValue);
}

bool cCartCatalogue::WriteStoreSetting(const QString& key, const QString& value) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    if (!ini.load())
        return false;
    ini.writeString(kStoreSection, key, value);
    m_loadedSize = -2;
    return ini.save();
}

QString cCartCatalogue::ToText(const CartRecord& record) {
    QString text;
    for (const auto& [name, value] : storedValues(record))
        AttributeText::Append(text, name, value);
    return text;
}

CartRecord cCartCatalogue::FromText(const QString& text, const QString& reference) {
    const QHash<QString, QString> attributes = AttributeText::Parse(text);
    NamedValues values;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        values.append({it.key(), it.value()});
    return recordFrom(reference, values);
}
