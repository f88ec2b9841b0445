#pragma once

#include <QString>

// Chooses the default base area on first use. The two-city screen supplies
// the area tests; this class knows where the hints come from.
class TDefaultArea
{
public:
    virtual ~TDefaultArea() = default;

    virtual bool AreaOk(const QString &areaName) = 0;
    virtual QString ExpandState(const QString &state) = 0;

    // The default base area name for the product whose settings key is
    // Software\KVO\<productId> (only "Kvomv" here).
    QString GetDefault(const QString &productId);

    // The telephone country code of the user's country ("iCountry"), from
    // the system locale; tests override it.
    virtual int SystemCountryCode() const;

    // The country name for a code of the table, empty for any other code.
    static QString CountryForCode(int code);
    // The stored "AreaInit" value in its scrambled and plain forms.
    static QString ScrambleAreaInit(const QString &text);

protected:
    // Browser cookies live in databases on this platform: no location hint.
    virtual QString CookieArea() { return {}; }
};
