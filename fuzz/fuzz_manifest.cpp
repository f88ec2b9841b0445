// The update manifest from outside bytes (what the download server sends).

#include "fuzzsupport.h"

#include "updater/manifest.h"

#include <QCoreApplication>
#include <QLocale>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TUpdateInfos infos;
    QString error;
    // The same bytes are parsed under the C locale and a German locale, whose decimal separators
    // differ. Results and errors are discarded; only crashes and sanitizer reports count.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
        ReadManifest(FuzzBytes(data, size), FuzzScratchDir(), locale, infos, &error);
    return 0;
}
