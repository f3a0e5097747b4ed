// The table descriptor: everything the entity engine needs to know about one
// table to give it its persistence object, business object, operations and
// facade. A table of the program is one descriptor (data) plus, where it
// behaves differently, a few hand-written lines in its own file.
//
// Every table begins with the integer key `rid` and the integer display order
// `orderno`; TableDesc adds both itself, so a descriptor lists only the
// columns that follow them.
//
// A table X is added in its own file pair (see sm_post.h for the shape):
//  - `const qv::TableDesc& X_table()` building the descriptor once;
//  - `Tdpo_X : qv::EntityDpo` with QV_DPO_COLUMN(...) per column where code
//    calls `Set_<column>`/`Get_<column>`, and `Tbfo_X : qv::EntityBfo`;
//  - one-line operation functions `X_<action>` calling qv::entity::<Action>;
//  - `Tcio_X : private qv::EntityFacade` exposing, with `using`, the
//    methods of the operations the table has; `Tufo_X : qv::ServerObject`.
// What a table does differently is written by hand beside it, on
// qv::entity::runWriting / runReading and the persistence object.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

enum class ColumnKind {
    Key,       // rid
    Integer,   // numeric, whole numbers
    Float,     // numeric, floating point
    Money,     // numeric, exact to four decimals
    Text,      // text of at most `size` characters
    Reference, // integer holding another table's rid
};

inline bool isNumericColumn(ColumnKind k) {
    return k != ColumnKind::Text;
}

struct ColumnDesc {
    QString name;
    QString label; // Chinese label used in messages (none for rid)
    ColumnKind kind = ColumnKind::Text;
    int size = 0;           // Text: characters the database column holds
    bool fillEmpty = true;  // FillEmpty gives an unset column its empty value
    bool notNull = true;    // ChkNotNull demands the column to be set
    bool caseBlind = false; // Text: matched, and kept unique, ignoring letter case
};

// The entry of an update's values that holds the values the operator's
// dialog was filled from, by column (packAsRead): the update is refused when
// the row no longer holds them (someone changed it since). Packed as bytes,
// since a bag reads every value back as text and a Null as absent.
inline constexpr const char* kAsReadEntry = "@asread";
// kAsReadEntry as the bag's key, made once.
const QString& asReadEntry();

struct TableDesc;

// The values of a row by column as the bag entry kAsReadEntry carries them:
// Null, whole numbers, floating point and text (money as its exact decimal
// text) come back as they went in. Unassigned values are left out.
QByteArray packAsRead(const QList<QPair<QString, QVariant>>& values);
// The packed values by lower-cased column, in the order packed; empty for
// anything else.
QList<QPair<QString, QVariant>> unpackAsRead(const QVariant& packed);
// The same by the table's column index (-1 for a name it has not), the
// names read without a text of their own each.
QList<QPair<int, QVariant>> unpackAsRead(const QVariant& packed, const TableDesc& table);

// How a search compares one column with the search text.
enum class SearchCompare {
    Like,  // column like '%text%'
    Equal, // column = 'text'
};

struct SearchTerm {
    QString column;
    SearchCompare compare = SearchCompare::Like;
};

// How the parameter form of QueryBlurBy compares one set column.
enum class ParamCompare {
    Equal,        // column = value
    LikeAnywhere, // column like '%value%'
    LikePrefix,   // column like 'value%'
};

struct ParamTerm {
    QString column;
    ParamCompare compare = ParamCompare::Equal;
};

enum class BlurForm {
    None,      // the table has no QueryBlurBy
    Search,    // equalities of set columns and a search text over search terms
    Parameter, // each set column of a list compared by its own rule, ordered
};

// How QueryMatchBy orders its rows.
enum class MatchOrder {
    AppendOrderno, // "order by " + [sort string + ","] + "orderno"
    SortOnly,      // "order by " + sort string, only when one is set
};

// A row of another table that refers to a row of this table through one of
// its columns: the delete of this table is refused while such a row exists.
struct UsageCheck {
    QString table;   // referencing table
    QString caption; // its Chinese label
    QString column;  // its column holding this table's rid
};

// A column of this table holding the rid of a row of another table that a
// write must find first: always on insert and import, on update only when the
// values carry the column.
struct ReferenceCheck {
    QString column;  // this table's column
    QString table;   // referenced table
    QString caption; // its Chinese label
    // Found by the import alone, and not when it is 0: the windows store 0 for
    // a row that names none, and insert and update keep the key as given.
    bool importOnly = false;
};

// A column whose written values are registered in the data dictionary.
struct DictColumn {
    QString column;   // bag key
    QString category; // dictionary category (datadictype)
};

// One value a write teaches the data dictionary.
struct DictionaryUse {
    QString category; // datadictype
    QVariant name;
};

struct TableDesc {
    TableDesc(QString table, QString caption, QString ordernoLabel = QStringLiteral("记录顺序"));

    QString table;
    QString caption;
    QList<ColumnDesc> columns; // rid, orderno, then the table's own
    QStringList altKey;        // alternate key, in key order

    // QueryBlurBy.
    BlurForm blurForm = BlurForm::None;
    QStringList blurEquals;        // search form: columns compared as equalities when set
    QList<SearchTerm> searchTerms; // search form: terms the search text is matched against
    QList<ParamTerm> paramTerms;   // parameter form

    MatchOrder matchOrder = MatchOrder::AppendOrderno;
    // Insert stores the orderno the caller set instead of the new rid.
    bool insertKeepsOrderno = false;
    // The business Update turns Null and empty text of set columns into empty values first.
    bool updateNullToEmpty = true;
    // GetDefault matches the values' "orderno"; otherwise it lists every row.
    bool defaultByOrderno = false;
    QStringList displayColumns;     // GetPropertyStr, joined by ":"
    QStringList deleteMatchColumns; // DeleteMatchBy
    QList<UsageCheck> usageChecks;  // run by Delete, in order
    QList<ReferenceCheck> referenceChecks;
    QList<DictColumn> dictColumns;       // registered by insert and update
    QList<DictColumn> dictImportColumns; // registered by loadexcel

    // ---- building --------------------------------------------------------
    TableDesc& text(const QString& name, const QString& label, int size);
    TableDesc& integer(const QString& name, const QString& label);
    TableDesc& floating(const QString& name, const QString& label);
    TableDesc& money(const QString& name, const QString& label);
    // A reference column: no empty value, so ChkNotNull demands it on insert.
    TableDesc& reference(const QString& name, const QString& label);
    TableDesc& key(const QStringList& columns);
    // Columns FillEmpty leaves unset, so that the checks demand them.
    TableDesc& withoutEmpty(const QStringList& columns);
    TableDesc& dictionary(const QList<DictColumn>& columns); // insert, update and import alike
    TableDesc& caseBlind(const QString& column);             // see ColumnDesc::caseBlind

    // ---- reading ---------------------------------------------------------
    // "[caption(table)]", as every message names the table.
    QString label() const;
    QString columnList() const;                 // "rid,orderno,…"
    int columnIndex(const QString& name) const; // case-blind; -1 when absent
    const ColumnDesc& column(int index) const { return columns.at(index); }
    const ColumnDesc* findColumn(const QString& name) const;
    bool altKeyHasOrderno() const;
};

} // namespace qv
