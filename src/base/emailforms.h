#pragma once

#include <QList>

#include <map>

// The variants of the e-mail and export window: each screen that sends its
// reports names the one whose caption and attachment slots fit its files.
enum class TEmailForm {
    TwoCity,          // six slots: report, graph, pies, housing, list, methodology
    ColTable,         // table report, methodology
    PerDiem,          // per-diem report, methodology
    InstallationInfo  // the installation information and its logs
};

// The attachment boxes the user left checked in each variant's window. The
// window's owner keeps them for the rest of the run; the next window of the
// variant starts from them.
struct TEmailChoices
{
    std::map<TEmailForm, QList<bool>> checks;
};
