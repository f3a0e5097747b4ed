// Test programs that reach the report engine print into the scripted fake
// unless a test installs its own: no test asks the print system for its
// printers or waits on the print dialog. The entry in test_main.cpp installs
// the scripted message boxes and choosers in the same way.
#include "report/printing.h"

namespace {
const bool scriptedPrinting = [] {
    qv::installPrintService(std::make_unique<qv::ScriptedPrintService>());
    return true;
}();
} // namespace
