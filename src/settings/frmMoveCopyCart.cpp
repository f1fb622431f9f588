/*
 * Builds a fixed-size dialog that stays on top and moves or copies one cart of the host's item
 * store to another cart number. The constructor lays out the controls in twips, paints them in the
 * default renderer's colours, and loads the user's preferences, proposing a free destination cart.
 * Each cart box redraws its item display as it is typed in, and the form's event filter sees every
 * key before the controls do. OK runs its checks in a fixed order, calls the store, keeps the
 * destination as the tag and sends refresh or jump requests to UpdateRequestForm. Every ending
 * passes through done(), which clears the tag unless accepted and resets the three public options,
 * so the host must set them again before each showing.
 */
#include "frmMoveCopyCart.h"

#include "CartEntry.h"
#include "ColourValue.h"
#include "ICartUpdateRequest.h"
#include "IFormUtility.h"
#include "IGeneralUtility.h"
#include "IGraphicsRenderServices.h"
#include "IPlayers.h"
#include "IPlayoutAudio.h"
#include "MessageBox.h"
#include "ProfileIni.h"
#include "SettingsControls.h"
#include "cTypedLimit.h"
#include "uHDItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace SettingsControls;

namespace {

constexpr int kPictureSize = 32;

// Draws a white sheet with a ruled line every 4 pixels, inset 3 pixels from each side. For the
// move sheet QRect(2, 6, 14, 20), top is 6 and bottom is 25, so lines fall at y = 10, 14, 18 and
// 22, stopping before y reaches 23.
void paintSheet(QPainter& painter, const QRect& sheet) {
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    for (int y = sheet.top() + 4; y < sheet.bottom() - 2; y += 4)
        painter.drawLine(sheet.left() + 3, y, sheet.right() - 3, y);
}

// Copy: a second sheet laid over the first. Move: one sheet and an arrow away from it.
QPixmap actionPicture(bool move) {
    // Transparent, so the painted shapes sit on whatever background the label shows.
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    if (move) {
        paintSheet(painter, QRect(2, 6, 14, 20));
        painter.setBrush(Qt::darkGreen);
        // Arrow with a shaft from x 18 to 24 and its tip at (31, 16), the middle height of the
        // 32-pixel picture.
        painter.drawPolygon(QPolygon({QPoint(18, 13), QPoint(24, 13), QPoint(24, 8), QPoint(31, 16),
                                      QPoint(24, 24), QPoint(24, 19), QPoint(18, 19)}));
    } else {
        paintSheet(painter, QRect(3, 3, 16, 20));
        paintSheet(painter, QRect(12, 9, 16, 20));
    }
    return picture;
}

QColor colourOf(quint32 value) {
    return ColourValue::ToQColor(value);
}

void paintBackground(QWidget* widget, quint32 colour) {
    // Both Window and Button are set, so the radio buttons and the tool button take the colour as
    // well as plain widgets.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colourOf(colour));
    palette.setColor(QPalette::Button, colourOf(colour));
    widget->setPalette(palette);
    // Without auto-fill a child widget shows its parent's background, and the palette colour would
    // not appear.
    widget->setAutoFillBackground(true);
}

} // namespace

// Both pictures are drawn once here; showAction only swaps between them.
frmMoveCopyCart::frmMoveCopyCart(Host host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host)), m_copyPicture(actionPicture(false)),
      m_movePicture(actionPicture(true)) {
    setObjectName(QStringLiteral("frmMoveCopyCart"));
    setWindowTitle(QStringLiteral("Move/Copy Cart"));
    // It stays above the other windows, as the cart walls it serves do.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Showing the dialog leaves keyboard focus in the window that was active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Controls must exist before the colours and the loaded values are applied to them.
    buildControls();
    applyColours();
    formLoad();
}

frmMoveCopyCart::~frmMoveCopyCart() = default;

void frmMoveCopyCart::buildControls() {
    picHDItems = named(new QWidget(this), "picHDItems");
    Place(picHDItems, 60, 60, 6960, 1860);
    lblSourceCartDesc =
        label(picHDItems, "lblSourceCartDesc", QStringLiteral("Original Cart:"), 120, 180, 1500);
    txtSourceCartNumber = textBox(picHDItems, "txtSourceCartNumber", 1680, 120, 1200);
    hdSource = named(new uHDItem(picHDItems), "hdSource");
    Place(hdSource, 3360, 60, 3480, 840);
    lblDestinationCartDesc = label(picHDItems, "lblDestinationCartDesc",
                                   QStringLiteral("Destination Cart:"), 120, 1080, 1500);
    txtDestinationCartNumber = textBox(picHDItems, "txtDestinationCartNumber", 1680, 1020, 1200);
    cmdNextCart = named(new QToolButton(picHDItems), "cmdNextCart");
    cmdNextCart->setArrowType(Qt::RightArrow);
    cmdNextCart->setToolTip(QStringLiteral("Find the next empty cart"));
    // The button never takes focus, so clicking it leaves focus in the cart box, where keyPressed
    // expects keys to arrive.
    cmdNextCart->setFocusPolicy(Qt::NoFocus);
    Place(cmdNextCart, 2940, 1020, 330, 315);
    hdDest = named(new uHDItem(picHDItems), "hdDest");
    Place(hdDest, 3360, 960, 3480, 840);

    optCopy = named(new QRadioButton(QStringLiteral("&Copy"), this), "optCopy");
    Place(optCopy, 1680, 2070, 1200);
    optMove = named(new QRadioButton(QStringLiteral("&Move"), this), "optMove");
    Place(optMove, 1680, 2430, 1200);
    imgAction = named(new QLabel(this), "imgAction");
    Place(imgAction, 600, 2100, kPictureSize * IGeneralUtility::kTwipsPerPixel,
          kPictureSize * IGeneralUtility::kTwipsPerPixel);
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    Place(cmdOK, 4320, 2160, 1215, 375);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    Place(cmdCancel, 5700, 2160, 1215, 375);
    cmdOK->setDefault(true);
    // The fixed size is given in twips like the controls and converted to pixels.
    setFixedSize(7080 / IGeneralUtility::kTwipsPerPixel, 2940 / IGeneralUtility::kTwipsPerPixel);
    FitCaptions(this);

    optCopy->setChecked(true);
    // Sets the picture before the toggled connection exists, so the first display matches the
    // checked Copy option.
    showAction();
    // Only optCopy is connected: it toggles both when it is checked and when it is unchecked, so
    // either radio changing redraws the picture.
    connect(optCopy, &QRadioButton::toggled, this, [this] { showAction(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmMoveCopyCart::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMoveCopyCart::cmdCancel_Click);
    connect(cmdNextCart, &QToolButton::clicked, this, &frmMoveCopyCart::cmdNextCart_Click);
    connect(txtSourceCartNumber, &QLineEdit::textChanged, this,
            [this] { showCart(txtSourceCartNumber, hdSource); });
    connect(txtDestinationCartNumber, &QLineEdit::textChanged, this,
            [this] { showCart(txtDestinationCartNumber, hdDest); });
    // The filter goes on every child that exists now and on the dialog itself, so keyPressed is
    // offered every key press.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
}

void frmMoveCopyCart::applyColours() {
    // A local services object; only its default renderer's three colours are read.
    const IGraphicsRenderServices services;
    const auto renderer = services.DefaultRenderer();
    paintBackground(this, renderer->BackgroundColour());
    for (QWidget* panel : {picHDItems, static_cast<QWidget*>(lblSourceCartDesc),
                           static_cast<QWidget*>(lblDestinationCartDesc),
                           static_cast<QWidget*>(optCopy), static_cast<QWidget*>(optMove)})
        paintBackground(panel, renderer->PanelColour());
    paintBackground(cmdNextCart, renderer->SecondBackgroundColour());
}

bool frmMoveCopyCart::numericReferences() const {
    // Without a store, references count as non-numeric.
    return m_host.Store &&
           (m_host.Store->OptionFlags() & IPlayoutAudio::kOptionNumericReferences) != 0;
}

void frmMoveCopyCart::formLoad() {
    // A cart the dialog proposes shows whole, even one the box could not take typed: cut, it
    // would name another user's cart.
    m_destinationLimit = new cTypedLimit(
        txtDestinationCartNumber, numericReferences() ? CartEntry::BoxLength(m_host.Store)
                                                      : txtDestinationCartNumber->maxLength());
    // Without a user, the destination stays empty and no free cart is proposed.
    if (m_host.User) {
        hdSource->SetPictureDisplay(m_host.User->CartDisplayPicture);
        hdDest->SetPictureDisplay(m_host.User->CartDisplayPicture);
        // The personal range start goes in first, so the search below begins at the cart after it:
        // a start of "5000" sends "5001" to FindFreeCart.
        m_destinationLimit->Show(m_host.User->CartPersonalRangeStart);
        cmdNextCart_Click();
    }
}

bool frmMoveCopyCart::MoveMode() const {
    return optMove->isChecked();
}

void frmMoveCopyCart::SetMoveMode(bool move) {
    (move ? optMove : optCopy)->setChecked(true);
}

void frmMoveCopyCart::showAction() {
    imgAction->setPixmap(MoveMode() ? m_movePicture : m_copyPicture);
}

void frmMoveCopyCart::showCart(QLineEdit* box, uHDItem* display) {
    // Trimmed, so a box holding only blanks clears the display, as an empty one does.
    const QString cart = box->text().trimmed();
    display->SetItem(m_host.Store && !cart.isEmpty() ? m_host.Store->GetItem(cart, 3) : nullptr);
}

void frmMoveCopyCart::cmdNextCart_Click() {
    if (!m_host.Store)
        return;
    // The sum is formed in qlonglong. An empty or non-numeric box searches from 1.
    const qlonglong from =
        qlonglong(ProfileIni::LeadingNumber(txtDestinationCartNumber->text())) + 1;
    const QString next = m_host.Store->FindFreeCart(QString::number(from));
    // Only a result whose leading number is above zero replaces the box, so a failed search leaves
    // the current destination in place. The limit object shows the cart whole.
    if (ProfileIni::LeadingNumber(next) > 0)
        m_destinationLimit->Show(next);
}

bool frmMoveCopyCart::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return keyPressed(watched, *static_cast<QKeyEvent*>(event));
    // Entering either cart box selects its text, so typing replaces the old number.
    if (event->type() == QEvent::FocusIn &&
        (watched == txtSourceCartNumber || watched == txtDestinationCartNumber))
        IFormUtility::SelectAllText(static_cast<QWidget*>(watched));
    // Events other than key presses, including the focus-in above, still go on to QDialog.
    return QDialog::eventFilter(watched, event);
}

// The form sees every key first: the shared hot keys, then its own letters, then the boxes'
// filters.
bool frmMoveCopyCart::keyPressed(QObject* receiver, const QKeyEvent& key) {
    // Because the filter sits on every widget, the same key press can be offered more than once;
    // it is handled only at the focus widget, or at the dialog when nothing has focus.
    const QWidget* focus = focusWidget();
    if (receiver != (focus ? focus : static_cast<QObject*>(this)))
        return false; // looked at once, where it arrives
    if (m_host.ProcessGlobalHotKey && m_host.ProcessGlobalHotKey(key))
        return true;
    const QString text = key.text();
    // Empty texts, several characters and control characters below 32 (Enter, Tab, Backspace) go
    // through unhandled.
    if (text.size() != 1 || text.at(0).unicode() < 32)
        return false;
    // The letters work in either case and from any control, and fall through: an M typed into a
    // cart box switches to Move and is then still filtered or typed.
    switch (text.at(0).toUpper().unicode()) {
    case 'M':
        SetMoveMode(true);
        break;
    case 'C':
        SetMoveMode(false);
        break;
    case 'N':
        cmdNextCart_Click();
        break;
    default:
        break;
    }
    // The source box always filters its keys; the destination box does so only when references are
    // numeric. A key is swallowed when FilterKeyPress answers 0.
    const bool filtered = receiver == txtSourceCartNumber ||
                          (receiver == txtDestinationCartNumber && numericReferences());
    return filtered && IGeneralUtility::FilterKeyPress(text.at(0).unicode(), 1) == 0;
}

bool frmMoveCopyCart::sameCart(const QString& source, const QString& destination) const {
    // Numeric references name a cart by their number: "00123" is cart 123.
    if (numericReferences())
        return source.toLongLong() == destination.toLongLong();
    return source == destination;
}

bool frmMoveCopyCart::checkedForMove(const QString& source) {
    // With no CanEditCart function, the move is refused without a message.
    if (!m_host.CanEditCart || !m_host.CanEditCart(source, true))
        return false;
    QString message;
    // When the hook wants confirmation, the question defaults to No, and only Yes lets the move go
    // on.
    if (m_host.CheckCartCopyHook && m_host.CheckCartCopyHook(source, message))
        return MessageBox::show(message + QStringLiteral("\n\nAre you sure you want to move it?"),
                                MessageBox::Buttons::YesNo, MessageBox::Icon::Question, QString(),
                                MessageBox::Answer::No) == MessageBox::Answer::Yes;
    return true;
}

void frmMoveCopyCart::cmdOK_Click() {
    IPlayoutAudio* store = m_host.Store;
    if (!store)
        return;
    const QString source = txtSourceCartNumber->text().trimmed();
    const QString destination = txtDestinationCartNumber->text().trimmed();
    // Both ends are trimmed for the range shown in the messages.
    const QString range =
        store->LowestCart().trimmed() + QStringLiteral(" to ") + store->HighestCart().trimmed();
    if (!store->IsValidCart(source)) {
        MessageBox::show(QStringLiteral("The Original Cart must be from ") + range,
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    if (!store->IsValidCart(destination)) {
        MessageBox::show(QStringLiteral("The Destination Cart must be from ") + range,
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    // Rights are checked on the destination for both operations; the source is checked only for a
    // move, in checkedForMove.
    if (!m_host.CanEditCart || !m_host.CanEditCart(destination, true))
        return;
    const bool move = MoveMode();
    // Without a players object the in-player checks are skipped. The source matters only for a
    // move, while the destination is refused in either mode.
    if (m_host.Players) {
        if (move && m_host.Players->IsItemInPlayer(source, 0)) {
            MessageBox::show(QStringLiteral("The Original Cart is currently in a player - you "
                                            "must wait for it to finish before it can be moved"),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            return;
        }
        if (m_host.Players->IsItemInPlayer(destination, 0)) {
            MessageBox::show(QStringLiteral("The Destination Cart is currently in a player - you "
                                            "must wait for it to finish before it can be "
                                            "overwritten"),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            return;
        }
    }
    // Comes after the range and player checks, so an invalid or busy cart is reported first.
    if (sameCart(source, destination)) {
        MessageBox::show(QStringLiteral("You cannot copy an item onto itself"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        return;
    }
    const QString description =
        QStringLiteral("Cart ") + source + QStringLiteral(" to Cart ") + destination;
    // Runs before the general confirmation, so a move can ask two questions.
    if (move && !checkedForMove(source))
        return;
    const QString question = (move ? QStringLiteral("Do you definitely want to MOVE ")
                                   : QStringLiteral("Do you definitely want to COPY ")) +
                             QLatin1Char('\n') + description;
    // DontAskForConfirmation skips only this last question, not the earlier refusals or the move
    // hook.
    if (!DontAskForConfirmation &&
        MessageBox::show(question, MessageBox::Buttons::YesNo, MessageBox::Icon::Question) !=
            MessageBox::Answer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor stays on only while the store works and is restored before any message box.
    const bool done =
        move ? store->MoveCart(source, destination) : store->CopyCart(source, destination);
    // After a copy, both displays are redrawn from the store; a move leaves them as they were.
    if (!move) {
        showCart(txtSourceCartNumber, hdSource);
        showCart(txtDestinationCartNumber, hdDest);
    }
    QApplication::restoreOverrideCursor();
    if (!done) {
        // Said here, not only in the debug log: the dialog stays open for another try.
        if (const QString reason = store->LastFailure(); !reason.isEmpty())
            MessageBox::show(reason, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    // The tag is set before accept(), since done() clears it for any result except Accepted.
    m_tag = destination;
    notifyHost(source, destination);
    accept();
}

void frmMoveCopyCart::notifyHost(const QString& source, const QString& destination) {
    // A jump request replaces both refreshes.
    if (JumpToDestinationOnMove) {
        requestUpdate(ICartUpdateRequest::kJumpToCart, destination);
        return;
    }
    // A move refreshes the source before the destination; a copy refreshes the destination only.
    if (MoveMode())
        requestUpdate(ICartUpdateRequest::kRefreshCart, source);
    requestUpdate(ICartUpdateRequest::kRefreshCart, destination);
}

void frmMoveCopyCart::requestUpdate(int action, const QString& cart) {
    // Without an update form, the operation still succeeds and nobody is told.
    if (!UpdateRequestForm)
        return;
    QString reference = cart;
    QString text1;
    QString text2;
    bool flag = false;
    // The reference is passed as a local copy of the cart, with empty texts and false for the
    // remaining arguments.
    UpdateRequestForm->CartUpdateRequest(action, reference, text1, text2, flag);
}

void frmMoveCopyCart::cmdCancel_Click() {
    m_tag.clear();
    // reject() ends in done(), which also resets the public options.
    reject();
}

void frmMoveCopyCart::done(int result) {
    // Esc and the close box end here as Cancel does.
    if (result != QDialog::Accepted)
        m_tag.clear();
    // The options are reset on every ending, so a dialog shown again starts with no update form,
    // no jump and confirmation asked.
    releaseHost();
    QDialog::done(result);
}

void frmMoveCopyCart::releaseHost() {
    UpdateRequestForm = nullptr;
    JumpToDestinationOnMove = false;
    DontAskForConfirmation = false;
}
