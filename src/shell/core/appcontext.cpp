#include "shell/core/appcontext.h"

#include "base/errors.h"
#include "base/real48.h"
#include "shell/core/platformkeys.h"

#include <QFile>

TAppContext::TAppContext()
    : baseHouseUser(DefaultHouseUser()), destHouseUser(DefaultHouseUser())
{
}

QByteArray TAppContext::DefaultHouseUser()
{
    QByteArray rec(55, '\0');
    const long double values[] = {30.0L, 4.19L, 80.0L, 1.2L, 0.9L, 0.4L, 0.0L, 0.0L};
    for (int i = 0; i < 8; ++i)
        Real48(values[i]).toBytes(rec.data() + i * Real48::Size);
    return rec;
}

void TAppContext::OpenSettings()
{
    OpenProgramSettingsOrThrow();
    baseHouseUser = DefaultHouseUser();
    destHouseUser = DefaultHouseUser();
    hooks.runLoadHooks();
}

bool TAppContext::SaveSettings()
{
    auto s = OpenProgramSettingsOrThrow();
    s->setValue(keys::BaseHouseUser, baseHouseUser);
    s->setValue(keys::DestHouseUser, destHouseUser);
    s->sync();
    return hooks.runSaveHooks();
}

QDate ReadDataDate(const QString &countryFile)
{
    QFile f(countryFile);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Error opening file: ") + countryFile);
    const QByteArray head = f.read(11);
    if (head.size() < 11)
        throw EReadError(QStringLiteral("Error reading from the file: ") + countryFile);
    const int len = qMin<int>(static_cast<unsigned char>(head.at(0)), 10);
    const QString text = QString::fromLatin1(head.mid(1, len));
    QDate d = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
    return d;
}
