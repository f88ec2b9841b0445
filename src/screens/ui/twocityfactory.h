#pragma once

class QWidget;
class TAppContext;
class TChildForm;
class TMainWindowApi;
struct TTwoCityServices;

// The screen of tab 0, "Two City Comparison".
TChildForm *CreateTwoCityScreen(TAppContext &app, TTwoCityServices &services, TMainWindowApi *main,
                                QWidget *parent);
