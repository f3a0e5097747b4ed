// Makes the windows of the operators-and-rights library known to the launcher.
#pragma once

void RegisterRightsWindows();
