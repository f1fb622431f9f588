#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <memory>

class IPlayoutAudio;
class cCartLengths;
class cCartListingSignal;
struct CartListing;
struct CartListingChange;

// The carts of the item store as rows of a list (cart, title, length), in the store's order,
// those a search finds. Nothing is kept of a row but its cart's reference: a row names the cart
// it shows whatever the store read since, the title comes from the store's listing when the
// list draws it, and a length is read only for a row that is drawn. A change of the store is
// taken in by itself, row by row, as soon as the store signals it or Follow() is called.
class cCartListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnCart = 0, ColumnTitle = 1, ColumnLength = 2, kColumns = 3 };
    // More changes at once than this list the store again: taking each one costs as much.
    static constexpr int kMostChangesFollowed = 64;

    explicit cCartListModel(QObject* parent = nullptr);
    ~cCartListModel() override;

    IPlayoutAudio* Store() const { return m_store; }
    // Lists the store (none: no rows).
    void SetStore(IPlayoutAudio* store);
    // Takes in the store's changes since the last time, the catalogue looked at first; raises
    // Followed() when it took in any.
    void Follow();
    // True while the rows take in the store's changes: what the list's selection does
    // meanwhile is the rows' doing, not the operator's.
    bool Following() const { return m_following; }

    // A number finds the carts whose reference starts with it, any text the carts whose title
    // holds it (letter case aside); an empty search finds every cart.
    void SetSearch(const QString& text);
    const QString& Search() const { return m_search; }
    bool Finds(const CartListing& cart) const;

    // The cart of a row; empty for a row that is none.
    QString Reference(int row) const;
    // The row of the cart; -1 when no row shows it.
    int RowOf(const QString& reference) const;
    // The first row at or after `from` whose cart is the one given or comes after it; the row
    // count when there is none. Rows close to `from` are found first.
    int RowFrom(const QString& reference, int from = 0) const;
    cCartLengths& Lengths() const { return *m_lengths; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void Followed();

private:
    void listAll();
    bool takeIn();
    void take(const CartListingChange& change);
    // The cart's listing as the store holds it now; nothing when it holds none.
    const CartListing* listed(const QString& reference) const;
    bool findsNow(const QString& reference) const;
    void addRow(int row, const QString& reference);
    void dropRow(int row);
    void lengthRead(const QString& reference);

    // A version no listing has, whose changes are never known.
    static constexpr quint64 kNotListed = ~quint64(0);

    IPlayoutAudio* m_store = nullptr;
    QPointer<cCartListingSignal> m_signal;
    quint64 m_version = 0;
    QString m_search;
    QStringList m_rows; // references, in the store's order
    bool m_following = false;
    std::unique_ptr<cCartLengths> m_lengths;
};
