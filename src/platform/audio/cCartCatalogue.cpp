#include "cCartCatalogue.h"

#include "AttributeText.h"
#include "CartRecordValues.h"
#include "FileReplacement.h"
#include "IniFile.h"
#include "LargePages.h"
#include "LogSink.h"
#include "cCartListingSignal.h"

#include <QFile>

#include <mutex>

namespace {

const QString kStoreSection = QStringLiteral("Store");

std::mutex earlyReadsGuard;

// Room in memory for the catalogue to grow by changes without being moved: a move is a copy of
// the whole file, in fresh pages.
qint64 growthRoom(qint64 size) {
    return size / 8 + 64 * 1024;
}

std::optional<QByteArray> plainRead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    QByteArray bytes;
    bytes.reserve(size + growthRoom(size));
    LargePages::Advise(bytes.data(), size_t(bytes.capacity()));
    bytes.resize(size);
    const qint64 read = file.read(bytes.data(), size);
    if (read < 0 || file.error() != QFileDevice::NoError)
        return std::nullopt;
    bytes.resize(read); // another program shortened it meanwhile: its stamp tells
    return bytes;
}

WatchedFile::Reader& fileReader() {
    static WatchedFile::Reader reader = plainRead;
    return reader;
}

// Every value or none: a value the file cannot hold refuses the whole record.
bool writeRecord(IniFile& ini, const CartRecord& record) {
    ini.deleteSection(record.Reference);
    bool written = true;
    for (const auto& [name, value] : CartRecordValues::Stored(record))
        written = ini.writeString(record.Reference, name, value) && written;
    return written;
}

} // namespace

WatchedFile::Reader cCartCatalogue::SetFileReader(WatchedFile::Reader reader) {
    return std::exchange(fileReader(), reader ? std::move(reader) : plainRead);
}

CatalogueReadAhead::ListCarts& cCartCatalogue::listingStep() {
    static CatalogueReadAhead::ListCarts step = &cCartCatalogue::listingOf;
    return step;
}

CatalogueReadAhead::ListCarts cCartCatalogue::SetListingStep(CatalogueReadAhead::ListCarts list) {
    return std::exchange(listingStep(),
                         list ? std::move(list) : CatalogueReadAhead::ListCarts(&listingOf));
}

cCartCatalogue::cCartCatalogue(QString path)
    : m_path(std::move(path)),
      m_file(m_path, [](const QString& file) { return fileReader()(file); }),
      m_listingSignal(std::make_unique<cCartListingSignal>()) {
    adopt(takeEarlyRead(m_path));
}

// A read ahead still going is let go, not waited for: a program that ends during the first read
// of a large catalogue ends at once.
cCartCatalogue::~cCartCatalogue() = default;

void cCartCatalogue::ReadAhead() {
    if (m_readAhead || m_text.SectionCount() > 0)
        return;
    adopt(readAheadOf(m_path));
}

std::unique_ptr<CatalogueReadAhead> cCartCatalogue::readAheadOf(const QString& path) {
    return std::make_unique<CatalogueReadAhead>(WatchedFile(path, fileReader()),
                                                &cCartCatalogue::readText, listingStep());
}

// Once its carts are listed the read is taken in on this thread, at its next turn, without
// a question having to wait for it: a listing that did not wait learns of it by the signal.
// Who waits for its text learns of that by the signal too.
void cCartCatalogue::adopt(std::unique_ptr<CatalogueReadAhead> read) {
    m_readAhead = std::move(read);
    if (!m_readAhead)
        return;
    cCartListingSignal* const signal = m_listingSignal.get();
    m_readAhead->WhenTextRead([signal] {
        QMetaObject::invokeMethod(
            signal, [signal] { emit signal->AnswersAtOnce(); }, Qt::QueuedConnection);
    });
    m_readAhead->WhenListed([this, signal] {
        QMetaObject::invokeMethod(
            signal,
            [this] {
                if (m_readAhead && m_readAhead->Listed())
                    takeReadAhead();
            },
            Qt::QueuedConnection);
    });
}

// One never taken is let go at exit, as a catalogue lets its own go.
std::map<QString, std::unique_ptr<CatalogueReadAhead>>& cCartCatalogue::earlyReads() {
    static std::map<QString, std::unique_ptr<CatalogueReadAhead>> reads;
    return reads;
}

void cCartCatalogue::ReadAheadAt(const QString& path) {
    const std::lock_guard lock(earlyReadsGuard);
    if (!earlyReads().contains(path))
        earlyReads().emplace(path, readAheadOf(path));
}

// Nothing when no read of the path was begun: the catalogue reads at its first question.
std::unique_ptr<CatalogueReadAhead> cCartCatalogue::takeEarlyRead(const QString& path) {
    const std::lock_guard lock(earlyReadsGuard);
    const auto read = earlyReads().find(path);
    if (read == earlyReads().end())
        return nullptr;
    std::unique_ptr<CatalogueReadAhead> taken = std::move(read->second);
    earlyReads().erase(read);
    return taken;
}

// These touch nothing of a catalogue: a read ahead makes them on its own thread.
CatalogueText cCartCatalogue::readText(WatchedFile file) {
    const std::optional<QByteArray> bytes = file.Read();
    CatalogueText read{std::move(file), bytes.has_value(), IniText(), {}};
    read.Text.Load(bytes.value_or(QByteArray()));
    read.Settings = settingsOf(read.Text);
    return read;
}

CatalogueContents cCartCatalogue::readWhole(WatchedFile file) {
    CatalogueContents contents{readText(std::move(file)), {}};
    contents.Carts = listingOf(contents.Read.Text);
    return contents;
}

void cCartCatalogue::take(CatalogueContents contents) const {
    m_file = std::move(contents.Read.File);
    m_readable = contents.Read.Readable;
    m_text = std::move(contents.Read.Text);
    m_carts.Assign(std::move(contents.Carts));
    m_storeSettings = std::move(contents.Read.Settings);
    m_uncommittedSinceNs.reset();
    m_listingSignal->Post();
}

// Nothing when no read is going on: a question took it in already.
void cCartCatalogue::takeReadAhead() const {
    if (m_readAhead)
        take(std::exchange(m_readAhead, nullptr)->Take());
}

bool cCartCatalogue::ListingReady() const {
    return !m_readAhead || m_readAhead->Listed();
}

bool cCartCatalogue::AnswersAtOnce() const {
    return !m_readAhead || m_readAhead->TextRead();
}

// The first read's text while its carts are still being listed and the file still holds it;
// nothing otherwise, and the question then looks at the file as any other does.
const CatalogueText* cCartCatalogue::textBeforeListed() const {
    return m_readAhead && !m_readAhead->Listed() ? m_readAhead->TextHeld() : nullptr;
}

// Once read, the file is read again as a change of what is held: only the bytes that changed
// come into memory anew.
void cCartCatalogue::refresh() const {
    takeReadAhead();
    if (m_file.Holds(m_text.Bytes()))
        return;
    if (!m_readable) {
        take(readWhole(m_file));
        return;
    }
    m_uncommittedSinceNs.reset();
    const quint64 version = m_carts.Version();
    const std::optional<ContentChange> change = m_file.ReadChange(m_text.Bytes());
    m_readable = change.has_value();
    follow(m_text.Reload(change.value_or(ContentChange{})));
    if (m_carts.Version() != version)
        m_listingSignal->Post();
}

bool cCartCatalogue::isStoreSection(const QString& name) {
    return QStringView(name).trimmed().compare(kStoreSection, Qt::CaseInsensitive) == 0;
}

// Another program's change is followed section by section where the text can tell which ones
// changed; otherwise every cart is listed anew.
void cCartCatalogue::follow(const std::optional<QList<IniText::NameChange>>& changes) const {
    if (!changes) {
        m_carts.Assign(listingOf(m_text));
        m_storeSettings = settingsOf(m_text);
        return;
    }
    for (const IniText::NameChange& change : *changes)
        follow(change.Key, change.NameBefore);
}

// Of each cart only its reference and title are kept: its record is read from its section when
// asked for. Put in order here, on the read's own thread where there is one.
std::vector<CartListing> cCartCatalogue::listingOf(const IniText& text) {
    std::vector<CartListing> carts;
    // Room for carts added later, so that the next one does not move them all.
    carts.reserve(size_t(text.SectionCount() + text.SectionCount() / 8 + 16));
    text.ForEachSectionValue(u"Title", [&](const QString& name, const QString& title) {
        if (!isStoreSection(name))
            carts.push_back({name, title});
    });
    return CartIndex::InOrder(std::move(carts));
}

QHash<QString, QString> cCartCatalogue::settingsOf(const IniText& text) {
    QHash<QString, QString> settings;
    for (const auto& [key, value] : text.Find(kStoreSection).value_or(IniText::Section{}).Values) {
        const QString name = text.NameKey(key);
        if (!settings.contains(name))
            settings.insert(name, value);
    }
    return settings;
}

// The carts and settings follow a change of one section.
void cCartCatalogue::follow(const QString& section,
                            const std::optional<QString>& nameBefore) const {
    const std::optional<IniText::Section> now = m_text.Find(section);
    if (isStoreSection(section)) {
        m_storeSettings = settingsOf(m_text);
        return;
    }
    if (nameBefore && (!now || now->Name != *nameBefore))
        m_carts.Erase(*nameBefore);
    if (now)
        m_carts.Put({now->Name, CartRecordValues::Record(now->Name, now->Values).Title});
}

// The file is looked at once before a change, not between its steps: what a step changed is in
// memory only until the change is saved. A file that could not be read, or that is in a form that
// these files never take, is never written over: the change is refused and said.
bool cCartCatalogue::readyToChange() {
    refresh();
    const QString unreadable = m_readable ? IniFile::unreadableForm(m_text.Bytes())
                                          : QStringLiteral("it could not be read");
    if (unreadable.isEmpty())
        return true;
    LogSink::Write(QStringLiteral("'%1' cannot be read: %2; the change is refused, and nothing is "
                                  "written into it")
                       .arg(m_path, unreadable));
    return false;
}

bool cCartCatalogue::change(const QString& section, const std::function<bool(IniText&)>& edit) {
    const std::optional<IniText::Section> before = m_text.Find(section);
    if (!edit(m_text))
        return false;
    const quint64 version = m_carts.Version();
    follow(section, before ? std::optional<QString>(before->Name) : std::nullopt);
    if (m_carts.Version() != version)
        m_listingSignal->Post();
    return true;
}

// A change is made as the settings files' are: under the file's change lock, which another
// process's change takes too, on what the file holds then, and put in place by the replacement
// while the lock is held. A change the lock is not had for is refused: the lock's holder would
// save over it the copy it read before.
bool cCartCatalogue::changeInto(FileReplacement& replacement, const std::function<bool()>& edit) {
    const qint64 startNs = FileStamp::ClockNs();
    if (!replacement.lockForChange(Path()) || !readyToChange() || !edit())
        return false;
    m_file.Forget(); // the file holds the change only once the replacement has committed
    if (!replacement.add(Path(), m_text.Bytes()))
        return false;
    m_uncommittedSinceNs = startNs;
    return true;
}

// What is in memory goes to the file whole; when it cannot, the file is left as it was and is
// read again at the next question.
bool cCartCatalogue::changeFile(const std::function<bool()>& edit) {
    FileReplacement replacement;
    if (changeInto(replacement, edit) && replacement.commit()) {
        Committed();
        return true;
    }
    if (!replacement.errorString().isEmpty())
        LogSink::Write(replacement.errorString() + QStringLiteral("; the file is left as it was"));
    return false;
}

std::optional<CartRecord> cCartCatalogue::Record(const QString& reference) const {
    const CatalogueText* const early = textBeforeListed();
    if (!early)
        refresh();
    // The section's name as the listing holds it, found by the text's own index: a search of
    // the listing costs a cache miss a step in a large catalogue.
    if (isStoreSection(reference))
        return std::nullopt;
    const std::optional<IniText::Section> section = (early ? early->Text : m_text).Find(reference);
    if (!section || section->Name != reference)
        return std::nullopt;
    return CartRecordValues::Record(section->Name, section->Values);
}

bool cCartCatalogue::Contains(const QString& reference) const {
    refresh();
    return m_carts.Contains(reference);
}

const CartIndex& cCartCatalogue::Listing() const {
    refresh();
    return m_carts;
}

std::optional<qlonglong> cCartCatalogue::FirstUnusedNumber(qlonglong from, qlonglong to,
                                                           int width) const {
    refresh();
    return m_carts.FirstUnusedNumber(from, to, width);
}

bool cCartCatalogue::put(const CartRecord& record) {
    return change(record.Reference, [&](IniText& text) {
        return text.Write(record.Reference, [&](IniFile& ini) { return writeRecord(ini, record); });
    });
}

bool cCartCatalogue::drop(const QString& reference) {
    return change(reference, [&](IniText& text) { return text.Remove(reference); });
}

bool cCartCatalogue::Store(const CartRecord& record) {
    return changeFile([&] { return put(record); });
}

bool cCartCatalogue::Remove(const QString& reference) {
    return changeFile([&] { return drop(reference); });
}

bool cCartCatalogue::StoreInto(FileReplacement& replacement, const CartRecord& record,
                               const QString& removedReference) {
    return changeInto(replacement, [&] {
        if (!put(record))
            return false;
        if (!removedReference.isEmpty())
            drop(removedReference);
        return true;
    });
}

bool cCartCatalogue::RemoveInto(FileReplacement& replacement, const QString& reference) {
    return changeInto(replacement, [&] { return drop(reference); });
}

void cCartCatalogue::ForEachCartFile(
    const std::function<void(const QString& reference, const QString& file)>& visit) const {
    m_text.ForEachSectionValue(u"File", [&](const QString& name, const QString& file) {
        if (!isStoreSection(name))
            visit(name, file);
    });
}

void cCartCatalogue::Committed() {
    if (m_uncommittedSinceNs)
        m_file.Wrote(*m_uncommittedSinceNs);
    m_uncommittedSinceNs.reset();
}

bool cCartCatalogue::WriteValue(const QString& reference, const QString& key,
                                const QString& value) {
    return changeFile([&] {
        return change(reference, [&](IniText& text) {
            return text.Has(reference) && text.Write(reference, [&](IniFile& ini) {
                return ini.writeString(reference, key, value);
            });
        });
    });
}

QString cCartCatalogue::StoreSetting(const QString& key, const QString& defaultValue) const {
    if (const CatalogueText* const early = textBeforeListed())
        return early->Settings.value(early->Text.NameKey(key), defaultValue);
    refresh();
    return m_storeSettings.value(m_text.NameKey(key), defaultValue);
}

bool cCartCatalogue::WriteStoreSetting(const QString& key, const QString& value) {
    return changeFile([&] {
        return change(kStoreSection, [&](IniText& text) {
            return text.Write(kStoreSection, [&](IniFile& ini) {
                return ini.writeString(kStoreSection, key, value);
            });
        });
    });
}

QString cCartCatalogue::ToText(const CartRecord& record) {
    QString text;
    for (const auto& [name, value] : CartRecordValues::Stored(record))
        AttributeText::Append(text, name, value);
    return text;
}

CartRecord cCartCatalogue::FromText(const QString& text, const QString& reference) {
    const QHash<QString, QString> attributes = AttributeText::Parse(text);
    CartRecordValues::NamedValues values;
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        values.append({it.key(), it.value()});
    return CartRecordValues::Record(reference, values);
}
