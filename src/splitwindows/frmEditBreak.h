#pragma once

#include "ILogItems.h"
#include "SDDateTime.h"
#include "cBreakSave.h"
#include "cNetworkMoment.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cEditBoxBehaviour;
class cMinutesSecondsBox;
class cSplits;
class uHoverButton;

// The break editor: one break, the break at one time of day, in every split at once, the
// splits' item lists side by side. The operator adds carts by number or through the audio
// browser, removes and reorders them, and sets or clears a length the whole break is stretched
// to. Nothing reaches the splits before OK, which saves every split's break into its local log
// copy, all splits or none, and tells the network master; Cancel discards everything. Made
// afresh for each break. Each column is headed by its split's name; a cart that the cart store
// does not hold is kept as typed and marked as missing.
// Every control carries its name as its object name, those of a column with its split number
// in brackets ("lvwSplit(2)").
class frmEditBreak : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;

    struct Services {
        // The main window's background colour (0x00BBGGRR), which the editor takes.
        std::function<quint32()> BackgroundColour;
        // The audio browser, modal to the owner and starting on the cart given: the cart
        // chosen, nothing when cancelled. Without one the browse buttons are disabled.
        std::function<std::optional<QString>(QWidget* owner, const QString& cart)> BrowseForCart;
    };

    frmEditBreak(cSplits& splits, Services services, QWidget* parent = nullptr);
    ~frmEditBreak() override;

    // Takes each split's break at exactly that time of day (the day labels the break and dates
    // new items).
    void LoadBreak(const SDDateTime& sdBreakDate);

    // The buttons of column n (split n).
    void cmdAddHD_Click(int n);
    void cmdBrowse_Click(int n);
    void cmdRemoveHD_Click(int n);
    void cmdMoveHDUp_Click(int n);
    void cmdMoveHDDown_Click(int n);
    // OK: true when every split's break was saved and the window closed; otherwise it says
    // why and stays open.
    bool cmdOK_Click();
    void cmdCancel_Click();

    // The working list of split n's items (row r shows item r); never the stretch instruction.
    LogItemsPtr EditBreakItems(int n) const;
    const SDDateTime& EditBreakDate() const { return m_editBreakDate; }
    QTreeWidget* SplitList(int n) const;
    QLineEdit* CartBox(int n) const;
    QCheckBox* BreakLengthCheck() const { return m_chkBreakLength; }
    QLineEdit* BreakLengthBox() const { return m_mskBreakLength; }

private:
    struct Column {
        QLabel* Name = nullptr;
        QLineEdit* CartBox = nullptr;
        uHoverButton* Browse = nullptr;
        QTreeWidget* List = nullptr;
        uHoverButton* Add = nullptr;
        uHoverButton* Remove = nullptr;
        uHoverButton* Up = nullptr;
        uHoverButton* Down = nullptr;
        LogItemsPtr Items;
        // The split had the break when it was loaded; emptied, its lines go on OK.
        bool HadBreak = false;
        // The widest cart and length texts listed since the load, in pixels: each row is
        // measured once, when it is made; a row removed leaves its columns as wide as they were.
        int WidestCart = 0;
        int WidestLength = 0;
    };

    void buildInfoPanel();
    void buildColumn(QWidget* page, int n);
    void layOut();
    void fitListColumns(int n);
    void colour();
    Column& column(int n) { return m_columns[size_t(n - 1)]; }
    const Column& column(int n) const { return m_columns[size_t(n - 1)]; }
    int numberSplits() const;
    void nameColumns();
    void markRow(int n, int row);

    void loadSplit(int n);
    QTreeWidgetItem* makeRow(int n, const LogItemPtr& item);
    void swapRows(int n, int from, int to);
    int selectedRow(int n) const;
    void selectRow(int n, int row);
    void lvwSplit_Click(int n);
    void chkBreakLength_Click();
    void setDefaultToAdd(int n, bool add);
    // The items to write for split n: its list and, when stretching, a fresh instruction.
    LogItemsPtr itemsToSave(int n, float stretchSeconds) const;
    bool saveSplits(float stretchSeconds);
    // The message of a save that did not happen, naming the split that held it back.
    static QString whyNotSaved(const cBreakSave::Failure& failure);
    QString otherDayRefusal(const cSplit& split) const;

    cSplits& m_splits;
    Services m_services;
    SDDateTime m_editBreakDate{0, -1.0f};
    // The network as the break was loaded: the save is judged against what it did meanwhile.
    std::unique_ptr<cNetworkMoment> m_openedAt;
    // The characters the Cart column is wide for: those of the store's highest cart, no more
    // than a log line holds.
    int m_cartLength;
    std::array<Column, kColumns> m_columns{};
    // Owned here rather than as a child: it goes, with the focus actions that reach into this
    // window, before the dialog's own end takes the focus from the boxes.
    std::unique_ptr<cEditBoxBehaviour> m_boxes;

    QTabWidget* m_tbsInfo = nullptr;
    QTabWidget* m_tbsBreaks = nullptr;
    QLabel* m_lblBreakDate = nullptr;
    QLabel* m_lblBreakTime = nullptr;
    QCheckBox* m_chkBreakLength = nullptr;
    QLineEdit* m_mskBreakLength = nullptr;
    cMinutesSecondsBox* m_breakLength = nullptr;
    QLabel* m_lblBreakLengthDesc = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
