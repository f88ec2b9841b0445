#include "diagnostics/installinfo.h"

#include "base/fileutil.h"
#include "base/progdir.h"
#include "base/settings.h"
#include "base/tempfolder.h"
#include "base/textutil.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {
// The family's products in the order of their install-folder values. Each
// keeps its data date at the start of its country file, as this program does.
struct TFamilyProduct
{
    const char *name;
    const char *valueName;
    const char *program;
    const char *code;
    const char *dataFile;
};
constexpr TFamilyProduct kProducts[] = {
    {"Terrasol", keys::KvotsWinDir, "kvotswin", "TS", "KVOTS.CRY"},
    {"Paybrook", keys::KvopbWinDir, "kvopbwin", "PB", "KVOPB.CRY"},
    {"Movara", keys::KvomvWinDir, "kvomvwin", "MV", "KVOMV.CRY"},
    {"Crestline", keys::KvoclWinDir, "kvoclwin", "CL", "KVOCL.CRY"},
    {"Civica", keys::KvofyDir, "kvofy", "FY", "KVOFY.CRY"},
    {"Jobvane", keys::KvojvDir, "kvojv", "JV", "KVOJV.CRY"},
};

// The family's installer packages, when it was installed from the
// distribution's packages.
constexpr const char *kPackages[] = {
    "terrasol", "terrasol-data", "paybrook", "paybrook-data", "movara", "movara-data",
    "crestline", "crestline-data", "civica", "civica-data", "jobvane", "jobvane-data",
    "lumora", "lumora-data", "kvoupdate", "kvo-platform", "kvo-common", "kvo-help",
};

// Program names that make a launcher one of the family's.
bool isFamilyProgram(const QString &token)
{
    QString name = QFileInfo(token).fileName().toLower();
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return !ProductCode(name).isEmpty() || name == QLatin1String("kvoupdate");
}

// A file in folder by name, any case; empty when missing.
QString existing(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return QString();
    const QString path = FindPathCaseInsensitive(folder, name);
    return QFileInfo(path).isFile() ? path : QString();
}

// Windows names first, then the same without ".exe".
QString programFile(const QString &folder, const QString &name)
{
    QString path = existing(folder, name + QStringLiteral(".exe"));
    return path.isEmpty() ? existing(folder, name) : path;
}

QString dataDate(const QString &file)
{
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = f.read(11);
    if (head.size() < 2)
        return QString();
    const int len = qMin<int>(static_cast<unsigned char>(head.at(0)), head.size() - 1);
    const QDate d = ParseMonthDayYear(QString::fromLatin1(head.mid(1, len)));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

void addSetupLog(TInstallInfo &info, const QString &lmFolder, const QString &code, const QString &package)
{
    QString log = existing(lmFolder, QStringLiteral("setup log ") + code + QStringLiteral(".txt"));
    if (log.isEmpty())
        log = existing(lmFolder, QStringLiteral("setup.") + code + QStringLiteral(".log"));
    if (!log.isEmpty())
        info.logFiles.insert(package + QStringLiteral(" Installation Log File"), log);
}

QStringList listFolder(const QString &folder, bool recursive)
{
    QStringList lines;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString &p : paths)
        lines << ListingLine(p);
    return lines;
}

QStringList defaultShortcutFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    folders += QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    folders.removeDuplicates();
    return folders;
}

QStringList shortcuts(const QStringList &folders)
{
    QStringList lines;
    for (const QString &folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || f.size() > (1 << 20))
                continue;
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                if (!line.startsWith(QLatin1String("Exec=")))
                    continue;
                const QString command = line.mid(5).trimmed();
                const QStringList tokens = command.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
                for (QString token : tokens) {
                    token.remove(QLatin1Char('"'));
                    if (isFamilyProgram(token)) {
                        lines << path + QLatin1Char('\t') + command;
                        break;
                    }
                }
                break;
            }
        }
    }
    lines.sort();
    return lines;
}

QStringList installedPackages(const QString &root)
{
    QFile f(QDir::cleanPath(root + QStringLiteral("/var/lib/dpkg/status")));
    QStringList lines;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString &stanza : text.split(QStringLiteral("\n\n"))) {
        QString package, status, version;
        for (const QString &line : stanza.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Package:")))
                package = line.mid(8).trimmed();
            else if (line.startsWith(QLatin1String("Status:")))
                status = line.mid(7).trimmed();
            else if (line.startsWith(QLatin1String("Version:")))
                version = line.mid(8).trimmed();
        }
        if (!status.endsWith(QLatin1String(" installed")))
            continue;
        for (const char *name : kPackages) {
            if (package == QLatin1String(name))
                lines << package + QLatin1Char('\t') + version;
        }
    }
    lines.sort();
    return lines;
}

// Rich text folds runs of blanks; the report keeps them ("Total: 8 GB,  Available: ...").
QString esc(const QString &s)
{
    return s.toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
}

QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(esc(label), esc(value));
}

QString cells(const QStringList &values, bool head = false)
{
    QString html = QStringLiteral("<tr>");
    for (const QString &v : values)
        html += head ? QStringLiteral("<td><b>%1</b></td>").arg(esc(v)) : QStringLiteral("<td>%1</td>").arg(esc(v));
    return html + QStringLiteral("</tr>");
}

QString heading(const QString &text)
{
    return QStringLiteral("<p><b><u>%1</u></b></p>").arg(esc(text));
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("Yes") : QStringLiteral("No");
}
}  // namespace

QString ListingLine(const QString &filePath)
{
    const QFileInfo fi(filePath);
    QString attributes;
    if (!fi.permission(QFileDevice::WriteOwner))
        attributes += QLatin1Char('R');
    if (fi.fileName().startsWith(QLatin1Char('.')))
        attributes += QLatin1Char('H');
    QStringList fields{fi.absolutePath(), fi.fileName(),
                       QLocale::c().toString(fi.lastModified(), QStringLiteral("MM/dd/yyyy hh:mm:ss ap")),
                       FormatInteger(fi.size(), 0, true), attributes};
    if (fi.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0 || fi.isExecutable())
        fields << ReadFileVersion(filePath).toString();
    return fields.join(QLatin1Char('\t'));
}

bool IsSecretName(const QString &name)
{
    static const QRegularExpression secret(
        QStringLiteral("pass|pwd|token|secret|key|credential|auth|cookie|accessword"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

QString LoggedValue(const QString &name, const QString &text)
{
    if (IsSecretName(name))
        return QStringLiteral("(not shown)");
    // "scheme://user:password@host": the user-info part goes, wherever an
    // address stands in the value.
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/?#\\s]*@"));
    QString shown = text;
    shown.replace(userInfo, QStringLiteral("\\1"));
    return shown;
}

TInstallInfo CollectInstallInfo(const TInstallInfoSource &source)
{
    TInstallInfo info;
    info.collected = QDateTime::currentDateTime();
    info.system = CollectSystemFacts(source.system);

    info.lumoraFolder = settings::LocationFolder();
    if (!info.lumoraFolder.isEmpty()) {
        info.lumoraFolder = IncludeTrailingSlash(info.lumoraFolder);
        if (QFileInfo(info.lumoraFolder).isDir())
            info.lmFileList = listFolder(info.lumoraFolder, true);
    }

    for (const TFamilyProduct &p : kProducts) {
        const QString folder = settings::ProductFolder(QLatin1String(p.valueName));
        if (folder.isEmpty())
            continue;
        TProductLine line;
        line.name = QString::fromLatin1(p.name);
        line.folder = folder;
        line.dataDate = dataDate(existing(folder, QString::fromLatin1(p.dataFile)));
        QString program = programFile(folder, QString::fromLatin1(p.program));
        if (program.isEmpty() && !source.runningProgram.isEmpty()
            && QFileInfo(source.runningProgram).fileName() == QLatin1String(p.program))
            program = source.runningProgram;
        if (!program.isEmpty())
            line.version = ReadFileVersion(program).toString();
        info.products << line;
        if (QFileInfo(folder).isDir())
            info.ventrixFileList << listFolder(folder, false);
        // The installers keep their logs in the "lm" folder beside the product.
        const QString beside = QFileInfo(QDir::cleanPath(folder)).absolutePath();
        const QString code = QString::fromLatin1(p.code);
        addSetupLog(info, FindPathCaseInsensitive(beside, QStringLiteral("lm")), code, code + QStringLiteral(" Internet"));
    }
    if (!info.lumoraFolder.isEmpty()) {
        addSetupLog(info, FindPathCaseInsensitive(info.lumoraFolder, QStringLiteral("lm")), QStringLiteral("DVD"),
                    QStringLiteral("DVD"));
        info.lumoraProgram = programFile(info.lumoraFolder, QStringLiteral("kvo"));
        if (!info.lumoraProgram.isEmpty())
            info.lumoraVersion = ReadFileVersion(info.lumoraProgram).toString();
        info.updaterProgram = programFile(FindPathCaseInsensitive(info.lumoraFolder, QStringLiteral("lm")),
                                          QStringLiteral("KVOUpdate"));
    }
    if (!source.updaterProgram.isEmpty() && QFileInfo(source.updaterProgram).isFile())
        info.updaterProgram = source.updaterProgram;
    if (!info.updaterProgram.isEmpty())
        info.updaterVersion = ReadFileVersion(info.updaterProgram).toString();

    info.shortcuts = shortcuts(source.shortcutFolders.value_or(defaultShortcutFolders()));
    info.installedPackages = installedPackages(source.system.root.isEmpty() ? QStringLiteral("/") : source.system.root);
    return info;
}

QString FileRegLogText(const TInstallInfo &info)
{
    QStringList out;
    out << QStringLiteral("*** Shortcuts ***") << info.shortcuts << QString();
    out << QStringLiteral("*** Installed Ventrix Files ***")
        << QStringLiteral("(Attributes: R read-only, H hidden. Archive and system attributes do not exist on this system.)")
        << info.ventrixFileList << QString();
    out << QStringLiteral("*** Lumora Files ***") << info.lmFileList << QString();
    out << QStringLiteral("*** Registry ***");
    for (bool machine : {false, true}) {
        QString file;
        for (const settings::TDumpedValue &v : settings::DumpFamilySettings(machine)) {
            if (v.file != file) {
                file = v.file;
                out << QStringLiteral("[%1] %2").arg(machine ? QStringLiteral("machine") : QStringLiteral("user"), file);
            }
            // Secrets never leave the computer in a support case.
            out << v.name + QStringLiteral(" = ") + LoggedValue(v.name, v.text);
        }
    }
    out << QStringLiteral("(Compatibility layers, pending installer operations and pending file renames are "
                          "Windows settings; this system keeps none.)")
        << QString();
    out << QStringLiteral("*** End Log ***");
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString InstallInfoHtml(const TInstallInfo &info)
{
    const TSystemFacts &s = info.system;
    QString html = QStringLiteral("<html><head><style>a { color: blue; text-decoration: underline; } "
                                  "td { padding-right: 12px; }</style></head><body>");
    // Saved or printed, the report says what it is and when it was made.
    html += QStringLiteral("<h3>Ventrix Installation Information</h3><p>")
            + QLocale(QLocale::English).toString(info.collected, QStringLiteral("MMMM d, yyyy, h:mm:ss AP"))
            + QStringLiteral("</p>");
    html += QStringLiteral("<table>");
    html += row(QStringLiteral("Operating System:"), s.os);
    html += row(QStringLiteral("System Type:"), s.systemType);
    html += row(QStringLiteral("System Memory (RAM):"), s.ram);
    html += row(QStringLiteral("Installation Media Type:"), s.locationType);
    html += row(QStringLiteral("Installation Media Space:"), s.diskSpace);
    html += row(QStringLiteral("Administrator Account:"), yesNo(s.adminAccount));
    html += row(QStringLiteral("Running As Administrator:"), yesNo(s.runningAsAdmin));
    html += row(QStringLiteral("BIOS Version, Date:"), s.bios);
    html += QStringLiteral("</table><br><table>");
    html += cells({QStringLiteral("Installed Ventrixs"), QStringLiteral("Data Date"), QStringLiteral("Version"),
                   QStringLiteral("Location")}, true);
    for (const TProductLine &p : info.products)
        html += cells({p.name, p.dataDate, p.version, QDir::toNativeSeparators(p.folder)});
    if (info.products.isEmpty())
        html += cells({QStringLiteral("(none found)")});
    html += QStringLiteral("</table>");

    html += heading(QStringLiteral("Installation Log Files")) + QStringLiteral("<p>");
    for (auto it = info.logFiles.cbegin(); it != info.logFiles.cend(); ++it)
        html += QStringLiteral("<a href=\"%1\">%2</a><br>")
                    .arg(esc(QUrl::fromLocalFile(it.value()).toString(QUrl::FullyEncoded)), esc(it.key()));
    html += QStringLiteral("</p>");

    html += QStringLiteral("<table><tr><td><b><u>Existing Installation Versions</u></b></td><td><b>Version</b></td></tr>");
    for (const QString &line : info.installedPackages)
        html += cells(line.split(QLatin1Char('\t')));
    if (info.installedPackages.isEmpty())
        html += cells({QStringLiteral("(none found)")});
    html += QStringLiteral("</table>");

    html += heading(QStringLiteral("Lumora Version")) + QStringLiteral("<table>");
    // The library may be only data (the ZIP search's tables) without a program.
    if (!info.lumoraProgram.isEmpty())
        html += cells({QDir::toNativeSeparators(info.lumoraProgram), info.lumoraVersion});
    else if (!info.lumoraFolder.isEmpty() && QFileInfo(info.lumoraFolder).isDir())
        html += cells({QDir::toNativeSeparators(info.lumoraFolder), QStringLiteral("(data only)")});
    else
        html += cells({QStringLiteral("(LM not found)")});
    html += info.updaterProgram.isEmpty() ? cells({QStringLiteral("(KVOUpdate not found)")})
                                          : cells({QDir::toNativeSeparators(info.updaterProgram), info.updaterVersion});
    html += QStringLiteral("</table></body></html>");
    return html;
}

QString InstallInfoWorkFolder(const QString &programDir)
{
    if (!programDir.isEmpty() && QFileInfo(programDir).isDir() && CanCreateFilesIn(programDir))
        return IncludeTrailingSlash(programDir);
    // Never a fixed name in the shared temporary folder.
    return IncludeTrailingSlash(PrivateTempFolder());
}

TInstallInfoSession::TInstallInfoSession(const TInstallInfoSource &source)
    : info_(CollectInstallInfo(source)), workFolder_(InstallInfoWorkFolder(source.system.programDir))
{
    if (workFolder_.isEmpty()) {
        logError_ = QStringLiteral("No folder for the log could be found.");
        return;
    }
    const QString path = workFolder_ + UniqueFileName(QStringLiteral("FileRegLog.txt"), workFolder_);
    if (SaveFileAtomically(path, FileRegLogText(info_).toUtf8(), &logError_)) {
        fileRegLog_ = path;
        info_.logFiles.insert(QLatin1String(FileRegLogName), path);
    }
}

TInstallInfoSession::~TInstallInfoSession()
{
    if (!fileRegLog_.isEmpty())
        QFile::remove(fileRegLog_);
}
