// Desktop helpers: library checks, desktop composition, the folder dialog and drop-down lists.
#include "bwGeneral.h"

#include "IFileUtility.h"
#include "IFormUtility.h"
#include "MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLibrary>

namespace bwGeneral {
namespace {

// Lets a typed folder that does not exist be created before the dialog closes with it.
class FolderDialog : public QFileDialog {
public:
    FolderDialog(QWidget* owner, const QString& title, const QString& folder, int flags)
        : QFileDialog(owner, title, folder), m_validate(flags & bifValidate) {
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
        setOption(QFileDialog::DontUseNativeDialog, true);
        setAcceptMode(QFileDialog::AcceptOpen);
        setSizeGripEnabled(flags & bifNewDialogStyle);
    }

    void accept() override {
        const QString chosen = selectedFiles().value(0);
        if (m_validate && !chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
            if (!ConfirmTypedFolder(chosen))
                return;
            selectFile(chosen);
        }
        QFileDialog::accept();
    }

private:
    bool m_validate;
};

} // namespace

bool IsDllAvailable(const QString& libraryName) {
    if (libraryName.isEmpty())
        return false;
    QLibrary library(libraryName);
    if (!library.load())
        return false;
    library.unload();
    return true;
}

// Desktop composition is a feature of one windowing system's library, which no desktop here
// has: composition counts as off and there is nothing to switch off.
bool IsAeroRunning() {
    return false;
}

bool DisableAero() {
    return true;
}

int EffectiveBrowseFlags(int flags) {
    if (flags == -1)
        flags = kDefaultBrowseFlags;
    if (flags & bifEditBox)
        flags |= bifValidate;
    return flags | bifReturnOnlyFsDirs;
}

QString FolderWithoutTrailingSeparator(const QString& folder) {
    QString path = folder;
    if (path.endsWith(QStringLiteral(":\\")))
        path.chop(1);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool ConfirmTypedFolder(const QString& folder) {
    const MessageBox::Answer answer = MessageBox::show(
        QStringLiteral("The folder '") + folder + QStringLiteral("' cannot be found\n\n") +
            QStringLiteral("Do you want it to be created for you?"),
        MessageBox::Buttons::YesNo, MessageBox::Icon::Question);
    if (answer != MessageBox::Answer::Yes)
        return false;
    return IFileUtility::CreateFolder(folder);
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder,
                        int flags) {
    const QString start = initialFolder.isEmpty() ? QDir::homePath() : initialFolder;
    FolderDialog dialog(owner, title, start, EffectiveBrowseFlags(flags));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return FolderWithoutTrailingSeparator(dialog.selectedFiles().value(0));
}

void EnableComboBox(QComboBox* list, bool enabled) {
    if (list)
        IFormUtility::EnableControl(list, enabled);
}

} // namespace bwGeneral
