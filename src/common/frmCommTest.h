#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "Test Command Recieved": counts the test commands from the control source while it is open.
// The count lives only in the label; OK closes the window and the count starts again at 0.
class frmCommTest : public QDialog {
    Q_OBJECT
public:
    explicit frmCommTest(QWidget* owner = nullptr);

    void IncrementCount();

    QLabel* Label1 = nullptr;
    QLabel* lblTestCount = nullptr;
    QPushButton* cmdOK = nullptr;
};
