/*
 * Provides the installable print service along with its Qt-backed and scripted implementations.
 * QtPrintService looks up the printers off the window thread and opens the default one. It may
 * then show TQvPrintDialog and open a different chosen printer, again off the thread, before
 * painting the chosen pages through one QPainter with a progress display that can cancel. When the
 * output went to a PDF file, the file's text layer is mended afterwards. ScriptedPrintService
 * records each job, follows queued dialog answers, and, when given a folder, renders every page
 * into a numbered PDF.
 */
#include "report/printing.h"

#include "core/ui/offthread.h"
#include "core/ui/services.h"
#include "core/utl_public.h"
#include "report/pdftextlayer.h"
#include "report/print_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace qv {

PrintService::~PrintService() = default;

namespace {
using Slot = ServiceSlot<PrintService, QtPrintService>;
} // namespace

PrintService& printService() {
    return Slot::get();
}

std::unique_ptr<PrintService> installPrintService(std::unique_ptr<PrintService> service) {
    return Slot::install(std::move(service));
}

namespace {
// The print system is asked off the window thread: a print server that answers
// late or never keeps the windows answering (the operator may stop waiting).
struct PrinterLookup {
    QStringList names;
    QString defaultName;
    std::unique_ptr<QPrinter> printer;
};

std::unique_ptr<QPrinter> openPrinter(const QString& name) {
    // Opens the printer in high-resolution mode.
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}
} // namespace

PrintResult QtPrintService::print(const PrintJob& job) {
    QWidget* owner = job.owner ? job.owner : QApplication::activeWindow();
    const QString connecting = QStringLiteral("正在连接打印机……");
    // One look-up: the printers, the default one, and that one opened.
    auto found = std::make_shared<PrinterLookup>();
    // The lookup is held by a shared pointer that the lambda keeps alive for as long as it runs. A
    // false result from RunOffThread is reported as a cancellation.
    if (!RunOffThread(
            [found] {
                found->names = QPrinterInfo::availablePrinterNames();
                if (found->names.isEmpty()) return;
                found->defaultName = QPrinterInfo::defaultPrinterName();
                // A default printer that is missing from the list falls back to the first printer.
                if (!found->names.contains(found->defaultName)) found->defaultName = found->names.first();
                found->printer = openPrinter(found->defaultName);
            },
            connecting, owner))
        return PrintResult::Cancelled;
    if (found->names.isEmpty()) return PrintResult::NoPrinter;
    std::unique_ptr<QPrinter> printer = std::move(found->printer);

    PrintChoice choice;
    // Without the dialog, the job goes to the default printer, all pages, one copy.
    choice.printer = found->defaultName;
    choice.toPage = job.pageCount;
    if (job.showDialog) {
        TQvPrintDialog dialog(found->names, found->defaultName, job.pageCount, owner);
        if (services().runDialog(dialog, true) != QDialog::Accepted) return PrintResult::Cancelled;
        choice = dialog.choice();
        // The printer is opened again only when the dialog chose a different one.
        if (choice.printer != found->defaultName) {
            auto other = std::make_shared<std::unique_ptr<QPrinter>>();
            const QString name = choice.printer;
            if (!RunOffThread([other, name] { *other = openPrinter(name); }, connecting, owner))
                return PrintResult::Cancelled;
            printer = std::move(*other);
        }
    }
    // Covers both a printer that could not be opened and one that is not valid.
    if (!printer || !printer->isValid()) return PrintResult::Failed;
    printer->setFullPage(true);
    printer->setPageLayout(job.pageLayout);
    printer->setDocName(job.title);
    printer->setCopyCount(choice.copies);

    WaitCursor wait;
    QPainter painter;
    if (!painter.begin(printer.get())) return PrintResult::Failed;
    StepProgress progress(QStringLiteral("正在打印……"), owner);
    // The range is clamped to the job's pages. A choice of 3 to 12 in an 8-page job prints pages 3
    // to 8.
    const int from = std::max(choice.fromPage, 1), to = std::min(choice.toPage, job.pageCount);
    for (int page = from; page <= to; ++page) {
        // When the progress step reports false, the job is aborted and the painter ended before
        // returning as cancelled.
        if (!progress.step(page - from, to - from + 1)) {
            printer->abort();
            painter.end();
            return PrintResult::Cancelled;
        }
        if (page > from) printer->newPage();
        // Pages are 1-based in the choice but 0-based in paintPage.
        job.paintPage(painter, page - 1);
    }
    if (!painter.end()) return PrintResult::Failed;
    // Printed to a PDF file: its text must read as what was drawn.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        MendPdfTextLayerFile(printer->outputFileName());
    return PrintResult::Printed;
}

// ---- scripted fake ------------------------------------------------------------

PrintResult ScriptedPrintService::print(const PrintJob& job) {
    // Each record starts as printed and is appended whatever the outcome.
    Printed record{job.title, job.pageCount, job.showDialog, PrintResult::Printed, {}};
    if (!printerAvailable) {
        record.result = PrintResult::NoPrinter;
    } else if (job.showDialog && !printDialogAnswers.isEmpty() && !printDialogAnswers.takeFirst()) {
        record.result = PrintResult::Cancelled;
    } else if (!printFolder.isEmpty()) {
        // Files are numbered by the jobs recorded so far, so the third job writes print-3.pdf.
        record.file = printFolder + QStringLiteral("/print-%1.pdf").arg(printJobs.size() + 1);
        QPdfWriter writer(record.file);
        writer.setPageLayout(job.pageLayout);
        writer.setResolution(300);
        QPainter painter;
        if (!painter.begin(&writer)) {
            record.result = PrintResult::Failed;
        } else {
            for (int page = 0; page < job.pageCount; ++page) {
                if (page > 0) writer.newPage();
                job.paintPage(painter, page);
            }
            painter.end();
            // The written file's text layer is mended, just as the Qt service does for PDF output.
            MendPdfTextLayerFile(record.file);
        }
    }
    printJobs.append(record);
    return record.result;
}

} // namespace qv
