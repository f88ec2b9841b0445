/*
 * Loads a plugin library by its bare name from a modules folder, building the platform's file
 * name, and returns its root object, or nullptr with a message a user can read. The file's
 * presence is checked first, so a missing module gets its own message apart from one that fails to
 * load.
 */
#include "base/modules.h"

#include "base/progdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

QString ProgramModulesFolder()
{
    return ModulesFolder(QCoreApplication::applicationDirPath());
}

QObject *LoadModule(const QString &folder, const QString &name, const QString &description, QString &error)
{
    const QString dir = folder.isEmpty() ? ProgramModulesFolder() : folder;
#if defined(Q_OS_WIN)
    // The name gets the platform's prefix and suffix: on Windows "pdf" becomes pdf.dll, elsewhere
    // libpdf.dylib or libpdf.so.
    const QString file = QDir(dir).filePath(name + QStringLiteral(".dll"));
#elif defined(Q_OS_MACOS)
    const QString file = QDir(dir).filePath(QStringLiteral("lib") + name + QStringLiteral(".dylib"));
#else
    const QString file = QDir(dir).filePath(QStringLiteral("lib") + name + QStringLiteral(".so"));
#endif
    if (!QFileInfo(file).isFile()) {
        error = QStringLiteral("The %1 is not installed: %2 is missing.").arg(description, QDir::toNativeSeparators(file));
        return nullptr;
    }
    // The loader may go: Qt keeps the library and its root object for the run.
    QPluginLoader loader(file);
    QObject *root = loader.instance();
    if (!root)
        error = QStringLiteral("The %1 could not be loaded from %2: %3")
                    .arg(description, QDir::toNativeSeparators(file), loader.errorString());
    return root;
}
