#pragma once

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
