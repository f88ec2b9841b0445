#pragma once

// movara report TEMPLATE [--vars FILE.json] (--pdf OUT | --png OUT | --svg OUT)
//                [--scrambled] [--landscape]
// Runs a report template outside the program. Drawing text needs the GUI
// application, so the command sets up its own before anything else.
bool IsReportCommand(int argc, char *argv[]);
int RunReportCommand(int argc, char *argv[]);
