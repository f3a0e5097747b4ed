#include "sysmgmt/refdata/entity/importbatch.h"

#include "core/records/QvParameters.h"
#include "core/records/variant.h"
#include "core/sql/dbcause.h"
#include "core/sql/dberror.h"
#include "core/sql/dpo_connect.h"
#include "core/sql/sqlexec.h"
#include "core/text/gbk.h"
#include "sysmgmt/refdata/entity/entity_db.h"
#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "sysmgmt/refdata/entity/entity_ops.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

namespace qv {

namespace {

// Where the batch cannot stand for the rows one by one: the batch is taken
// back and the operation writes its rows, refusing what it refuses. A type of
// its own, so that a failing database never passes for it.
class RowByRow : public std::exception {
public:
    const char* what() const noexcept override { return "row by row"; }
};

[[noreturn]] void rowByRow() {
    throw RowByRow();
}

// The database itself failed (its connection, its file, its room): the rows
// one by one would meet it too, so the import reports it as it stands. Any
// other refusal, the program's or the database's, concerns a row, which the
// operation names in its own words.
bool databaseFailed(const std::exception& e) {
    switch (causeOf(e)) {
    case DbCause::Busy:
    case DbCause::CannotConnect:
    case DbCause::ConnectionLost:
    case DbCause::ServerShutdown:
    case DbCause::DiskFull:
    case DbCause::ReadOnly:
    case DbCause::NoPermission:
    case DbCause::Damaged:
    case DbCause::NotADatabase:
    case DbCause::IoError:
    case DbCause::OutOfMemory:
    case DbCause::ServerResources:
        return true;
    default:
        return false;
    }
}

// A name as the bag keys its entries.
QString bagKey(const QString& name) {
    return gbkLeft(name.toLower(), 30);
}

// A staged value as the bag it travels in hands it to the operation: text
// and small whole numbers directly, anything else through a bag of its own.
QVariant throughBag(const QVariant& v) {
    TQvParameters one;
    one.SetParam(QStringLiteral("v"), v);
    return one.GetParam(QStringLiteral("v"));
}

QVariant bagValue(const QVariant& v) {
    if (!v.isValid()) return QVariant();
    const int id = v.typeId();
    // An entry without a value reads back as none.
    if (isNull(v) || (v.isNull() && id != QMetaType::QString && id != QMetaType::QByteArray))
        return QVariant();
    if (id == QMetaType::QString) {
        QString s = v.toString();
        if (!s.isEmpty()) return QVariant(std::move(s));
        static const QVariant empty = throughBag(QVariant(QStringLiteral("")));
        return empty;
    } else if (id == QMetaType::Int || id == QMetaType::LongLong) {
        const qlonglong n = v.toLongLong();
        if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
            return QVariant(QString::number(n));
    }
    return throughBag(v);
}

bool isKeyKind(ColumnKind k) {
    return k == ColumnKind::Text || k == ColumnKind::Integer || k == ColumnKind::Reference ||
           k == ColumnKind::Key;
}

// A whole number read from the database; none for NULL. Anything else (a
// fraction the embedded database kept) the batch cannot follow.
std::optional<qint64> wholeNumber(const QVariant& v) {
    if (isEmptyValue(v)) return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toLongLong();
    default:
        rowByRow();
    }
}

// Text whose letters a case-blind comparison of both databases folds alike:
// ASCII letters lower-cased; any other letter with a case is left to the row.
QString foldedCase(const QString& s) {
    QString out = s;
    for (QChar& ch : out) {
        const char16_t u = ch.unicode();
        if (u < 128) {
            if (u >= 'A' && u <= 'Z') ch = QChar(u + ('a' - 'A'));
        } else if (ch.isSurrogate() || ch.isLower() || ch.isUpper() || ch.isTitleCase()) {
            rowByRow();
        }
    }
    return out;
}

// Key values as the database compares them, one text for a hash: text as it
// stands (folded for a case-blind column), whole numbers as numbers.
QString keyText(const TableDesc& t, const std::vector<int>& keyColumns, const std::vector<QVariant>& bound) {
    QString k;
    for (size_t j = 0; j < keyColumns.size(); ++j) {
        const ColumnDesc& c = t.column(keyColumns[j]);
        const QVariant& b = bound[j];
        QString part;
        if (b.typeId() == QMetaType::LongLong) {
            part = QLatin1Char('#') + QString::number(b.toLongLong());
        } else if (b.typeId() == QMetaType::QString) {
            part = QLatin1Char('"') + (c.caseBlind ? foldedCase(b.toString()) : b.toString());
        } else {
            rowByRow();
        }
        k += QString::number(part.size()) + QLatin1Char(':') + part;
    }
    return k;
}

// "cond or cond …" over `count` groups, the same text for every batch.
QString orOf(int count, const std::function<QString(int)>& group) {
    QStringList parts;
    parts.reserve(count);
    for (int i = 0; i < count; ++i)
        parts << QLatin1Char('(') + group(i) + QLatin1Char(')');
    return parts.join(QStringLiteral(" or "));
}

// The key condition of the engine's key test, its values named by `suffix`.
QString keyCondition(const ColumnDesc& c, const QString& param) {
    if (c.caseBlind)
        return QStringLiteral("lower(t.") + c.name + QStringLiteral(")=lower(:") + param + QLatin1Char(')');
    return QStringLiteral("t.") + c.name + QStringLiteral("=:") + param;
}

// Reads in groups of a fixed size, the last padded with its own last item,
// so that every read has one text the databases keep prepared.
template <class F> void inGroups(int count, int group, F&& read) {
    for (int from = 0; from < count; from += group)
        read(from, std::min(count, from + group));
}

// Placeholder names made once: prefix and number ("V0", "V1", …).
std::vector<QString> numberedNames(const char* prefix, int count) {
    std::vector<QString> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(QLatin1String(prefix) + QString::number(i));
    return names;
}
const QString& valueName(int i) {
    static const std::vector<QString> names = numberedNames("V", 1024);
    return names.at(size_t(i));
}
const QString& keyName(int i) {
    static const std::vector<QString> names = numberedNames("K", 1024);
    return names.at(size_t(i));
}

// The text of a one-row insert of the table's columns (the same text for
// every batch, so the connection keeps it compiled).
QString insertText(const QString& table, const QString& columns, int ncol) {
    QString text =
        QStringLiteral("insert into ") + table + QLatin1Char('(') + columns + QStringLiteral(") values (");
    for (int c = 0; c < ncol; ++c)
        text += (c ? QStringLiteral(",:") : QStringLiteral(":")) + valueName(c);
    return text + QLatin1Char(')');
}

// The array type a server statement hands a column's values in: each
// element is read by the type's own input, as a value bound alone is.
// (Written without brackets, which the statement translation reads as a
// quoted name.)
QString arrayType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("varchar array");
    case ColumnKind::Float:
        return QStringLiteral("float8 array");
    case ColumnKind::Money:
        return QStringLiteral("numeric array");
    default:
        return QStringLiteral("bigint array");
    }
}

// The values of one column of the rows as the text of a server array, each
// element in the text the value would have been sent in alone.
QString arrayText(const std::vector<std::vector<QVariant>>& rows, size_t column) {
    QString out;
    out.reserve(qsizetype(rows.size()) * 8 + 2);
    out += QLatin1Char('{');
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r) out += QLatin1Char(',');
        const QVariant& v = rows[r][column];
        const int id = v.typeId();
        if (!v.isValid() || isNull(v) || (id != QMetaType::QString && v.isNull())) {
            out += QStringLiteral("NULL");
            continue;
        }
        QString text;
        if (id == QMetaType::QString)
            text = v.toString();
        else if (id == QMetaType::LongLong || id == QMetaType::Int)
            text = QString::number(v.toLongLong());
        else if (id == QMetaType::Double)
            text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (v.metaType() == QMetaType::fromType<Currency>())
            text = v.value<Currency>().toString();
        else
            rowByRow();
        out += QLatin1Char('"');
        for (const QChar ch : std::as_const(text)) {
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
            out += ch;
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

// The rows (values by column of `t`) inserted. The embedded database finds
// each value's name by walking the statement's names, so it takes one row
// a statement (compiled once); the server takes the whole batch in one
// statement, a column an array.
void insertRows(QList<SqlStatement>& stmts, QList<int>& expected, const QSqlDatabase& db, const TableDesc& t,
                const std::vector<std::vector<QVariant>>& rows) {
    if (rows.empty()) return;
    const int ncol = int(t.columns.size());
    if (entityWritersSerialised(db)) {
        const QString text = insertText(t.table, t.columnList(), ncol);
        for (const std::vector<QVariant>& row : rows) {
            SqlStatement s{text, {}};
            s.params.reserve(ncol);
            for (int c = 0; c < ncol; ++c)
                s.params.append(SqlParam{valueName(c), row[size_t(c)]});
            stmts << std::move(s);
            expected << 1;
        }
        return;
    }
    // A column that holds one value in every row (often the empty one) is
    // sent once; the rid, new in every row, always as an array.
    QStringList arrays, names, select;
    SqlStatement s;
    for (int c = 0; c < ncol; ++c) {
        const QString type = arrayType(t.column(c).kind);
        const QVariant& first = rows.front()[size_t(c)];
        bool same = c > 0;
        for (size_t r = 1; r < rows.size() && same; ++r) {
            const QVariant& v = rows[r][size_t(c)];
            same = v.typeId() == first.typeId() && v == first;
        }
        if (same) {
            select << QStringLiteral("CAST(:") + valueName(c) + QStringLiteral(" AS ") + type.chopped(6) +
                          QLatin1Char(')');
            s.bind(valueName(c), first);
            continue;
        }
        arrays << QStringLiteral("CAST(:") + valueName(c) + QStringLiteral(" AS ") + type + QLatin1Char(')');
        names << QStringLiteral("u") + QString::number(c);
        select << QStringLiteral("u.u") + QString::number(c);
        s.bind(valueName(c), arrayText(rows, size_t(c)));
    }
    s.text = QStringLiteral("insert into ") + t.table + QLatin1Char('(') + t.columnList() +
             QStringLiteral(") select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from unnest(") +
             arrays.join(QLatin1Char(',')) + QStringLiteral(") as u(") + names.join(QLatin1Char(',')) +
             QLatin1Char(')');
    stmts << std::move(s);
    expected << int(rows.size());
}

struct DictPair {
    QString category; // bound
    QString name;     // bound
    QVariant value;   // as the first row gave it
    qint64 uses = 0;
    std::optional<qint64> rid; // known: its row
    qint64 count = 0;          // known: its count
};

// One batch on its way to the database: what its steps find out and hand on,
// from the rows as the operation would take them to the statements that
// write them. Each step throws RowByRow where the batch cannot stand for the
// rows.
class BatchPlan {
public:
    BatchPlan(const TableDesc& t, const QSqlDatabase& db, const std::vector<int>& keyColumns)
        : t_(t), dt_(sm_datadic_desc_table()), db_(db), ncol_(int(t.columns.size())), keyColumns_(keyColumns),
          dicType_(dt_.column(dt_.columnIndex(QStringLiteral("datadictype")))),
          dicName_(dt_.column(dt_.columnIndex(QStringLiteral("name")))) {}

    void takeRows(const std::vector<std::vector<QVariant>>& rows, const std::vector<int>& columnAt,
                  const std::vector<int>& dictAt, const std::vector<int>& refAt);
    void lock();
    void checkReferences();
    void readKeyHolders();
    void planRows();
    void planDictionary();
    void send();

private:
    struct Row {
        std::vector<QVariant> v;  // by column, empty values filled in
        std::vector<char> filled; // by column: v holds the empty value
        QString key;
    };

    QVariant written(const Row& row, int i) const {
        return row.filled[size_t(i)] ? emptyWritten_[size_t(i)]
                                     : columnValueForWriting(t_.column(i), row.v[size_t(i)]);
    }
    void readMaximums();
    void setOrder(qint64 rid, std::optional<qint64> order);

    const TableDesc& t_;
    const TableDesc& dt_;
    const QSqlDatabase& db_;
    const int ncol_;
    const std::vector<int>& keyColumns_;
    const ColumnDesc& dicType_;
    const ColumnDesc& dicName_;

    // A column's empty value, as bound and as written: the same for every
    // row that leaves the column out.
    std::vector<QVariant> empty_, emptyBound_, emptyWritten_;
    std::vector<Row> work_;
    std::vector<DictPair> pairs_;
    QHash<QPair<QString, QString>, int> pairAt_;
    std::vector<QSet<qint64>> refRids_;
    // The distinct keys looked up, with their values for the key test.
    QHash<QString, int> lookupAt_;
    std::vector<std::vector<QVariant>> lookups_;

    std::unordered_map<qint64, std::optional<qint64>> orderOf_; // rows written: their orderno
    QHash<QString, QList<qint64>> holders_;

    std::multiset<qint64> touchedOrders_; // the orderno of every row read or written here
    bool maxRead_ = false;
    qint64 lastRid_ = 0;
    std::optional<qint64> untouchedOrder_; // the highest orderno of the rows not read here

    std::vector<std::vector<QVariant>> inserts_;
    QList<SqlStatement> updates_;
    QList<SqlStatement> dictWrites_;
    QList<int> dictExpected_;
};

// ---- each row's values, checks, key and dictionary uses, as the operation
// takes them from its bag
void BatchPlan::takeRows(const std::vector<std::vector<QVariant>>& rows, const std::vector<int>& columnAt,
                         const std::vector<int>& dictAt, const std::vector<int>& refAt) {
    const TableDesc& t = t_;
    const int ncol = ncol_;
    empty_.assign(size_t(ncol), QVariant());
    emptyBound_.assign(size_t(ncol), QVariant());
    emptyWritten_.assign(size_t(ncol), QVariant());
    for (int i = 0; i < ncol; ++i) {
        const ColumnDesc& col = t.column(i);
        if (!col.fillEmpty) continue;
        empty_[size_t(i)] = isNumericColumn(col.kind) ? QVariant(0) : QVariant(QStringLiteral(""));
        emptyBound_[size_t(i)] = columnValueForBinding(col, empty_[size_t(i)]);
        emptyWritten_[size_t(i)] = columnValueForWriting(col, empty_[size_t(i)]);
    }
    work_.resize(rows.size());
    refRids_.resize(t.referenceChecks.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::vector<QVariant>& in = rows[r];
        Row& row = work_[r];
        row.v.resize(size_t(ncol));
        row.filled.assign(size_t(ncol), 0);
        for (int i = 0; i < ncol; ++i) {
            const QVariant& v = in[size_t(columnAt[size_t(i)])];
            if (!v.isValid() && empty_[size_t(i)].isValid()) {
                row.v[size_t(i)] = empty_[size_t(i)];
                row.filled[size_t(i)] = 1;
            } else {
                row.v[size_t(i)] = v;
            }
        }
        std::vector<QVariant> bound;
        bound.reserve(keyColumns_.size());
        for (int k : keyColumns_) {
            if (!row.v[size_t(k)].isValid()) rowByRow();
            bound.push_back(row.filled[size_t(k)] ? emptyBound_[size_t(k)]
                                                  : columnValueForBinding(t.column(k), row.v[size_t(k)]));
        }
        row.key = keyText(t, keyColumns_, bound);
        if (!lookupAt_.contains(row.key)) {
            lookupAt_.insert(row.key, int(lookups_.size()));
            lookups_.push_back(std::move(bound));
        }

        for (size_t d = 0; d < dictAt.size(); ++d) {
            const QVariant& v = in[size_t(dictAt[d])];
            if (!v.isValid() || v.toString().isEmpty()) continue;
            const QString category =
                columnValueForBinding(dicType_, t.dictImportColumns.at(qsizetype(d)).category).toString();
            const QString name = columnValueForBinding(dicName_, v).toString();
            const auto at = pairAt_.constFind(qMakePair(category, name));
            if (at != pairAt_.constEnd()) {
                ++pairs_[size_t(*at)].uses;
            } else {
                pairAt_.insert(qMakePair(category, name), int(pairs_.size()));
                pairs_.push_back(DictPair{category, name, v, 1, std::nullopt, 0});
            }
        }
        for (size_t j = 0; j < refAt.size(); ++j) {
            const ReferenceCheck& check = t.referenceChecks.at(qsizetype(j));
            const qint64 rid = variantToInt(in[size_t(refAt[j])]);
            if (check.importOnly && rid == 0) continue;
            refRids_[j].insert(rid);
        }
    }
}

// ---- the locks, in the order every operation takes them
void BatchPlan::lock() {
    EntityDpo table(t_, db_);
    EntityDpo dictionary(dt_, db_);
    if (pairs_.empty())
        table.LockTable();
    else
        EntityDpo::LockTables({&dictionary, &table});
}

// ---- the reference checks: each named row there exactly once
void BatchPlan::checkReferences() {
    for (size_t j = 0; j < refRids_.size(); ++j) {
        if (refRids_[j].isEmpty()) continue;
        const ReferenceCheck& check = t_.referenceChecks.at(qsizetype(j));
        const QList<qint64> rids = refRids_[j].values();
        constexpr int kGroup = 128;
        QHash<qint64, int> found;
        inGroups(int(rids.size()), kGroup, [&](int from, int to) {
            SqlStatement s;
            QStringList names;
            for (int i = 0; i < kGroup; ++i) {
                names << QStringLiteral(":R%1").arg(i);
                s.bind(QStringLiteral("R%1").arg(i), rids.at(std::min(from + i, to - 1)));
            }
            s.text = QStringLiteral("select rid from ") + check.table + QStringLiteral(" where rid in (") +
                     names.join(QLatin1Char(',')) + QLatin1Char(')');
            const RecordSetPtr rs = entitySelect(db_, s);
            for (rs->first(); !rs->eof(); rs->next())
                ++found[variantToInt(rs->value(0))];
        });
        for (qint64 rid : rids)
            if (found.value(rid) != 1) rowByRow();
    }
}

// ---- the key holders of every key the batch looks up, in one read
void BatchPlan::readKeyHolders() {
    const TableDesc& t = t_;
    const auto take = [&](const RecordSetPtr& rs) {
        for (rs->first(); !rs->eof(); rs->next()) {
            std::vector<QVariant> bound;
            for (size_t j = 0; j < keyColumns_.size(); ++j)
                bound.push_back(columnValueForBinding(t.column(keyColumns_[j]), rs->value(int(j) + 2)));
            const QString key = keyText(t, keyColumns_, bound);
            // A row the database matched to a key this batch
            // does not see as equal: the rows go one by one.
            if (!lookupAt_.contains(key)) rowByRow();
            const std::optional<qint64> rid = wholeNumber(rs->value(0));
            if (!rid) rowByRow();
            QList<qint64>& list = holders_[key];
            if (!list.contains(*rid)) list << *rid;
            orderOf_[*rid] = wholeNumber(rs->value(1));
        }
    };
    QStringList select{QStringLiteral("t.rid"), QStringLiteral("t.orderno")};
    for (int k : keyColumns_)
        select << QStringLiteral("t.") + t.column(k).name;
    const QString from = QStringLiteral("select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                         t.table + QStringLiteral(" t ");
    if (!entityWritersSerialised(db_)) {
        // The server compares the table with all the keys at once, given as arrays.
        SqlStatement s;
        QStringList arrays, names, conds;
        for (size_t j = 0; j < keyColumns_.size(); ++j) {
            const ColumnDesc& col = t.column(keyColumns_[j]);
            const QString name = keyName(int(j));
            arrays << QStringLiteral("CAST(:") + name + QStringLiteral(" AS ") + arrayType(col.kind) +
                          QLatin1Char(')');
            names << name;
            conds << (col.caseBlind ? QString(QStringLiteral("lower(t.") + col.name + QStringLiteral(")=lower(k.") +
                                              name + QLatin1Char(')'))
                                    : QString(QStringLiteral("t.") + col.name + QStringLiteral("=k.") + name));
            s.bind(name, arrayText(lookups_, j));
        }
        s.text = from + QStringLiteral("join unnest(") + arrays.join(QLatin1Char(',')) + QStringLiteral(") as k(") +
                 names.join(QLatin1Char(',')) + QStringLiteral(") on ") + conds.join(QStringLiteral(" and "));
        take(entitySelect(db_, s));
    } else {
        constexpr int kGroup = 64;
        inGroups(int(lookups_.size()), kGroup, [&](int first, int to) {
            SqlStatement s;
            s.text = from + QStringLiteral("where ") + orOf(kGroup, [&](int g) {
                         QStringList conds;
                         for (size_t j = 0; j < keyColumns_.size(); ++j)
                             conds << keyCondition(t.column(keyColumns_[j]),
                                                   keyName(g * int(keyColumns_.size()) + int(j)));
                         return conds.join(QStringLiteral(" and "));
                     });
            for (int g = 0; g < kGroup; ++g)
                for (size_t j = 0; j < keyColumns_.size(); ++j)
                    s.bind(keyName(g * int(keyColumns_.size()) + int(j)),
                           lookups_[size_t(std::min(first + g, to - 1))][j]);
            take(entitySelect(db_, s));
        });
    }
}

// The highest rid and orderno, read once, before the first new row.
void BatchPlan::readMaximums() {
    maxRead_ = true;
    SqlStatement s{QStringLiteral("select (select max(rid) from ") + t_.table +
                       QStringLiteral(") as rid, (select max(orderno) from ") + t_.table +
                       QStringLiteral(") as orderno"),
                   {}};
    const RecordSetPtr mx = entitySelect(db_, s);
    mx->first();
    lastRid_ = wholeNumber(mx->value(0)).value_or(0);
    untouchedOrder_ = wholeNumber(mx->value(1));
    if (orderOf_.empty() || t_.insertKeepsOrderno) return;
    // The rows read here may hold the highest orders, and their
    // orders change with the batch: the highest among the others.
    SqlStatement top{QStringLiteral("select rid, orderno from ") + t_.table +
                         QStringLiteral(" where orderno is not null order by orderno desc limit :N"),
                     {}};
    top.bind(QStringLiteral("N"), qlonglong(orderOf_.size() + 1));
    const RecordSetPtr rs = entitySelect(db_, top);
    untouchedOrder_.reset();
    for (rs->first(); !rs->eof(); rs->next()) {
        const std::optional<qint64> rid = wholeNumber(rs->value(0));
        if (!rid) rowByRow();
        if (orderOf_.count(*rid)) continue;
        untouchedOrder_ = wholeNumber(rs->value(1));
        break;
    }
}

void BatchPlan::setOrder(qint64 rid, std::optional<qint64> order) {
    auto at = orderOf_.find(rid);
    if (at != orderOf_.end() && at->second) touchedOrders_.erase(touchedOrders_.find(*at->second));
    orderOf_[rid] = order;
    if (order) touchedOrders_.insert(*order);
}

// ---- the rows in order: an insert under a new key, an update of the key's
// one holder
void BatchPlan::planRows() {
    const TableDesc& t = t_;
    const int ncol = ncol_;
    for (const auto& [rid, order] : orderOf_)
        if (order) touchedOrders_.insert(*order);
    QHash<QString, QList<qint64>> inserted;
    for (Row& row : work_) {
        const QList<qint64> found = holders_.value(row.key) + inserted.value(row.key);
        if (found.size() > 1) rowByRow();
        if (found.isEmpty()) {
            for (int i = 1; i < ncol; ++i)
                if (t.column(i).notNull && !row.v[size_t(i)].isValid()) rowByRow();
            if (!maxRead_) readMaximums();
            const qint64 rid = ++lastRid_;
            std::vector<QVariant> b(static_cast<size_t>(ncol));
            b[0] = qlonglong(rid);
            if (t.insertKeepsOrderno) {
                b[1] = written(row, 1);
            } else {
                qint64 highest = 0;
                if (untouchedOrder_ || !touchedOrders_.empty())
                    highest = std::max(untouchedOrder_.value_or(std::numeric_limits<qint64>::min()),
                                       touchedOrders_.empty() ? std::numeric_limits<qint64>::min()
                                                              : *touchedOrders_.rbegin());
                b[1] = qlonglong(std::max(rid, highest + 1));
            }
            for (int i = 2; i < ncol; ++i)
                b[size_t(i)] = written(row, i);
            setOrder(rid, wholeNumber(b[1]));
            std::vector<QVariant> key;
            for (int k : keyColumns_)
                key.push_back(k == 1                  ? b[1]
                              : row.filled[size_t(k)] ? emptyBound_[size_t(k)]
                                                      : columnValueForBinding(t.column(k), row.v[size_t(k)]));
            inserted[keyText(t, keyColumns_, key)] << rid;
            inserts_.push_back(std::move(b));
            continue;
        }
        const qint64 rid = found.front();
        SqlStatement upd;
        QStringList sets;
        for (int i = 1; i < ncol; ++i) {
            if (!row.v[size_t(i)].isValid()) continue;
            const ColumnDesc& col = t.column(i);
            sets << col.name + QStringLiteral("=:H_") + col.name;
            const QVariant b = written(row, i);
            if (i == 1) setOrder(rid, wholeNumber(b));
            upd.bind(QStringLiteral("H_") + col.name, b);
        }
        upd.bind(QStringLiteral("H_rid"), qlonglong(rid));
        upd.text = QStringLiteral("update ") + t.table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) +
                   QStringLiteral(" where rid=:H_rid");
        updates_ << upd;
    }
}

// ---- the dictionary: the values known get their uses counted, the new ones
// start at 0 and count the uses after their first
void BatchPlan::planDictionary() {
    if (pairs_.empty()) return;
    constexpr int kGroup = 32;
    inGroups(int(pairs_.size()), kGroup, [&](int from, int to) {
        SqlStatement s;
        s.text = QStringLiteral("select rid, orderno, datadictype, name from sm_datadic_desc where ") +
                 orOf(kGroup, [](int g) { return QStringLiteral("datadictype=:T%1 and name=:N%1").arg(g); });
        for (int g = 0; g < kGroup; ++g) {
            const DictPair& p = pairs_[size_t(std::min(from + g, to - 1))];
            s.bind(QStringLiteral("T%1").arg(g), p.category);
            s.bind(QStringLiteral("N%1").arg(g), p.name);
        }
        const RecordSetPtr rs = entitySelect(db_, s);
        for (rs->first(); !rs->eof(); rs->next()) {
            const auto at = pairAt_.constFind(qMakePair(rs->value(2).toString(), rs->value(3).toString()));
            if (at == pairAt_.constEnd()) rowByRow();
            DictPair& p = pairs_[size_t(*at)];
            const std::optional<qint64> rid = wholeNumber(rs->value(0));
            if (p.rid || !rid) rowByRow();
            p.rid = rid;
            p.count = wholeNumber(rs->value(1)).value_or(0);
        }
    });
    std::vector<std::vector<QVariant>> added;
    std::optional<qint64> lastDictRid;
    for (DictPair& p : pairs_) {
        if (p.rid) {
            const qint64 count = p.count + p.uses;
            if (count > std::numeric_limits<qint32>::max()) rowByRow();
            SqlStatement s{QStringLiteral("update sm_datadic_desc set orderno=:O where rid=:R"), {}};
            s.bind(QStringLiteral("O"), qlonglong(count));
            s.bind(QStringLiteral("R"), qlonglong(*p.rid));
            dictWrites_ << s;
            dictExpected_ << 1;
            continue;
        }
        if (!lastDictRid) {
            SqlStatement s{QStringLiteral("select max(rid) from sm_datadic_desc"), {}};
            const RecordSetPtr mx = entitySelect(db_, s);
            mx->first();
            lastDictRid = wholeNumber(mx->value(0)).value_or(0);
        }
        // The value as the registration's own bag hands it on.
        TQvParameters one;
        one.SetParam(QStringLiteral("name"), p.value);
        added.push_back({qlonglong(++*lastDictRid), qlonglong(p.uses - 1), columnValueForWriting(dicType_, p.category),
                         columnValueForWriting(dicName_, one.GetParam(QStringLiteral("name")))});
    }
    insertRows(dictWrites_, dictExpected_, db_, dt_, added);
}

// ---- the writes, sent together
void BatchPlan::send() {
    QList<SqlStatement> stmts = dictWrites_;
    QList<int> expected = dictExpected_;
    insertRows(stmts, expected, db_, t_, inserts_);
    for (const SqlStatement& u : updates_) {
        stmts << u;
        expected << 1;
    }
    QList<SqlOutcome> out;
    entityRunAll(db_, stmts, out);
    if (out.size() != expected.size()) rowByRow();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (out.at(i).rowsAffected != expected.at(i)) rowByRow();
}

} // namespace

ImportBatchWriter::ImportBatchWriter(const TableDesc& t, const QStringList& names) : t_(t) {
    QStringList wanted;
    const auto want = [&wanted](const QString& name) {
        const QString key = bagKey(name);
        int at = int(wanted.indexOf(key));
        if (at < 0) {
            wanted << key;
            at = int(wanted.size()) - 1;
        }
        return at;
    };
    for (const ColumnDesc& c : t.columns)
        columnAt_.push_back(want(c.name));
    for (const DictColumn& d : t.dictImportColumns)
        dictAt_.push_back(want(d.column));
    for (const ReferenceCheck& r : t.referenceChecks)
        refAt_.push_back(want(r.column));
    fieldOf_.assign(size_t(wanted.size()), -1);
    for (int f = 0; f < names.size(); ++f) {
        const int w = int(wanted.indexOf(bagKey(names.at(f))));
        if (w >= 0) fieldOf_[size_t(w)] = f;
    }

    usable_ =
        !t.altKey.isEmpty() && !(t.table.compare(sm_datadic_desc_table().table, Qt::CaseInsensitive) == 0 &&
                                 !t.dictImportColumns.isEmpty());
    if (t.altKey.size() > 16) usable_ = false;
    for (const QString& k : t.altKey) {
        const int i = t.columnIndex(k);
        if (i < 0 || !isKeyKind(t.column(i).kind)) usable_ = false;
        keyColumns_.push_back(i);
    }
}

std::vector<QVariant> ImportBatchWriter::rowValues(const std::vector<QVariant>& fields) const {
    std::vector<QVariant> out(fieldOf_.size());
    for (size_t w = 0; w < fieldOf_.size(); ++w)
        if (fieldOf_[w] >= 0 && size_t(fieldOf_[w]) < fields.size())
            out[w] = bagValue(fields[size_t(fieldOf_[w])]);
    return out;
}

void ImportBatchWriter::prepare(const QVariant& Env) {
    // The savepoints of a batch and its statements keep a copy of each page
    // they change; in a temporary file (the embedded database's default)
    // those copies cost more than the rows. The connection goes back to the
    // pool after the import, so the setting it had is put back when the
    // writer goes (~ImportBatchWriter).
    try {
        const QString connStr = TQvParameters(Env).GetParam(QStringLiteral("DBconnStr")).toString();
        Tdpo_connect c(connStr);
        const QSqlDatabase db = c.GetConnection();
        if (!entityWritersSerialised(db)) return;
        const RecordSetPtr was = readSql(db, QStringLiteral("PRAGMA temp_store"));
        if (!was || was->recordCount() != 1) return;
        was->first();
        const QString setting = QString::number(was->value(0).toInt());
        execBatch(db, QStringLiteral("PRAGMA temp_store=MEMORY"));
        restore_ = Restore{connStr, setting};
    } catch (...) {
        // Then the copies go to a file, as for every other write.
    }
}

ImportBatchWriter::~ImportBatchWriter() {
    if (!restore_) return;
    try {
        Tdpo_connect c(restore_->connStr);
        execBatch(c.GetConnection(), QStringLiteral("PRAGMA temp_store=") + restore_->setting);
    } catch (...) {
        // A connection that cannot take it back keeps the copies in memory;
        // nothing of the import depends on it.
    }
}

bool ImportBatchWriter::write(const QVariant& Env, const std::vector<std::vector<QVariant>>& rows) const {
    if (!usable_ || rows.empty()) return false;
    bool rowsDecide = false;
    std::exception_ptr failure;
    QString msg;
    QVariant result;
    if (entity::runWriting(Env, msg, result, [&](Tdpo_connect& c) {
            try {
                writeBatch(c.GetConnection(), rows);
            } catch (const std::exception& e) {
                if (databaseFailed(e))
                    failure = std::current_exception();
                else
                    rowsDecide = true;
                throw;
            }
        }) == 1)
        return true;
    if (rowsDecide) return false;
    if (failure) std::rethrow_exception(failure);
    // The savepoint itself could not be taken or let go.
    throw DbError(msg);
}

// The batch in the open savepoint; throws RowByRow where it cannot stand for
// the rows.
void ImportBatchWriter::writeBatch(const QSqlDatabase& db,
                                   const std::vector<std::vector<QVariant>>& rows) const {
    BatchPlan plan(t_, db, keyColumns_);
    plan.takeRows(rows, columnAt_, dictAt_, refAt_);
    plan.lock();
    plan.checkReferences();
    plan.readKeyHolders();
    plan.planRows();
    plan.planDictionary();
    plan.send();
}

} // namespace qv
