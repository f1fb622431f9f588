/*
 * Builds the "Personal Details" dialog over a SupportContactDetails held by reference. The
 * constructor fills four length-capped line edits from it and tints the window with the given
 * colour, and accept checks the trimmed entries before copying them back. Nothing reaches the
 * caller's details until accept finds no missing field, so Cancel or a refused OK leaves them as
 * they were. The edits are public members, so the caller can reach them directly.
 */
#include "frmSupportContactDetails.h"

#include "ColourValue.h"
#include "MessageBox.h"
#include "SupportContactDetails.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Adds one captioned row to the form and returns its edit so the constructor can keep it. Each
// entry is capped at 100 characters.
QLineEdit* field(QFormLayout* form, const QString& caption, const QString& text) {
    auto* edit = new QLineEdit(text);
    edit->setMaxLength(100);
    form->addRow(caption, edit);
    return edit;
}

} // namespace

frmSupportContactDetails::frmSupportContactDetails(SupportContactDetails& details,
                                                   quint32 backColour, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_details(details) {
    setWindowTitle(QStringLiteral("Personal Details"));
    QPalette colours = palette();
    // The colour arrives as a packed number and ColourValue turns it into a QColor. Without
    // setAutoFillBackground the Window colour would not be painted behind the widgets.
    colours.setColor(QPalette::Window, ColourValue::ToQColor(backColour));
    setPalette(colours);
    setAutoFillBackground(true);

    auto* form = new QFormLayout;
    txtName = field(form, QStringLiteral("&Name:"), details.Name);
    txtOrganisation = field(form, QStringLiteral("&Organisation:"), details.Organisation);
    txtEmail = field(form, QStringLiteral("&E-mail address:"), details.Email);
    txtTelephone = field(form, QStringLiteral("&Telephone:"), details.Telephone);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSupportContactDetails::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmSupportContactDetails::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

// What a support file needs is asked for here, by name, rather than by opening the dialog again.
void frmSupportContactDetails::accept() {
    SupportContactDetails entered;
    entered.Name = txtName->text().trimmed();
    entered.Organisation = txtOrganisation->text().trimmed();
    entered.Email = txtEmail->text().trimmed();
    entered.Telephone = txtTelephone->text().trimmed();
    QLineEdit* missing = nullptr;
    QString text;
    // Only the one field FirstMissing names is reported, so a user who left several blank is sent
    // to them one at a time.
    switch (entered.FirstMissing()) {
    case SupportContactDetails::Field::Name:
        missing = txtName;
        text = QStringLiteral("You must enter your name");
        break;
    case SupportContactDetails::Field::Email:
        missing = txtEmail;
        text = QStringLiteral("You must enter your e-mail address");
        break;
    case SupportContactDetails::Field::None:
        break;
    }
    // Returning before QDialog::accept keeps the dialog open and the caller's details untouched,
    // with focus on the field still to fill.
    if (missing) {
        MessageBox::show(text, MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        missing->setFocus();
        return;
    }
    // Organisation and telephone may be blank. All four trimmed values replace the caller's
    // together, only after the check passes.
    m_details = entered;
    QDialog::accept();
}
