#pragma once

class QWidget;
class TChildForm;
class TTwoCityCycle;
class TMainWindowApi;
class TScreenServices;

// The screen of tab 0, "Two City Comparison", printing with the services'
// report context.
TChildForm *CreateTwoCityScreen(TTwoCityCycle &cycle, TScreenServices &services, TMainWindowApi *main, QWidget *parent);
