#include "cCartStore.h"

#include "AudioInfoCache.h"
#include "CartAudioUsers.h"
#include "CartOrder.h"
#include "FileReplacement.h"
#include "LogSink.h"
#include "MessageBox.h"
#include "ResolvedPath.h"
#include "WriterFiles.h"
#include "WriterLeftovers.h"
#include "ZipPackage.h"
#include "ZipPackageReader.h"
#include "cAudioDecoder.h"
#include "cCartWall.h"
#include "cHDItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const QString kPackageRecord = QStringLiteral("cart.txt");
const QString kPackageAudio = QStringLiteral("audio.");
// A record is a line of fields: far less than this.
constexpr qint64 kMaxPackageRecordBytes = 64 * 1024;

// The largest number a reference of ten digits can hold.
constexpr qlonglong kLargestNumber = 9'999'999'999;

QString numbered(qlonglong number, qsizetype width) {
    return QStringLiteral("%1").arg(number, int(width), 10, QLatin1Char('0'));
}

constexpr qint64 kCopyBlockBytes = 1024 * 1024;

// A file's content block by block, for a replacement to write.
FileReplacement::NextBlock blocksOf(const QString& path) {
    auto file = std::make_shared<QFile>(path);
    return [file](QString& error) -> std::optional<QByteArray> {
        if (!file->isOpen() && !file->open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read '%1'").arg(file->fileName());
            return std::nullopt;
        }
        const QByteArray block = file->read(kCopyBlockBytes);
        if (block.isEmpty() && !file->atEnd()) {
            error = QStringLiteral("cannot read '%1'").arg(file->fileName());
            return std::nullopt;
        }
        return block;
    };
}

const QString kCatalogueFailed = QStringLiteral("the catalogue could not be read or written");

QString notCopied(const QString& source, const QString& destination, const QString& reason) {
    return QStringLiteral("Cart %1 could not go to cart %2, both are left as they were: %3")
        .arg(source, destination, reason.isEmpty() ? kCatalogueFailed : reason);
}

QString notACart(const QString& reference) {
    return QStringLiteral("%1 is not a cart number of this store").arg(reference);
}

constexpr qsizetype kMaxRecordText = 1024;

// A record from a package is outside input: each field is checked before it reaches the
// catalogue. Empty when it is fit, otherwise the name of the first field that is not.
QString unfitField(const CartRecord& record) {
    const auto badText = [](const QString& text) {
        return text.size() > kMaxRecordText || std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                   return c.unicode() < 0x20 || c.unicode() == 0x7f;
               });
    };
    const QList<QPair<const char*, const QString*>> texts{{"Title", &record.Title},
                                                          {"Extra1", &record.ExtraText1},
                                                          {"Extra2", &record.ExtraText2},
                                                          {"LinkedCarts", &record.LinkedCarts},
                                                          {"StartCommand", &record.StartCommand}};
    for (const auto& [name, text] : texts) {
        if (badText(*text))
            return QLatin1String(name);
    }
    const auto badTime = [](float seconds) { return !std::isfinite(seconds) || seconds < 0.0f; };
    if (badTime(record.IntroEnd))
        return QStringLiteral("IntroEnd");
    if (badTime(record.ExtroPoint))
        return QStringLiteral("Extro");
    if (!std::isfinite(record.Value1))
        return QStringLiteral("Value1");
    for (auto it = record.Actions.cbegin(); it != record.Actions.cend(); ++it) {
        if (it.key() < 0 || it->HardwareLine < 0)
            return QStringLiteral("Action%1").arg(it.key());
    }
    return QString();
}

QString cataloguePathIn(const QString& audioFolder) {
    return QDir::cleanPath(audioFolder) + QStringLiteral("/Carts.ini");
}

} // namespace

void cCartStore::ReadAheadIn(const QString& audioFolder) {
    cCartCatalogue::ReadAheadAt(cataloguePathIn(audioFolder));
}

cCartStore::cCartStore(const QString& audioFolder)
    : m_audioFolder(QDir::cleanPath(audioFolder)),
      m_catalogue(std::make_shared<cCartCatalogue>(cataloguePathIn(m_audioFolder))),
      m_cartWall(std::make_unique<cCartWall>(m_catalogue)),
      m_audioInfo(std::make_unique<AudioInfoCache>()) {
    QDir().mkpath(m_audioFolder);
    removeLeftovers();
}

// Copies of imports that were stopped (a failure, a kill) hold space that nothing else frees.
void cCartStore::removeLeftovers() const {
    WriterLeftovers::clearIn(m_audioFolder);
}

cCartStore::~cCartStore() = default;

ICartWall* cCartStore::CartWall() const {
    return m_cartWall.get();
}

QString cCartStore::fullPath(const QString& file) const {
    return CartAudioUsers::pathIn(m_audioFolder, file);
}

// The folder is compared in its one resolved form: a file named through a link to the store's
// folder, or the folder reached through one, is still the store's own.
bool cCartStore::isStoreFile(const QString& path) const {
    return ResolvedPath::of(QFileInfo(path).absolutePath()) == ResolvedPath::of(m_audioFolder);
}

HDItemPtr cCartStore::GetItem(const QString& reference, [[maybe_unused]] int mode) const {
    const auto record = m_catalogue->Record(reference.trimmed());
    if (!record)
        return nullptr;
    const QString file = fullPath(record->File);
    const std::optional<AudioFileInfo> info = m_audioInfo->Info(file);
    const double seconds = info ? info->Seconds() : -1.0;
    return std::make_shared<cHDItem>(*record, file, seconds, m_catalogue);
}

QString cCartStore::LowestCart() const {
    return m_catalogue->StoreSetting(QStringLiteral("LowestCart"), QStringLiteral("1"));
}

QString cCartStore::HighestCart() const {
    return m_catalogue->StoreSetting(QStringLiteral("HighestCart"), QStringLiteral("99999"));
}

bool cCartStore::IsValidCart(const QString& reference) const {
    const QString cart = reference.trimmed();
    if (!CartOrder::IsNumber(cart))
        return false;
    const qlonglong value = cart.toLongLong();
    return value >= LowestCart().toLongLong() && value <= HighestCart().toLongLong();
}

bool cCartStore::IsCartInRange(const QString& reference, const QString& rangeStart,
                               const QString& rangeEnd) const {
    if (!IsValidCart(reference) || !IsValidCart(rangeStart) || !IsValidCart(rangeEnd))
        return false;
    const qlonglong value = reference.trimmed().toLongLong();
    return value >= rangeStart.trimmed().toLongLong() && value <= rangeEnd.trimmed().toLongLong();
}

QString cCartStore::NextCart(const QString& reference) const {
    const QString cart = reference.trimmed();
    if (!IsValidCart(cart))
        return QString();
    const QString next = numbered(cart.toLongLong() + 1, cart.size());
    return IsValidCart(next) ? next : QString();
}

int cCartStore::CartCount() const {
    return m_catalogue->ListingAsRead().Count();
}

const CartListing& cCartStore::CartAt(int position) const {
    return m_catalogue->ListingAsRead().At(position);
}

int cCartStore::PositionFrom(const QString& reference) const {
    return m_catalogue->ListingAsRead().PositionFrom(reference);
}

bool cCartStore::ListingReady() const {
    return m_catalogue->ListingReady();
}

bool cCartStore::AnswersAtOnce() const {
    return m_catalogue->AnswersAtOnce();
}

quint64 cCartStore::ListingVersion() const {
    return m_catalogue->Listing().Version();
}

std::optional<QList<CartListingChange>> cCartStore::ListingChangesSince(quint64 version) const {
    return m_catalogue->ListingAsRead().ChangesSince(version);
}

cCartListingSignal* cCartStore::ListingSignal() const {
    return m_catalogue->ListingSignal();
}

// The carts from start on keep start's width, as NextCart() counts them.
QString cCartStore::FindFreeCart(const QString& start) const {
    const QString cart = start.trimmed();
    if (!IsValidCart(cart))
        return QString();
    const qlonglong last = std::min(HighestCart().toLongLong(), kLargestNumber);
    const std::optional<qlonglong> free =
        m_catalogue->FirstUnusedNumber(cart.toLongLong(), last, int(cart.size()));
    return free ? numbered(*free, cart.size()) : QString();
}

QString cCartStore::NextEmptyCart(const QString& reference) const {
    return FindFreeCart(NextCart(reference));
}

QString cCartStore::CartFileName(const QString& reference) const {
    const QString cart = reference.trimmed();
    if (const auto record = m_catalogue->Record(cart))
        return fullPath(record->File);
    return IsValidCart(cart) ? m_audioFolder + QLatin1Char('/') + cart + QStringLiteral(".wav")
                             : QString();
}

bool cCartStore::AddCart(const CartRecord& record) {
    return IsValidCart(record.Reference) && m_catalogue->Store(record);
}

bool cCartStore::StoreItem(const QString& reference, const IHDItem& item) {
    const QString cart = reference.trimmed();
    if (!IsValidCart(cart))
        return false;
    CartRecord record;
    if (const auto* own = dynamic_cast<const cHDItem*>(&item)) {
        record = own->Record();
    } else {
        record = m_catalogue->Record(cart).value_or(CartRecord{});
        record.Title = item.Title();
        record.ExtraText1 = item.ExtraText(1);
        record.ExtraText2 = item.ExtraText(2);
        record.IntroEnd = item.IntroEnd();
        record.ExtroPoint = item.ExtroPoint();
        record.EndType = item.EndType();
        record.LinkedCarts = item.LinkedCarts();
        record.StartCommand = item.ItemStartCommand();
    }
    record.Reference = cart;
    record.File =
        isStoreFile(item.FileName()) ? QFileInfo(item.FileName()).fileName() : item.FileName();
    return m_catalogue->Store(record);
}

// The cart's audio goes with its record in one save: a stop between the two is made whole at the
// next start, never leaving audio that no cart names.
bool cCartStore::DeleteCart(const QString& reference) {
    m_lastFailure.clear();
    const QString cart = reference.trimmed();
    const auto record = m_catalogue->Record(cart);
    if (!record)
        return fail(QStringLiteral("Cart %1 holds nothing to delete").arg(cart));
    const QString file = fullPath(record->File);
    FileReplacement replacement;
    if (isStoreFile(file))
        replacement.dropOnCommit(file);
    if (!m_catalogue->RemoveInto(replacement, cart) || !sparesOtherCarts(replacement, {cart}) ||
        !replacement.commit()) {
        const QString reason = replacement.errorString();
        return fail(QStringLiteral("Cart %1 was not deleted, it keeps its audio and record: %2")
                        .arg(cart, reason.isEmpty() ? kCatalogueFailed : reason),
                    QStringLiteral("DeleteCart: "));
    }
    m_catalogue->Committed();
    return true;
}

// A name that another cart's audio leads through is neither replaced nor removed: that cart would
// go silent, or play other audio, with nobody told. The change is refused, naming the carts.
bool cCartStore::sparesOtherCarts(FileReplacement& replacement,
                                  const QStringList& rewritten) const {
    const QString users =
        CartAudioUsers::refusal(*m_catalogue, m_audioFolder, replacement.names(), rewritten);
    return users.isEmpty() || replacement.refuse(users);
}

// The reason goes to the debug log and stays for the caller to show (LastFailure()).
bool cCartStore::fail(const QString& reason, const QString& logPrefix) {
    m_lastFailure = reason;
    LogSink::Write(logPrefix + reason);
    return false;
}

bool cCartStore::confirmReplace(const QString& destination) const {
    const auto existing = m_catalogue->Record(destination);
    if (!existing)
        return true;
    const QString question =
        QStringLiteral("Cart %1 already holds '%2'.\nDo you want to replace it?")
            .arg(destination, existing->Title);
    return MessageBox::show(question, MessageBox::Buttons::YesNo, MessageBox::Icon::Question) ==
           MessageBox::Answer::Yes;
}

// The destination's audio and the catalogue go in together through one replacement: a step
// that fails leaves both carts, their audio and the catalogue as they were.
bool cCartStore::copyInto(const CartRecord& source, const QString& destination, bool move) {
    CartRecord record = source;
    record.Reference = destination;
    const QString sourceFile = fullPath(source.File);
    const QString oldDestinationFile =
        fullPath(m_catalogue->Record(destination).value_or(CartRecord{}).File);
    FileReplacement replacement;
    bool sharesSourceFile = false;
    if (QFileInfo::exists(sourceFile)) {
        const QString name = destination + QLatin1Char('.') + QFileInfo(sourceFile).suffix();
        sharesSourceFile = ResolvedPath::of(sourceFile) == ResolvedPath::of(fullPath(name));
        if (!sharesSourceFile && !replacement.add(fullPath(name), blocksOf(sourceFile)))
            return fail(notCopied(source.Reference, destination, replacement.errorString()));
        record.File = name;
    }
    // What the catalogue stops naming goes with it: the moved cart's audio, and the
    // destination's audio of another format; each by its name (a link there, not what it leads
    // to), and never a name the other cart's audio still leads through.
    const QString newFile = fullPath(record.File);
    const auto stillNeeded = [&](const QString& name) {
        return ResolvedPath::leadsThrough(newFile, name) ||
               (!move && ResolvedPath::leadsThrough(sourceFile, name));
    };
    if (move && isStoreFile(sourceFile) && !stillNeeded(sourceFile))
        replacement.dropOnCommit(sourceFile);
    if (isStoreFile(oldDestinationFile) && oldDestinationFile != sourceFile &&
        !stillNeeded(oldDestinationFile))
        replacement.dropOnCommit(oldDestinationFile);
    const QStringList rewritten =
        move ? QStringList{destination, source.Reference} : QStringList{destination};
    if (!m_catalogue->StoreInto(replacement, record, move ? source.Reference : QString()) ||
        !sparesOtherCarts(replacement, rewritten) || !replacement.commit())
        return fail(notCopied(source.Reference, destination, replacement.errorString()));
    m_catalogue->Committed();
    return true;
}

bool cCartStore::CopyCart(const QString& source, const QString& destination) {
    return transfer(source, destination, false);
}

bool cCartStore::MoveCart(const QString& source, const QString& destination) {
    return transfer(source, destination, true);
}

bool cCartStore::transfer(const QString& source, const QString& destination, bool move) {
    m_lastFailure.clear();
    const QString from = source.trimmed();
    const QString to = destination.trimmed();
    const auto record = m_catalogue->Record(from);
    if (!record)
        return fail(QStringLiteral("Cart %1 holds nothing to %2")
                        .arg(from, move ? QStringLiteral("move") : QStringLiteral("copy")));
    if (!IsValidCart(to))
        return fail(notACart(to));
    if (from == to)
        return fail(QStringLiteral("Cart %1 cannot go onto itself").arg(from));
    if (!confirmReplace(to))
        return false; // the operator's answer: nothing failed
    return copyInto(*record, to, move);
}

// The audio and the catalogue that names it take their places together: a failure (a full
// disk) leaves the cart's audio, its record and the catalogue as they were.
bool cCartStore::importAudio(const QString& reference, const QString& file, CartRecord record) {
    const QString logPrefix = QStringLiteral("ImportFile: ");
    AudioFileInfo info;
    if (!IsValidCart(reference))
        return fail(notACart(reference), logPrefix);
    if (!cAudioDecoder::ReadInfo(file, info))
        return fail(QStringLiteral("'%1' cannot be read as audio").arg(file), logPrefix);
    const QString name = reference + QLatin1Char('.') + QFileInfo(file).suffix().toLower();
    const QString newFile = fullPath(name);
    const QString oldFile = fullPath(record.File);
    record.Reference = reference;
    record.File = name;
    const bool importsItself = ResolvedPath::of(file) == ResolvedPath::of(newFile);
    FileReplacement replacement;
    // Audio of another format goes with the catalogue that stops naming it: its name, a link
    // there and not what the link leads to.
    if (isStoreFile(oldFile) && !ResolvedPath::leadsThrough(newFile, oldFile))
        replacement.dropOnCommit(oldFile);
    if ((!importsItself && !replacement.add(newFile, blocksOf(file))) ||
        !m_catalogue->StoreInto(replacement, record) ||
        !sparesOtherCarts(replacement, {reference}) || !replacement.commit()) {
        const QString reason = replacement.errorString();
        return fail(QStringLiteral("'%1' did not go to cart %2, which keeps its audio and "
                                   "record: %3")
                        .arg(file, reference, reason.isEmpty() ? kCatalogueFailed : reason),
                    logPrefix);
    }
    m_catalogue->Committed();
    return true;
}

bool cCartStore::ImportFile(const QString& reference, const QString& file) {
    m_lastFailure.clear();
    const QString cart = reference.trimmed();
    CartRecord record = m_catalogue->Record(cart).value_or(CartRecord{});
    if (record.Title.isEmpty())
        record.Title = QFileInfo(file).completeBaseName();
    return importAudio(cart, file, record);
}

bool cCartStore::ExportFile(const QString& reference, const QString& file) const {
    const auto record = m_catalogue->Record(reference.trimmed());
    // The file goes into a folder that is there: an export makes none.
    if (!record || !QFileInfo::exists(fullPath(record->File)) ||
        !QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return false;
    QString error;
    if (FileReplacement::write(file, blocksOf(fullPath(record->File)), &error))
        return true;
    LogSink::Write(
        QStringLiteral("ExportFile: cart %1 was not exported: %2").arg(reference, error));
    return false;
}

// The audio goes into the package in blocks, as an import reads it: a cart of any length costs
// no more memory than a block.
bool cCartStore::ExportPackage(const QString& reference, const QString& file) const {
    const auto record = m_catalogue->Record(reference.trimmed());
    if (!record)
        return false;
    const QString audio = fullPath(record->File);
    if (!QFileInfo(audio).isFile())
        return false;
    const QString audioName = kPackageAudio + QFileInfo(audio).suffix().toLower();
    return ZipPackage::Write(file,
                             {{kPackageRecord, cCartCatalogue::ToText(*record).toUtf8(), QString()},
                              {audioName, QByteArray(), audio}});
}

bool cCartStore::ImportPackage(const QString& reference, const QString& file) {
    m_lastFailure.clear();
    const QString logPrefix = QStringLiteral("ImportPackage: ");
    const QString cart = reference.trimmed();
    if (!IsValidCart(cart))
        return fail(notACart(cart), logPrefix);
    ZipPackageReader package(file);
    bool readable = package.Open();
    QByteArray recordText;
    QString audioName;
    for (const ZipPackageReader::Entry& entry : package.Entries()) {
        if (entry.Name == kPackageRecord) {
            const auto content = package.Content(entry.Name, kMaxPackageRecordBytes);
            readable = readable && content;
            recordText = content.value_or(QByteArray());
        } else if (entry.Name.startsWith(kPackageAudio)) {
            audioName = entry.Name;
        }
    }
    if (!readable)
        return fail(QStringLiteral("'%1' is not a cart package that can be read; nothing was "
                                   "imported")
                        .arg(file),
                    logPrefix);
    // The extension names the temporary file: letters and digits only.
    const QString extension = audioName.mid(kPackageAudio.size());
    static const QRegularExpression kPlainExtension(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    if (audioName.isEmpty() || !kPlainExtension.match(extension).hasMatch())
        return fail(QStringLiteral("'%1' holds no audio a cart can take").arg(file), logPrefix);
    CartRecord record = cCartCatalogue::FromText(QString::fromUtf8(recordText), cart);
    if (const QString field = unfitField(record); !field.isEmpty())
        return fail(
            QStringLiteral("'%1' refused, its field %2 is not fit for a cart").arg(file, field),
            logPrefix);
    // The audio goes through a work file so that it is checked like any import; it stays held
    // while the import reads it.
    const QString temporary = WriterFiles::workName(m_audioFolder, extension);
    FileReplacement unpacked;
    QString error;
    bool imported = package.Unpack(audioName, unpacked, temporary, &error);
    if (imported) {
        record.File = m_catalogue->Record(cart).value_or(CartRecord{}).File;
        imported = importAudio(cart, temporary, record);
    } else {
        fail(error.isEmpty() ? QStringLiteral("the audio of '%1' could not be unpacked").arg(file)
                             : error,
             logPrefix);
    }
    QFile::remove(temporary); // whatever happened, it holds no space after the import
    return imported;
}
