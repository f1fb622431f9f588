#pragma once

#include "IHDItem.h"

#include <QWidget>

class IPlayers;
class IPlayoutAudio;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class cCartPad;

// Shows a cart pad: its carts in order, the one it plays marked, and a box to add a cart by
// number or to ask the host for one ("..."). The pad itself may be driven from elsewhere (the
// macros): the list follows it. The pad's window comes up when the pad starts and goes when it
// is closed.
class uPad : public QWidget {
    Q_OBJECT
public:
    enum Column { ColumnPosition = 0, ColumnCart = 1, ColumnTitle = 2 };

    explicit uPad(cCartPad& pad, QWidget* parent = nullptr);
    ~uPad() override;

    cCartPad& Pad() const { return m_pad; }
    IPlayoutAudio* ItemStore() const { return m_store; }
    void SetItemStore(IPlayoutAudio* store);
    IPlayers* Players() const { return m_players; }
    void SetPlayers(IPlayers* players);

    // Adds an item at the end of the pad; with showNow false the list is redrawn only by
    // EndUpdate, so that many items go in at once.
    bool AddItem(const HDItemPtr& item, bool showNow);
    // The completions of a run of additions: redraw the list, then bring its last cart into
    // view.
    void EndUpdate();
    void ShowLastItem();

    // Brings the pad's window up while the pad runs (the pad starting does it too).
    void ShowWindowWhileRunning();

    // The cart box; the host writes a cart it was asked for here.
    QString CartText() const;
    void SetCartText(const QString& cart);
    // Adds the cart of the box; says why when the pad refuses it.
    bool AddCartOfBox();

    QTreeWidget* List() const { return m_list; }
    QLineEdit* CartBox() const { return m_cartBox; }
    QLabel* StatusLabel() const { return m_status; }
    // The carts as the list shows them, top to bottom.
    QStringList ShownCarts() const;

signals:
    // The "..." button: the host may offer a cart for the box (SetCartText).
    void SelectCartRequest(const QString& cart);

private:
    void buildWidgets();
    void refresh();
    void padChanged();
    QTreeWidgetItem* row(int index, bool current) const;

    cCartPad& m_pad;
    IPlayoutAudio* m_store = nullptr;
    IPlayers* m_players = nullptr;
    bool m_updating = false;
    // What the list shows: the carts, and the one marked as playing (-1: none).
    QStringList m_shown;
    int m_shownCurrent = -1;

    QTreeWidget* m_list = nullptr;
    QLineEdit* m_cartBox = nullptr;
    QToolButton* m_selectCart = nullptr;
    QToolButton* m_add = nullptr;
    QLabel* m_status = nullptr;
};
