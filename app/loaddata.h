// The initial-data loader: reads the data files of one kind at a time and
// writes their rows through the persistence objects of the tables, so that a
// new database receives its program tree and reference data. Rows that exist
// are kept or updated as each kind prescribes, so a second load on a filled
// database changes nothing that is kept. Nothing runs in a transaction.
#pragma once

#include "core/files/initdata.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProgressBar;
class Tdpo_connect;
class Tdpo_execsql;

namespace qv {
class EntityDpo;
}

class Tloaddata {
public:
    // Opens the connection (a failure throws). ConsoleFolder is the program
    // folder followed by "Console/".
    Tloaddata(const QString& ConnStr, const QString& ConsoleFolder);
    ~Tloaddata();
    Tloaddata(const Tloaddata&) = delete;
    Tloaddata& operator=(const Tloaddata&) = delete;

    // One kind each; the bar (which may be null) counts the files. A file that
    // cannot be read, a row that lacks a value and a failing write throw; the
    // rows written before stay.
    void create_sysprogramtable(QProgressBar* Bar);
    void Createdatadic(QProgressBar* Bar);
    void Createevents(QProgressBar* Bar);
    void createglossary(QProgressBar* Bar);
    void createSysCtrl(QProgressBar* Bar);
    void createParameter(QProgressBar* Bar);
    void createSegment(QProgressBar* Bar);
    void createseqenceno(QProgressBar* Bar);
    void createVoucher_def(QProgressBar* Bar);
    void createVoucher_ref(QProgressBar* Bar);
    // The loader of a kind (Navigator loads nothing).
    void Load(qv::InitDataKind Kind, QProgressBar* Bar);

    // The file list := Folder + the name of every file matching Pattern, in a
    // fixed order (see qv::listMatchingFiles).
    void ListFiles(const QString& Folder, const QString& Pattern);
    const QStringList& FileList() const { return files_; }

private:
    // Lists the files of a kind and hands each file's rows to `write`,
    // stepping the bar once per file.
    using RowWriter = std::function<void(const qv::InitDataRow&)>;
    void loadKind(qv::InitDataKind kind, QProgressBar* bar, const RowWriter& write);
    // The rid of the first row of a select, 0 when it returns none.
    int firstRid(const QString& sql, const QList<QPair<QString, QVariant>>& params);

    void writeProgramGroup(const qv::InitDataRow& group);

    QString dataFolder_;
    std::unique_ptr<Tdpo_connect> conn_;
    std::unique_ptr<Tdpo_execsql> query_;
    QStringList files_;
};
