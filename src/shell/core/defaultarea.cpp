/*
 * Picks the default base area name: a location hint, else the remembered area, else the average of
 * the user's country from the system locale, with United States and United Kingdom averages as
 * fallbacks. The two code tables map locale territories to telephone codes and codes to the
 * country names the area tests use.
 */
#include "shell/core/defaultarea.h"

#include "base/scramble.h"
#include "shell/core/platformkeys.h"

#include <QLocale>

QString TDefaultArea::ScrambleAreaInit(const QString &text)
{
    // The same call scrambles a value for storage and turns a stored value back into plain text.
    return ScrambleText(text, TScrambler::SeedAreaInit);
}

QString TDefaultArea::CountryForCode(int code)
{
    switch (code) {
    case 1: return QStringLiteral("United States");
    case 2: return QStringLiteral("Canada");
    case 30: return QStringLiteral("Greece");
    case 31: return QStringLiteral("Netherlands");
    case 32: return QStringLiteral("Belgium");
    case 33: return QStringLiteral("France");
    case 39: return QStringLiteral("Italy");
    case 43: return QStringLiteral("Austria");
    case 44: return QStringLiteral("United Kingdom");
    case 45: return QStringLiteral("Denmark");
    case 46: return QStringLiteral("Sweden");
    case 47: return QStringLiteral("Norway");
    case 49: return QStringLiteral("Germany");
    case 351: return QStringLiteral("Portugal");
    case 352: return QStringLiteral("Luxembourg");
    case 353: return QStringLiteral("Ireland");
    default: return {};
    }
}

int TDefaultArea::SystemCountryCode() const
{
    switch (QLocale::system().territory()) {
    case QLocale::UnitedStates: return 1;
    case QLocale::Canada: return 2;
    case QLocale::Greece: return 30;
    case QLocale::Netherlands: return 31;
    case QLocale::Belgium: return 32;
    case QLocale::France: return 33;
    case QLocale::Italy: return 39;
    case QLocale::Austria: return 43;
    case QLocale::UnitedKingdom: return 44;
    case QLocale::Denmark: return 45;
    case QLocale::Sweden: return 46;
    case QLocale::Norway: return 47;
    case QLocale::Germany: return 49;
    case QLocale::Portugal: return 351;
    case QLocale::Luxembourg: return 352;
    case QLocale::Ireland: return 353;
    // Any territory outside the table gives 0, which CountryForCode turns into an empty name.
    default: return 0;
    }
}

QString TDefaultArea::GetDefault(const QString &productId)
{
    Q_UNUSED(productId);  // the program key is the only product key here
    QString result = CookieArea();

    if (!result.isEmpty()) {
        // A fresh hint replaces the remembered value and is answered without an area test.
        settings::AreaInit.set(ScrambleAreaInit(result));
    } else {
        const QString stored = settings::AreaInit.get();
        if (!stored.isEmpty()) {
            const QString plain = ScrambleAreaInit(stored);
            // A remembered area that the database no longer holds is ignored.
            if (AreaOk(plain))
                result = plain;
        }
    }
    if (!result.isEmpty())
        return result;

    QString country = CountryForCode(SystemCountryCode());
    // For example, a German locale gives 49, "Germany" and the test "Germany Average"; when that
    // fails, "United States Average" is tried, and United Kingdom is answered without a test of
    // its own.
    if (country.isEmpty() || !AreaOk(country + QStringLiteral(" Average"))) {
        country = QStringLiteral("United States");
        if (!AreaOk(country + QStringLiteral(" Average")))
            country = QStringLiteral("United Kingdom");
    }
    return country + QStringLiteral(" Average");
}
