// Printing: a document goes to a printer through the print dialog, or, in
// tests, to PDF files. Like the message boxes of core/ui/services.h it goes
// through one replaceable service, so no test asks the print system or waits
// on the print dialog.
#pragma once

#include "core/ui/services.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace qv {

// A document for the printer: its pages are painted one by one, each with
// the painter's device origin at the paper's top left corner.
struct PrintJob {
    QString title;
    QPageLayout pageLayout; // paper and orientation
    int pageCount = 0;
    std::function<void(QPainter&, int page)> paintPage; // page counts from 0
    bool showDialog = true; // ask the print dialog first; false prints on the default printer
    QWidget* owner = nullptr;
};

enum class PrintResult {
    Printed,
    Cancelled, // the operator closed the print dialog
    NoPrinter, // the machine has no printer
    Failed,    // the printer could not be opened
};

class PrintService {
public:
    virtual ~PrintService();
    // Prints a document, through the print dialog when the job asks for it.
    virtual PrintResult print(const PrintJob& job) = 0;
};

// The installed service; a QtPrintService until something else is installed.
PrintService& printService();
// Installs a service and returns the one it replaces.
std::unique_ptr<PrintService> installPrintService(std::unique_ptr<PrintService> service);

// The real one: the printers are looked up off the window thread, the print
// dialog (shown through core's services) chooses printer, pages and copies.
class QtPrintService : public PrintService {
public:
    PrintResult print(const PrintJob& job) override;
};

// A scripted fake for tests: prints to PDF files in printFolder
// (print-1.pdf, print-2.pdf, …) when it is set, answers the print dialog from
// printDialogAnswers (true: print; without one the dialog is confirmed) and
// records every job.
class ScriptedPrintService : public PrintService {
public:
    PrintResult print(const PrintJob& job) override;

    bool printerAvailable = true;
    QList<bool> printDialogAnswers;
    QString printFolder;

    struct Printed {
        QString title;
        int pageCount;
        bool showDialog;
        PrintResult result;
        QString file; // the PDF written, empty when none
    };
    QList<Printed> printJobs;
};

using ScopedScriptedPrinting = ScopedFake<ScriptedPrintService, PrintService, installPrintService>;

} // namespace qv
