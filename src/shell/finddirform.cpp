/*
 * Builds and runs a folder picker with a path edit, a directory tree over the whole file system, a
 * list of the matching files in the shown folder, a volume chooser and search buttons. setup()
 * must run before the dialog is shown, because it sets the required names, the file mask and the
 * acceptance callback that directoryChanged, search and done all read. Every folder change passes
 * through directoryChanged, whether it was typed, clicked in the tree or found by a search.
 * directoryChanged rewrites the edit and decides again whether OK is enabled. Each folder a search
 * offers is recorded upper-cased in dirList, so Search Next skips it and done() accepts it without
 * testing it again.
 */
#include "shell/finddirform.h"

#include "base/messages.h"
#include "shell/weblinks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

// messages_ binds to the caller's presenter when one is passed, and otherwise to toStderr_, which
// is declared first and so is already constructed.
TFindDirectoryForm::TFindDirectoryForm(QWidget *parent, TUserMessages *messages)
    : QDialog(parent), messages_(messages ? *messages : toStderr_)
{
    setObjectName(QStringLiteral("FindDirectoryForm"));
    resize(560, 440);
    auto *layout = new QVBoxLayout(this);

    downloadLink = new QLabel(this);
    downloadLink->setObjectName(QStringLiteral("DownloadLink"));
    downloadLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link stays hidden until setup has both a download address and the matching program among
    // the required names.
    downloadLink->hide();
    connect(downloadLink, &QLabel::linkActivated, this, [this](const QString &) {
        OpenWebPage(downloadurl, messages_);
        // Following the download link closes the dialog as cancelled, so the caller gets no
        // folder.
        reject();
    });
    layout->addWidget(downloadLink);

    lblFiles = new QLabel(this);
    lblFiles->setObjectName(QStringLiteral("lblFiles"));
    lblFiles->setWordWrap(true);
    layout->addWidget(lblFiles);

    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("FolderEdit"));
    connect(edit, &QLineEdit::editingFinished, this, &TFindDirectoryForm::editExit);
    layout->addWidget(edit);

    auto *grid = new QGridLayout;
    model_ = new QFileSystemModel(this);
    // Only folders appear in the tree, hidden ones included; the files of a folder are listed on
    // the right.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QDir::rootPath());
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("DirectoryTree"));
    tree_->setModel(model_);
    // Column 0 holds the name; the other model columns are hidden.
    for (int c = 1; c < model_->columnCount(); ++c)
        tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    // A node chosen in the tree goes through directoryChanged like any other folder change.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &idx) { directoryChanged(model_->filePath(idx)); });
    grid->addWidget(tree_, 0, 0, 2, 1);
    filesLabel_ = new QLabel(this);
    grid->addWidget(filesLabel_, 0, 1);
    files_ = new QListWidget(this);
    files_->setObjectName(QStringLiteral("FileList"));
    grid->addWidget(files_, 1, 1);
    layout->addLayout(grid, 1);

    auto *driveRow = new QHBoxLayout;
    driveRow->addWidget(new QLabel(QStringLiteral("Drive:"), this));
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("DriveBox"));
    // Volumes that are invalid or not ready, such as an empty removable drive, are left out of the
    // list.
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady())
            drives_->addItem(v.rootPath());
    driveRow->addWidget(drives_, 1);
    layout->addLayout(driveRow);

    messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("SearchMessage"));
    layout->addWidget(messageLabel);

    auto *buttons = new QHBoxLayout;
    searchButton = new QPushButton(QStringLiteral("Search Entire Drive"), this);
    searchNextButton = new QPushButton(QStringLiteral("Search Next"), this);
    abortButton = new QPushButton(QStringLiteral("Abort Search"), this);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Search Next and Abort start disabled, because nothing can be continued or stopped until
    // Search Entire Drive has run.
    searchNextButton->setEnabled(false);
    abortButton->setEnabled(false);
    okButton->setDefault(true);
    for (QPushButton *b : {searchButton, searchNextButton, abortButton, okButton, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(searchButton, &QPushButton::clicked, this, &TFindDirectoryForm::SearchEntireDrive);
    connect(searchNextButton, &QPushButton::clicked, this, &TFindDirectoryForm::SearchNext);
    connect(abortButton, &QPushButton::clicked, this, &TFindDirectoryForm::AbortSearch);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // abort_ is set before rejecting so that a search still looping inside search() stops when
        // it next polls the flag.
        abort_ = true;
        reject();
    });
}

void TFindDirectoryForm::setup(const QString &caption, const QString &startFolder, const QString &downloadUrl,
                               int attributeMask, TFDdirOkFunc callback, bool all, const QString &mask,
                               const QStringList &names)
{
    setWindowTitle(caption);
    // An empty mask falls back to "*.*", which directoryChanged lists as every file.
    fMask = mask.isEmpty() ? QStringLiteral("*.*") : mask;
    allFiles = all;
    // Only the first 11 names are kept; any further names are dropped.
    fNames = names.mid(0, 11);
    fileAttr = attributeMask;
    dirOkCallBack = std::move(callback);
    LM = false;
    // LM is set when any required name equals the program name below, in any letter case.
    for (const QString &n : fNames)
        if (n.compare(QLatin1String("kvo.exe"), Qt::CaseInsensitive) == 0)
            LM = true;
    downloadurl = downloadUrl;
    // A base address without a trailing slash gets one before the installer's file name is
    // appended.
    if (!downloadurl.isEmpty() && !downloadurl.endsWith(QLatin1Char('/')))
        downloadurl += QLatin1Char('/');
    if (LM && !downloadurl.isEmpty()) {
        downloadurl += QStringLiteral("KVO_QRS_Install.exe");
        downloadLink->setText(QStringLiteral("<a href=\"download\">Click here to download the Lumora.</a>"));
        downloadLink->show();
    }
    lblFiles->setText(QStringLiteral("Required Files: ") + fNames.join(QStringLiteral(", ")));
    // The required-files line is hidden when no names were given.
    lblFiles->setVisible(!fNames.isEmpty());
    filesLabel_->setText(QStringLiteral("Files: (") + fMask + QStringLiteral(")"));
    // An empty start folder leaves the tree as it is; a folder that does not exist is reported and
    // not shown.
    if (!startFolder.isEmpty()) {
        if (QDir(startFolder).exists())
            setFolder(startFolder);
        else
            ShowInformation(messages_, QStringLiteral("The folder ") + startFolder + QStringLiteral(" does not exist."));
    }
}

QString TFindDirectoryForm::folder() const
{
    return edit->text();
}

void TFindDirectoryForm::setFolder(const QString &folder)
{
    // A path the model cannot resolve leaves the tree selection unchanged, but the edit and the
    // file list still switch to it.
    const QModelIndex idx = model_->index(folder);
    if (idx.isValid()) {
        tree_->setCurrentIndex(idx);
        tree_->scrollTo(idx);
    }
    directoryChanged(folder);
}

// Backslashes in a name become slashes, and the name is tried as given and then lower-cased, so
// "Data\FILE.DAT" passes when "data/file.dat" exists; with no names the answer is true.
bool TFindDirectoryForm::allNamesIn(const QString &dir) const
{
    for (const QString &n : fNames) {
        QString rel = n;
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!QFileInfo::exists(QDir(dir).filePath(rel)) && !QFileInfo::exists(QDir(dir).filePath(rel.toLower())))
            return false;
    }
    return true;
}

void TFindDirectoryForm::directoryChanged(const QString &path)
{
    edit->setText(QDir::toNativeSeparators(path));
    files_->clear();
    // QDir matches "*.*" only against names that contain a dot, so the default mask is widened to
    // "*" to include files without an extension.
    const QStringList filters = fMask == QLatin1String("*.*") ? QStringList{QStringLiteral("*")} : QStringList{fMask};
    files_->addItems(QDir(path).entryList(filters, QDir::Files | QDir::Hidden));
    // After a search has found a folder, OK stays enabled for any folder browsed to; otherwise it
    // needs every required name present.
    okButton->setEnabled(found_ || allNamesIn(path));
}

void TFindDirectoryForm::editExit()
{
    // An emptied edit is ignored rather than reported.
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return;
    // A missing folder is reported, and the tree and file list keep their previous contents.
    if (!QDir(text).exists()) {
        okToClose = false;
        ShowError(messages_, QStringLiteral("Directory not found."));
        return;
    }
    setFolder(text);
}

void TFindDirectoryForm::setSearchRoot(const QString &root)
{
    // A root that is not among the listed volumes is appended and selected, so a search can start
    // at any folder.
    int i = drives_->findText(root);
    if (i < 0) {
        drives_->addItem(root);
        i = drives_->count() - 1;
    }
    drives_->setCurrentIndex(i);
}

void TFindDirectoryForm::showResult(const QString &text)
{
    messageLabel->setText(text);
    ShowInformation(messages_, text);
}

// Clearing dirList starts afresh, so folders offered by an earlier run can be offered again.
void TFindDirectoryForm::SearchEntireDrive()
{
    dirList.clear();
    if (search(true)) {
        showResult(QStringLiteral("A valid folder has been found."));
    } else if (!abort_) {
        showResult(QStringLiteral("A folder containing the proper files cannot be found on this drive."));
    }
}

// dirList is kept, so the walk starts again at the root and passes over every folder already
// offered.
void TFindDirectoryForm::SearchNext()
{
    if (search(false)) {
        showResult(QStringLiteral("A valid folder has been found."));
    } else if (!abort_) {
        showResult(QStringLiteral("No other folders on this drive contain the proper files."));
    }
}

// Walks the chosen volume and stops at the first folder that holds a file named like a required
// name, is not in dirList and passes the callback. It answers whether such a folder was found, and
// the cursor and buttons are restored on both outcomes.
bool TFindDirectoryForm::search(bool fromStart)
{
    Q_UNUSED(fromStart);
    // found_ is cleared so that during and after a failed search, OK depends on the folder alone.
    abort_ = false;
    searching_ = true;
    found_ = false;
    abortButton->setEnabled(true);
    searchButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    // Depth first from the volume's root: a folder's own entries first, then
    // its subfolders in enumeration order.
    QStringList stack{drives_->currentText()};
    QString result;
    int steps = 0;
    while (!stack.isEmpty() && result.isEmpty() && !abort_) {
        const QString dir = stack.takeLast();
        QDir d(dir);
        const QFileInfoList entries = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QFileInfo &e : entries) {
            // The event loop runs every 200 entries so Abort, Cancel and repaints get through
            // during a long walk.
            if (++steps % 200 == 0)
                QCoreApplication::processEvents();
            if (abort_)
                break;
            bool named = false;
            for (const QString &n : fNames) {
                // Only the last path component of each name is compared, split on both separators,
                // so "bin\tool.dll" matches a file "TOOL.DLL" in any folder.
                if (n.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1).compare(e.fileName(), Qt::CaseInsensitive) == 0)
                    named = true;
            }
            if (!named)
                continue;
            const QString candidate = d.absolutePath();
            // A folder that was already offered stops the scan of its files, but its subfolders
            // are still walked.
            if (dirList.contains(candidate.toUpper()))
                break;
            // A folder the callback rejects is passed over in the same way; without a callback,
            // the first matching file accepts its folder.
            if (dirOkCallBack && !dirOkCallBack(candidate, fNames))
                break;
            result = candidate;
            break;
        }
        if (!result.isEmpty() || abort_)
            break;
        // Symbolic links are not followed, so a link that points back up the tree cannot make the
        // walk loop.
        const QFileInfoList subs = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
        // Pushing in reverse makes the first subfolder the next one popped, so subfolders are
        // visited in enumeration order.
        for (auto it = subs.crbegin(); it != subs.crend(); ++it)
            stack << it->absoluteFilePath();
    }

    QApplication::restoreOverrideCursor();
    searching_ = false;
    abortButton->setEnabled(false);
    searchButton->setEnabled(true);
    if (result.isEmpty()) {
        // When nothing is found, OK again depends on whether the folder in the edit holds all the
        // names.
        okButton->setEnabled(allNamesIn(folder()));
        return false;
    }
    // The record is upper-cased to match the upper-cased lookups above and in done().
    dirList.insert(result.toUpper());
    found_ = true;
    // Only the edit shows the found folder; the tree selection and file list stay where they were.
    edit->setText(QDir::toNativeSeparators(result));
    searchNextButton->setEnabled(true);
    okButton->setEnabled(true);
    return true;
}

// Only OK is checked: the folder in the edit is accepted if a search offered it, or if it passes
// the callback and, when allFiles is set, holds every required name. Otherwise NotFoundMes is
// shown and the dialog stays open.
void TFindDirectoryForm::done(int r)
{
    if (r == QDialog::Accepted) {
        const QString chosen = QDir::fromNativeSeparators(folder());
        QString check = chosen;
        // Trailing slashes are stripped for the lookup only, always keeping one character so "/"
        // stays "/"; "/opt/app//" is looked up as "/OPT/APP", while the callback still gets the
        // text unchanged.
        while (check.size() > 1 && check.endsWith(QLatin1Char('/')))
            check.chop(1);
        // A folder the search already offered was tested then.
        const bool offered = dirList.contains(check.toUpper());
        const bool ok = offered || ((!dirOkCallBack || dirOkCallBack(chosen, fNames)) && (!allFiles || allNamesIn(chosen)));
        if (!ok) {
            ShowError(messages_, NotFoundMes);
            return;
        }
    }
    // Setting abort_ also ends any search loop still running when the dialog closes.
    abort_ = true;
    QDialog::done(r);
}
