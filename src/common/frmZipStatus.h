#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

// "Zipping - ": progress of a long packing job, the current step and the whole, kept on top.
// Cancel only raises a flag for the job to read; the job closes the window.
class frmZipStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmZipStatus(QWidget* owner = nullptr);

    // Percent, limited to 0..100.
    void SetMinorProgress(std::int16_t percent);
    void SetMajorProgress(std::int16_t percent);
    bool CancelOption() const { return m_cancelOption; }
    void SetCancelOption(bool cancel) { m_cancelOption = cancel; }

    QLabel* lblMinor = nullptr;
    QProgressBar* prgMinor = nullptr;
    QLabel* lblMajor = nullptr;
    QProgressBar* prgMajor = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    void CancelPressed();

public slots:
    void cmdCancel_Click();
    // Esc and the close box ask the job to stop, as Cancel does; the window stays.
    void reject() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    bool m_cancelOption = false;
};
