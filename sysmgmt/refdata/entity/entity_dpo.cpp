#include "sysmgmt/refdata/entity/entity_dpo.h"
#include "core/records/shareditems.h"

#include "core/records/variant.h"
#include "core/sql/dberror.h"
#include "core/sql/sqlbind.h"
#include "core/sql/sqldialect.h"
#include "core/sql/sqlitemoney.h"
#include "sysmgmt/refdata/entity/entity_messages.h"

#include <QHash>
#include <QMutex>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace qv {

namespace msg = entitymsg;

// A table's statement texts, the same for every row: made once per
// description. What they were made from is compared on each use, for a
// description may change after its first use, or another take its place.
struct TableTexts {
    QString table;
    QStringList columns;
    QList<bool> caseBlind;
    QList<ColumnKind> kinds;
    QStringList altKey;
    bool keepsOrderno = false;

    QStringList params;     // each column's placeholder name ("H_column")
    QStringList readParams; // each column's value as read ("O_column")
    QList<int> keyColumns;
    QString keyTest;
    QString insert; // with "returning", where the database hands written rows back
    // Where the row is better read again: the same insert without
    // "returning", and the read of the row it wrote, which then holds the
    // highest rid under the table's lock.
    QString insertOnly;
    QString reread;
    QString rowSelect; // the row of the bound rid
    // The updates made so far, by database and by what each column does in
    // them (kWritten, kCompared): a table is saved in a few shapes only, and
    // a text built anew each save cost as much as the embedded database's
    // own work on it, and was hashed again by the translation's cache, which
    // knows a kept text by its characters' address. Under the texts' lock.
    mutable QHash<std::pair<const SqlDialect*, QByteArray>, QString> updates;
    // The description's columns these were made from, shared with it.
    QList<ColumnDesc> describedColumns;
    // Its dictionary columns, shared with it, and the index of each.
    QList<DictColumn> dictColumns;
    QList<int> dictIndexes;

    bool madeFrom(const TableDesc& d) const {
        // Asked on every statement. A list or text copied from the
        // description shares its items with it, and a change to either gives
        // the changed one items of its own: sharing them still, they are the
        // same, told without comparing a column.
        if (sharesItems(describedColumns, d.columns) && sharesItems(altKey, d.altKey) &&
            sharesItems(table, d.table) && keepsOrderno == d.insertKeepsOrderno)
            return true;
        const auto same = [](const QString& a, const QString& b) { return sharesItems(a, b) || a == b; };
        if (!same(table, d.table) || keepsOrderno != d.insertKeepsOrderno || altKey != d.altKey ||
            columns.size() != d.columns.size())
            return false;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (!same(columns[i], d.columns[i].name) || caseBlind[i] != d.columns[i].caseBlind ||
                kinds[i] != d.columns[i].kind)
                return false;
        return true;
    }
};

namespace {

QString cond(const QString& column) {
    return column + QStringLiteral("=:H_") + column;
}

// The key and match condition: a case-blind column compares both sides lower-cased.
QString cond(const ColumnDesc& c) {
    return c.caseBlind
               ? QStringLiteral("lower(") + c.name + QStringLiteral(")=lower(:H_") + c.name + QLatin1Char(')')
               : cond(c.name);
}

QString param(const QString& column) {
    return QStringLiteral("H_") + column;
}

// The value's text as the old variant conversion reads it: Null gives "".
QString textOf(const QVariant& v) {
    return isEmptyValue(v) ? QString() : v.toString();
}

QMutex tableTextsMutex;

// What an update does with a column: writes it, compares it with the value as read.
constexpr char kWritten = 1;
constexpr char kCompared = 2;

// What the lists show for Null: 0 or the empty text.
QVariant emptyValueOf(const ColumnDesc& c) {
    return isNumericColumn(c.kind) ? QVariant(0) : QVariant(QStringLiteral(""));
}

// That value as a column of its kind binds it: the same for every column of the kind.
const QVariant& boundEmptyValue(const ColumnDesc& c) {
    static const auto made = [] {
        std::array<QVariant, std::size_t(ColumnKind::Reference) + 1> bound;
        for (std::size_t k = 0; k < bound.size(); ++k) {
            const ColumnDesc c{QStringLiteral("c"), QString(), ColumnKind(k)};
            bound[k] = columnValueForBinding(c, emptyValueOf(c));
        }
        return bound;
    }();
    return made.at(std::size_t(c.kind));
}

} // namespace

qint64 variantToInt(const QVariant& value) {
    if (isEmptyValue(value)) return 0;
    bool ok = false;
    const qint64 i = value.toLongLong(&ok);
    if (ok) return i;
    const double d = value.toString().trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

EntityDpo::EntityDpo(const TableDesc& desc, const QSqlDatabase& conn)
    : desc_(desc), conn_(conn), values_(desc.columns.size()), asRead_(desc.columns.size()) {}

EntityDpo::~EntityDpo() = default;

int EntityDpo::idx(const QString& column) const {
    const int i = desc_.columnIndex(column);
    if (i < 0) throw DbError(QStringLiteral("%1 has no column %2").arg(desc_.table, column));
    return i;
}

void EntityDpo::Clear() {
    // Most are unassigned already (every operation clears a new object first):
    // asking is cheaper than assigning.
    for (QVariant& v : values_)
        if (v.isValid()) v = QVariant();
    for (QVariant& v : asRead_)
        if (v.isValid()) v = QVariant();
    sort_.clear();
}

void EntityDpo::FillEmpty() {
    for (int i = 0; i < int(values_.size()); ++i) {
        const ColumnDesc& c = desc_.column(i);
        if (values_[i].isValid() || !c.fillEmpty) continue;
        values_[i] = emptyValueOf(c);
    }
}

void EntityDpo::NullToEmpty() {
    for (int i = 1; i < int(values_.size()); ++i) {
        const QVariant& v = values_[i];
        if (!v.isValid()) continue;
        // Text, as nearly every value comes, is looked at where it is: its
        // text made for the question cost more than the rest of the loop.
        const bool text = v.metaType().id() == QMetaType::QString;
        if (!(text ? static_cast<const QString*>(v.constData())->isEmpty() : textOf(v).isEmpty())) continue;
        values_[i] = emptyValueOf(desc_.column(i));
    }
}

void EntityDpo::Set(const QString& column, const QVariant& value) {
    values_[idx(column)] = value;
}

void EntityDpo::Set(int column, const QVariant& value) {
    values_.at(column) = value;
}

QVariant EntityDpo::Get(const QString& column) const {
    return values_.at(idx(column));
}

QVariant EntityDpo::GetColumnList() const {
    return desc_.columnList();
}

QStringList EntityDpo::columnNames() const {
    return tableTexts()->columns;
}

QList<int> EntityDpo::columnIndexes(const QList<DictColumn>& columns) const {
    // The description's own list, as every save passes it, still shares its
    // items with the texts' copy while neither changed: its indexes were
    // found once, where a search by name per column and save cost as much as
    // reading the bag's values for them.
    const std::shared_ptr<const TableTexts> t = tableTexts();
    if (sharesItems(t->dictColumns, columns)) return t->dictIndexes;
    QList<int> indexes;
    indexes.reserve(columns.size());
    for (const DictColumn& d : columns)
        indexes.append(desc_.columnIndex(d.column));
    return indexes;
}

// ---- checks ------------------------------------------------------------------

void EntityDpo::ChkPk(const QString& op) const {
    if (!isSet(0)) throw DbError(msg::pkUnset(desc_.label(), op));
}

void EntityDpo::ChkAk(const QString& op) const {
    for (const QString& k : desc_.altKey)
        if (!isSet(idx(k))) throw DbError(msg::akUnset(desc_.label(), op));
}

void EntityDpo::ChkNotNull(const QString& op) const {
    for (int i = 1; i < int(values_.size()); ++i) {
        const ColumnDesc& c = desc_.column(i);
        if (c.notNull && !isSet(i)) throw DbError(msg::notNull(desc_.label(), op, c.label));
    }
}

void EntityDpo::ChkAkUniqueForInsert(const QString& op) {
    const RecordSetPtr rs = probe(keyTest());
    if (rs->recordCount() > 0) throw DbError(msg::akDuplicate(desc_.label(), op));
}

void EntityDpo::ChkAkUniqueForUpdate(const QString& op) {
    const RecordSetPtr rs = probe(keyTest());
    const int n = rs->recordCount();
    if (n == 0) return;
    if (n == 1) {
        rs->first();
        if (!isEmptyValue(rs->value(0)) && variantToInt(rs->value(0)) == variantToInt(values_[0])) return;
    }
    throw DbError(msg::akDuplicate(desc_.label(), op));
}

// ---- statement pieces ------------------------------------------------------------

// "where   a=:H_a   and  b=:H_b ": two blanks before each condition, "and"
// between two more, one blank after each.
QString EntityDpo::akClause() const {
    QString s = QStringLiteral("where ");
    bool first = true;
    for (const QString& k : desc_.altKey) {
        s += first ? QStringLiteral("  ") : QStringLiteral("  and  ");
        s += cond(desc_.column(idx(k))) + QLatin1Char(' ');
        first = false;
    }
    return s;
}

std::shared_ptr<const TableTexts> EntityDpo::tableTexts() const {
    static QHash<const TableDesc*, std::shared_ptr<const TableTexts>> made;
    {
        QMutexLocker lock(&tableTextsMutex);
        const auto found = made.constFind(&desc_);
        if (found != made.cend() && (*found)->madeFrom(desc_)) return *found;
    }
    auto t = std::make_shared<TableTexts>();
    t->table = desc_.table;
    t->altKey = desc_.altKey;
    t->keepsOrderno = desc_.insertKeepsOrderno;
    t->describedColumns = desc_.columns;
    t->dictColumns = desc_.dictColumns;
    for (const DictColumn& d : desc_.dictColumns)
        t->dictIndexes.append(desc_.columnIndex(d.column));
    QStringList values;
    for (int i = 0; i < int(desc_.columns.size()); ++i) {
        const ColumnDesc& c = desc_.column(i);
        t->columns.append(c.name);
        t->caseBlind.append(c.caseBlind);
        t->kinds.append(c.kind);
        t->params.append(param(c.name));
        t->readParams.append(QStringLiteral("O_") + c.name);
        values.append(QStringLiteral(":H_") + c.name);
    }
    for (const QString& k : desc_.altKey)
        t->keyColumns.append(idx(k));
    t->keyTest = QStringLiteral("select rid from ") + desc_.table + QLatin1Char(' ') + akClause();
    // The new key from the table itself: max(rid)+1, and as order number the
    // same, or the next free number at the end once rows have been exchanged
    // and the highest rid deleted (a lower rid may still hold the number the
    // new rid would get).
    const QString nextRid = QStringLiteral("(select coalesce(max(rid), 0) + 1 from %1)").arg(desc_.table);
    const QString nextOrder =
        QStringLiteral("(select coalesce(max(orderno), 0) + 1 from %1)").arg(desc_.table);
    if (!values.isEmpty()) values[0] = nextRid;
    if (values.size() > 1 && !desc_.insertKeepsOrderno)
        values[1] = QStringLiteral("case when %1 >= %2 then %1 else %2 end").arg(nextRid, nextOrder);
    const QString into = QStringLiteral("insert into ") + desc_.table + QLatin1Char('(') + desc_.columnList();
    t->insert = into + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QStringLiteral(") returning ") +
                desc_.columnList();
    t->insertOnly = into + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    t->reread = selectFrom() + QStringLiteral("where rid=(select max(rid) from ") + desc_.table + QLatin1Char(')');
    t->rowSelect = selectFrom() + QStringLiteral("where rid=:H_rid");
    QMutexLocker lock(&tableTextsMutex);
    made.insert(&desc_, t);
    return t;
}

// The update writing the columns marked kWritten in `shape` where the row
// still holds the values as read of those marked kCompared; the row handed
// back where the database prefers it.
QString EntityDpo::updateText(const TableTexts& t, const QByteArray& shape) const {
    const SqlDialect& dialect = SqlDialect::of(conn_);
    const auto key = std::make_pair(&dialect, shape);
    {
        QMutexLocker lock(&tableTextsMutex);
        const auto found = t.updates.constFind(key);
        if (found != t.updates.cend()) return *found;
    }
    QStringList sets;
    for (int i = 1; i < int(shape.size()); ++i)
        if (shape.at(i) & kWritten) sets.append(cond(desc_.column(i).name));
    QString text = QStringLiteral("update ") + desc_.table + QStringLiteral(" set ") +
                   sets.join(QLatin1Char(',')) + QStringLiteral(" where rid=:H_rid");
    // A number is compared as a number (the embedded database compares a
    // number with text as unequal once the column's own type is gone).
    for (int i = 1; i < int(shape.size()); ++i) {
        if (!(shape.at(i) & kCompared)) continue;
        const ColumnDesc& c = desc_.column(i);
        const QString p = QLatin1Char(':') + t.readParams[i];
        if (isNumericColumn(c.kind)) {
            // Money as the list read it: a cell that reads as empty compares as empty.
            const QString column = c.kind == ColumnKind::Money ? moneyAsRead(dialect, c.name) : c.name;
            text += QStringLiteral(" and coalesce(") + column + QStringLiteral(",0)=CAST(") + p +
                    QStringLiteral(" AS NUMERIC)");
        } else {
            text += QStringLiteral(" and coalesce(") + c.name + QStringLiteral(",'')=") + p;
        }
    }
    if (dialect.prefersReturning()) text += QStringLiteral(" returning ") + desc_.columnList();
    QMutexLocker lock(&tableTextsMutex);
    // Shapes are few; a bound keeps a pathological caller from growing it.
    if (t.updates.size() >= 64) t.updates.clear();
    t.updates.insert(key, text);
    return text;
}

SqlStatement EntityDpo::keyTest() const {
    const std::shared_ptr<const TableTexts> t = tableTexts();
    SqlStatement stmt{t->keyTest, {}};
    stmt.params.reserve(t->keyColumns.size());
    for (const int k : t->keyColumns)
        stmt.bind(t->params[k], columnValueForBinding(desc_.column(k), values_.at(k)));
    return stmt;
}

SqlStatement EntityDpo::akSelect() const {
    SqlStatement stmt{selectFrom() + akClause(), {}};
    bindAk(stmt);
    return stmt;
}

QString EntityDpo::selectFrom() const {
    return QStringLiteral("select ") + desc_.columnList() + QStringLiteral(" from ") + desc_.table +
           QLatin1Char(' ');
}

SqlStatement EntityDpo::rowSelect() const {
    return rowSelect(*tableTexts(), columnValueForBinding(desc_.column(0), values_[0]));
}

SqlStatement EntityDpo::rowSelect(const TableTexts& t, const QVariant& rid) const {
    SqlStatement stmt{t.rowSelect, {}};
    stmt.bind(t.params[0], rid);
    return stmt;
}

void EntityDpo::bindColumn(SqlStatement& stmt, int column) const {
    const ColumnDesc& c = desc_.column(column);
    stmt.bind(param(c.name), columnValueForBinding(c, values_.at(column)));
}

void EntityDpo::bindAk(SqlStatement& stmt) const {
    for (const QString& k : desc_.altKey)
        bindColumn(stmt, idx(k));
}

RecordSetPtr EntityDpo::probe(const SqlStatement& stmt) {
    sql_ = stmt.text;
    return entitySelect(conn_, stmt);
}

RecordSetPtr EntityDpo::select(const SqlStatement& stmt) {
    rows_ = probe(stmt);
    return rows_;
}

int EntityDpo::execute(const SqlStatement& stmt) {
    sql_ = stmt.text;
    return entityExecute(conn_, stmt);
}

int EntityDpo::writeAndReread(const SqlStatement& stmt, const TableTexts& t, const QVariant& rid) {
    if (SqlDialect::of(conn_).prefersReturning()) {
        if (!companion_) return select(stmt)->recordCount();
        sql_ = stmt.text;
        QList<SqlOutcome> out;
        entityRunAll(conn_, {*std::exchange(companion_, std::nullopt), stmt}, out);
        companionRows_ = out.front().rows;
        rows_ = out.back().rows;
        return rows_->recordCount();
    }
    if (companion_) companionRows_ = entitySelect(conn_, *std::exchange(companion_, std::nullopt));
    const int written = execute(stmt);
    // Not written: reading the row would make it look written.
    if (written != 1) return written;
    return select(rowSelect(t, rid))->recordCount();
}

bool EntityDpo::rowExists() {
    SqlStatement stmt{QStringLiteral("select rid from ") + desc_.table + QStringLiteral(" where rid=:H_rid"),
                      {}};
    bindColumn(stmt, 0);
    return probe(stmt)->recordCount() > 0;
}

void EntityDpo::LockTable() {
    LockTables({this});
}

void EntityDpo::LockTables(std::initializer_list<EntityDpo*> objects) {
    QStringList tables;
    EntityDpo* any = nullptr;
    for (EntityDpo* o : objects) {
        if (o->locked_) continue;
        tables << o->desc_.table;
        any = o;
    }
    if (!any) return;
    entityLockTables(any->conn_, tables);
    // Outside a transaction the lock ends with its statement: taken again next time.
    const bool held = entityInTransaction(any->conn_);
    for (EntityDpo* o : objects)
        o->locked_ = o->locked_ || held;
}

// ---- statements ----------------------------------------------------------------------

void EntityDpo::Insert() {
    const QString L = desc_.label();
    // Serialises the whole insert against other writers of the table, so the
    // key test and max(rid)+1 see every row committed before.
    LockTable();
    ChkAk(msg::opInsert);
    ChkNotNull(msg::opInsert);
    // Read again only inside a transaction, whose lock keeps the new row the
    // table's last until it is read; a lone insert hands its row back itself.
    const SqlDialect& dialect = SqlDialect::of(conn_);
    if (!dialect.supportsUpdateReturning() || (!dialect.prefersReturning() && entityInTransaction(conn_)))
        return insertReadingBack();

    // The key test and the insert travel together (one round trip on the
    // server); the insert takes the new key from the table itself (see
    // tableTexts). When the key test finds the key taken, the row written is
    // taken back with the operation.
    const std::shared_ptr<const TableTexts> texts = tableTexts();
    const SqlStatement test = keyTest();
    SqlStatement ins;
    try {
        ins = insertStatement(*texts, texts->insert);
    } catch (...) {
        // A value the column cannot hold: the taken key is still told first.
        if (probe(test)->recordCount() > 0) throw DbError(msg::akDuplicate(L, msg::opInsert));
        throw;
    }
    sql_ = ins.text;
    QList<SqlStatement> stmts;
    const qsizetype first = companion_ ? 1 : 0;
    if (companion_) stmts.append(*std::exchange(companion_, std::nullopt));
    stmts << test << ins;
    QList<SqlOutcome> out;
    try {
        entityRunAll(conn_, stmts, out);
    } catch (...) {
        if (out.size() > first && out.at(first).rows && out.at(first).rows->recordCount() > 0)
            throw DbError(msg::akDuplicate(L, msg::opInsert));
        throw;
    }
    if (first) companionRows_ = out.front().rows;
    if (out.at(first).rows->recordCount() > 0) throw DbError(msg::akDuplicate(L, msg::opInsert));
    takeInsertedRow(out.back().rows);
}

// The insert where the written row is better read again than handed back:
// the key test first, then the insert, which takes the new key from the table
// itself as the one that hands the row back does.
void EntityDpo::insertReadingBack() {
    const QString L = desc_.label();
    if (companion_) companionRows_ = entitySelect(conn_, *std::exchange(companion_, std::nullopt));
    if (probe(keyTest())->recordCount() > 0) throw DbError(msg::akDuplicate(L, msg::opInsert));
    const std::shared_ptr<const TableTexts> texts = tableTexts();
    execute(insertStatement(*texts, texts->insertOnly));
    takeInsertedRow(probe(SqlStatement{texts->reread, {}}));
}

// The insert's text with each written column's value; rid (and orderno,
// unless kept) the statement takes from the table.
SqlStatement EntityDpo::insertStatement(const TableTexts& texts, const QString& text) const {
    SqlStatement ins{text, {}};
    const int computed = desc_.insertKeepsOrderno ? 1 : 2;
    ins.params.reserve(values_.size());
    for (int i = computed; i < int(values_.size()); ++i)
        ins.bind(texts.params[i], columnValueForWriting(desc_.column(i), values_.at(i)));
    return ins;
}

// The row an insert wrote becomes the result, and its new keys the object's.
void EntityDpo::takeInsertedRow(const RecordSetPtr& rows) {
    const QString L = desc_.label();
    rows_ = rows;
    const int n = rows_ ? rows_->recordCount() : 0;
    if (n < 1) throw DbError(msg::insertReselectNone(L));
    if (n > 1) throw DbError(msg::insertReselectMany(L));
    rows_->first();
    values_[0] = rows_->value(QStringLiteral("rid"));
    if (!desc_.insertKeepsOrderno) values_[1] = rows_->value(QStringLiteral("orderno"));
}

void EntityDpo::DeleteByPk() {
    const QString L = desc_.label();
    ChkPk(msg::opDeleteByPk);
    const RecordSetPtr before = select(rowSelect());
    if (before->recordCount() < 1) throw RowConflict(ErrRowGone, msg::deletePreNone(L));
    if (before->recordCount() > 1) throw DbError(msg::deletePreMany(L));
    SqlStatement del{QStringLiteral("delete from ") + desc_.table + QStringLiteral(" where rid=:H_rid"), {}};
    bindColumn(del, 0);
    const int n = execute(del);
    rows_ = before;
    if (n < 1) throw RowConflict(ErrRowGone, msg::deleteNone(L));
    if (n > 1) throw DbError(msg::deleteMany(L));
}

void EntityDpo::DeleteMatchBy() {
    SqlStatement stmt{QStringLiteral("delete from ") + desc_.table + QLatin1Char(' '), {}};
    QString sep = QStringLiteral("where ");
    bool any = false;
    for (const QString& c : desc_.deleteMatchColumns) {
        const int i = idx(c);
        if (!isSet(i)) continue;
        stmt.text += sep + c + QStringLiteral(" =:H_") + c;
        sep = QStringLiteral(" and ");
        bindColumn(stmt, i);
        any = true;
    }
    if (any) execute(stmt);
}

void EntityDpo::Update() {
    update(true);
}

void EntityDpo::UpdateExchangingOrder() {
    update(false);
}

void EntityDpo::update(bool runKeyTest) {
    ChkPk(msg::opUpdate);
    // Whether a column is written with the value it held as read (neither of
    // them empty): the update's own comparison then keeps it so. The
    // comparison takes Null for the empty value, so a row read empty may hold
    // either, and writing the empty value may still change it.
    // Each column's value as written and its value as read as bound are made
    // once, where they were first needed (so a value the column cannot hold
    // is refused at the same step as ever).
    // On the stack for a table of usual width: the heap's round trips for
    // them cost a save more than filling them.
    QVarLengthArray<std::optional<QVariant>, 32> writing(qsizetype(values_.size())),
        readBound(qsizetype(values_.size()));
    const auto writtenValue = [&](int column) -> const QVariant& {
        std::optional<QVariant>& w = writing[column];
        if (!w) w = columnValueForWriting(desc_.column(column), values_.at(column));
        return *w;
    };
    // The lists show Null as the column's empty value, and so compare it.
    const auto boundAsRead = [&](int column) -> const QVariant& {
        std::optional<QVariant>& r = readBound[column];
        if (!r) {
            const ColumnDesc& c = desc_.column(column);
            const QVariant& read = asRead_.at(column);
            r = columnValueForBinding(c, isEmptyValue(read) ? emptyValueOf(c) : read);
        }
        return *r;
    };
    const auto unchangedSinceRead = [&](int column) {
        const QVariant& value = values_.at(column);
        if (isEmptyValue(asRead_.at(column)) || isEmptyValue(value)) return false;
        const QVariant& bound = boundAsRead(column);
        const ColumnDesc& c = desc_.column(column);
        // A text saved as it was read is told so by the two texts: its value
        // for writing would be the text itself (the text as read holds no
        // zero character), so it is made only where the column may be too
        // short for it, which the writing refuses. The value made only to be
        // compared cost as much as the rest of the save's own checks.
        if (c.kind == ColumnKind::Text && bound.metaType().id() == QMetaType::QString &&
            value.metaType().id() == QMetaType::QString) {
            const QString& read = *static_cast<const QString*>(bound.constData());
            if (read.isEmpty()) return false;
            if ((c.size <= 0 || read.size() <= c.size) &&
                read == *static_cast<const QString*>(value.constData()))
                return true;
        } else if (const QVariant& read = asRead_.at(column);
                   read.metaType().id() == QMetaType::QString &&
                   value.metaType().id() == QMetaType::QString &&
                   *static_cast<const QString*>(read.constData()) ==
                       *static_cast<const QString*>(value.constData())) {
            // A value of another kind saved as the text it was read as (a bag
            // hands every value as text) is written as the value its reading
            // bound: made of the same text for the same column, it is the
            // same, and money's text is parsed once instead of twice.
            writing[column] = bound;
        }
        if (bound == boundEmptyValue(c)) return false;
        return writtenValue(column) == bound;
    };
    const std::shared_ptr<const TableTexts> t = tableTexts();
    bool keySet = false, keyChanged = false;
    for (const int i : t->keyColumns) {
        keySet = keySet || isSet(i);
        keyChanged = keyChanged || (isSet(i) && !unchangedSinceRead(i));
    }
    // A key change must not race another writer taking the same key. With no
    // key column set the test would bind NULL and find nothing: left out. A
    // key written as the row was read needs neither: the update itself
    // compares it (below), so it writes only while the row still holds that
    // key, which no other row could have taken meanwhile.
    if (runKeyTest && keySet && keyChanged) {
        LockTable();
        ChkAkUniqueForUpdate(msg::opUpdate);
    }

    // A column written as it was read is left out of the update: the
    // comparison below writes only while the row still holds that value, so
    // leaving it changes nothing, and the embedded database then rewrites no
    // index over it. A save that changes nothing still writes every column,
    // so that it still reaches the row.
    QVarLengthArray<bool, 32> written(qsizetype(values_.size()));
    std::fill(written.begin(), written.end(), false);
    bool anyChanged = false;
    for (int i = 1; i < int(values_.size()); ++i) {
        written[i] = isSet(i) && !unchangedSinceRead(i);
        anyChanged = anyChanged || written[i];
    }
    QByteArray shape(qsizetype(values_.size()), '\0');
    qsizetype binds = 1;
    bool anyWritten = false;
    for (int i = 1; i < int(values_.size()); ++i) {
        if (isSet(i) && (!anyChanged || written[i])) {
            shape[i] = kWritten;
            anyWritten = true;
            ++binds;
        }
        // The row as the operator read it, compared by the update itself: a
        // row someone changed since is not written (no read of its own beforehand).
        if (asRead_[i].isValid()) {
            shape[i] = char(shape[i] | kCompared);
            ++binds;
        }
    }
    if (!anyWritten) return;
    SqlStatement upd{updateText(*t, shape), {}};
    upd.params.reserve(binds);
    for (int i = 1; i < int(values_.size()); ++i)
        if (shape.at(i) & kWritten) upd.bind(t->params[i], writtenValue(i));
    const QVariant rid = columnValueForBinding(desc_.column(0), values_[0]);
    upd.bind(t->params[0], rid);
    bool compared = false;
    for (int i = 1; i < int(values_.size()); ++i) {
        if (!(shape.at(i) & kCompared)) continue;
        upd.bind(t->readParams[i], boundAsRead(i));
        compared = true;
    }
    const int n = writeAndReread(upd, *t, rid);
    if (n < 1) {
        if (compared && rowExists()) throw RowConflict(ErrRowChanged, msg::updateChanged(desc_.label()));
        throw RowConflict(ErrRowGone, msg::updateNone(desc_.label()));
    }
    if (n > 1) throw DbError(msg::updateMany(desc_.label()));
}

void EntityDpo::LocateByPk() {
    const QString L = desc_.label();
    ChkPk(msg::opLocateByPk);
    const RecordSetPtr rs = select(rowSelect());
    if (rs->recordCount() < 1) throw RowConflict(ErrRowGone, msg::locatePkNone(L));
    if (rs->recordCount() > 1) throw DbError(msg::locatePkMany(L));
}

void EntityDpo::LocateByAk() {
    const QString L = desc_.label();
    ChkAk(msg::opLocateByAk);
    const RecordSetPtr rs = select(akSelect());
    if (rs->recordCount() < 1) throw DbError(msg::locateAkNone(L));
    if (rs->recordCount() > 1) throw DbError(msg::locateAkMany(L));
}

void EntityDpo::FindByPk() {
    ChkPk(msg::opFindByPk);
    select(rowSelect());
}

void EntityDpo::FindByAk() {
    ChkAk(msg::opFindByAk);
    select(akSelect());
}

RecordSetPtr EntityDpo::KeyHolders() {
    ChkAk(msg::opFindByAk);
    return probe(keyTest());
}

// Rows equal in every sort key come in whatever order the database's plan
// meets them, which differs between the two databases and with the table's
// size: the key ends every order, so that ties keep the order of adding.
const QString kOrdernoThenKey = QStringLiteral("orderno,rid");

void EntityDpo::QueryMatchBy() {
    SqlStatement stmt{selectFrom(), {}};
    QString sep = QStringLiteral("where ");
    for (int i = 0; i < int(values_.size()); ++i) {
        if (!isSet(i)) continue;
        stmt.text += sep + cond(desc_.column(i));
        sep = QStringLiteral(" and ");
        bindColumn(stmt, i);
    }
    if (desc_.matchOrder == MatchOrder::AppendOrderno) {
        sort_ = QStringLiteral("order by ") +
                (sort_.isEmpty() ? QString() : QString(sort_ + QLatin1Char(','))) + kOrdernoThenKey;
        stmt.text += QLatin1Char(' ') + sort_;
    } else {
        stmt.text += QLatin1Char(' ');
        if (!sort_.isEmpty()) stmt.text += QStringLiteral("order by ") + sort_ + QStringLiteral(",rid");
    }
    select(stmt);
}

void EntityDpo::QueryBlurBy() {
    SqlStatement stmt{selectFrom(), {}};
    QString sep = QStringLiteral("where ");
    if (desc_.blurForm == BlurForm::Parameter) {
        for (const ParamTerm& t : desc_.paramTerms) {
            const int i = idx(t.column);
            if (!isSet(i)) continue;
            const ColumnDesc& c = desc_.column(i);
            stmt.text += sep;
            sep = QStringLiteral(" and ");
            if (t.compare == ParamCompare::Equal) {
                stmt.text += c.name + QStringLiteral(" = :H_") + c.name;
                bindColumn(stmt, i);
                continue;
            }
            const QString v = textOf(values_[i]);
            checkSearchText(v);
            stmt.text += c.name + QStringLiteral(" like :") + param(c.name) + QLatin1String(kLikeEscape);
            const QString pattern =
                t.compare == ParamCompare::LikeAnywhere
                    ? QString(QStringLiteral("%") + likePatternText(v) + QStringLiteral("%"))
                    : QString(likePatternText(v) + QStringLiteral("%"));
            stmt.bind(param(c.name), pattern);
        }
        sort_ = QStringLiteral("order by ") +
                (sort_.isEmpty() ? QString() : QString(sort_ + QLatin1Char(','))) + kOrdernoThenKey;
        stmt.text += QLatin1Char(' ') + sort_;
        select(stmt);
        return;
    }

    for (int i = 0; i < int(values_.size()); ++i) {
        if (!isSet(i) || !desc_.blurEquals.contains(desc_.column(i).name, Qt::CaseInsensitive)) continue;
        stmt.text += sep + cond(desc_.column(i).name);
        sep = QStringLiteral(" and ");
        bindColumn(stmt, i);
    }
    if (!blur_.isEmpty()) {
        // The search text is bound, never pasted: a like term takes it inside
        // "%", an equality term compares it as it stands.
        checkSearchText(blur_);
        QStringList terms;
        bool likeBound = false, textBound = false;
        for (const SearchTerm& t : desc_.searchTerms) {
            const ColumnDesc& c = desc_.column(idx(t.column));
            if (t.compare == SearchCompare::Like) {
                terms.append(c.name + QStringLiteral(" like :Q_like") + QLatin1String(kLikeEscape));
                likeBound = true;
            } else {
                const QString col = c.kind == ColumnKind::Text
                                        ? c.name
                                        : QStringLiteral("CAST(") + c.name + QStringLiteral(" AS TEXT)");
                terms.append(col + QStringLiteral(" = :Q_text"));
                textBound = true;
            }
        }
        if (!terms.isEmpty()) {
            stmt.text +=
                sep + QStringLiteral(" (") + terms.join(QStringLiteral(" or ")) + QStringLiteral(") ");
            if (likeBound)
                stmt.bind(QStringLiteral("Q_like"),
                          QString(QStringLiteral("%") + likePatternText(blur_) + QStringLiteral("%")));
            if (textBound) stmt.bind(QStringLiteral("Q_text"), blur_);
        }
    }
    stmt.text += QLatin1Char(' ') + sort_;
    select(stmt);
}

void EntityDpo::ChkFk(const QString& column) {
    const int i = idx(column);
    checkUsage(conn_, UsageCheck{desc_.table, desc_.caption, desc_.column(i).name}, values_[i]);
}

void checkUsage(const QSqlDatabase& conn, const UsageCheck& check, const QVariant& value) {
    const QString L = msg::tableLabel(check.table, check.caption);
    if (!value.isValid()) throw DbError(msg::usageUnset(L, check.column));
    SqlStatement stmt{QStringLiteral("select rid from ") + check.table + QStringLiteral(" where ") +
                          cond(check.column),
                      {}};
    const ColumnDesc c{check.column, QString(), ColumnKind::Reference};
    stmt.bind(param(check.column), columnValueForBinding(c, value));
    if (entitySelect(conn, stmt)->recordCount() > 0) throw DbError(msg::usageFound(L, check.column));
}

void locateByRid(const QSqlDatabase& conn, const QString& table, const QString& caption,
                 const QVariant& rid) {
    const QString L = msg::tableLabel(table, caption);
    SqlStatement stmt{QStringLiteral("select rid from ") + table + QStringLiteral(" where rid=:H_rid"), {}};
    const ColumnDesc c{QStringLiteral("rid"), QString(), ColumnKind::Key};
    stmt.bind(QStringLiteral("H_rid"), columnValueForBinding(c, rid));
    const int n = entitySelect(conn, stmt)->recordCount();
    if (n < 1) throw DbError(msg::locatePkNone(L));
    if (n > 1) throw DbError(msg::locatePkMany(L));
}

} // namespace qv
