#pragma once

#include <QTemporaryDir>

#include <memory>

// A fresh XDG_CACHE_HOME for each test function, so that the user's private
// temporary folder (kvo-temp inside it) starts out missing.
class TTempCacheHome
{
public:
    // Call from the test's init(); false when the folder could not be made.
    bool Renew()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            return false;
        qputenv("XDG_CACHE_HOME", dir_->path().toLocal8Bit());
        return true;
    }
    QString FilePath(const QString &name) const { return dir_->filePath(name); }
    // The private temporary folder's path.
    QString PrivateTemp() const { return FilePath(QStringLiteral("kvo-temp")); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
