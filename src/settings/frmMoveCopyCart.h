#pragma once

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <optional>

class ICartUpdateRequest;
class IPlayers;
class IPlayoutAudio;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QKeyEvent;
class QToolButton;
class cTypedLimit;
class uHDItem;

// "Move/Copy Cart": moves or copies one cart of the item store to another number after the
// range, rights, in-player and confirmation checks, then tells its host which carts changed.
// The host fills in the source cart, sets the public members and shows it. Every control
// carries its name as its object name.
class frmMoveCopyCart : public QDialog {
    Q_OBJECT
public:
    // The user's cart-wall preferences, where the host has a logged-on user.
    struct UserPreferences {
        bool CartDisplayPicture = false;
        QString CartPersonalRangeStart;
    };

    // What the dialog asks of its host program.
    struct Host {
        IPlayoutAudio* Store = nullptr;
        IPlayers* Players = nullptr; // may be absent
        // Whether the current user may edit the cart; warns the user itself when asked to.
        std::function<bool(const QString& cart, bool showMessage)> CanEditCart;
        // True when a move of the cart needs one more confirmation, with the reason.
        std::function<bool(const QString& cart, QString& message)> CheckCartCopyHook;
        // The program's shared hot keys; true when the key was used.
        std::function<bool(const QKeyEvent& key)> ProcessGlobalHotKey;
        std::optional<UserPreferences> User;
    };

    explicit frmMoveCopyCart(Host host, QWidget* parent = nullptr);
    ~frmMoveCopyCart() override;

    ICartUpdateRequest* UpdateRequestForm = nullptr;
    bool JumpToDestinationOnMove = false;
    bool DontAskForConfirmation = false;

    bool MoveMode() const;
    void SetMoveMode(bool move);

    // The destination after a successful operation; empty after Cancel.
    QString Tag() const { return m_tag; }

    QLineEdit* SourceBox() const { return txtSourceCartNumber; }
    QLineEdit* DestinationBox() const { return txtDestinationCartNumber; }
    uHDItem* SourceDisplay() const { return hdSource; }
    uHDItem* DestinationDisplay() const { return hdDest; }

    // The buttons' work, callable on a dialog that is not shown.
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNextCart_Click();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyColours();
    void formLoad();
    bool numericReferences() const;
    bool keyPressed(QObject* receiver, const QKeyEvent& key);
    void showCart(QLineEdit* box, uHDItem* display);
    void showAction();
    bool checkedForMove(const QString& source);
    bool sameCart(const QString& source, const QString& destination) const;
    void notifyHost(const QString& source, const QString& destination);
    void requestUpdate(int action, const QString& cart);
    void releaseHost();

    Host m_host;
    QString m_tag;
    QPixmap m_copyPicture;
    QPixmap m_movePicture;

    QLabel* lblSourceCartDesc = nullptr;
    QLineEdit* txtSourceCartNumber = nullptr;
    uHDItem* hdSource = nullptr;
    QLabel* lblDestinationCartDesc = nullptr;
    QLineEdit* txtDestinationCartNumber = nullptr;
    cTypedLimit* m_destinationLimit = nullptr;
    QToolButton* cmdNextCart = nullptr;
    uHDItem* hdDest = nullptr;
    QWidget* picHDItems = nullptr;
    QRadioButton* optCopy = nullptr;
    QRadioButton* optMove = nullptr;
    QLabel* imgAction = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
