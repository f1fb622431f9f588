#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>
#include <vector>

class IPlayoutAudio;
class cCartLengths;
class cCartListingSignal;
struct CartListing;
struct CartListingChange;

// The carts of the item store as rows of a list (cart, title, length), in the store's order,
// those a search finds. Nothing is kept of a row but the store position of its cart: the texts
// come from the store's listing when the list draws them, and a length is read only for a row
// that is drawn. A change of the store is taken in by itself, row by row, as soon as the store
// signals it or Follow() is called.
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
    // Takes in the store's changes since the last time, the catalogue looked at first.
    void Follow();

    // A number finds the carts whose reference starts with it, any text the carts whose title
    // holds it (letter case aside); an empty search finds every cart.
    void SetSearch(const QString& text);
    const QString& Search() const { return m_search; }
    bool Finds(const CartListing& cart) const;

    // The cart of a row; empty for a row that is none.
    QString Reference(int row) const;
    // The row of the cart; -1 when the store holds none or the search does not find it.
    int RowOf(const QString& reference) const;
    cCartLengths& Lengths() const { return *m_lengths; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void listAll();
    void take(const CartListingChange& change);
    // The row that shows the store position, or where it would stand.
    int rowFrom(int position) const;
    bool shownAt(int row, int position) const;
    bool findsNow(const QString& reference) const;
    void addRow(int row, int position);
    void dropRow(int row);
    void lengthRead(const QString& reference);

    // A version no listing has, whose changes are never known.
    static constexpr quint64 kNotListed = ~quint64(0);

    IPlayoutAudio* m_store = nullptr;
    QPointer<cCartListingSignal> m_signal;
    quint64 m_version = 0;
    QString m_search;
    std::vector<int> m_rows; // store positions, ascending
    std::unique_ptr<cCartLengths> m_lengths;
};
