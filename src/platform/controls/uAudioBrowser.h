#pragma once

#include "IItemList.h"
#include "IPlayoutAudio.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class cCartListModel;
class cCartsToPad;
class uHDItem;

// Finds a cart of the item store by number or title: a search box over the store's listing,
// the selected cart shown in full below it, and buttons to hear it, to put the selection on
// the pad and to choose it. Enter or a double-click chooses. What the operator selects is held
// by cart: the buttons and keys act on those carts whatever the store's changes did to the
// list's rows meanwhile, and say a cart deleted since instead of taking another. The list is a
// view of the store's own listing, so that a store of any size is listed, searched and kept up
// to date at the cost of the rows drawn and the carts that changed; the lengths of the rows
// drawn are read from their audio files a few at a time on later turns of the event loop, and
// the control is busy until those are read. While it is on screen it looks at the store about
// twice a second and takes in another program's changes by itself; a look costs the file's
// stamp alone while nothing changed.
//
// Size modes: 1 and 2 show the selected cart's display, 3 (a free size) leaves it out. The
// window that holds the control sets its own limits when the mode changes.
class uAudioBrowser : public QWidget {
    Q_OBJECT
public:
    explicit uAudioBrowser(QWidget* parent = nullptr);
    ~uAudioBrowser() override;

    IPlayoutAudio* ItemStore() const { return m_store; }
    void SetItemStore(IPlayoutAudio* store);

    // The cart selected; while no row is selected, the reference last given.
    QString SelectedReference() const { return m_reference; }
    // Selects the cart's row (clearing a search that hides it); a cart the store does not hold
    // selects no row and is kept as the reference.
    void SetSelectedReference(const QString& reference);

    int SizeMode() const { return m_sizeMode; }
    // 1, 2 or 3; raises SizeModeChanged when the mode changes.
    void SetSizeMode(int mode);

    // How many more carts the pad takes: To Pad looks up no more than that, and says how many of
    // the carts selected the pad had no room for. Without it the pad is taken to have room.
    void SetPadRoom(std::function<int()> room) { m_padRoom = std::move(room); }

    // Options: the preview button and the pad button.
    bool PreviewEnabled() const { return m_previewEnabled; }
    void SetPreviewEnabled(bool enabled);
    bool PadEnabled() const { return m_padEnabled; }
    void SetPadEnabled(bool enabled);

    // Lists the store's carts.
    void Start();
    // How often the browser on screen looks for another program's changes.
    static constexpr int kFollowMs = 500;
    // Runs while the browser is on screen.
    const QTimer& FollowTimer() const { return m_follow; }
    // Takes in what changed in the store, keeping the selection, and puts the focus in the
    // search box.
    void Activate();
    // Ends the reading of lengths and the carts on their way to the pad, and empties the list.
    void Finish();
    bool Busy() const;
    // Ends the reading of lengths; the carts not read yet keep no length.
    void Stop();

    // The search: a number matches the carts whose reference starts with it, any text the
    // carts whose title holds it (letter case aside). The first match is selected.
    void SetSearchText(const QString& text);
    // The references of the rows shown, top to bottom.
    QStringList ShownReferences() const;
    // The length column of a cart's row; empty while not read.
    QString LengthText(const QString& reference) const;
    // The row of the cart selected and shown; -1 when none.
    int SelectedRow() const;
    // The Cart column's width: a cart number of ten digits shows whole.
    static int CartColumnWidth(const QTableView& list);
    // The carts selected, in the list's order. One deleted since stays selected, and each action
    // says so, until the operator selects anew.
    const QStringList& ChosenReferences() const { return m_chosen; }

    // What the buttons and keys do, each after taking in the store's changes.
    void ChooseSelected();
    void PreviewSelected();
    // Puts the carts selected on the pad, a slice at a time (see cCartsToPad): To Pad is off
    // until they are all handed on.
    void SendSelectedToPad();
    bool SendingToPad() const;
    // Down (1) or Up (-1) from the cart selected, or from where it stood.
    void MoveSelection(int step);

    QLineEdit* SearchBox() const { return m_search; }
    QTableView* List() const { return m_list; }
    cCartListModel* Model() const { return m_model; }
    uHDItem* ItemDisplay() const { return m_display; }
    QComboBox* SizeModeBox() const { return m_sizeModeBox; }

signals:
    void ItemChosen(const QString& reference);
    void PlayItemRequest(const QString& reference);
    void ItemsToPad(const ItemListPtr& items);
    void SizeModeChanged(int mode);
    // The lengths of the rows drawn have been read.
    void LengthsRead();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildWidgets();
    void applyFilter();
    void selectRow(int row);
    // The operator's selection, taken from the list.
    void takeSelection();
    // The list's selection and current row, put back from the carts selected.
    void showSelection();
    void showItem(bool again);
    // The cart selected that is the list's current one; empty when none.
    QString currentChoice() const;
    // The current cart selected, when the store still holds it; one it no longer holds is said.
    std::optional<QString> chosenCart();
    static QString named(const QStringList& carts);
    void sayDeleted(const QStringList& carts);
    void sayNotTaken(const QStringList& carts);
    void sayOutsideTheRange(const QStringList& carts);
    void toPadFinished(const QStringList& deleted, const QStringList& outside,
                       const QStringList& left);

    IPlayoutAudio* m_store = nullptr;
    // The current cart (see SelectedReference) and the carts selected, held by cart.
    QString m_reference;
    QStringList m_chosen;
    // The selection is being put back: not the operator's.
    bool m_showingSelection = false;
    // The cart the display shows.
    QString m_itemShown;
    int m_sizeMode = 3;
    bool m_previewEnabled = false;
    bool m_padEnabled = false;
    std::function<int()> m_padRoom;
    std::unique_ptr<cCartsToPad> m_toPadTransfer;
    QTimer m_follow;

    cCartListModel* m_model = nullptr;
    QLineEdit* m_search = nullptr;
    QTableView* m_list = nullptr;
    uHDItem* m_display = nullptr;
    QComboBox* m_sizeModeBox = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_toPad = nullptr;
    QPushButton* m_choose = nullptr;
};
