/*
 * Asks the user for one answer in a small fixed-size window and hands it back through
 * GoodInputBox. The public Return flags choose which of six entries answers, and activeEntry
 * applies that choice in both showEvent and cmdOK_Click. Only OK with an answer sets m_cancelled
 * false and stores m_result; OK, Cancel, Escape and the close box all just hide the window. Hiding
 * ends the wait, whether that is exec or the modeless loop in GoodInputBox. GoodInputBox then
 * reads Cancelled and Result while the box still exists.
 */
#include "frmGoodInputBox.h"

#include "ColourValue.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "NestedEvents.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QValidator>

namespace {

// Converts the twip sizes of the layout to pixels; integer division drops any remainder.
constexpr int px(int twips) {
    return twips / IGeneralUtility::kTwipsPerPixel;
}

// Holds the entry to its limit; a text that was already longer may only get shorter.
class LengthLimit : public QValidator {
public:
    // m_longest follows every textChanged, including setText, so it always holds the current
    // length. Suppose the limit is 5 and the box holds 8 characters: typing a ninth is refused,
    // deleting down to 7 is allowed, and after that the text can grow back only as far as the
    // limit.
    LengthLimit(QLineEdit* edit, int limit) : QValidator(edit), m_limit(limit) {
        m_longest = edit->text().size();
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_longest = text.size(); });
    }
    // The input passes when there is no limit, when it fits the limit, or when it is no longer
    // than the text already in the box.
    State validate(QString& input, int&) const override {
        if (m_limit <= 0 || input.size() <= m_limit || input.size() <= m_longest)
            return Acceptable;
        return Invalid;
    }

private:
    int m_limit;
    qsizetype m_longest;
};

} // namespace

frmGoodInputBox::frmGoodInputBox(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(3450), px(2070));

    lblCaption = new QLabel(this);
    lblCaption->setGeometry(px(180), px(120), px(3075), px(1035));
    lblCaption->setWordWrap(true);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(px(180), px(1200), px(3075), px(345));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    Text1->setFont(font);
    Text1->installEventFilter(this);

    const auto makeCombo = [this](bool editable) {
        auto* combo = new QComboBox(this);
        combo->setEditable(editable);
        combo->setGeometry(px(180), px(1200), px(3075), px(315));
        combo->hide();
        return combo;
    };
    comboCombo = makeCombo(true);
    comboCombo->installEventFilter(this);
    comboList = makeCombo(false);
    comboSortedList = makeCombo(false);

    listMulti = new QListWidget(this);
    listMulti->setGeometry(px(180), px(1200), px(3075), px(2760));
    listMulti->hide();
    listMultiNonSel = new QListWidget(this);
    listMultiNonSel->setGeometry(px(180), px(1200), px(3075), px(2595));
    listMultiNonSel->hide();
    connect(listMultiNonSel, &QListWidget::itemDoubleClicked, this, &frmGoodInputBox::cmdOK_Click);

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setGeometry(px(2160), px(1620), px(1155), px(375));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmGoodInputBox::cmdOK_Click);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(px(120), px(1620), px(1155), px(375));
    connect(cmdCancel, &QPushButton::clicked, this, &frmGoodInputBox::reject);
}

void frmGoodInputBox::SetMaximumLength(int length) {
    // A negative length counts as 0. The old validator is deleted before a new one is set. A limit
    // of 0 leaves the box with no validator.
    m_maximumLength = std::max(0, length);
    delete Text1->validator();
    Text1->setValidator(m_maximumLength > 0 ? new LengthLimit(Text1, m_maximumLength) : nullptr);
}

QWidget* frmGoodInputBox::activeEntry() const {
    // The order of these checks sets the precedence: when more than one flag is set, the earliest
    // one wins.
    if (ReturnCombo)
        return comboCombo;
    if (ReturnList)
        return comboList;
    if (ReturnSortedList)
        return comboSortedList;
    if (ReturnMultiList)
        return listMulti;
    if (ReturnMultiListNonSel)
        return listMultiNonSel;
    return Text1;
}

void frmGoodInputBox::cmdOK_Click() {
    QString result;
    if (ReturnCombo) {
        result = comboCombo->currentText();
    } else if (ReturnList) {
        result = comboList->currentText();
    } else if (ReturnSortedList) {
        result = comboSortedList->currentText();
    } else if (ReturnMultiList) {
        // The answer is the 1-based positions of the checked rows, joined by commas. Rows 0 and 2
        // checked give "1,3". With nothing checked the answer is an empty string, but the box
        // still counts as confirmed.
        QStringList numbers;
        for (int i = 0; i < listMulti->count(); ++i) {
            if (listMulti->item(i)->checkState() == Qt::Checked)
                numbers << QString::number(i + 1);
        }
        result = numbers.join(QLatin1Char(','));
    } else if (ReturnMultiListNonSel) {
        // Without a selected current row, a warning is shown and the box stays open, so its
        // cancelled state and result do not change.
        if (listMultiNonSel->currentRow() < 0 || !listMultiNonSel->currentItem()->isSelected()) {
            MessageBox::show(QStringLiteral("You must select an item before clicking 'OK'"),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
            return;
        }
        result = QString::number(listMultiNonSel->currentRow() + 1);
    } else {
        result = Text1->text();
    }
    m_cancelled = false;
    m_result = result;
    hide();
}

// Replaces QDialog's reject so that Escape and Cancel also only hide the box, leaving it in place
// for the opener to read.
void frmGoodInputBox::reject() {
    m_cancelled = true;
    m_result.clear();
    hide();
}

void frmGoodInputBox::closeEvent(QCloseEvent* event) {
    // The close box only hides the window: the call counts as cancelled.
    event->ignore();
    hide();
}

void frmGoodInputBox::fitButtonsBelow(QWidget* control) {
    // geometry().bottom() is the control's last pixel row, so adding 1 gives the first row below
    // it. The buttons move down by a px(120) gap, and the window height then ends the same gap
    // below the buttons.
    const int top = control->geometry().bottom() + 1 + px(120);
    cmdCancel->move(cmdCancel->x(), top);
    cmdOk->move(cmdOk->x(), top);
    setFixedHeight(cmdOk->geometry().bottom() + 1 + px(120));
}

void frmGoodInputBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWidget* entry = activeEntry();
    for (QWidget* control :
         {static_cast<QWidget*>(Text1), static_cast<QWidget*>(comboCombo),
          static_cast<QWidget*>(comboList), static_cast<QWidget*>(comboSortedList),
          static_cast<QWidget*>(listMulti), static_cast<QWidget*>(listMultiNonSel)})
        control->setVisible(control == entry);
    // The sorted list is sorted on column 0 each time it is shown, so items added after
    // construction are sorted too.
    if (entry == comboSortedList)
        comboSortedList->model()->sort(0);
    if (entry == listMulti || entry == listMultiNonSel)
        fitButtonsBelow(entry);
    else if (entry == Text1)
        SetMaximumLength(m_maximumLength);
    entry->setFocus(Qt::OtherFocusReason);
    if (entry == Text1)
        Text1->selectAll();
}

bool frmGoodInputBox::eventFilter(QObject* watched, QEvent* event) {
    // Selecting everything on focus lets a typed answer replace the default text. The editable
    // combo is handled through its line edit.
    if (event->type() == QEvent::FocusIn) {
        if (watched == Text1)
            Text1->selectAll();
        else if (watched == comboCombo && comboCombo->lineEdit())
            comboCombo->lineEdit()->selectAll();
    }
    return QDialog::eventFilter(watched, event);
}

namespace modGoodInputBox {

bool GoodInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                  int maximumLength, QString& result, QWidget* owner,
                  const QString& passwordCharacter, bool modal, quint32 backColour,
                  const QIcon& icon) {
    // The box lives on the stack, so it is destroyed when this function returns, after its outcome
    // has been read.
    frmGoodInputBox box(owner);
    if (!icon.isNull())
        box.setWindowIcon(icon);
    else if (owner)
        box.setWindowIcon(owner->windowIcon());
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, ColourValue::ToQColor(backColour));
    box.setPalette(palette);
    box.setAutoFillBackground(true);
    box.setWindowTitle(title.trimmed());
    box.lblCaption->setText(prompt.trimmed());
    box.Text1->setText(defaultText);
    box.SetMaximumLength(maximumLength);
    // Only the first character of passwordCharacter is used; its Unicode number goes into the
    // style sheet.
    if (!passwordCharacter.isEmpty()) {
        box.Text1->setEchoMode(QLineEdit::Password);
        box.Text1->setStyleSheet(QStringLiteral("lineedit-password-character: %1")
                                     .arg(passwordCharacter.at(0).unicode()));
    }
    if (modal) {
        box.exec();
    } else {
        // A modeless box still blocks this call. Events are processed until hiding ends the loop,
        // and the scope is handed a callback that closes the box.
        QEventLoop wait;
        const NestedEvents::Scope waiting([&box] { box.close(); });
        box.setModal(false);
        box.show();
        while (box.isVisible())
            wait.processEvents(QEventLoop::WaitForMoreEvents);
    }
    const bool cancelled = box.Cancelled();
    result = cancelled ? QString() : box.Result();
    // The owner is shown again whatever the outcome.
    if (owner)
        owner->show();
    return cancelled;
}

} // namespace modGoodInputBox
