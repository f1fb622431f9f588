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

CartRecord readRecord(const IniFile& ini, const QString& section) {
    CartRecord record;
    record.Reference = section;
    const auto text = [&](const char* key) { return ini.readString(section, QLatin1String(key)); };
    record.File = text("File");
    record.Title = text("Title");
    record.ExtraText1 = text("Extra1");
    record.ExtraText2 = text("Extra2");
    record.IntroEnd = text("IntroEnd").toFloat();
    record.ExtroPoint = text("Extro").toFloat();
    record.EndType = ini.readInt(section, QStringLiteral("EndType"), 0);
    record.LinkedCarts = text("LinkedCarts");
    record.StartCommand = text("StartCommand");
    record.Value1 = text("Value1").toFloat();
    record.BackColour = text("BackColour").toUInt();
    record.ForeColour = text("ForeColour").toUInt();
    for (const auto& [key, value] : ini.keyValues(section)) {
        if (!key.startsWith(kActionPrefix, Qt::CaseInsensitive))
            continue;
        const QStringList parts = value.split(QLatin1Char(','));
        if (parts.size() == 2)
            record.Actions.insert(key.mid(kActionPrefix.size()).toInt(),
                                  {parts[0].trimmed().toInt(), parts[1].trimmed().toInt()});
    }
    return record;
}

void writeRecord(IniFile& ini, const CartRecord& record) {
    const QString& section = record.Reference;
    ini.deleteSection(section);
    const auto put = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            ini.writeString(section, QLatin1String(key), value);
    };
    ini.writeString(section, QStringLiteral("File"), record.File);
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
        ini.writeString(section, kActionPrefix + QString::number(it.key()),
                        QStringLiteral("%1,%2").arg(it->HardwareLine).arg(it->State));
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

bool cCartCatalogue::Store(const CartRecord& record) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    if (!ini.load())
        return false;
    writeRecord(ini, record);
    m_loadedSize = -2; // read again on the next look-up
    return ini.save();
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
    AttributeText::Append(text, QStringLiteral("File"), record.File);
    AttributeText::Append(text, QStringLiteral("Title"), record.Title);
    AttributeText::Append(text, QStringLiteral("Extra1"), record.ExtraText1);
    AttributeText::Append(text, QStringLiteral("Extra2"), record.ExtraText2);
    AttributeText::Append(text, QStringLiteral("IntroEnd"), record.IntroEnd);
    AttributeText::Append(text, QStringLiteral("Extro"), record.ExtroPoint);
    AttributeText::Append(text, QStringLiteral("EndType"), record.EndType);
    AttributeText::Append(text, QStringLiteral("LinkedCarts"), record.LinkedCarts);
    AttributeText::Append(text, QStringLiteral("StartCommand"), record.StartCommand);
    AttributeText::Append(text, QStringLiteral("Value1"), record.Value1);
    for (auto it = record.Actions.cbegin(); it != record.Actions.cend(); ++it)
        AttributeText::Append(text, kActionPrefix + QString::number(it.key()),
                              QStringLiteral("%1,%2").arg(it->HardwareLine).arg(it->State));
    return text;
}

CartRecord cCartCatalogue::FromText(const QString& text, const QString& reference) {
    const auto attributes = AttributeText::Parse(text);
    const auto value = [&](const char* name) {
        return AttributeText::Value(attributes, QLatin1String(name));
    };
    CartRecord record;
    record.Reference = reference;
    record.File = value("File");
    record.Title = value("Title");
    record.ExtraText1 = value("Extra1");
    record.ExtraText2 = value("Extra2");
    record.IntroEnd = value("IntroEnd").toFloat();
    record.ExtroPoint = value("Extro").toFloat();
    record.EndType = value("EndType").toInt();
    record.LinkedCarts = value("LinkedCarts");
    record.StartCommand = value("StartCommand");
    record.Value1 = value("Value1").toFloat();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QStringList parts = it.value().split(QLatin1Char(','));
        if (it.key().startsWith(kActionPrefix.toLower()) && parts.size() == 2)
            record.Actions.insert(it.key().mid(kActionPrefix.size()).toInt(),
                                  {parts[0].toInt(), parts[1].toInt()});
    }
    return record;
}
