// A personalization file (.PRF) from outside bytes.

#include "fuzzsupport.h"

#include "base/messages.h"
#include "report/personalization.h"

#include <QCoreApplication>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = FuzzScratchDir() + QStringLiteral("/fuzz.prf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    TPersonalization p;
    TStderrMessages messages;
    if (p.ReadFile(path, messages)) {
        // What was read must write back in the current layout.
        if (p.ToBytes().size() != TPersonalization::FileSize)
            __builtin_trap();
    }
    return 0;
}
