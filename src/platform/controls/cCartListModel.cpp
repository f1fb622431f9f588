#include "cCartListModel.h"

#include "CartOrder.h"
#include "IPlayoutAudio.h"
#include "cCartLengths.h"
#include "cCartListingSignal.h"

#include <QScopedValueRollback>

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
        m_rows.reserve(count);
    for (int position = 0; position < count; ++position) {
        const CartListing& cart = m_store->CartAt(position);
        if (Finds(cart))
            m_rows.append(cart.Reference);
    }
}

void cCartListModel::Follow() {
    if (m_store && takeIn())
        emit Followed();
}

// False when the store had not changed. A store still reading its listing is not waited for
// (asking its version would wait for the read): its signal tells when the listing is in.
bool cCartListModel::takeIn() {
    if (!m_store->ListingReady())
        return false;
    const quint64 version = m_store->ListingVersion();
    if (version == m_version)
        return false;
    const QScopedValueRollback following(m_following, true);
    const std::optional<QList<CartListingChange>> changes = m_store->ListingChangesSince(m_version);
    if (!changes || changes->size() > kMostChangesFollowed) {
        beginResetModel();
        listAll();
        endResetModel();
        return true;
    }
    for (const CartListingChange& change : *changes)
        take(change);
    m_version = version;
    return true;
}

// Whatever the change, the cart has a row afterwards when the store holds it now and the search
// finds it: a later change of the same cart finds it where this one left it.
void cCartListModel::take(const CartListingChange& change) {
    const QString& reference = change.Reference;
    m_lengths->Forget(reference);
    const int row = RowFrom(reference);
    const bool shown = row < m_rows.size() && m_rows[row] == reference;
    const bool finds = findsNow(reference);
    if (shown && finds)
        emit dataChanged(index(row, 0), index(row, kColumns - 1));
    else if (shown)
        dropRow(row);
    else if (finds)
        addRow(row, reference);
}

const CartListing* cCartListModel::listed(const QString& reference) const {
    const int position = m_store ? m_store->PositionOf(reference) : -1;
    return position < 0 ? nullptr : &m_store->CartAt(position);
}

bool cCartListModel::findsNow(const QString& reference) const {
    const CartListing* cart = listed(reference);
    return cart && Finds(*cart);
}

void cCartListModel::addRow(int row, const QString& reference) {
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, reference);
    endInsertRows();
}

void cCartListModel::dropRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

QString cCartListModel::Reference(int row) const {
    return row < 0 || row >= m_rows.size() ? QString() : m_rows[row];
}

int cCartListModel::RowOf(const QString& reference) const {
    const int row = RowFrom(reference);
    return row < m_rows.size() && m_rows[row] == reference ? row : -1;
}

// Steps that double from `from` find the span that holds the row, a halving search finds it
// there: a walk of carts in order costs the rows between them, not the whole list each time.
int cCartListModel::RowFrom(const QString& reference, int from) const {
    const CartOrder::Key key = CartOrder::Key::Of(reference);
    const auto before = [&](const QString& cart) {
        return CartOrder::Before(cart, key, reference);
    };
    const int count = int(m_rows.size());
    int low = std::clamp(from, 0, count); // every row before it comes before the cart
    int high = low;                       // a row that does not, or the count
    for (int step = 1; high < count && before(m_rows[high]); step *= 2) {
        low = high + 1;
        high = std::min(low + step, count);
    }
    return int(std::partition_point(m_rows.cbegin() + low, m_rows.cbegin() + high, before) -
               m_rows.cbegin());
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
    const CartListing* cart = listed(reference);
    if (!cart)
        return QVariant();
    switch (index.column()) {
    case ColumnCart:
        return reference;
    case ColumnTitle:
        return cart->Title;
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
