#include "app/serversearch.h"

#include "core/files/desktop_settings.h"
#include "core/files/inifile.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

constexpr int kPostgresPort = 5432;

void addOnce(QStringList& names, const QString& name) {
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
}

// avahi-browse writes a ";" or a "\" inside a field as "\" and three decimal digits.
QString unescapeAvahi(const QString& field) {
    QString out;
    for (int i = 0; i < field.size(); ++i) {
        bool digits = false;
        const int code = field[i] == QLatin1Char('\\') && i + 3 < field.size() ? field.mid(i + 1, 3).toInt(&digits) : 0;
        if (digits && code > 0 && code < 256) {
            out += QChar(code);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

const QString kStation = QStringLiteral("Station");
const QString kUsedServers = QStringLiteral("UsedServers");

} // namespace

QStringList loadUsedServers(const QString& programFolder) {
    const QString text = IniFile(desktopIniPath(programFolder)).readString(kStation, kUsedServers);
    QStringList out;
    for (const QString& name : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (out.size() < kUsedServersKept && !name.trimmed().isEmpty()) out << name.trimmed();
    return out;
}

bool rememberUsedServer(const QString& programFolder, const QString& server) {
    const QString name = server.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char(';'))) return true;
    QStringList list = loadUsedServers(programFolder);
    list.removeIf([&](const QString& s) { return s.compare(name, Qt::CaseInsensitive) == 0; });
    list.prepend(name);
    while (list.size() > kUsedServersKept) list.removeLast();
    return IniFile(desktopIniPath(programFolder)).writeString(kStation, kUsedServers, list.join(QLatin1Char(';')));
}

ServerSource::~ServerSource() = default;

// ---- the servers used before ------------------------------------------------------------

UsedServerSource::UsedServerSource(QString programFolder) : folder_(std::move(programFolder)) {}

QString UsedServerSource::Origin() const {
    return QStringLiteral("使用过");
}

void UsedServerSource::Start() {
    // The server the file's login names now was used before too, also when
    // no login was saved through the window (the upgrade wrote it, or a hand).
    QStringList names;
    try {
        const DesktopSettings settings = readDesktopSettings(folder_);
        if (settings.databaseKind() == 0 && !settings.nameOrIp.trimmed().isEmpty())
            names << settings.nameOrIp.trimmed();
    } catch (const std::exception&) {
        // A file that cannot be read names no server.
    }
    for (const QString& name : loadUsedServers(folder_))
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    for (const QString& name : names) emit Found(name);
    emit Finished();
}

// ---- the hosts file ------------------------------------------------------------------------

HostsFileSource::HostsFileSource(QString path) : path_(std::move(path)) {}

QString HostsFileSource::Origin() const {
    return QStringLiteral("hosts 文件");
}

QStringList HostsFileSource::Names(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList names;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.section(QLatin1Char('#'), 0, 0).trimmed();
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        if (fields.size() < 2) continue;
        // The IPv6 multicast and router entries name no computer.
        const QString address = fields[0].toLower();
        if (address.startsWith(QLatin1String("ff0")) || address.startsWith(QLatin1String("fe00:"))) continue;
        for (int i = 1; i < fields.size(); ++i) addOnce(names, fields[i]);
    }
    return names;
}

void HostsFileSource::Start() {
    QFile f(path_);
    if (f.size() <= 1024 * 1024 && f.open(QIODevice::ReadOnly))
        for (const QString& name : Names(QString::fromUtf8(f.readAll()))) emit Found(name);
    emit Finished();
}

// ---- zeroconf ------------------------------------------------------------------------------

ZeroconfSource::ZeroconfSource(QString program) : program_(std::move(program)) {}

ZeroconfSource::~ZeroconfSource() {
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(200);
    }
}

QString ZeroconfSource::Origin() const {
    return QStringLiteral("局域网");
}

QStringList ZeroconfSource::Names(const QByteArray& output) {
    QStringList names;
    for (const QByteArray& line : output.split('\n')) {
        // "=;interface;protocol;name;type;domain;host;address;port;txt": a resolved service.
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char(';'));
        if (f.size() < 9 || f[0] != QLatin1String("=")) continue;
        QString host = unescapeAvahi(f[6]).trimmed();
        if (host.isEmpty()) host = f[7].trimmed();
        bool ok = false;
        const int port = f[8].toInt(&ok);
        if (host.isEmpty()) continue;
        addOnce(names, ok && port != kPostgresPort && port > 0 ? QStringLiteral("%1:%2").arg(host).arg(port) : host);
    }
    return names;
}

void ZeroconfSource::Start() {
    if (QStandardPaths::findExecutable(program_).isEmpty() && !QFile::exists(program_)) {
        finish();
        return;
    }
    process_ = new QProcess(this);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { finish(); });
    connect(process_, &QProcess::finished, this, [this] { finish(); });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) finish();
    });
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->start(program_, {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-t"),
                               QStringLiteral("_postgresql._tcp")});
    timer_->start(kZeroconfWait);
}

void ZeroconfSource::finish() {
    if (finished_) return;
    finished_ = true;
    if (timer_) timer_->stop();
    QByteArray output;
    if (process_) {
        output = process_->readAllStandardOutput();
        process_->disconnect(this);
        // A daemon that has not answered by now is not waited for.
        if (process_->state() != QProcess::NotRunning) process_->kill();
    }
    for (const QString& name : Names(output)) emit Found(name);
    emit Finished();
}

ServerSources defaultServerSources(const QString& programFolder) {
    ServerSources sources;
    sources.push_back(std::make_unique<UsedServerSource>(programFolder));
    sources.push_back(std::make_unique<ZeroconfSource>());
    sources.push_back(std::make_unique<HostsFileSource>());
    return sources;
}

// ---- the dialog ----------------------------------------------------------------------------

TfrmServerSearch::TfrmServerSearch(ServerSources sources, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("frmServerSearch"));
    setWindowTitle(QStringLiteral("查找服务器:"));
    resize(380, 320);
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lst_servers"));
    list_->setHeaderLabels({QStringLiteral("服务器"), QStringLiteral("来源")});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    layout->addWidget(list_, 1);
    state_ = new QLabel(this);
    layout->addWidget(state_);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok_->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { ok_->setEnabled(item); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });

    pending_ = int(sources_.size());
    for (const auto& source : sources_) {
        ServerSource* s = source.get();
        connect(s, &ServerSource::Found, this, [this, s](const QString& name) { add(name, s->Origin()); });
        connect(s, &ServerSource::Finished, this, [this] { sourceFinished(); });
    }
    updateState();
    // The sources answer as they can; the list fills while the dialog is open.
    for (const auto& source : sources_) source->Start();
}

TfrmServerSearch::~TfrmServerSearch() = default;

void TfrmServerSearch::showEvent(QShowEvent* event) {
    // Over the window that asked, also when that is a window inside the main
    // window, where a dialog would otherwise stand in the middle of the main
    // window, away from the field it fills.
    if (QWidget* over = parentWidget(); over && !over->isWindow() && !event->spontaneous()) {
        QRect place(QPoint(), frameGeometry().size());
        place.moveCenter(over->mapToGlobal(over->rect().center()));
        if (const QScreen* screen = over->screen()) {
            const QRect room = screen->availableGeometry();
            place.moveRight(std::min(place.right(), room.right()));
            place.moveBottom(std::min(place.bottom(), room.bottom()));
            place.moveLeft(std::max(place.left(), room.left()));
            place.moveTop(std::max(place.top(), room.top()));
        }
        move(place.topLeft());
    }
    QDialog::showEvent(event);
    list_->setFocus();
}

QString TfrmServerSearch::Chosen() const {
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->text(0) : QString();
}

void TfrmServerSearch::add(const QString& name, const QString& origin) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) return;
    auto* item = new QTreeWidgetItem(list_, {name, origin});
    if (list_->topLevelItemCount() == 1) list_->setCurrentItem(item);
    updateState();
}

void TfrmServerSearch::sourceFinished() {
    if (pending_ > 0) --pending_;
    updateState();
}

void TfrmServerSearch::updateState() {
    const int n = list_->topLevelItemCount();
    if (pending_ > 0)
        state_->setText(QStringLiteral("正在查找服务器…"));
    else if (n == 0)
        state_->setText(QStringLiteral("没有找到服务器，请直接输入服务器名称或IP。"));
    else
        state_->setText(QStringLiteral("找到 %1 台服务器。").arg(n));
}

} // namespace qv
