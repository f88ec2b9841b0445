#pragma once

#include "shell/core/settingshooks.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

// The process-wide values the shell owns and hands to the screens. Created
// once at start-up (tests create their own).
class TAppContext
{
public:
    TAppContext();

    TSettingsHooks hooks;

    // 0 = default rule, 1 = always, 2 = never.
    int taxEqualization = 0;
    // The area display option in force (0 US only .. 3 all areas).
    int areaDataOption = 3;
    // The accepted Lumora library folder, empty until located.
    QString lumoraLocation;
    // The installed data's release date.
    QDate dataDate;

    // Housing assumptions of the base and destination area, 55 bytes each,
    // reset to the defaults whenever the settings are opened.
    QByteArray baseHouseUser;
    QByteArray destHouseUser;

    // The program folder (with a trailing separator).
    QString programDir;
    // Asks the activity recorder to flush its buffer.
    std::function<void()> flushActivity;

    // Loads the area database; set by the program, replaced by tests.
    std::function<void(TAppContext &)> loadDatabase;
    // Applies an area display option to every area collection.
    std::function<void(int)> setShowAreaOption;

    // Opens the settings: resets the housing records and runs the load hooks.
    // Throws "Error reading system registry." when the settings store fails.
    void OpenSettings();
    // Writes the housing records, runs every save hook; true when all agreed.
    bool SaveSettings();

    // The default housing assumptions record (term 30, interest 4.19,
    // mortgaged 80, property tax 1.2, maintenance 0.9, insurance 0.4).
    static QByteArray DefaultHouseUser();
};

// The release date of the installed data: the "mm/dd/yyyy" short string at
// the start of the country file. Throws naming the file when unreadable.
QDate ReadDataDate(const QString &countryFile);
