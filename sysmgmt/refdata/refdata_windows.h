// The reference-data windows of the 系统设置 menu, made known to the launcher.
#pragma once

// The executable calls it once at start.
void RegisterRefdataWindows();
