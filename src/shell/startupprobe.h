#pragma once

// Start-up measurement (bench/startup): with MOVARA_STARTUP_PROBE=1 in the
// environment, the process prints one line when its first main window
// (a QMainWindow) has been exposed and painted, then ends at once:
//
//   startup-probe exposed_ns=<CLOCK_REALTIME> cpu_ns=<user+system> rss_kib=<VmRSS>
//
// Without the variable nothing is installed. Needs the application object.
void InstallStartupProbe();
