#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// A small top-most window that asks for one line of text (or, through its flags, a choice from
// a list). It starts cancelled; only OK with an answer confirms it. OK, Cancel, Escape and the
// close box only hide it, so the opener reads the outcome before it goes.
class frmGoodInputBox : public QDialog {
    Q_OBJECT
public:
    explicit frmGoodInputBox(QWidget* owner = nullptr);

    // Which entry answers; the first set of combo, list, sorted list, multi-list and single
    // choice wins, the text box otherwise.
    bool ReturnCombo = false;
    bool ReturnList = false;
    bool ReturnText = true;
    bool ReturnMultiList = false;
    bool ReturnMultiListNonSel = false;
    bool ReturnSortedList = false;

    bool Cancelled() const { return m_cancelled; }
    QString Result() const { return m_result; }
    // The longest entry in characters; 0 is no limit. A longer text already in the box stays
    // and may be shortened, never lengthened.
    void SetMaximumLength(int length);
    int MaximumLength() const { return m_maximumLength; }

    QLabel* lblCaption = nullptr;
    QLineEdit* Text1 = nullptr;
    QComboBox* comboCombo = nullptr;
    QComboBox* comboList = nullptr;
    QComboBox* comboSortedList = nullptr;
    QListWidget* listMulti = nullptr;
    QListWidget* listMultiNonSel = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cmdOK_Click();
    void reject() override; // Cancel and Escape

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitButtonsBelow(QWidget* control);
    QWidget* activeEntry() const;

    bool m_cancelled = true;
    QString m_result;
    int m_maximumLength = 0;
};

namespace modGoodInputBox {

// Asks for a line of text; true when the user cancelled (result then empty), false with the
// entered text in result. Modeless boxes still wait, letting the program's events run.
bool GoodInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                  int maximumLength, QString& result, QWidget* owner = nullptr,
                  const QString& passwordCharacter = QString(), bool modal = true,
                  quint32 backColour = 0x8000000F, const QIcon& icon = QIcon());

} // namespace modGoodInputBox
