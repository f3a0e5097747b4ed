// The program windows of the application layer, made known to the launcher.
// The executable calls this once at start, as it does for every library that
// builds windows.
#pragma once

void RegisterAppWindows();

// Every library's program windows, this layer's included: what the
// executable registers at start.
void RegisterEveryProgramWindow();
