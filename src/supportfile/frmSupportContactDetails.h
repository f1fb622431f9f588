#pragma once

#include <QDialog>

class QLineEdit;
class SupportContactDetails;

// "Personal Details": the sender's name, organisation, e-mail address and telephone for the
// support file. OK writes them into the details it was given; Cancel leaves those as they were.
class frmSupportContactDetails : public QDialog {
    Q_OBJECT
public:
    frmSupportContactDetails(SupportContactDetails& details, quint32 backColour,
                             QWidget* owner = nullptr);

    QLineEdit* txtName = nullptr;
    QLineEdit* txtOrganisation = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLineEdit* txtTelephone = nullptr;

public slots:
    void accept() override;

private:
    SupportContactDetails& m_details;
};
