#pragma once

class QString;
class QWidget;
class TChildForm;
class TCityTable;
class TCityTableFile;
class TEngineContext;
class TMainWindowApi;
class TScreenServices;

// The screens of tab 1, "COL Table By Earnings", and tab 2, "Estimated Per
// Diems", on the program's one city table and its file, printing with the services'
// report context.
TChildForm *CreateTableScreen(int tab, TEngineContext &engine, TCityTable &table, TCityTableFile &file,
                              TScreenServices &services, TMainWindowApi *main, QWidget *parent);

// "Save Table to Disk" / "Load Table From Disk": the chosen path, empty when
// cancelled.
QString AskTableFileName(QWidget *parent, const QString &current, bool save);
