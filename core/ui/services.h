// The one replaceable service through which every message box, file or folder
// chooser, shell open, clock read and wait of the program goes. The GUI installs
// QtServices; tests install a scripted fake, so no test opens a modal window,
// reads the real clock or sleeps.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace qv {

// Button codes as the message boxes return them (1 OK … 7 No); 0 means the box
// was dismissed without a button.
enum DlgResult : int {
    IdNone = 0,
    IdOk = 1,
    IdCancel = 2,
    IdAbort = 3,
    IdRetry = 4,
    IdIgnore = 5,
    IdYes = 6,
    IdNo = 7,
    IdAll = 8,
};

// The set of dialog buttons (a bit per button).
enum DlgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
};
using DlgButtons = unsigned;

enum class MsgIcon { None, Information, Warning, Critical, Question };

struct MessageRequest {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    DlgButtons buttons = mbOK;
    QWidget* owner = nullptr;
};

struct FileRequest {
    QString caption;
    QString directory;
    QString filter;         // Qt filter text, e.g. "Excel (*.xls *.xlsx);;文本 (*.txt)"
    QString defaultName;    // suggested file name for save choosers
    bool showFiles = false; // folder choosers: list the files of each folder too
    QWidget* owner = nullptr;
    // Open and save choosers: when set, the filter shown first on the way in
    // and the one the operator chose on the way out (it can decide the kind
    // of file and the extension to append).
    QString* selectedFilter = nullptr;
};

// A one-line text input box.
struct InputRequest {
    QString caption;
    QString prompt;
    QString text; // the text the box starts with
    QWidget* owner = nullptr;
};

class UiService {
public:
    virtual ~UiService();

    // Shows a modal message box and returns the DlgResult of the button pressed.
    virtual int messageBox(const MessageRequest& request) = 0;
    // Empty text when the operator cancels.
    virtual QString openFileName(const FileRequest& request) = 0;
    virtual QString saveFileName(const FileRequest& request) = 0;
    virtual QString existingDirectory(const FileRequest& request) = 0;
    // Asks for one line of text; false when the operator cancels.
    virtual bool inputText(const InputRequest& request, QString& value) = 0;
    // Opens a file, folder or web address with the desktop's handler.
    virtual bool openUrl(const QUrl& url) = 0;
    // The current local date and time.
    virtual QDateTime now() = 0;
    // Waits for the given time while pending events keep running.
    virtual void wait(int milliseconds) = 0;
    // Ends the program's event loop, so that the program ends (after settings
    // that only take effect at the next start).
    virtual void quitApplication() = 0;
    // Runs a dialog the program built (the print preview, the page setup, the
    // print dialog):
    // modal, returning its result code, or shown and left open (returning 0).
    virtual int runDialog(QDialog& dialog, bool modal) = 0;
};

// The installed service; a QtServices instance until something else is installed.
UiService& services();
// Installs a service and returns the one it replaces.
std::unique_ptr<UiService> installServices(std::unique_ptr<UiService> service);

// The real implementation on Qt Widgets.
class QtServices : public UiService {
public:
    int messageBox(const MessageRequest& request) override;
    QString openFileName(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString existingDirectory(const FileRequest& request) override;
    bool inputText(const InputRequest& request, QString& value) override;
    bool openUrl(const QUrl& url) override;
    QDateTime now() override;
    void wait(int milliseconds) override;
    void quitApplication() override;
    int runDialog(QDialog& dialog, bool modal) override;
};

// A scripted fake for tests: records every request and answers from queues.
// Message boxes without a scripted answer return the first button of the box
// (OK, Yes, …); choosers without one return an empty text (cancelled).
class ScriptedServices : public UiService {
public:
    struct Shown {
        QString caption;
        QString text;
        MsgIcon icon;
        DlgButtons buttons;
    };

    int messageBox(const MessageRequest& request) override;
    QString openFileName(const FileRequest& request) override;
    QString saveFileName(const FileRequest& request) override;
    QString existingDirectory(const FileRequest& request) override;
    bool inputText(const InputRequest& request, QString& value) override;
    bool openUrl(const QUrl& url) override;
    QDateTime now() override;
    void wait(int milliseconds) override;
    void quitApplication() override;
    // Records the dialog's title, then runs onDialog on it (when set) and
    // returns its answer; without onDialog the dialog counts as rejected.
    int runDialog(QDialog& dialog, bool modal) override;

    // Scripting.
    QList<int> answers;      // next message-box answers, consumed from the front
    QStringList fileAnswers; // next chooser answers (open, save and folder alike)
    QStringList filterAnswers; // filters the next open or save choosers report as chosen
    // Next input-box answers; a null QString() cancels the box. Without an
    // answer the box is cancelled.
    QStringList inputAnswers;
    QDateTime clock = QDateTime(QDate(2025, 1, 12), QTime(14, 5, 9));
    bool openUrlResult = true;
    std::function<int(QDialog&)> onDialog;

    // What was asked.
    QList<Shown> messages;
    QList<FileRequest> fileRequests;
    QList<InputRequest> inputRequests;
    QList<QUrl> openedUrls;
    qint64 waitedMs = 0;
    int quitRequests = 0;
    QStringList dialogTitles;

    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

// The installed instance of a replaceable service: the real one (Real) until
// another is installed; installing none brings the real one back.
template <class Service, class Real>
class ServiceSlot {
public:
    static Service& get() { return *slot(); }
    static std::unique_ptr<Service> install(std::unique_ptr<Service> service) {
        std::unique_ptr<Service> old = std::move(slot());
        slot() = service ? std::move(service) : std::make_unique<Real>();
        return old;
    }

private:
    static std::unique_ptr<Service>& slot() {
        static std::unique_ptr<Service> service = std::make_unique<Real>();
        return service;
    }
};

// Installs a scripted fake of a replaceable service (this one, the printing's)
// for the lifetime of the guard and gives access to it.
template <class Fake, class Service, std::unique_ptr<Service> (*install)(std::unique_ptr<Service>)>
class ScopedFake {
public:
    ScopedFake() {
        auto fake = std::make_unique<Fake>();
        fake_ = fake.get();
        previous_ = install(std::move(fake));
    }
    ~ScopedFake() { install(std::move(previous_)); }
    ScopedFake(const ScopedFake&) = delete;
    ScopedFake& operator=(const ScopedFake&) = delete;
    Fake* operator->() { return fake_; }
    Fake& operator*() { return *fake_; }

private:
    Fake* fake_;
    std::unique_ptr<Service> previous_;
};

using ScopedScriptedServices = ScopedFake<ScriptedServices, UiService, installServices>;

} // namespace qv
