/*
 * Shows file and folder dialogs that open in the last folder the user chose, and stores each new
 * choice in the settings.
 */
#include "base/ui/filedialogs.h"

#include "base/settings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString FileDialogFolder()
{
    const QString last = settings::LastFolder.get();
    // A remembered folder that no longer exists is ignored; the fallbacks are Documents, then the
    // home folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QDir(last).absolutePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberFileDialogFolder(const QString &folder)
{
    if (!folder.isEmpty())
        settings::LastFolder.set(QDir::toNativeSeparators(QDir(folder).absolutePath()));
}

namespace {
QString askFile(QWidget *parent, const TFileDialogRequest &request, bool save)
{
    QFileDialog dlg(parent, request.caption, FileDialogFolder());
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filters.isEmpty())
        dlg.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        dlg.selectFile(QFileInfo(request.proposedName).fileName());
    // Cancelling returns an empty string and leaves the remembered folder unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dlg.selectedFiles().constFirst();
    // The folder holding the chosen file is remembered, not the file itself.
    RememberFileDialogFolder(QFileInfo(chosen).absolutePath());
    return chosen;
}
}  // namespace

QString AskFileToOpen(QWidget *parent, const TFileDialogRequest &request)
{
    return askFile(parent, request, false);
}

QString AskFileToSave(QWidget *parent, const TFileDialogRequest &request)
{
    return askFile(parent, request, true);
}

QString AskFolder(QWidget *parent, const QString &caption)
{
    QFileDialog dlg(parent, caption, FileDialogFolder());
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dlg.selectedFiles().constFirst();
    // Here the chosen folder itself is remembered, so the next dialog opens inside it.
    RememberFileDialogFolder(chosen);
    return chosen;
}
