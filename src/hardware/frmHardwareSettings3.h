#pragma once

#include "Hardware3_FN.h"
#include "uHardwareCardTab.h"

#include <QDialog>

#include <array>
#include <functional>

class QPushButton;
class QTabWidget;
class frmHardwareManager3;

// "Hardware Settings": the type, port or device number and line usages of the three hardware
// cards of the profile. It edits a copy of the live table; Apply checks every card, then makes
// the copy live, saves it under the profile's hardware key, reads it back and has the hardware
// manager reopen the cards.
class frmHardwareSettings3 : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString ProfileName;
        // Absent in a program started without hardware.
        frmHardwareManager3* Manager = nullptr;
        // The controller, which does not offer "TavNet:Kill all Audio".
        bool Controller = false;
        // The play-out system's command names; absent without the play-out system.
        std::function<QStringList()> CommandNames;
    };

    explicit frmHardwareSettings3(const Context& context, QWidget* parent = nullptr);
    ~frmHardwareSettings3() override;

    // The menu item of both programs: the dialog offering the network usages, shown modally.
    static void ShowModal(const Context& context, QWidget* owner);

    // Copies the live table and fills the tabs from it.
    void Load();
    void UpdateGridDisplay(int index);
    // Row lineNumber of grid index from line lineNumber of card hardwareCard of the copy.
    void GetGridinfo(int index, int hardwareCard, int lineNumber);
    bool EnableTavrinSettings() const { return m_offering.Offer.EnableTavrinSettings; }
    void SetEnableTavrinSettings(bool value);
    bool EnableTavrinNetworkSettings() const {
        return m_offering.Offer.EnableTavrinNetworkSettings;
    }
    void SetEnableTavrinNetworkSettings(bool value);

    // True when every card passed its check and the table was saved and taken up.
    bool Apply();
    // Applies and closes when that succeeded.
    void OK();
    void Cancel();
    // "1" after a complete Apply, "0" otherwise.
    QString ApplyTag() const { return m_applyTag; }

    HWCard& EditCard(int n) { return m_editCards[n]; }
    uHardwareCardTab& Tab(int n) const { return *m_tabs[n]; }
    QTabWidget& Tabs() const { return *m_tbsSettings; }
    QPushButton& ApplyButton() const { return *m_cmdApply; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    // The card's type and reference as its tab gives them; false (with the message shown)
    // when the tab's port or device number will not do.
    bool checkCard(int n, std::int32_t& type, std::int32_t& reference) const;
    // False (with the message shown and the cell selected) when a text of the card's lines,
    // as the card of that type would save them, cannot be stored.
    bool checkTexts(int n, std::int32_t type);
    void redrawAll();

    Context m_context;
    uHardwareCardTab::Offering m_offering;
    std::array<HWCard, Hardware3_FN::kNumberCards + 1> m_editCards; // 1 to 3
    std::array<uHardwareCardTab*, Hardware3_FN::kNumberCards + 1> m_tabs{};
    QTabWidget* m_tbsSettings = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdApply = nullptr;
    QString m_applyTag = QStringLiteral("0");
};
