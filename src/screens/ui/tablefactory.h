#pragma once

class QString;
class QWidget;
class TChildForm;
class TCityTable;
class TEngineContext;
class TMainWindowApi;
class TReportContext;
struct TTableServices;

// The screens of tab 1, "COL Table By Earnings", and tab 2, "Estimated Per
// Diems", on the program's one city table. programReport answers the
// reports unless the services bring their own.
TChildForm *CreateTableScreen(int tab, TEngineContext &engine, TReportContext &programReport, TCityTable &table,
                              TTableServices &services, TMainWindowApi *main, QWidget *parent);

// "Save Table to Disk" / "Load Table From Disk": the chosen path, empty when
// cancelled.
QString AskTableFileName(QWidget *parent, const QString &current, bool save);
