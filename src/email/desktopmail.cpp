/*
 * Hands a composed message to the desktop's mail program by running xdg-email. SendEmail
 * normalises the address fields through parseFields and builds the arguments once with the
 * original files, which checks the addresses before anything is copied. It then copies the
 * attachments into a private staging folder and builds the arguments again with the copies, starts
 * xdg-email and waits for it for a limited time. The attachment list is emptied after every
 * attempt that gets past the recipient check.
 */
#include "email/desktopmail.h"

#include "base/fileutil.h"
#include "base/messages.h"
#include "email/addresses.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

TDesktopEmail::TDesktopEmail(TUserMessages &messages, QString xdgEmail)
    : TEmailBaseObject(messages), xdgEmail_(std::move(xdgEmail))
{
    // With no program given, xdg-email is looked up on PATH; it stays empty when none is found,
    // and SendEmail reports that.
    if (xdgEmail_.isEmpty())
        xdgEmail_ = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    StagingRoot = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/outgoing-mail");
}

QStringList TDesktopEmail::stageAttachments(QString *error)
{
    if (Attachments.isEmpty())
        return {};
    // Copies older than a few days have long been taken by the mail program.
    QDir root(StagingRoot);
    // Message folders last modified more than 3 days ago are removed before new ones are made.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addDays(-3);
    for (const QFileInfo &old : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (old.lastModified().toUTC() < stale)
            QDir(old.absoluteFilePath()).removeRecursively();
    }
    if (!QDir().mkpath(StagingRoot)) {
        *error = QStringLiteral("The attachments could not be prepared in %1.").arg(QDir::toNativeSeparators(StagingRoot));
        return {};
    }
    // The staging root is made readable and writable by the owner only.
    QFile::setPermissions(StagingRoot, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Each message gets its own new folder. Auto-removal is turned off so the copies outlive this
    // call and the mail program can read them later.
    QTemporaryDir dir(StagingRoot + QStringLiteral("/mail-XXXXXX"));
    if (!dir.isValid()) {
        *error = QStringLiteral("The attachments could not be prepared in %1.").arg(QDir::toNativeSeparators(StagingRoot));
        return {};
    }
    dir.setAutoRemove(false);
    QStringList staged;
    for (const QString &file : Attachments) {
        const QString copy = dir.filePath(UniqueFileName(QFileInfo(file).fileName(), dir.path()));
        if (!QFile::copy(file, copy)) {
            *error = QStringLiteral("An error occurred preparing the attachment ") + QDir::toNativeSeparators(file);
            // One failed copy removes the whole folder, and nothing is staged.
            QDir(dir.path()).removeRecursively();
            return {};
        }
        staged << copy;
    }
    return staged;
}

bool TDesktopEmail::Available()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-email")).isEmpty())
        return false;
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return false;
    QProcess p;
    p.start(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // The query must finish within 10 seconds and succeed; a non-empty answer means a mailto
    // handler is set.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

void TDesktopEmail::parseFields()
{
    if (!fields_)
        return;
    Recipients = ParseAddressField(fields_->To());
    CCs = ParseAddressField(fields_->Cc());
    BCCs = ParseAddressField(fields_->Bcc());
    fields_->SetTo(Recipients.join(QStringLiteral("; ")));
    fields_->SetCc(CCs.join(QStringLiteral("; ")));
    fields_->SetBcc(BCCs.join(QStringLiteral("; ")));
}

void TDesktopEmail::AddressEditBoxExit()
{
    parseFields();
}

void TDesktopEmail::ShowAddressBook(int)
{
    parseFields();
    ShowInformation(messages_, QStringLiteral("There is no address book here: please type the addresses, "
                                              "separated by \";\". Your mail program can complete them "
                                              "in its own window."));
}

QString TDesktopEmail::SuccessText() const
{
    return QStringLiteral("The message is waiting in your mail program: check it there and send it.");
}

QStringList TDesktopEmail::Arguments(const QString &preText, const QString &postText, const QStringList &files,
                                     QString *error) const
{
    QStringList args{QStringLiteral("--utf8")};
    const QString subject = fields_ ? fields_->Subject().trimmed() : QString();
    QStringList to;
    // Each entry is reduced to its mailbox. One entry with a line break, or one that is not a
    // mailbox, fails the whole list and leaves its text in error.
    const auto collect = [&](const QStringList &entries, QStringList &out) -> bool {
        for (const QString &entry : entries) {
            const QString mailbox = MailboxOf(entry);
            if (HasLineBreak(entry) || !IsMailbox(mailbox)) {
                *error = QStringLiteral("\"%1\" is not an e-mail address. There is no address book here: "
                                        "please type the address itself.").arg(entry);
                return false;
            }
            out << mailbox;
        }
        return true;
    };
    QStringList cc, bcc;
    if (!collect(Recipients, to) || !collect(CCs, cc) || !collect(BCCs, bcc))
        return {};
    if (HasLineBreak(subject)) {
        *error = QStringLiteral("A line break is not allowed in the subject.");
        return {};
    }
    for (const QString &a : cc)
        args << QStringLiteral("--cc") << a;
    for (const QString &a : bcc)
        args << QStringLiteral("--bcc") << a;
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    const QString body = preText + (fields_ ? fields_->Body() : QString()) + postText;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (const QString &file : files)
        args << QStringLiteral("--attach") << file;
    args << to;
    return args;
}

bool TDesktopEmail::SendEmail(const QString &preText, const QString &postText)
{
    parseFields();
    if (Recipients.isEmpty()) {
        ShowInformation(messages_, QStringLiteral("Please enter a recipient e-mail address first."));
        if (fields_)
            fields_->FocusTo();
        return false;
    }
    QString error;
    // The first pass only checks the addresses and subject; files are staged only when it
    // succeeds.
    QStringList args = Arguments(preText, postText, Attachments, &error);
    if (!args.isEmpty() && !Attachments.isEmpty()) {
        const QStringList staged = stageAttachments(&error);
        // An empty staged list here means staging failed, and error holds why.
        args = staged.isEmpty() ? QStringList() : Arguments(preText, postText, staged, &error);
    }
    Attachments.clear();
    if (args.isEmpty()) {
        ShowError(messages_, error);
        return false;
    }
    if (xdgEmail_.isEmpty()) {
        ShowError(messages_, QStringLiteral("No mail program could be found on this computer (xdg-email is missing)."));
        return false;
    }

    // xdg-email may stay until the mail program closes; after a while the
    // hand-over counts as done and the process is left to run on its own.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(xdgEmail_, args);
    if (!process->waitForStarted(10000)) {
        delete process;
        ShowError(messages_, QStringLiteral("Your mail program could not be started."));
        return false;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    timer.start(20000);
    // The loop only runs while the process is still going, so a program that has already ended
    // returns at once.
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    if (process->state() != QProcess::NotRunning) {
        // After 20 seconds the hand-over counts as done; the process deletes itself when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    // Only a normal exit with code 0 counts as accepted.
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    if (!ok)
        ShowError(messages_, QStringLiteral("Your mail program did not accept the message (xdg-email ended with code %1).")
                                 .arg(code));
    return ok;
}
