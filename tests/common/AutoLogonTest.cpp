// The automatic logon reminder over the machine registry store: when it shows, what OK keeps,
// and that no password is ever read or written.
#include "frmAutoLogon.h"

#include "IRegistryUtility.h"
#include "RegistryStore.h"
#include "TestFiles.h"
#include "uHoverButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The Winlogon values and the reminder switch both live under the machine root, whose store file
// the last OK test searches for any password text.
constexpr auto kMachine = IRegistryUtility::Root::LocalMachine;
const QString kWinlogon = QString::fromLatin1(frmAutoLogon::kWinlogonKey);
const QString kReminder = QString::fromLatin1(frmAutoLogon::kReminderKey);

// A failed ASSERT here returns only from this helper, not from the calling test, which goes on to
// its next check.
void setWinlogon(const QString& name, const QString& value) {
    ASSERT_TRUE(IRegistryUtility::WriteText(kMachine, kWinlogon, name, value));
}
QString winlogon(const QString& name) {
    // The "<missing>" default lets a check tell a value never written apart from one written
    // empty.
    return IRegistryUtility::ReadText(kMachine, kWinlogon, name, "<missing>");
}

TEST(AutoLogon, ShownOnlyWhileLogonIsOffAndTheReminderWanted) {
    EXPECT_TRUE(frmAutoLogon::ShouldDisplay()) << "nothing stored";
    const struct {
        const char* autoAdminLogon;
        int noReminder;
        bool shown;
    } cases[] = {
        {"0", 0, true},  {"", 0, true},  {"1", 0, false},    {" 2 ", 0, false},
        {"0", 1, false}, {"x", 0, true}, {"1e99", 0, false},
    };
    // Blank, "0" and unreadable "x" leave the reminder shown, while "1", " 2 " and "1e99" hide it.
    // NoReminder 1 hides it even with logon off.
    for (const auto& c : cases) {
        setWinlogon("AutoAdminLogon", c.autoAdminLogon);
        ASSERT_TRUE(IRegistryUtility::WriteNumber(kMachine, kReminder, "NoReminder", c.noReminder));
        EXPECT_EQ(frmAutoLogon::ShouldDisplay(), c.shown) << c.autoAdminLogon << c.noReminder;
    }
}

TEST(AutoLogon, OpensFromTheStoreWithTheFieldsFollowingTheSwitch) {
    setWinlogon("DefaultUserName", "studio");
    setWinlogon("DefaultDomainName", "station");
    setWinlogon("DefaultPassword", "left-by-windows");
    // Name and domain are written before the window opens and must appear in it, but the password
    // written beside them must not. The edits stay disabled until the box is ticked.
    frmAutoLogon window;
    EXPECT_FALSE(window.chkAutomaticLogon->isChecked());
    EXPECT_EQ(window.txtUsername->text(), "studio");
    EXPECT_EQ(window.txtDomain->text(), "station");
    EXPECT_FALSE(window.txtUsername->isEnabled());
    EXPECT_FALSE(window.txtDomain->isEnabled());
    // The password is neither shown nor to be typed, whatever the switch.
    EXPECT_TRUE(window.txtPassword->text().isEmpty());
    EXPECT_FALSE(window.txtPassword->isEnabled());
    window.chkAutomaticLogon->click();
    EXPECT_TRUE(window.txtUsername->isEnabled());
    EXPECT_TRUE(window.txtDomain->isEnabled());
    EXPECT_FALSE(window.txtPassword->isEnabled());
}

TEST(AutoLogon, OkKeepsTheSwitchAndTrimmedNamesButNoPassword) {
    // Both settings are run so that the written AutoAdminLogon is seen to follow the box either
    // way, with the names stored trimmed each time.
    for (const bool on : {true, false}) {
        frmAutoLogon window;
        window.chkAutomaticLogon->setChecked(on);
        // setChecked does not emit clicked, so the click handler is called by hand to bring the
        // edits in line with the box.
        window.chkAutomaticLogon_Click();
        window.txtUsername->setText("  op  ");
        window.txtDomain->setText(" dom ");
        window.cmdOK->click();
        EXPECT_EQ(winlogon("AutoAdminLogon"), on ? "1" : "0");
        EXPECT_EQ(winlogon("DefaultUserName"), "op");
        EXPECT_EQ(winlogon("DefaultDomainName"), "dom");
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    // The whole store file is searched as well, so a password kept under any name containing
    // "Password" would also fail here.
    EXPECT_EQ(winlogon("DefaultPassword"), "<missing>");
    EXPECT_FALSE(TestFiles::read(RegistryStore::machine().filePath()).contains("Password"));
}

TEST(AutoLogon, TheReminderOptOutIsKeptAtOnceWithoutOk) {
    {
        frmAutoLogon window;
        // Only the reminder box is clicked and the window closed rather than accepted, so
        // NoReminder has to be saved by the click itself.
        window.chkShowAgain->click();
        window.close();
    }
    EXPECT_EQ(IRegistryUtility::ReadNumber(kMachine, kReminder, "NoReminder", -1), 1);
    EXPECT_FALSE(frmAutoLogon::ShouldDisplay());
    EXPECT_EQ(winlogon("AutoAdminLogon"), "<missing>") << "closing saves nothing else";
    // A fresh window reads the stored opt-out back into its box.
    frmAutoLogon again;
    EXPECT_TRUE(again.chkShowAgain->isChecked());
}

} // namespace
