/*
 * Sets up the shell's shared context with its message presenter and report view, and implements
 * settings load and save around the engine's saved housing assumptions and the registered hooks.
 * It also reads the installed data's date from the length-prefixed string at the head of the
 * country file.
 */
#include "shell/core/appcontext.h"

#include "base/errors.h"
#include "base/real48.h"
#include "engine/twocitycycle.h"
#include "online/activityrecorder.h"
#include "online/proxysettings.h"
#include "screens/activity.h"
#include "screens/twocity/twocityexport.h"
#include "shell/core/platformkeys.h"

#include <QFile>

namespace {
// The report engine's view of the program: its comparison once the database
// is loaded, its folder and data date as they stand.
std::unique_ptr<TReportContext> ProgramReportContext(TAppContext &app)
{
    // Each lambda reads the context at call time, so a comparison, folder or date set after
    // construction is what the report sees.
    return std::make_unique<TEngineReportContext>(
        app.Messages(), [&app] { return app.twoCity.get(); }, [&app] { return app.programDir; },
        [&app] { return app.dataDate; });
}
} // namespace

TAppContext::TAppContext()
    : ownMessages_(std::make_unique<TStderrMessages>()), messages_(ownMessages_.get()),
      report(ProgramReportContext(*this))
{
}

TAppContext::TAppContext(TUserMessages &messages)
    : messages_(&messages), report(ProgramReportContext(*this))
{
}

// Defined here, where the recorder, sink, proxy and comparison types are complete, as their
// unique_ptr deleters need.
TAppContext::~TAppContext() = default;

void TAppContext::SetTaxEqualization(int option)
{
    if (engine)
        engine->SetTaxEqualization(option);
}

void TAppContext::OpenSettings()
{
    CheckProgramSettingsOrThrow();
    if (engine)
        engine->SetSavedHousing(THouseUserRecord::defaults(), THouseUserRecord::defaults());
    hooks.runLoadHooks();
}

bool TAppContext::SaveSettings()
{
    CheckProgramSettingsOrThrow();
    if (engine) {
        QByteArray base, dest;
        engine->savedBase.encode(base);
        engine->savedDest.encode(dest);
        settings::BaseHouseUser.set(base);
        settings::DestHouseUser.set(dest);
    }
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
    // The first byte is a length capped at 10: a length byte of 10 takes the next ten characters,
    // and a length byte of 200 still takes only ten.
    const int len = qMin<int>(static_cast<unsigned char>(head.at(0)), 10);
    const QString text = QString::fromLatin1(head.mid(1, len));
    QDate d = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
    return d;
}
