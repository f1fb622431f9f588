#include "cCartListModel.h"

#include "IPlayoutAudio.h"
#include "cCartLengths.h"
#include "cCartListingSignal.h"

#include <algorithm>

cCartListModel::cCartListModel(QObject* parent)
    : QAbstractTableModel(parent), m_lengths(std::make_unique<cCartLengths>()) {
    connect(m_lengths.get(), &cCartLengths::Read, this, &cCartListModel::lengthRead);
}

cCartListModel::~cCartListModel() = default;

void cCartListModel::SetStore(IPlayoutAudio* store) {
    if (m_signal)
        disconnect(m_signal, nullptr, this, nullptr);
    m_store = store;
    m_signal = store ? store->ListingSignal() : nullptr;
    if (m_signal)
        connect(m_signal, &cCartListingSignal::Changed, this, &cCartListModel::Follow);
    m_lengths->SetStore(store);
    beginResetModel();
    listAll();
    endResetModel();
}

void cCartListModel::SetSearch(const QString& text) {
    beginResetModel();
    m_search = text.trimmed();
    listAll();
    endResetModel();
}

bool cCartListModel::Finds(const CartListing& cart) const {
    return m_search.isEmpty() || cart.Reference.startsWith(m_search) ||
           cart.Title.contains(m_search, Qt::CaseInsensitive);
}

// A store still reading its listing lists nothing yet rather than wait for it: its signal tells
// when the listing is in, and Follow() then lists it whole.
void cCartListModel::listAll() {
    m_rows.clear();
    if (!m_store)
        return;
    if (!m_store->ListingReady()) {
        m_version = kNotListed;
        return;
    }
    m_version = m_store->ListingVersion();
    const int count = m_store->CartCount();
    if (m_search.isEmpty())
        m_rows.reserve(size_t(count));
    for (int position = 0; position < count; ++position) {
        if (Finds(m_store->CartAt(position)))
            m_rows.push_back(position);
    }
}

void cCartListModel::Follow() {
    if (!m_store)
        return;
    const quint64 version = m_store->ListingVersion();
    if (version == m_version)
        return;
    const std::optional<QList<CartListingChange>> changes = m_store->ListingChangesSince(m_version);
    if (!changes || changes->size() > kMostChangesFollowed) {
        beginResetModel();
        listAll();
        endResetModel();
        return;
    }
    for (const CartListingChange& change : *changes)
        take(change);
    m_version = version;
}

// The rows keep their carts: only the positions of those after the change move. A cart is
// tested by what it holds now, so that a later change of it finds it where this one left it.
void cCartListModel::take(const CartListingChange& change) {
    m_lengths->Forget(change.Reference);
    const int position = change.Position;
    const int row = rowFrom(position);
    const bool shown = shownAt(row, position);
    const auto move = [&](int from, int by) {
        for (size_t at = size_t(from); at < m_rows.size(); ++at)
            m_rows[at] += by;
    };
    switch (change.What) {
    case CartListingChange::Kind::Added:
        move(row, 1);
        if (findsNow(change.Reference))
            addRow(row, position);
        break;
    case CartListingChange::Kind::Removed:
        if (shown)
            dropRow(row);
        move(row, -1);
        break;
    case CartListingChange::Kind::Changed: {
        const bool finds = findsNow(change.Reference);
        if (shown && finds)
            emit dataChanged(index(row, 0), index(row, kColumns - 1));
        else if (shown)
            dropRow(row);
        else if (finds)
            addRow(row, position);
        break;
    }
    }
}

int cCartListModel::rowFrom(int position) const {
    return int(std::lower_bound(m_rows.cbegin(), m_rows.cend(), position) - m_rows.cbegin());
}

bool cCartListModel::shownAt(int row, int position) const {
    return size_t(row) < m_rows.size() && m_rows[size_t(row)] == position;
}

bool cCartListModel::findsNow(const QString& reference) const {
    const int position = m_store->PositionOf(reference);
    return position >= 0 && Finds(m_store->CartAt(position));
}

void cCartListModel::addRow(int row, int position) {
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, position);
    endInsertRows();
}

void cCartListModel::dropRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

QString cCartListModel::Reference(int row) const {
    if (!m_store || row < 0 || size_t(row) >= m_rows.size() ||
        m_rows[size_t(row)] >= m_store->CartCount())
        return QString();
    return m_store->CartAt(m_rows[size_t(row)]).Reference;
}

int cCartListModel::RowOf(const QString& reference) const {
    const int position = m_store ? m_store->PositionOf(reference) : -1;
    if (position < 0)
        return -1;
    const int row = rowFrom(position);
    return shownAt(row, position) ? row : -1;
}

void cCartListModel::lengthRead(const QString& reference) {
    const int row = RowOf(reference);
    if (row >= 0)
        emit dataChanged(index(row, ColumnLength), index(row, ColumnLength), {Qt::DisplayRole});
}

int cCartListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int cCartListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// A row whose cart the store no longer holds (the store changed, its signal not yet taken in)
// shows nothing.
QVariant cCartListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const QString reference = Reference(index.row());
    if (reference.isEmpty())
        return QVariant();
    switch (index.column()) {
    case ColumnCart:
        return reference;
    case ColumnTitle:
        return m_store->CartAt(m_rows[size_t(index.row())]).Title;
    case ColumnLength:
        return m_lengths->Text(reference);
    default:
        return QVariant();
    }
}

QVariant cCartListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ColumnCart:
        return tr("Cart");
    case ColumnTitle:
        return tr("Title");
    case ColumnLength:
        return tr("Length");
    default:
        return QVariant();
    }
}

Qt::ItemFlags cCartListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
