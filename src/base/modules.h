#pragma once

#include <QObject>
#include <QString>

// The heavy parts of the program (the web engine of "Other Resources", the
// PDF viewer, the mail library) live in modules of their own under lib/movara, beside bin/,
// and are loaded the first time they are needed: the program starts without
// them, and a missing module costs its feature, not the program.

// The program's modules folder: ModulesFolder of the running executable.
QString ProgramModulesFolder();

// Loads the module name (libname.so) from folder, or from the program's
// modules folder when folder is empty, and returns its root object. A module
// stays loaded for the rest of the run; loading it again returns the same
// object. On failure: nullptr, and error says which module and why, in words
// a user can pass on.
QObject *LoadModule(const QString &folder, const QString &name, const QString &description, QString &error);

// The module's root object as the interface T (declared with
// Q_DECLARE_INTERFACE), or nullptr with error set.
template <class T>
T *LoadModuleAs(const QString &folder, const QString &name, const QString &description, QString &error)
{
    QObject *root = LoadModule(folder, name, description, error);
    if (!root)
        return nullptr;
    T *module = qobject_cast<T *>(root);
    if (!module)
        error = QStringLiteral("The %1 (%2) is of another version of the program and cannot be used.")
                    .arg(description, name);
    return module;
}
