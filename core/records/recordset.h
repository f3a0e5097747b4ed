// The in-memory record set: typed fields, rows stored by column, a cursor with
// bookmarks, local filter and sort, and shared clones. It stands in for the
// disconnected record sets that every query result, operation result, bag and
// grid is made of, so it has to stay fast at a million rows.
//
// Layout: one RecordData (the rows, by column) is shared by a record set and
// all of its clones; each RecordSet is a view on it with its own filter, sort,
// index and cursor. A row keeps its identity (its Bookmark) for life, whatever
// the sort or filter of any view.
//
// Cursor rules follow the data-set classes the program was written against:
// while the view has rows the cursor always stands on one of them; bof() is
// true after first() or a prior() at the first row, eof() after last() or a
// next() at the last row; both are true when the view is empty.
//
// Nothing here is thread-safe; a record set and its clones live on one thread.
#pragma once

#include "core/records/variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qv {

// Kinds of field and the QVariant type a non-null cell reads as.
enum class FieldKind : std::uint8_t {
    Text,     // QString, at most size characters as declared (not enforced)
    SmallInt, // int (16-bit range)
    Integer,  // int (32-bit range)
    LargeInt, // qlonglong
    Word,     // int (0 … 65535)
    Float,    // double
    Bcd,      // qv::Currency (fixed point; kept to four decimals)
    Currency, // qv::Currency
    Boolean,  // bool
    Date,     // QDate
    Time,     // QTime (milliseconds kept)
    DateTime, // QDateTime, local time without time-zone conversion (milliseconds kept)
    Blob,     // QByteArray
    Memo,     // QString
};

// Canonical name of a kind ("Text", "Integer", …), for messages and tests.
QString fieldKindName(FieldKind kind);
bool isTextKind(FieldKind kind);    // Text, Memo
bool isIntegerKind(FieldKind kind); // SmallInt, Integer, LargeInt, Word
bool isNumericKind(FieldKind kind); // integer kinds, Float, Bcd, Currency

class RecordSet;
using RecordSetPtr = std::shared_ptr<RecordSet>;

// What a lookup field looks up: for each row, the first row of lookupDataSet
// (in its view order, its filter applied) whose lookupKeyFields equal this
// row's keyFields gives the value of its lookupResultField. A row with a null
// key, or whose key is not found, reads null. The value is looked up when it
// is read, never stored, so it follows every change of the key fields and of
// lookupDataSet.
struct LookupDef {
    QString keyFields;          // fields of the record set the lookup field is in, separated by ';'
    RecordSetPtr lookupDataSet; // the record set looked in
    QString lookupKeyFields;    // its fields matched with keyFields, one each, separated by ';'
    QString lookupResultField;  // its field whose value the lookup field reads
    friend bool operator==(const LookupDef&, const LookupDef&) = default;
};

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;      // Text: declared length in characters, 0 when unknown
    int precision = 0; // Bcd: total digits, 0 when unknown
    int scale = 0;     // Bcd: digits after the point
    // Set for a lookup field (see LookupDef), whose kind, size, precision and
    // scale are those of the result field.
    std::shared_ptr<const LookupDef> lookup;

    FieldDef() = default;
    FieldDef(QString n, FieldKind k, int sz = 0, int prec = 0, int sc = 0)
        : name(std::move(n)), kind(k), size(sz), precision(prec), scale(sc) {}
    bool isLookup() const { return lookup != nullptr; }
    friend bool operator==(const FieldDef& a, const FieldDef& b) {
        return a.name == b.name && a.kind == b.kind && a.size == b.size && a.precision == b.precision &&
               a.scale == b.scale && (a.lookup == b.lookup || (a.lookup && b.lookup && *a.lookup == *b.lookup));
    }
};
using FieldDefs = QList<FieldDef>;

// A lookup field named name; its kind and size come from the result field.
// Throws RecordSetError when the lookup record set is missing or has no such
// result field.
FieldDef lookupFieldDef(const QString& name, LookupDef def);

// Every failure of the record set: unknown field, bad filter or sort text, a
// value the field cannot take, an operation on an empty view.
class RecordSetError : public std::runtime_error {
public:
    explicit RecordSetError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// A value a field's kind cannot take. The field, its kind and the value as
// text travel with it, so that a window names the field by its caption.
class RecordSetValueError : public RecordSetError {
public:
    RecordSetValueError(const QString& field, FieldKind kind, const QString& valueText);
    QString field;
    FieldKind kind;
    QString valueText;
};

// The program's words for a value a field or column refuses:
// [label]的值"text"不是有效的数字 (a long value shown by its beginning).
QString invalidValueText(const QString& label, const QString& valueText, const QString& what);
QString invalidValueText(const QString& label, const QString& valueText, FieldKind kind);

// A row's identity, stable across sort, filter and clones; never reused.
using Bookmark = qint64;
inline constexpr Bookmark NoBookmark = -1;

enum class EditState { Browse, Edit, Insert };

enum LocateOption : unsigned {
    LocateCaseInsensitive = 1u << 0, // text compares ignoring letter case
    LocatePartialKey = 1u << 1,      // a text value matches cells that start with it
};
using LocateOptions = unsigned;

// One key of a parsed sort text.
struct SortKey {
    QString field;
    bool descending = false;
    friend bool operator==(const SortKey&, const SortKey&) = default;
};
// Parses sort text such as "name  ASC ,[x]  DESC ": comma-separated field names
// (optionally in brackets), each with an optional ASC or DESC (any letter case,
// default ascending). Empty or blank text gives no keys. Throws RecordSetError
// on malformed text. Field names are not checked here.
std::vector<SortKey> parseSortText(const QString& text);

class RecordData;

// A light handle on one field of a record set's current row, as FieldByName
// hands it out. Valid while the record set lives.
class Field {
public:
    Field(RecordSet* rs, int index) : rs_(rs), index_(index) {}

    int index() const { return index_; }
    const FieldDef& def() const;
    QString name() const { return def().name; }
    FieldKind kind() const { return def().kind; }
    int size() const { return def().size; }

    bool isNull() const;
    QVariant value() const; // qv::Null() for a null cell
    void setValue(const QVariant& value);
    void clear(); // sets the cell null

    // Conversions in the manner of the old field classes: a null cell reads
    // as "" / 0 / false / an invalid date.
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    Currency asCurrency() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

private:
    RecordSet* rs_;
    int index_;
};

class RecordSet {
public:
    // An open, empty record set with the given fields (names unique ignoring case).
    explicit RecordSet(FieldDefs fields);
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    static RecordSetPtr create(FieldDefs fields);

    // ---- Copies and clones ------------------------------------------------
    // A detached deep copy of the rows this view shows, in view order; the copy
    // has no filter and no sort and its cursor is on its first row. A pending
    // edit is not part of the copy.
    RecordSetPtr copy() const;
    // A new empty record set with the same fields.
    RecordSetPtr copyStructure() const;
    // A record set on the same rows with its own cursor, no filter and no sort:
    // a row appended, edited or deleted through either is seen by the other.
    RecordSetPtr clone() const;
    // Whether two record sets share their rows (one is a clone of the other).
    bool sharesRowsWith(const RecordSet& other) const;

    // ---- Fields -----------------------------------------------------------
    int fieldCount() const;
    const FieldDefs& fieldDefs() const;
    const FieldDef& fieldDef(int index) const;
    QStringList fieldNames() const;
    // Index of the field, ignoring letter case; -1 when absent.
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Throws RecordSetError "Field 'x' not found" when absent.
    Field fieldByName(const QString& name);
    Field field(int index);
    // Adds a lookup field after the others (see LookupDef); every record set
    // sharing these rows has it too. Throws RecordSetError when the name is
    // taken, a key field is missing or is itself a lookup field, the lookup
    // record set lacks a field named, or the key lists differ in length.
    void addLookupField(const QString& name, const LookupDef& def);
    // For a lookup field: the row of its lookup record set that the key
    // values (one per key field) find, by the field's index; NoBookmark when
    // none does or the field is stored.
    Bookmark lookupBookmark(int field, const QVariantList& keys) const;

    // A number that changes whenever the rows this view shows, their order or
    // a stored value changes: what a cache built from the view compares.
    std::uint64_t changeStamp() const;

    // ---- Cursor -----------------------------------------------------------
    bool bof() const;
    bool eof() const;
    bool isEmpty() const { return recordCount() == 0; }
    // Rows in the view (filter applied); a pending insert is not counted.
    int recordCount() const;
    // 1-based position of the current row in view order; 0 when the view is empty.
    int recNo() const;
    // Moves to row n (1-based); false (and no move) when n is out of range.
    bool setRecNo(int n);
    void first();
    void last();
    void next();
    void prior();
    // Moves by n rows (negative backwards), stopping at the ends (setting
    // bof/eof there); returns the number of rows actually moved.
    int moveBy(int n);

    // ---- Bookmarks --------------------------------------------------------
    // The current row's bookmark; NoBookmark when the view is empty.
    Bookmark bookmark() const;
    // Whether the row exists (not deleted) and this view shows it.
    bool bookmarkValid(Bookmark b) const;
    // Makes the row current; false (no move) when the view does not show it.
    bool gotoBookmark(Bookmark b);
    // <0, 0, >0 by position in this view; rows the view does not show order
    // after those it shows, by bookmark.
    int compareBookmarks(Bookmark a, Bookmark b) const;
    // The row at 0-based view position i (NoBookmark when out of range) and the
    // view position of a row (-1 when not shown). For models that read cells
    // without moving the cursor.
    Bookmark bookmarkAt(int viewIndex) const;
    int viewIndexOf(Bookmark b) const;

    // ---- Current row ------------------------------------------------------
    // The value of a field of the current row (the pending value while editing);
    // qv::Null() for a null cell and on an empty view.
    QVariant value(int field) const;
    QVariant value(const QString& fieldName) const;
    bool isNull(int field) const;
    // Writes a field of the current row. In browse state this first starts an
    // edit of the current row (posted by post() or by moving). Conversion: see
    // setCellValue. Throws on an empty view outside insert state, and for a
    // lookup field (its key fields are what is written).
    void setValue(int field, const QVariant& value);
    void setValue(const QString& fieldName, const QVariant& value);

    // ---- Editing ----------------------------------------------------------
    EditState state() const;
    // Starts editing the current row (nothing when already editing).
    void edit();
    // Starts a new row that post() adds at the end of the view (append) or
    // before the current row (insert). A pending edit is posted first.
    void append();
    void insert();
    // Writes the pending row; the new or edited row is current. Nothing in browse state.
    void post();
    // Drops the pending row or changes.
    void cancel();
    // Deletes the current row from the rows (every clone loses it); the next row
    // becomes current, or the new last row. A pending insert is cancelled instead.
    void deleteRecord();
    // Deletes the current row and up to count - 1 rows after it in one pass,
    // without going over every view once for each row as deleteRecord() does;
    // the row after them becomes current.
    void deleteRecords(int count);
    // Deletes every row this view shows.
    void deleteAll();

    // ---- Locate -----------------------------------------------------------
    // Finds the first row in view order whose fields equal the values (one value
    // per field; fieldNames separated by ';'), and makes it current. A Null or
    // unassigned value matches a null cell. Values are converted to the field's
    // kind; one that cannot be converted matches nothing. false (no move) when
    // no row matches.
    bool locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = 0);
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = 0);

    // ---- Filter and sort --------------------------------------------------
    // Filter-expression text: comparisons (=, <>, <, >, <=, >=, LIKE with % or *
    // wildcards) of a field (name or [name]) with a literal ('text' with ''
    // inside, a number, #date# or a quoted date), joined by AND / OR (AND binds
    // tighter) with brackets; keywords and field names ignore letter case, text
    // compares ignoring letter case, a null cell matches no comparison; a literal
    // is read as a value of its field's kind. Rows appended later show at the
    // end until the filter is set again. Setting a non-empty
    // text switches filtering on and moves to the first row; empty text removes
    // the filter. Throws RecordSetError (filter unchanged) on a bad expression.
    void setFilter(const QString& text);
    QString filter() const;
    // Switches the current filter text off or on again without losing it.
    void setFiltered(bool on);
    bool filtered() const;
    // Sort text (see parseSortText); the sort is stable, nulls come first in
    // ascending order, text in the program's text order (core/text/textorder.h:
    // pinyin, without letter case). The current row stays current.
    // Empty text returns to row order. Throws RecordSetError (sort unchanged) on
    // bad text or an unknown or blob field.
    void setSort(const QString& text);
    QString sort() const;

    // ---- Cells by bookmark: the fast path -----------------------------------
    // These work on the shared rows directly, outside the cursor and the edit
    // state, and are what the database readers use to fill a record set without
    // a QVariant per cell.
    //
    // Appends a row with every cell null to the rows: it appears at the end of
    // this view and of every clone's view (filters are not applied to it). The
    // cursor does not move, except onto the row when the view was empty.
    Bookmark appendRow();
    // A reader filling a set that no one else sees yet appends its rows to
    // the rows alone, and shows them in this view, at its end, once done:
    // the view's order is then made in one piece instead of growing by
    // copies row by row.
    Bookmark appendRowUnshown();
    void showUnshownRows();
    // Room for this many rows in all, to spare reallocation while loading.
    void reserveRows(qsizetype rows);
    // Gives back memory held in reserve after loading.
    void squeeze();

    void setCellNull(Bookmark row, int field);
    // Text and Memo: the UTF-8 bytes as they are. Other kinds: the text parsed
    // for the kind (numbers in C form; currency exact to four decimals; dates
    // yyyy-MM-dd; times HH:mm:ss[.zzz]; date-times with 'T' or a blank between;
    // booleans t/f, true/false, 1/0; blobs the bytes). Returns false and sets the
    // cell null when the text does not parse.
    bool setCellText(Bookmark row, int field, std::string_view utf8);
    // Integer kinds, Boolean (non-zero is true), Float, Bcd and Currency (whole units).
    void setCellInt(Bookmark row, int field, qint64 value);
    // Float; Bcd and Currency rounded to four decimals; integer kinds rounded.
    void setCellDouble(Bookmark row, int field, double value);
    // Bcd and Currency: an exact count of ten-thousandths.
    void setCellCurrency(Bookmark row, int field, qint64 tenThousandths);
    void setCellBool(Bookmark row, int field, bool value);
    void setCellDate(Bookmark row, int field, const QDate& value);
    void setCellTime(Bookmark row, int field, const QTime& value);
    void setCellDateTime(Bookmark row, int field, const QDateTime& value);
    // Blob (and Text/Memo, as UTF-8).
    void setCellBytes(Bookmark row, int field, const QByteArray& value);
    // Any value, converted to the field's kind: unassigned and Null make the cell
    // null; empty text makes a non-text cell null; text is parsed for the kind;
    // numbers, dates, booleans and byte arrays convert as QVariant does. Throws
    // RecordSetError naming the field when the value does not fit the kind.
    void setCellValue(Bookmark row, int field, const QVariant& value);

    bool cellIsNull(Bookmark row, int field) const;
    QVariant cellValue(Bookmark row, int field) const;
    // Text, Memo and Blob: the stored bytes (UTF-8 for text), empty for a null
    // cell; valid until the rows change.
    std::string_view cellBytes(Bookmark row, int field) const;

    // The shared rows (for the record set's own helpers in core/records/record*.cpp).
    const std::shared_ptr<RecordData>& data() const { return data_; }

private:
    explicit RecordSet(std::shared_ptr<RecordData> data);
    void rowAppended(std::uint32_t row);
    void rowsDeleted();
    void rebuildIndex();
    int requireField(const QString& name) const;
    struct View;
    std::shared_ptr<RecordData> data_;
    std::unique_ptr<View> view_;
};

// A record set in and out of a QVariant, as it travels between the layers.
QVariant toVariant(const RecordSetPtr& rs);
// The record set a variant holds; nullptr when it holds none.
RecordSetPtr recordSetFrom(const QVariant& value);
bool holdsRecordSet(const QVariant& value);

} // namespace qv

Q_DECLARE_METATYPE(qv::RecordSetPtr)
