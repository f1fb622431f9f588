#pragma once

#include "cCartGroup.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class ICartGroupLists;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cSettings;
class uHoverButton;

// The cart-group editor: range names, the 400 definitions and each split's cart list per
// group, all edited on working copies. OK hands them back, writes every file and tells the
// network master "CG EDITED"; Cancel, Esc and the close box drop them. Every control carries
// its name as its object name (split columns end in their split number: "listHDItems2").
class frmCartGroups : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxSplits = 4;
    static constexpr int kRanges = 20;
    static constexpr int kGroups = 400;

    frmCartGroups(cSettings& settings, ICartGroupLists& lists, QWidget* parent = nullptr);
    ~frmCartGroups() override;

    // Opens the editor modally on the program's settings and splits.
    static void Edit(cSettings& settings, ICartGroupLists& lists, QWidget* parent);

    // OK: true when everything was written and the network master was told.
    bool SaveCartGroups();

    int CurrentGroup() const { return m_currentGroup; }
    int CurrentRange() const { return m_currentRange; }
    // Chooses the node of a group (1-400) or of a range (1-20), as a click on it does.
    void SelectGroup(int group);
    void SelectRange(int range);
    QTreeWidget* Tree() const { return m_treeGroups; }
    // The working copy of a definition (1-400).
    const cCartGroup& WorkingGroup(int group) const { return m_workingGroups[group - 1]; }
    QStringList WorkingCarts(int split, int group) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What OK hands over to the settings and the splits (frmCartGroups_Save.cpp).
    struct Handover;
    bool textsStorable();
    static QString cartRefusal(const QString& cart);
    // Why a cart typed or put back cannot be added (its text, the store's range, what an as-run
    // record holds); empty when it can.
    QString addRefusal(const QString& cart) const;
    std::unique_ptr<Handover> held() const;
    std::unique_ptr<Handover> edited() const;
    void handOver(const Handover& handover);
    bool writeFiles(QString& error);

    struct SplitColumn {
        QLineEdit* addRef = nullptr;
        uHoverButton* add = nullptr;
        QListWidget* items = nullptr;
        uHoverButton* remove = nullptr;
        uHoverButton* up = nullptr;
        uHoverButton* down = nullptr;
    };

    void buildControls();
    void layOut();
    void loadWorkingCopies();
    void buildTree();
    QByteArray fileSnapshot() const;

    void nodeChosen(QTreeWidgetItem* node);
    void showCartGroupRange();
    void showCartGroup();
    void updateRangeNodeText(int range);
    void updateGroupNodeText(int group);
    // The cart's entry at the end of the list: with its title (and length) when the cart store
    // holds it, marked as missing when it does not.
    void addEntry(QListWidget& list, const QString& cart, bool withLength) const;
    void swapEntries(int split, int first);

    void groupNameChanged(const QString& text);
    void rangeNameChanged(const QString& text);
    void requiredLengthClicked();
    void requiredLengthChanged();
    void leaveRequiredLength();
    void selectionModeClicked();
    void muteClicked();

    void refreshAddButton(int split);
    void refreshListButtons(int split);
    void addCart(int split);
    void removeCart(int split);
    void moveCartDown(int split);
    void moveCartUp(int split);
    bool editingCarts() const;

    cSettings& m_settings;
    ICartGroupLists& m_lists;
    int m_numberSplits = 1;
    std::array<QString, kRanges> m_rangeNames;
    std::array<cCartGroup, kGroups> m_workingGroups;
    std::array<std::array<QStringList, kGroups>, kMaxSplits> m_workingCarts;
    int m_currentGroup = 0;
    int m_currentRange = 0;
    bool m_updatingDisplay = false;
    // The cart-group files as they were when the window opened.
    QByteArray m_filesAtOpening;

    QTabWidget* m_tbsOptions = nullptr;
    QTreeWidget* m_treeGroups = nullptr;
    QHash<QString, QTreeWidgetItem*> m_nodes;
    QGroupBox* m_fraCartGroupRange = nullptr;
    QLabel* m_lblRangeNameDesc = nullptr;
    QLineEdit* m_txtRangeName = nullptr;
    QLabel* m_lblRangeNoMoreDesc = nullptr;
    QGroupBox* m_fraCartGroup = nullptr;
    QLabel* m_lblGroupNameDesc = nullptr;
    QLineEdit* m_txtGroupName = nullptr;
    QCheckBox* m_chkRequiredLength = nullptr;
    QLineEdit* m_txtRequiredLength = nullptr;
    QLabel* m_lblRequiredLengthSecsDesc = nullptr;
    QLabel* m_lblItemSelectionDesc = nullptr;
    QRadioButton* m_optPlayNext = nullptr;
    QRadioButton* m_optPlayRandom = nullptr;
    QLabel* m_lblPlayOptionsDesc = nullptr;
    QCheckBox* m_chkMuteSource = nullptr;
    QLabel* m_lblItemsDesc = nullptr;
    std::array<SplitColumn, kMaxSplits> m_columns;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
