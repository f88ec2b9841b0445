#pragma once

class QWidget;
class TChildForm;
class TTwoCityCycle;
class TMainWindowApi;
class TReportContext;
struct TTwoCityServices;

// The screen of tab 0, "Two City Comparison". programReport answers the
// reports unless the services bring their own.
TChildForm *CreateTwoCityScreen(TTwoCityCycle &cycle, TReportContext &programReport, TTwoCityServices &services,
                                TMainWindowApi *main, QWidget *parent);
