// Makes the windows of the office library known to the launcher.
#pragma once

void RegisterOfficeWindows();
