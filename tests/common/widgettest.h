#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Where pictures of the windows go: <build>/artifacts/<folder>, created on
// demand, so a run leaves them for a look at the layout.
QString ArtifactDir(const QString &folder);
// Saves a picture of w as <name>.png under ArtifactDir(folder).
bool SaveScreenshot(QWidget *w, const QString &folder, const QString &name);

// The access keys (the letter after '&') that more than one button, label
// or check box of w uses, as "A: Add, Add"; empty when each is used once.
QStringList DuplicateAccessKeys(QWidget *w);

// Runs fn on the next modal dialog once it is up and active: the caller is
// about to block in the call that opens it. With cls, only a dialog that
// inherits cls counts. A dialog that never comes is reported and the wait
// ends, so a broken test fails instead of hanging.
void WhenModalUp(const char *cls, std::function<void(QWidget *)> fn);
