#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class cNetworkControl;

// The 255 network-master presets in a grid with editors laid over its cells: a mode list
// over the mode column and a text box over the address and QVT source columns. A choice or
// a keystroke applies at once to every selected row of the column; opening an editor
// changes nothing. Both programs' settings dialogs host it.
class uNetworkMasterPresets : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPresets = 255;
    // Grid columns; the preset number is the row header.
    enum Column { colMode = 0, colAddress = 1, colQVTSource = 2 };

    explicit uNetworkMasterPresets(QWidget* parent = nullptr);

    // While an editor has the focus, Enter and Esc are the editor's (they close it): the
    // host's default button stops being the default until the editor closes.
    void SetHostOkButton(QPushButton* ok);

    void LoadFrom(const cNetworkControl& control);
    // Empties the address and source of every preset that the play-out system masters, in
    // order, and gives back the first preset of mode 2 or 3 without an address (0 when none);
    // the presets after it are not looked at.
    int CheckPresets();
    void SaveTo(cNetworkControl& control) const;

    // The row texts of preset n from the dialog's copies; nothing outside 1 to 255.
    void DisplayNMBCDRow(int n);

    std::int32_t Mode(int n) const;
    QString Address(int n) const;
    QString QVTSource(int n) const;

    // What a mouse button coming up on the grid does: narrows the selection to the current
    // column and opens the editor of that column over the current cell.
    void OpenEditor();
    void HideEditors();

    QTableWidget* Grid() const { return m_grid; }
    QComboBox* ModeEditor() const { return m_modeEditor; }
    QLineEdit* TextEditor() const { return m_textEditor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Preset {
        std::int32_t Mode = 0;
        QString Address;
        QString QVTSource;
    };

    static bool validPreset(int n) { return n >= 1 && n <= kPresets; }
    void setColumnWidths();
    void applyMode(int index);
    void applyText(const QString& text);
    // The focus is in the open list of the mode editor.
    bool focusInModeList() const;
    void editorFocused(bool focused);

    QTableWidget* m_grid;
    QComboBox* m_modeEditor;
    QLineEdit* m_textEditor;
    QPushButton* m_ok = nullptr;
    std::array<Preset, kPresets> m_presets;
    // The rows (0-based) and column of the selection that the open editor writes to.
    int m_editTop = -1;
    int m_editBottom = -1;
    int m_editColumn = -1;
};
