#pragma once

#include "Hardware3_FN.h"
#include "HardwareUsages.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// One card's tab of the hardware settings dialog: the card type, its COM port or device
// number, and the usage grid of its lines with the editors that open over a clicked cell.
// Everything edits the dialog's working copy of the card; nothing reaches the live table.
class uHardwareCardTab : public QWidget {
    Q_OBJECT
public:
    enum Column {
        colLine = 0,
        colType = 1,
        colActiveLow = 2,
        colDescription = 3,
        colAction = 4,
        colInfo1 = 5,
        colInfo2 = 6,
        colInfo3 = 7,
        colInfo4 = 8,
        kColumns = 9
    };
    static constexpr int kMaxDescription = 20;
    static constexpr int kComPorts = 16;
    // Marks of the option list: what it edits.
    static constexpr int kIdle = -1;
    static constexpr int kUsage = 0;

    // What the grid offers and, for the Command usage, the play-out system's command names
    // (absent without the play-out system).
    struct Offering {
        HardwareUsages::Offer Offer;
        std::function<QStringList()> CommandNames;
    };

    uHardwareCardTab(int index, HWCard& card, const Offering& offering, QWidget* parent = nullptr);

    // The selected card type, or -1 when none is selected.
    int CardType() const;
    void SelectCardType(std::int32_t type);
    // Port list position, or -1.
    int SelectedPort() const;
    void SelectPort(int position);
    QString ReferenceText() const;
    void SetReferenceText(const QString& text);

    // The card type's controls, line count and directions (the type list's handler). A digital
    // I/O card's device number is counted again when the user leaves its box changed.
    void ApplyCardType();
    // Writes every row: line number, direction, Active Low, then the usage cells.
    void UpdateGridDisplay();
    // Draws row `line` from the line given; may store the usage's default description in it.
    void DrawRow(int line, HWLine& source);

    // The grid's cell selection as the mouse left it: clicked line and column, and where the
    // selection ends. Lines count from 1.
    void SetCellSelection(int row, int col, int rowSel, int colSel);
    // Makes the cell of that line the grid's current and only selected one, in view.
    void SelectCell(int row, int col);
    int Row() const { return m_row; }
    int RowSel() const { return m_rowSel; }
    int Col() const { return m_col; }
    // A mouse button released over the grid: toggles, or opens an editor over the cell.
    void GridMouseUp();
    // Hides the editor that has the focus and gives the focus to the grid; false when none of
    // the editors has it.
    bool HideFocusedEditor();
    void GridScrolled();

    QTableWidget* Grid() const { return m_grid; }
    QComboBox* TypeList() const { return m_comboCardType; }
    QComboBox* PortList() const { return m_comboCommPort; }
    QLineEdit* ReferenceBox() const { return m_txtReference; }
    QLabel* ReferenceLabel() const { return m_lblReferenceDesc; }
    QComboBox* Options() const { return m_comboOptions; }
    QLineEdit* DescriptionBox() const { return m_txtDescription; }
    QLineEdit* InfoBox() const { return m_txtInfo; }
    int OptionsMark() const { return m_optionsMark; }
    bool InfoIsNumber() const { return m_infoIsNumber; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildGrid();
    void placeReferenceControls();
    void applyCardType(bool silent);
    void referenceEntered();
    void setGridRows(int rows);
    // The rows of a card whose lines the driver counted, with the directions it gives them.
    void setDirections(const HWCard& counted);
    QList<int> selectedRows() const;
    bool lineExists(int row) const;
    void closeEditors();
    void toggleType();
    void toggleActiveLow();
    void openDescription();
    void openUsageList();
    void openInfo(int parameter);
    // Fills the option list while idle, selects the entry at position, then sets the mark.
    void openList(const QList<HardwareUsages::Choice>& choices, int position, int mark);
    void openValueBox(const QString& text, bool number);
    void commitOptions(int position);
    void commitDescription();
    void commitInfo();
    bool inputLine(int row) const;
    // Mouse handling of the grid's viewport.
    void gridMouse(QEvent* event);
    bool editorKey(QWidget* editor, int key);

    int m_index;
    HWCard& m_card;
    const Offering& m_offering;
    QComboBox* m_comboCardType = nullptr;
    QLabel* m_lblReferenceDesc = nullptr;
    QLineEdit* m_txtReference = nullptr;
    QLabel* m_lblCommPortDesc = nullptr;
    QComboBox* m_comboCommPort = nullptr;
    QTableWidget* m_grid = nullptr;
    // The device number the grid's lines were last counted for.
    QString m_countedReference;
    QComboBox* m_comboOptions = nullptr;
    QLineEdit* m_txtDescription = nullptr;
    QLineEdit* m_txtInfo = nullptr;
    int m_optionsMark = kIdle;
    bool m_infoIsNumber = true;
    QList<HardwareUsages::Choice> m_choices;
    int m_row = 1;
    int m_col = 0;
    int m_rowSel = 1;
    bool m_dragging = false;
};
