// What leaves the station in a support file: settings and the registry branch, never a secret.
#include "SupportFileSecrets.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The INI files of these tests lie directly under the data root.
QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QLatin1Char('/') + name;
}

// The cases pair near misses: PassThrough and Bypass contain "pass" yet are not secret. "Pass
// Word" and "api key" show that spaces and case do not hide a secret word.
TEST(SupportFileSecrets, SecretNamesAreKnownWhateverTheirCase) {
    const struct {
        const char* name;
        bool secret;
    } cases[] = {
        {"Password", true},    {"AutoLogonPassword", true}, {"FTPPwd", true},
        {"Pass Word", true},   {"ClientSecret", true},      {"api key", true},
        {"AccessToken", true}, {"PassThrough", false},      {"Bypass", false},
        {"UserName", false},   {"DebugMode", false},        {"KeyboardLayout", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportFileSecrets::IsSecretName(c.name), c.secret) << c.name;
}

// A file free of secrets comes back byte for byte, comment, quotes and CRLF endings included.
TEST(SupportFileSecrets, ASettingsFileWithoutSecretsIsTakenAsItStands) {
    const QByteArray content =
        "; the station's own comment\r\n[General]\r\nName = \"Studio 1\"\r\n";
    TestFiles::write(pathOf("Settings.ini"), content);
    QStringList leftOut;
    EXPECT_EQ(SupportFileSecrets::SettingsFileWithoutSecrets(pathOf("Settings.ini"), leftOut),
              content);
    EXPECT_TRUE(leftOut.isEmpty());
    // A missing file gives no value at all, which is not the same as an empty text.
    EXPECT_FALSE(SupportFileSecrets::SettingsFileWithoutSecrets(pathOf("None.ini"), leftOut));
}

TEST(SupportFileSecrets, SecretValuesAreLeftOutAndListed) {
    TestFiles::write(pathOf("Upload.ini"),
                     "[FTP]\r\nHost=ftp.example\r\nPassword=hunter2\r\n[Other]\r\nToken=abc\r\n");
    QStringList leftOut;
    const auto scrubbed =
        SupportFileSecrets::SettingsFileWithoutSecrets(pathOf("Upload.ini"), leftOut);
    ASSERT_TRUE(scrubbed.has_value());
    // Each section is followed by an empty line on output. "[Other]" therefore keeps its header
    // and blank line even though its only key was dropped, and the values never appear in the
    // listing.
    EXPECT_EQ(*scrubbed, "[FTP]\r\nHost=ftp.example\r\n\r\n[Other]\r\n\r\n");
    EXPECT_EQ(leftOut, (QStringList{"Upload.ini [FTP] Password", "Upload.ini [Other] Token"}));
}

TEST(SupportFileSecrets, TheRegistryBranchHoldsItsKeysAndThoseBelowOnly) {
    TestFiles::write(pathOf("machine.ini"), "[SOFTWARE\\Brackwell]\r\nDebugMode=1\r\n"
                                            "[SOFTWARE\\Brackwell\\Logon]\r\nUser=op\r\n"
                                            "LogonPassword=secret1\r\n"
                                            "[SOFTWARE\\BrackwellOther]\r\nA=1\r\n"
                                            "[SOFTWARE\\Elsewhere]\r\nB=2\r\n");
    QStringList leftOut;
    // The branch must match whole key names: SOFTWARE\BrackwellOther is left out though it starts
    // with the same letters, and sub-keys are kept. Secrets found in the registry are listed under
    // "Registry" rather than the file name.
    const QByteArray branch = SupportFileSecrets::RegistryBranch(
        pathOf("machine.ini"), QStringLiteral("SOFTWARE\\Brackwell"), leftOut);
    EXPECT_EQ(branch, "[SOFTWARE\\Brackwell]\r\nDebugMode=1\r\n\r\n"
                      "[SOFTWARE\\Brackwell\\Logon]\r\nUser=op\r\n\r\n");
    EXPECT_FALSE(branch.contains("secret1"));
    EXPECT_EQ(leftOut, QStringList{"Registry [SOFTWARE\\Brackwell\\Logon] LogonPassword"});
}

} // namespace
