// 查找服务器: the computers the settings window can offer for its server
// field. Each place that knows of servers is a source that answers on its own
// time, so that none keeps the window waiting: the server the settings file
// logs in to and those a login was saved for, the PostgreSQL servers that
// announce themselves on the local network (zeroconf, through avahi-browse
// where it is installed and its daemon runs), and the names of the system's
// hosts file. A source that is not there gives no names.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProcess;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace qv {

// The database servers the settings window saved a login for, the last
// first ([Station] "UsedServers" of the settings file, the names apart by
// ";"); at most kUsedServersKept.
inline constexpr int kUsedServersKept = 10;
QStringList loadUsedServers(const QString& programFolder);
// Puts a server in front of that list (once; letter case ignored). Nothing
// for an empty name or one that holds ";". False when the file was not written.
bool rememberUsedServer(const QString& programFolder, const QString& server);

class ServerSource : public QObject {
    Q_OBJECT
public:
    ~ServerSource() override;
    // What the list shows beside a name from this source.
    virtual QString Origin() const = 0;
    // Starts looking without waiting: names come through Found, then Finished
    // once (also when the source is not there).
    virtual void Start() = 0;

signals:
    void Found(const QString& name);
    void Finished();
};

using ServerSources = std::vector<std::unique_ptr<ServerSource>>;

// The servers of the settings file ("使用过"): the one its login names now
// (when it selects the server database), then the saved ones.
class UsedServerSource : public ServerSource {
public:
    explicit UsedServerSource(QString programFolder);
    QString Origin() const override;
    void Start() override;

private:
    QString folder_;
};

// The names of a hosts file ("hosts 文件"), in file order, without the
// multicast and router names that are no computer.
class HostsFileSource : public ServerSource {
public:
    explicit HostsFileSource(QString path = QStringLiteral("/etc/hosts"));
    QString Origin() const override;
    void Start() override;
    // The names of the file's text.
    static QStringList Names(const QString& text);

private:
    QString path_;
};

// The PostgreSQL servers that announce "_postgresql._tcp" on the local
// network ("局域网"), by `avahi-browse -rpt`, which ends once the daemon's
// cache is told; it is stopped after kZeroconfWait milliseconds.
class ZeroconfSource : public ServerSource {
public:
    static constexpr int kZeroconfWait = 3000;
    explicit ZeroconfSource(QString program = QStringLiteral("avahi-browse"));
    ~ZeroconfSource() override;
    QString Origin() const override;
    void Start() override;
    // The servers of avahi-browse's parsable output: "host" or "host:port"
    // (the port only when it is not 5432).
    static QStringList Names(const QByteArray& output);

private:
    void finish();
    QString program_;
    QPointer<QProcess> process_;
    QTimer* timer_ = nullptr;
    bool finished_ = false;
};

// The three sources above for a program folder.
ServerSources defaultServerSources(const QString& programFolder);

// The dialog: every name once, in the order the sources answer; a double
// click or 确定 takes the chosen one. Without a name once all sources have
// answered it says so.
class TfrmServerSearch : public QDialog {
    Q_OBJECT
public:
    TfrmServerSearch(ServerSources sources, QWidget* parent = nullptr);
    ~TfrmServerSearch() override;

    QString Chosen() const;
    QTreeWidget* List() const { return list_; }
    QLabel* State() const { return state_; }
    QPushButton* OkButton() const { return ok_; }
    // Whether every source has answered.
    bool Done() const { return pending_ == 0; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void add(const QString& name, const QString& origin);
    void sourceFinished();
    void updateState();

    ServerSources sources_;
    QTreeWidget* list_ = nullptr;
    QLabel* state_ = nullptr;
    QPushButton* ok_ = nullptr;
    int pending_ = 0;
    bool started_ = false;
};

} // namespace qv
