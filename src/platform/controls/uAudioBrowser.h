#pragma once

#include "IItemList.h"
#include "IPlayoutAudio.h"

#include <QList>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class uHDItem;

// Finds a cart of the item store by number or title: a search box over the store's listing,
// the selected cart shown in full below it, and buttons to hear it, to put the selection on
// the pad and to choose it. Enter or a double-click chooses. The lengths are read from the
// audio files a few at a time on later turns of the event loop, so that a large store never
// holds the program up; the control is busy until they are all read.
//
// Size modes: 1 and 2 show the selected cart's display, 3 (a free size) leaves it out. The
// window that holds the control sets its own limits when the mode changes.
class uAudioBrowser : public QWidget {
    Q_OBJECT
public:
    enum Column { ColumnCart = 0, ColumnTitle = 1, ColumnLength = 2 };
    // Lengths read on each turn of the event loop.
    static constexpr int kLengthsPerTurn = 40;

    explicit uAudioBrowser(QWidget* parent = nullptr);
    ~uAudioBrowser() override;

    IPlayoutAudio* ItemStore() const { return m_store; }
    void SetItemStore(IPlayoutAudio* store);

    // The cart selected; while no row is selected, the reference last given.
    QString SelectedReference() const;
    // Selects the cart's row (clearing a search that hides it); a cart the store does not hold
    // selects no row and is kept as the reference.
    void SetSelectedReference(const QString& reference);

    int SizeMode() const { return m_sizeMode; }
    // 1, 2 or 3; raises SizeModeChanged when the mode changes.
    void SetSizeMode(int mode);

    // Options: the preview button and the pad button.
    bool PreviewEnabled() const { return m_previewEnabled; }
    void SetPreviewEnabled(bool enabled);
    bool PadEnabled() const { return m_padEnabled; }
    void SetPadEnabled(bool enabled);

    // Lists the store's carts and starts reading their lengths.
    void Start();
    // Lists again what changed in the store, keeping the selection, and puts the focus in the
    // search box.
    void Activate();
    // Ends the reading of lengths and empties the list.
    void Finish();
    bool Busy() const { return m_lengthReader.isActive(); }
    // Ends the reading of lengths; the carts not read yet keep no length.
    void Stop();

    // The search: a number matches the carts whose reference starts with it, any text the
    // carts whose title holds it (letter case aside). The first match is selected.
    void SetSearchText(const QString& text);
    // The references of the rows shown, top to bottom.
    QStringList ShownReferences() const;
    // The length column of a cart's row; empty while not read.
    QString LengthText(const QString& reference) const;

    // What the buttons and keys do.
    void ChooseSelected();
    void PreviewSelected();
    void SendSelectedToPad();

    QLineEdit* SearchBox() const { return m_search; }
    QTreeWidget* List() const { return m_list; }
    uHDItem* ItemDisplay() const { return m_display; }
    QComboBox* SizeModeBox() const { return m_sizeModeBox; }

signals:
    void ItemChosen(const QString& reference);
    void PlayItemRequest(const QString& reference);
    void ItemsToPad(const ItemListPtr& items);
    void SizeModeChanged(int mode);
    // The last length of the listing has been read.
    void LengthsRead();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void fillList();
    void applyFilter();
    void selectRow(QTreeWidgetItem* row);
    void showSelection();
    void readSomeLengths();
    QTreeWidgetItem* rowOf(const QString& reference) const;
    QTreeWidgetItem* currentShownRow() const;

    IPlayoutAudio* m_store = nullptr;
    QString m_reference;
    int m_sizeMode = 3;
    bool m_previewEnabled = false;
    bool m_padEnabled = false;
    QList<CartListing> m_listing;
    int m_nextLength = 0;
    QTimer m_lengthReader;

    QLineEdit* m_search = nullptr;
    QTreeWidget* m_list = nullptr;
    uHDItem* m_display = nullptr;
    QComboBox* m_sizeModeBox = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_toPad = nullptr;
    QPushButton* m_choose = nullptr;
};
