#pragma once

#include "ICartGroupPanels.h"
#include "IHardware3Callback.h"
#include "INetworkMasterWindow.h"
#include "ISplitWindowHost.h"
#include "MessageBox.h"
#include "ProgramStartup.h"
#include "SDDateTime.h"
#include "cMainTick.h"
#include "cWhenCartsAnswer.h"
#include "frmAdLogViewer.h"
#include "frmQuickWebBrowser.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class IGraphicsRenderServices;
class IGraphicsRenderer;
class IHardwareOutputs;
class IPlayoutAudio;
class INetworkMaster;
class ISplitDisplay;
class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTabBar;
class cGlobalHotKeys;
class cHotKeyPreview;
class frmNetworkMaster;
class cHardwareInputActions;
class cProgramRoot;
class cNetworkMoment;
class cSplit;
class frmAudioBrowser;
class frmPad;
class cSplits;
class frmSplash;
class uClockStrip;
class uHoverButton;
class uMiniPlayer;
class uCartGroupTabs;
class uPanel3;

// The network program's main window: an MDI frame with one window per split, the cart-group
// strip on the left, the log scroll buttons on the right, the clock strip with the transport
// buttons and status captions, and the players strip at the bottom. It starts and stops the
// program (Load, Unload), runs the 100 ms main tick and answers the transport buttons.
//
// Implemented by area: construction and renderers here, the strips' widgets in
// frmMain_Widgets.cpp, their layout in frmMain_Layout.cpp, the menu bar in frmMain_MenuBar.cpp,
// start-up and shut-down in frmMain_Startup.cpp, captions in frmMain_Captions.cpp, transport and
// scrolling in frmMain_Transport.cpp, player events in frmMain_PlayerEvents.cpp, the dialogs
// that menu entries open in frmMain_Menus.cpp, the cart-group panels, tabs and range chooser in
// frmMain_CartGroups.cpp, the split windows' break menu in frmMain_BreakMenu.cpp, the audio
// browser and the pad window in frmMain_CartWindows.cpp, the hot keys in frmMain_HotKeys.cpp.
class frmMain : public QMainWindow,
                public IHardware3Callback,
                public ISplitWindowHost,
                public ICartGroupPanels {
    Q_OBJECT
public:
    static constexpr int kCartGroupPanels = 20;
    // Tabs of ranges 1 to 5, then the "More" tab.
    static constexpr int kCartGroupTabs = 6;
    // A window not painted (not on screen) opens its links this long after its start-up.
    static constexpr int kLinksAtTheLatestMs = 1000;

    // A split's window: its widget (shown as an MDI child) and what the split model asks of it.
    struct SplitWindow {
        QWidget* Widget = nullptr;
        ISplitDisplay* Display = nullptr;
    };
    using SplitWindowFactory = std::function<SplitWindow(cSplit& split)>;

    // What may be given before Load in place of the program's own parts; each may be absent.
    struct Services {
        // The link states and slaves for the captions; by default the network master window.
        INetworkMasterWindow* NetworkMaster = nullptr;
        // Makes split windows; by default the program's split window.
        SplitWindowFactory MakeSplitWindow;
        // Runs a stored command of the play-out system (command reference, calling reference).
        std::function<void(const QString&, const QString&)> PerformCommand;
        // Without a hardware manager the cards are not opened (tests).
        bool NoHardware = false;
    };

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    void SetServices(Services services);
    const Services& GetServices() const { return m_services; }

    // Start-up: false when a step failed (the program then ends). Unload runs the ordered
    // shut-down once; later calls do nothing. Asked inside a nested loop (a dialog, a transfer),
    // it ends that loop first and runs once the stack is back at the main loop.
    bool Load();
    void Unload();
    bool IsLoaded() const { return m_loaded; }
    bool IsUnloaded() const { return m_unloaded; }
    // The start-up picture, from the first step of Load until its last (or a failing step).
    frmSplash* Splash() const { return m_splash.get(); }
    // Applies the loaded profile: splits, split windows, menus, links, the cue of the break due.
    bool LoadSettings();
    // The quit question; true when the user wants to quit.
    bool ConfirmQuit();

    cSplits* Splits() const { return m_splits; }
    cProgramRoot* Root() const { return m_root.get(); }
    cMainTick& MainTick() { return m_tick; }
    QTimer& TickTimer() { return m_tmrPeriodic; }

    // Captions
    void UpdateNetMasterCaption();
    void UpdateLoggingCaption() override;
    QString MasterStatusCaption() const;
    quint32 MasterStatusColour() const { return m_masterColour; }
    QString StatusPanelText(const QString& key) const;
    // How often a caption or colour was really written (so tests see unchanged writes skipped).
    int CaptionWrites() const { return m_captionWrites; }
    void StatusPanelClicked(const QString& key);
    // Which audio output the engine uses, as the status bar says it.
    QString AudioOutputCaption() const;
    void UpdateAudioCaption();

    // Renderers lent to every window
    IGraphicsRenderServices* GraphicsRenderServices() const { return m_renderServices.get(); }
    std::shared_ptr<IGraphicsRenderer> GraphicsRenderer() const override { return m_renderer; }
    std::shared_ptr<IGraphicsRenderer> RedGraphicsRenderer() const override {
        return m_redRenderer;
    }
    std::shared_ptr<IGraphicsRenderer> GreenGraphicsRenderer() const override {
        return m_greenRenderer;
    }
    std::shared_ptr<IGraphicsRenderer> YellowGraphicsRenderer() const override {
        return m_yellowRenderer;
    }

    // Transport and scrolling
    void cmdPlayBreak_Click();
    void cmdCueBreak_Click();
    void cmdDumpBreak_Click();
    void cmdPreviousBreak_Click();
    void cmdDumpGroups_Click();
    void ScrollDisplayUp();
    void ScrollDisplayDown();
    void ScrollToCurrent();
    uHoverButton* TransportButton(const QString& name) const;
    uPanel3* ScrollButton(bool down) const { return down ? m_cmdLogDown : m_cmdLogUp; }
    QTimer& ScrollTimer() { return m_timerScroll; }

    // Cart groups: the range shown (base 0 to 380), its 20 panels, the tabs and the chooser.
    int DisplayCartGroupRangeBase() const override { return m_rangeBase; }
    // Shows the range holding group newBase + 1; false (nothing changed) outside 0 to 380.
    // Every split window pushes the new base to its remote clients; with notifyNetwork the
    // other network computers are told too.
    bool SetDisplayCartGroupRangeBase(int newBase, bool notifyNetwork) override;
    // Tab and range-button captions from the range names; the base is applied again.
    void UpdateCartGroupTabs();
    // Captions and enabled states of the 20 panels.
    void UpdateCartGroupDisplay();
    void ShowCartGroupRangeDisplay();
    void HideCartGroupRangeDisplay();
    void ToggleCartGroupRangeDisplay();
    bool CartGroupRangesVisible() const;
    // Plays group base + index (1 to 20) on all splits.
    void pnlCartGroup_Click(int index);
    // Shows range index (1 to 20), tells the network and closes the chooser.
    void pnlCartGroupRange_Click(int index);
    void FlashCartGroupPanel(int panel) override;
    // What a group's panel shows: its name, else the first cart's title (or "Group <g>", also
    // while the item store cannot answer yet) when it holds carts, else nothing.
    QString CartGroupDisplayName(int group) const;
    // What a group's length label shows: the length of what it plays next (its required length
    // when cart groups are stretched), the longest over the splits; nothing without carts or
    // while the item store cannot answer yet.
    QString CartGroupLengthText(int group) const;
    QString CartGroupLengthCaption(int panel) const;
    uPanel3* CartGroupPanel(int index) const;
    uPanel3* CartGroupRangePanel(int index) const;
    QTabBar* CartGroupTabs() const;
    QWidget* CartGroupRangeChooser() const { return m_picCartGroupRanges; }
    bool CartGroupsShown() const;
    void SetCartGroupsShown(bool shown);

    // Split windows by split number 1 to 4
    QMdiSubWindow* SplitSubWindow(int splitNumber) const;
    // Ctrl+Tab (1) and Ctrl+Shift+Tab (-1): the next or previous split window shown, by number,
    // round from the last to the first.
    void StepSplitWindow(int step);
    QMdiArea* MdiArea() const { return m_mdiArea; }
    QList<QAction*> SplitMenuEntries(bool settingsMenu) const;
    QAction* SettingsMenu() const;
    bool PlayersStripShown() const;
    int MiniPlayerCount() const;

    // Lays out every strip from the current sizes (also run on every resize).
    void LayoutStrips();
    void TileSplitWindows();

    // Engine events (the players collection's, bound once the players exist)
    void CheckPlayerKeyCommand(int playerReference, int keyCommand, bool& allowCommand);
    void PlayerEvent(int playerReference, int eventReference, const QString& hdReference,
                     float sValue1, float sValue2, const QString& strValue1,
                     const QString& strValue2);
    void RecorderEvent(int eventReference, const QString& hdReference, float sValue1, float sValue2,
                       const QString& strValue1, const QString& strValue2);

    // The audio browser and the pad window (frmMain_CartWindows.cpp). View > Audio Browser
    // shows the browser modeless, without owner.
    void mnuAudioBrowser_Click();
    frmAudioBrowser* AudioBrowser() const { return m_audioBrowser.get(); }
    // The pad window, loaded hidden on its first use.
    frmPad& PadWindow();
    frmPad* LoadedPadWindow() const { return m_padWindow.get(); }
    // The break editor's way to the browser: modal to the owner, the cart chosen or nothing.
    std::optional<QString> BrowseForCart(QWidget* owner, const QString& cart);

    // Menu entries that open a dialog (frmMain_Menus.cpp).
    void mnuJump_Click();
    void mnuCartGroupSettings_Click();
    void mnuHelpAbout_Click();
    void mnuAudioSettings_Click();
    void mnuGlobalSolvaneSettings_Click();
    void mnuTavrinFileLocations_Click();
    // The program settings; confirmed, the profile is loaded again with them.
    void mnuTavrinSettings_Click();
    void mnuEditCommands_Click();
    void mnuHardwareSettings_Click();
    void mnuSupportFile_Click();
    // Shows the program folder's update information, when there is one, and records its date.
    void mnuUpdateInfo_Click();

    // What the split windows ask of the window that holds them.
    void ShowBreakMenu(float breakTime, const QPoint& globalPosition) override;
    // View Log > split n: the advert log viewer on that split's log of tomorrow.
    void ViewLogSplit(int splitNumber) override;
    ItemListPtr GetDroppedAudioItems(const HDItemPtr& item) const override;
    frmAdLogViewer* AdLogViewer() const { return m_adLogViewer.data(); }
    bool IsMinimised() const override { return isMinimized(); }
    // The popup's "Set This Break to play next": the break at that time of day on all splits,
    // of the day the popup opened on; refused while a break plays, and once the network has
    // moved on since the popup opened.
    void SetBreakToPlayNext(float breakTime, const cNetworkMoment& openedAt);
    // The popup's "Edit this Break": the break editor on the break at that time of day, of the
    // day the popup opened on; refused while a break plays, once the splits have left that day
    // or once the break has played since the popup opened.
    void EditBreak(float breakTime, const cNetworkMoment& openedAt);

    // The hardware callback: an input line changed; its action runs.
    void ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) override;

    // The Ctrl shortcuts of every window (frmMain_HotKeys.cpp): a virtual-key code and the
    // modifier bits (1 Shift, 2 Ctrl, 4 Alt); 0 when the key was used.
    cGlobalHotKeys& HotKeys();
    int ProcessGlobalHotKey(int keyCode, int shift);
    // A key pressed anywhere in the window, before the control with the focus sees it; true
    // when a hot key used it up.
    bool PreviewKey(const QKeyEvent& key);
    // The macros' WEB action: the quick web browser, on top and owned by this window, showing
    // the page or document under the caption.
    bool ShowWebPage(const QString& caption, const QString& url);
    frmQuickWebBrowser* QuickWebBrowser() const { return m_webBrowser.data(); }

signals:
    // The window has run its shut-down; the program may end.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void buildCartGroupStrip();
    void buildClockStrip();
    void buildPlayersStrip();
    void createRenderers();
    void colourStrips();
    void loadCartGroupPanels();
    // Panel 1 to 20's length label, and its name kept clear of it.
    void showCartGroupLength(int panel);
    void keepCaptionClearOfLength(int panel);
    void createCartGroupPanel(int index);
    void tbsCartGroups_Click(int previousTab);
    void tbsCartGroups_MouseDown(Qt::MouseButton button, const QPoint& position);
    void showPlayers();
    void applyMinimumSize();
    void layoutCartGroups();
    void layoutClockStrip();
    void layoutLogControls();
    void layoutScrollButtons();
    void layoutPlayers();

    // The splits, settings, players and profile, in start-up order; the reason for the user
    // when a step refused (empty when all went through).
    ProgramStartup::Refusal createSplits();
    void keepSplitsOfRefusedLoad(std::int16_t splitsBefore);
    // The split count of a profile whose added splits were all set up, into its file.
    void storeAddedSplits(std::int16_t splitsBefore);
    // Says why a jump cannot be made now, when it cannot.
    bool jumpRefused() const;
    // Shows the refusal, when there is one.
    static bool refused(const QString& refusal);
    // The break editor on the break, once the item store answers for its carts.
    void openBreakEditor(const SDDateTime& named);
    void loadSplitWindows();
    // The break due by the clock; after the day's last break, the next day's first, as when
    // that break has played.
    void cueBreakDueNow();
    static IPlayoutAudio* itemStore();
    void unloadSplitWindow(int splitNumber);
    void unloadSplitWindows();
    void setSplitMenuEntry(int splitNumber, const QString& caption);
    void removeSplitMenuEntry(int splitNumber);
    void bindPlayers(bool bind);
    void setHardware(std::int32_t line, std::int32_t state);
    IHardwareOutputs* hardware() const;
    INetworkMasterWindow* networkMaster() const;
    void loadHardware();
    void loadNetworkMaster();
    void openLinksOncePainted();
    void openLinks();
    void splashAction(const QString& action);
    void unloadSplash();
    // Unload's work, between its start and finish lines.
    void releaseAll();
    void wireMacros();
    void wireControlSource(frmNetworkMaster& window);
    void restorePlacement();
    void savePlacement() const;
    // The browser, loaded hidden along the right edge; the pad window follows the pad's first
    // use.
    void loadAudioBrowser();
    void unloadCartWindows();

    void setStatusPanelText(const QString& key, const QString& text);
    void setMasterStatus(const QString& caption, quint32 colour);
    void focusSplitOne();
    void scrollDisplays(bool down);
    void scrollPressed(bool down);
    void scrollReleased(bool down);
    void scrollTimerTick();
    void scrollClicked(bool down);

    void setPlayerDisplays(int player, const QList<QPair<int, int>>& kindStates);
    void runItemStartCommand(int player, int eventReference, float sValue1, float sValue2);
    void runItemHardwareAction(int player, int eventReference);
    void addPlayLogEntry(int player, int eventReference);

    Services m_services;
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<cProgramRoot> m_root;
    cSplits* m_splits = nullptr;
    std::unique_ptr<INetworkMasterWindow> m_networkMasterStatus;
    std::unique_ptr<cHardwareInputActions> m_inputActions;
    std::unique_ptr<cGlobalHotKeys> m_hotKeys;
    std::unique_ptr<cHotKeyPreview> m_hotKeyPreview;
    std::unique_ptr<cMainTick::SplitsTarget> m_tickTarget;
    cMainTick m_tick;
    QTimer m_tmrPeriodic;
    QTimer m_timerScroll;
    QString m_timerScrollTag;
    bool m_logUpDone = false;
    bool m_logDownDone = false;
    bool m_loaded = false;
    // The links wait for the start-up's work, the window's first painting included.
    bool m_linksWaitForPaint = false;
    bool m_linksOpen = false;
    QTimer m_linksAtTheLatest;
    bool m_unloaded = false;
    // The operator asked for the end (Exit or the close box) and said Yes.
    bool m_confirmedQuit = false;
    // From the unload's request on: nobody may be there to answer.
    std::optional<MessageBox::Unattended> m_unattended;
    int m_rangeBase = 0;
    // The cart-group panels are drawn again once the item store can answer for their carts.
    bool m_cartGroupDisplayWaits = false;
    // Non-zero while the window itself changes the selected tab: the tab click then does nothing.
    std::array<QTimer, kCartGroupPanels> m_cartGroupFlash;
    int m_captionWrites = 0;
    quint32 m_masterColour = 0;

    std::unique_ptr<IGraphicsRenderServices> m_renderServices;
    std::shared_ptr<IGraphicsRenderer> m_renderer;
    std::shared_ptr<IGraphicsRenderer> m_redRenderer;
    std::shared_ptr<IGraphicsRenderer> m_greenRenderer;
    std::shared_ptr<IGraphicsRenderer> m_yellowRenderer;
    bool m_ignoreFactorsChanged = false;

    // Widgets (children of the window)
    QMdiArea* m_mdiArea = nullptr;
    QWidget* m_picCartGroups = nullptr;
    QWidget* m_tbsCartGroups = nullptr;
    uCartGroupTabs* m_cartGroupTabs = nullptr;
    QWidget* m_picCartGroupRanges = nullptr;
    std::array<uPanel3*, kCartGroupPanels> m_pnlCartGroup{};
    std::array<QLabel*, kCartGroupPanels> m_pnlCartGroupLength{};
    std::array<uPanel3*, kCartGroupPanels> m_pnlCartGroupRange{};
    QWidget* m_picLogScrollButtons = nullptr;
    uPanel3* m_cmdLogUp = nullptr;
    uPanel3* m_cmdLogDown = nullptr;
    QWidget* m_picClockSweep = nullptr;
    uClockStrip* m_ctlClockSweep = nullptr;
    QStatusBar* m_statusMain = nullptr;
    QLabel* m_pnlMasterStatus = nullptr;
    QWidget* m_picLogControls = nullptr;
    QFrame* m_lineSepDark = nullptr;
    QFrame* m_lineSepLight = nullptr;
    uHoverButton* m_cmdPlayBreak = nullptr;
    uHoverButton* m_cmdCueBreak = nullptr;
    uHoverButton* m_cmdDumpBreak = nullptr;
    uHoverButton* m_cmdPreviousBreak = nullptr;
    uHoverButton* m_cmdDumpGroups = nullptr;
    QWidget* m_picPlayers = nullptr;
    QList<uMiniPlayer*> m_ctlPlayer;

    // Menus
    QMenu* m_mnuSettings = nullptr;
    QMenu* m_mnuViewLog = nullptr;
    QMenu* m_mnuSplitSettingsPop = nullptr;
    QAction* m_mnuDisplayCartGroups = nullptr;
    std::array<QAction*, 4> m_mnuViewLogSplit{};
    std::array<QAction*, 4> m_mnuSplitSettings{};

    std::array<QPointer<QMdiSubWindow>, 4> m_splitWindows{};
    QPointer<frmAdLogViewer> m_adLogViewer;    // one viewer for every split
    QPointer<frmQuickWebBrowser> m_webBrowser; // made on first use, then only loaded again
    std::unique_ptr<frmAudioBrowser> m_audioBrowser;
    std::unique_ptr<frmPad> m_padWindow;
    std::array<ISplitDisplay*, 4> m_splitDisplays{};
    QList<QMetaObject::Connection> m_playerConnections;
};

// The main window of the running program; set while it exists.
extern frmMain* gMainWindow;
