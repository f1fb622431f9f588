#include "frmMain.h"

#include "MessageBox.h"
#include "cSplits.h"
#include "cSplitsCartGroupLists.h"
#include "frmAbout.h"
#include "frmCartGroups.h"
#include "frmDatePicker.h"

void frmMain::mnuJump_Click() {
    if (!m_splits)
        return;
    // A playing break is named first, also while a log is being imported.
    if (m_splits->LogRunning()) {
        MessageBox::show(QStringLiteral("You cannot Jump while a Break is playing"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    if (m_splits->LogCopyInProgress()) {
        MessageBox::show(QStringLiteral("You cannot Jump while a new Log is being imported"),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    const SDDateTime chosen = frmDatePicker::SelectDate(
        m_splits->GetCurrentBreakDate(),
        frmDatePicker::dfDate | frmDatePicker::dfHour | frmDatePicker::dfMinutes, this);
    if (chosen.Day == 0)
        return;
    m_splits->BreakCueSD(chosen, false, true, true, true, 0, false);
}

void frmMain::mnuCartGroupSettings_Click() {
    if (m_splits) {
        cSplitsCartGroupLists lists(*m_splits);
        frmCartGroups::Edit(m_splits->Settings(), lists, this);
    }
    UpdateCartGroupTabs();
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout about(this);
    about.exec();
}
