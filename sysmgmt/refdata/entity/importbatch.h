// The import's rows of one table written a batch at a time: what the
// import's operation (entity::LoadExcel) would do row after row — the
// dictionary counts, the reference checks, the key test that makes a row an
// insert or an update, the new keys and order numbers — worked out for the
// whole batch from a few reads and written by a few statements. Whatever the
// operation would refuse (or handle in a way a batch cannot reproduce) leaves
// the batch unwritten, for the operation to write row by row, which names the
// refused row in its own words.
#pragma once

#include "sysmgmt/refdata/entity/entity.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace qv {

class ImportBatchWriter {
public:
    // `names`: the bag names the staged rows' fields travel under, in field
    // order (a later field of the same name wins, as in the bag).
    ImportBatchWriter(const TableDesc& t, const QStringList& names);
    // Puts back what prepare changed on the connection.
    ~ImportBatchWriter();
    ImportBatchWriter(const ImportBatchWriter&) = delete;
    ImportBatchWriter& operator=(const ImportBatchWriter&) = delete;

    // Whether the table's import can be written in batches at all: it has an
    // alternate key, of text and whole-number columns only, and is not the
    // dictionary registering into itself.
    bool usable() const { return usable_; }

    // The values one staged row hands the operation, as its bag would hand
    // them out (unassigned for a field it lacks or holds no value in).
    std::vector<QVariant> rowValues(const std::vector<QVariant>& fields) const;

    // Readies the connection of the running shared transaction of Env's
    // "DBconnStr" for batches, once before the first; the writer must go
    // while that transaction still runs.
    void prepare(const QVariant& Env);

    // Writes the rows (rowValues each) in a savepoint of the running shared
    // transaction of Env's "DBconnStr": true when all are written, exactly as
    // the operation would have left them one by one; false when the batch
    // was taken back, nothing of it written, for the rows to go one by one.
    // A failure of the database itself (its connection, its file, its room)
    // takes the batch back and is thrown as it stands.
    bool write(const QVariant& Env, const std::vector<std::vector<QVariant>>& rows) const;

private:
    void writeBatch(const QSqlDatabase& db, const std::vector<std::vector<QVariant>>& rows) const;

    const TableDesc& t_;
    bool usable_ = false;
    std::vector<int> fieldOf_;  // by wanted value: the staged field, -1 when none
    std::vector<int> columnAt_; // by table column: its wanted value
    std::vector<int> dictAt_;   // by import dictionary column
    std::vector<int> refAt_;    // by reference check
    std::vector<int> keyColumns_;
    struct Restore {
        QString connStr;
        QString setting;
    };
    std::optional<Restore> restore_;
};

} // namespace qv
