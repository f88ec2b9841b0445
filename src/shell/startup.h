#pragma once

class TAppContext;

// The program's wiring: the process-wide context's hooks and loaders, in the
// order the program's units register them.
// ctx.programDir is set before.
void InitializeUnits(TAppContext &ctx);
