/*
 * Prints one timing line when the first main window is exposed, then ends the process.
 * InstallStartupProbe adds an application-wide event filter only when the environment asks for it.
 * The filter waits for an Expose event on a window that belongs to a QMainWindow and lets that
 * window paint. It then reads wall clock, CPU time and resident memory, and exits.
 */
#include "shell/startupprobe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Resident set size in KiB from the VmRSS line: "VmRSS:   12345 kB" gives 12345; -1 when the file
// or the line is missing.
long long RssKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

class TStartupProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        // Windows of other top-level widgets, such as dialogs, are ignored and left to run.
        if (!window->isExposed() || !isMainWindow(window))
            return false;
        // Let the window paint its first frame, then take the figures.
        watched->event(event);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // User plus system time in nanoseconds: 1 s and 200000 us user plus 300000 us system gives
        // 1500000000.
        const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000000LL
                              + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1000LL;
        std::printf("startup-probe exposed_ns=%lld cpu_ns=%lld rss_kib=%lld\n",
                    now.tv_sec * 1000000000LL + now.tv_nsec, cpu, RssKib());
        std::fflush(stdout);
        // Ends here: nothing the window would do next belongs to start-up.
        _exit(0);
    }

private:
    static bool isMainWindow(QWindow *window)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window)
                return qobject_cast<QMainWindow *>(w) != nullptr;
        }
        return false;
    }
};
}  // namespace

void InstallStartupProbe()
{
    if (qEnvironmentVariable("MOVARA_STARTUP_PROBE") != QLatin1String("1") || !qApp)
        return;
    qApp->installEventFilter(new TStartupProbe(qApp));
}
