/*
 * Gives widget tests three helpers: a check for '&' access keys used more than once among a
 * widget's buttons and labels, a folder and saver for window pictures under the build or current
 * directory, and a poll that waits for a modal dialog. The poll reschedules itself through
 * single-shot timers on the event loop, so it keeps running while the caller is blocked in the
 * dialog's exec.
 */
#include "common/widgettest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QTest>
#include <QTimer>
#include <QWidget>

QStringList DuplicateAccessKeys(QWidget *w)
{
    QMap<QChar, QStringList> byKey;
    auto note = [&byKey](const QString &text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            // A doubled '&' is a literal ampersand and is skipped together with the next
            // character; keys are upper-cased, so "&Add" and "&apply" both count under A.
            if (text.at(i + 1) != QLatin1Char('&'))
                byKey[text.at(i + 1).toUpper()] << text;
            ++i;
        }
    };
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        note(b->text());
    for (QLabel *l : w->findChildren<QLabel *>())
        note(l->text());
    QStringList out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            out << QStringLiteral("%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
    return out;
}

QString ArtifactDir(const QString &folder)
{
    const QString build = qEnvironmentVariable("MOVARA_BINARY_DIR");
    const QString dir = (build.isEmpty() ? QDir::currentPath() : build) + QStringLiteral("/artifacts/") + folder;
    QDir().mkpath(dir);
    return dir;
}

bool SaveScreenshot(QWidget *w, const QString &folder, const QString &name)
{
    return w->grab().save(ArtifactDir(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

namespace {
void Poll(const char *cls, std::function<void(QWidget *)> fn, int tries)
{
    // The first check runs at once and later ones every 10 ms, for up to 2000 retries.
    QTimer::singleShot(tries == 0 ? 0 : 10, qApp, [cls, fn = std::move(fn), tries]() mutable {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && (!cls || w->inherits(cls))) {
            w->activateWindow();
            if (QTest::qWaitForWindowActive(w)) {
                fn(w);
                return;
            }
        }
        if (tries < 2000) {
            Poll(cls, std::move(fn), tries + 1);
            return;
        }
        qWarning("no %s appeared", cls ? cls : "dialog");
        // Whatever modal is up gets closed, so the caller's blocked call returns.
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else if (w)
            w->close();
    });
}
} // namespace

void WhenModalUp(const char *cls, std::function<void(QWidget *)> fn)
{
    Poll(cls, std::move(fn), 0);
}
