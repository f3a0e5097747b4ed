/*
 * Implements a grid column: its title, footers, drop-down box and the collection that owns the
 * columns. Most settings pair a value with an assigned flag. While unassigned, a setting follows
 * the grid, the field's kind or the grid's ColumnDefValues. Setters call Changed, which goes to
 * the collection's notify. There it becomes an Updated signal for one column or for all, or it is
 * held back while BeginUpdate or BeginBatch is open. Cells are read through DataSet and GetField,
 * which look the field up by name on every call. Values are written through WriteFieldValue and
 * StepFieldValue; lookup fields are written through their key fields. The collection keeps the
 * sort-marked columns in sortMarked_ and numbers them from 1 in each title's sortIndex_.
 */
#include "grid/columnqv.h"

#include "grid/dbgridqvdata.h"
#include "grid/displayformat.h"
#include "grid/gridinplaceedit.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

using qv::FieldKind;

// Maps the ft* type codes to field kinds; ftString and ftWideString share Text, and ftInteger and
// ftAutoInc share Integer. Any other code returns false and leaves *kind alone. kind may be null
// to only test whether a code is supported.
bool FieldKindOfType(int dataType, FieldKind* kind) {
    FieldKind k;
    switch (dataType) {
    case ftString:
    case ftWideString:
        k = FieldKind::Text;
        break;
    case ftSmallint:
        k = FieldKind::SmallInt;
        break;
    case ftInteger:
    case ftAutoInc:
        k = FieldKind::Integer;
        break;
    case ftWord:
        k = FieldKind::Word;
        break;
    case ftLargeint:
        k = FieldKind::LargeInt;
        break;
    case ftBoolean:
        k = FieldKind::Boolean;
        break;
    case ftFloat:
        k = FieldKind::Float;
        break;
    case ftCurrency:
        k = FieldKind::Currency;
        break;
    case ftBCD:
        k = FieldKind::Bcd;
        break;
    case ftDate:
        k = FieldKind::Date;
        break;
    case ftTime:
        k = FieldKind::Time;
        break;
    case ftDateTime:
        k = FieldKind::DateTime;
        break;
    case ftBlob:
        k = FieldKind::Blob;
        break;
    case ftMemo:
        k = FieldKind::Memo;
        break;
    default:
        return false;
    }
    if (kind) *kind = k;
    return true;
}

// ---- TColumnFooterQv ------------------------------------------------------------------

void TColumnFooterQv::changed() {
    // The value type and the field name decide what the sum list computes, so besides repainting
    // the column the sum list is told to recompute. A footer without a column does nothing.
    if (!column_) return;
    column_->Changed();
    if (TDBGridQvData* grid = column_->Grid()) grid->SumList()->SumListChanged();
}

void TColumnFooterQv::setValueType(TFooterValueType type) {
    if (valueType_ == type) return;
    valueType_ = type;
    changed();
}

void TColumnFooterQv::setFieldName(const QString& name) {
    if (fieldName_ == name) return;
    fieldName_ = name;
    changed();
}

void TColumnFooterQv::setValue(const QString& value) {
    // The value and the format change only what is shown, so only the column is told, and there is
    // no equality check.
    value_ = value;
    if (column_) column_->Changed();
}

void TColumnFooterQv::setDisplayFormat(const QString& format) {
    displayFormat_ = format;
    if (column_) column_->Changed();
}

TAlignment TColumnFooterQv::Alignment() const {
    // An unassigned footer follows the field's alignment, not the column's own: a currency footer
    // is right-justified even when the column was set to left.
    if (alignmentAssigned_ || !column_) return alignment_;
    return column_->FieldAlignment();
}

void TColumnFooterQv::setAlignment(TAlignment alignment) {
    alignment_ = alignment;
    alignmentAssigned_ = true;
    if (column_) column_->Changed();
}

void TColumnFooterQv::Assign(const TColumnFooterQv& o) {
    valueType_ = o.valueType_;
    fieldName_ = o.fieldName_;
    value_ = o.value_;
    displayFormat_ = o.displayFormat_;
    alignment_ = o.alignment_;
    alignmentAssigned_ = o.alignmentAssigned_;
    EndEllipsis = o.EndEllipsis;
    ToolTips = o.ToolTips;
    WordWrap = o.WordWrap;
    changed();
}

// ---- TColumnTitleQv ---------------------------------------------------------------------

QString TColumnTitleQv::Caption() const {
    // Titles dereference column_ without a check, so a title always needs its column. An
    // unassigned caption tracks the field name; an assigned empty caption stays empty.
    return captionAssigned_ ? caption_ : column_->FieldName();
}

void TColumnTitleQv::setCaption(const QString& caption) {
    caption_ = caption;
    captionAssigned_ = true;
    column_->Changed();
}

TAlignment TColumnTitleQv::Alignment() const {
    if (alignmentAssigned_) return alignment_;
    const TDBGridQvData* grid = column_->Grid();
    // Unassigned titles are centred under multi-titles and left-justified otherwise.
    return grid && grid->UseMultiTitle() ? taCenter : taLeftJustify;
}

void TColumnTitleQv::setAlignment(TAlignment alignment) {
    alignment_ = alignment;
    alignmentAssigned_ = true;
    column_->Changed();
}

void TColumnTitleQv::setSortMarker(TSortMarkerEh marker) {
    if (sortMarker_ == marker) return;
    const TSortMarkerEh old = sortMarker_;
    sortMarker_ = marker;
    // Outside an update, the collection renumbers the sort indices. During an update, or without a
    // collection, only the column is notified and the indices stay as they are.
    TDBGridColumnsQv* columns = column_->Collection();
    if (columns && !columns->Updating())
        columns->sortMarkerChanged(column_, old);
    else
        column_->Changed();
}

void TColumnTitleQv::setSortIndex(int index) {
    // Negative indices become 0. During an update the index is stored as given; otherwise the
    // collection swaps it with the column that holds it.
    index = std::max(index, 0);
    TDBGridColumnsQv* columns = column_->Collection();
    if (!columns || columns->Updating())
        sortIndex_ = index;
    else
        columns->sortIndexChanged(column_, index);
}

void TColumnTitleQv::setTitleButton(bool on) {
    titleButton_ = on;
    column_->Changed();
}

void TColumnTitleQv::CycleSortMarker(bool keepMulti) {
    // Without keepMulti, every other column loses its marker first, so only one column stays
    // sorted.
    if (!keepMulti) {
        if (TDBGridColumnsQv* columns = column_->Collection()) {
            for (int i = 0; i < columns->Count(); ++i) {
                TColumnQv* other = columns->GetColumn(i);
                if (other != column_) other->Title()->setSortMarker(smNoneEh);
            }
        }
    }
    // Cycle: None, Down, Up, then None when keepMulti and Down otherwise. A single-column click
    // sequence therefore alternates Down and Up and never returns to None.
    switch (sortMarker_) {
    case smNoneEh:
        setSortMarker(smDownEh);
        break;
    case smDownEh:
        setSortMarker(smUpEh);
        break;
    case smUpEh:
        setSortMarker(keepMulti ? smNoneEh : smDownEh);
        break;
    }
}

QFont SortIndexFont() {
    // One pixel less tall than the sort marker's glyph.
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(8);
    return f;
}

int TColumnTitleQv::SortMarkRoom() const {
    // Room for the marker: 16 pixels, plus the width of the index digits once two or more columns
    // are sorted. When the column minus 4 pixels is narrower, 14 is taken off, and if it still
    // does not fit the room is 0. Example: a single sort on an 18-pixel column gives 14 < 16, so
    // 2; on a 5-pixel column, 1 < 2, so 0.
    if (sortIndex_ <= 0) return 0;
    int room = 16;
    const TDBGridColumnsQv* columns = column_->Collection();
    if (columns && columns->SortMarkedColumns().size() >= 2)
        room += QFontMetrics(SortIndexFont()).horizontalAdvance(QString::number(sortIndex_));
    const int width = column_->Width() - 4;
    if (width < room) {
        room -= 14;
        if (width < room) room = 0;
    }
    return room;
}

void TColumnTitleQv::ResetToDefaults() {
    // The flags are cleared so the caption and alignment follow their defaults again; the sort
    // marker, sort index and orientation are kept.
    caption_.clear();
    captionAssigned_ = false;
    alignment_ = taLeftJustify;
    alignmentAssigned_ = false;
    titleButton_ = false;
    Hint.clear();
    ImageIndex = -1;
    EndEllipsis = false;
    ToolTips = false;
}

void TColumnTitleQv::Assign(const TColumnTitleQv& o) {
    caption_ = o.caption_;
    captionAssigned_ = o.captionAssigned_;
    alignment_ = o.alignment_;
    alignmentAssigned_ = o.alignmentAssigned_;
    titleButton_ = o.titleButton_;
    Hint = o.Hint;
    ImageIndex = o.ImageIndex;
    EndEllipsis = o.EndEllipsis;
    ToolTips = o.ToolTips;
    orientation_ = o.orientation_;
    orientationAssigned_ = o.orientationAssigned_;
    // The marker goes through setSortMarker so the collection's sort bookkeeping sees it; the sort
    // index is not copied because the collection derives it.
    setSortMarker(o.sortMarker_);
}

// ---- TColumnQv ------------------------------------------------------------------------------

TColumnQv::TColumnQv(TDBGridColumnsQv* collection) : collection_(collection), title_(this), footer_(this) {}

TColumnQv::~TColumnQv() {
    // Keeps the collection's sort list from holding this column after it is gone.
    if (collection_) collection_->forgetSortMarked(this);
}

TDBGridQvData* TColumnQv::Grid() const {
    return collection_ ? collection_->Grid() : nullptr;
}

int TColumnQv::Index() const {
    return collection_ ? collection_->IndexOf(this) : -1;
}

QString TColumnQv::GetDisplayName() const {
    // A column without a field shows the class name.
    return fieldName_.isEmpty() ? QStringLiteral("TDBGridColumnQv") : fieldName_;
}

void TColumnQv::Changed(bool all) {
    // all passes nullptr, which listeners take as a change of the whole grid. Visibility uses it
    // because hiding one column moves the others.
    if (collection_) collection_->notify(all ? nullptr : this);
}

void TColumnQv::setIsCurrency(bool on) {
    isCurrency_ = on;
    Changed();
}

void TColumnQv::setCurSymbol(const QString& symbol) {
    curSymbol_ = symbol;
    Changed();
}

void TColumnQv::setCurDeciNumBer(int decimals) {
    curDeciNumber_ = decimals;
    Changed();
}

void TColumnQv::setDisplayNullIfZero(bool on) {
    displayNullIfZero_ = on;
    Changed();
}

void TColumnQv::setFieldName(const QString& name) {
    fieldName_ = name;
    Changed();
}

void TColumnQv::setVisible(bool on) {
    visible_ = on;
    Changed(true);
}

int TColumnQv::Width() const {
    // An unassigned width follows the grid's DefaultColumnWidth, or 64 when there is no grid.
    if (widthAssigned_) return width_;
    const TDBGridQvData* grid = Grid();
    return grid ? grid->DefaultColumnWidth(*this) : 64;
}

void TColumnQv::setWidth(int width) {
    // -1 is ignored. A width equal to the default on an unassigned column stays unassigned, so it
    // keeps following the grid. Example: the default is 64; setWidth(64) changes nothing, while
    // setWidth(80) with a maximum of 70 stores 70. Changed is called in both cases.
    if (width == -1) return;
    if (widthAssigned_ || width != Width()) {
        width_ = ClampWidth(width);
        widthAssigned_ = true;
    }
    Changed();
}

void TColumnQv::setMinWidth(int w) {
    minWidth_ = w;
    Changed();
}

void TColumnQv::setMaxWidth(int w) {
    maxWidth_ = w;
    Changed();
}

int TColumnQv::ClampWidth(int width) const {
    // A limit of 0 or less means no limit. The minimum is applied last, so it wins when it exceeds
    // the maximum: max 50, min 60 and width 100 give 60.
    if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
    if (minWidth_ > 0 && width < minWidth_) width = minWidth_;
    return width;
}

TAlignment TColumnQv::FieldAlignment() const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return taLeftJustify;
    // Numeric kinds are right-justified; other kinds and unresolved fields are left-justified.
    return qv::isNumericKind(rs->fieldDef(f).kind) ? taRightJustify : taLeftJustify;
}

TAlignment TColumnQv::Alignment() const {
    return alignmentAssigned_ ? alignment_ : FieldAlignment();
}

void TColumnQv::setAlignment(TAlignment alignment) {
    alignment_ = alignment;
    alignmentAssigned_ = true;
    Changed();
}

bool TColumnQv::ReadOnly() const {
    // Like WordWrap, Checkboxes and Color below, an assigned value wins. Otherwise the value is
    // derived: read-only from the grid, word wrap for text kinds, checkboxes for Boolean fields,
    // colour from the grid (white without one).
    if (readOnlyAssigned_) return readOnly_;
    const TDBGridQvData* grid = Grid();
    return grid && grid->ReadOnly;
}

void TColumnQv::setReadOnly(bool on) {
    readOnly_ = on;
    readOnlyAssigned_ = true;
    Changed();
}

bool TColumnQv::WordWrap() const {
    if (wordWrapAssigned_) return wordWrap_;
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    return rs && f >= 0 && qv::isTextKind(rs->fieldDef(f).kind);
}

void TColumnQv::setWordWrap(bool on) {
    wordWrap_ = on;
    wordWrapAssigned_ = true;
    Changed();
}

bool TColumnQv::Checkboxes() const {
    if (checkboxesAssigned_) return checkboxes_;
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    return rs && f >= 0 && rs->fieldDef(f).kind == FieldKind::Boolean;
}

void TColumnQv::setCheckboxes(bool on) {
    checkboxes_ = on;
    checkboxesAssigned_ = true;
    Changed();
}

QColor TColumnQv::Color() const {
    if (colorAssigned_) return color_;
    const TDBGridQvData* grid = Grid();
    return grid ? grid->Color : QColor(Qt::white);
}

void TColumnQv::setColor(const QColor& color) {
    color_ = color;
    colorAssigned_ = true;
    Changed();
}

void TColumnQv::setDisplayFormat(const QString& format) {
    displayFormat_ = format;
    Changed();
}

TColumnFooterQv* TColumnQv::AddFooter() {
    // Extra footers are owned by the column, one per footer row.
    footers_.push_back(std::make_unique<TColumnFooterQv>(this));
    Changed();
    return footers_.back().get();
}

TColumnFooterQv* TColumnQv::FooterOfRow(int row) {
    // Out-of-range rows fall back to the built-in footer. Once extras exist, row 0 is the first
    // extra, not footer_.
    if (row >= 0 && row < int(footers_.size())) return footers_[std::size_t(row)].get();
    return &footer_;
}

const TColumnFooterQv* TColumnQv::FooterOfRow(int row) const {
    // The non-const overload changes nothing, so the const one reuses it.
    return const_cast<TColumnQv*>(this)->FooterOfRow(row);
}

qv::RecordSet* TColumnQv::DataSet() const {
    const TDBGridQvData* grid = Grid();
    return grid ? grid->DataSet() : nullptr;
}

int TColumnQv::GetField() const {
    const qv::RecordSet* rs = DataSet();
    // The field is found by name on each call. Callers take any negative result as having no
    // field.
    if (!rs || fieldName_.isEmpty()) return -1;
    return rs->fieldIndex(fieldName_);
}

namespace {
// The current row's cell; Null while the view has no row to stand on.
QVariant currentCell(const qv::RecordSet& rs, int field) {
    // An empty set has a row to read only while one is being inserted.
    if (rs.isEmpty() && rs.state() != qv::EditState::Insert) return qv::Null();
    return rs.value(field);
}
} // namespace

QString TColumnQv::fieldEditText() const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return QString();
    return qv::editText(currentCell(*rs, f), rs->fieldDef(f).kind);
}

TColumnQv::TColumnKind TColumnQv::ClassifyColumn() const {
    // The order decides ties: checkboxes beat a lookup, and a lookup beats the lists. An image
    // list without ShowImageAndText wins over a key pick list. Example: a Boolean field that also
    // has a PickList is drawn as checkboxes.
    if (Checkboxes()) return ckCheckboxes;
    if (LookupField()) return ckLookup;
    if (!PickList.isEmpty() && KeyList.isEmpty()) return ckPickList;
    if (!imageList_.isEmpty() && !showImageAndText_) return ckKeyImageList;
    if (!PickList.isEmpty() && !KeyList.isEmpty()) return ckKeyPickList;
    return ckCommon;
}

QString TColumnQv::CellText() const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return QString();
    // A lookup cell shows the special row's text when its key is the special value, or is missing
    // from the list while ShowIfNotInKeyList is on.
    if (specRow_.Visible && LookupField()) {
        const qv::Bookmark b = rs->bookmark();
        if (b != qv::NoBookmark && ShowsSpecRow(LookupKeyAt(b))) return specRow_.CellsText;
    }
    return cellTextOf(currentCell(*rs, f), rs->fieldDef(f).kind);
}

// ---- lookup columns ----------------------------------------------------------------------------

const qv::LookupDef* TColumnQv::LookupField() const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    return rs && f >= 0 ? rs->fieldDef(f).lookup.get() : nullptr;
}

QString TColumnQv::LookupDisplayFields() const {
    // Unassigned, this follows the lookup's result field; a column that is not a lookup gets an
    // empty text.
    if (lookupDisplayFieldsAssigned_) return lookupDisplayFields_;
    const qv::LookupDef* l = LookupField();
    return l ? l->lookupResultField : QString();
}

void TColumnQv::setLookupDisplayFields(const QString& fields) {
    lookupDisplayFields_ = fields;
    lookupDisplayFieldsAssigned_ = true;
    Changed();
}

qv::RecordSetPtr TColumnQv::LookupSourceSet() const {
    // The drop-down box's own list source takes precedence over the lookup's data set.
    if (DropDownBox.ListSource) return DropDownBox.ListSource;
    const qv::LookupDef* l = LookupField();
    return l ? l->lookupDataSet : nullptr;
}

void TColumnQv::setDropDownSpecRow(const TSpecRowQv& row) {
    // The defaulted == compares every member, so assigning an equal row sends no notification.
    if (row == specRow_) return;
    specRow_ = row;
    SpecialRowChanged();
}

void TColumnQv::SpecialRowChanged() {
    Changed();
}

namespace {
bool sameKey(const QVariant& a, const QVariant& b) {
    // Two empty values are equal, and an empty value never equals a non-empty one. Lists compare
    // element by element. Otherwise values match as variants or as text, so 5 and "5" are the same
    // key.
    const bool na = qv::isEmptyValue(a), nb = qv::isEmptyValue(b);
    if (na || nb) return na == nb;
    if (a.typeId() == QMetaType::QVariantList || b.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameKey(x.at(i), y.at(i))) return false;
        return true;
    }
    return a == b || a.toString() == b.toString();
}
QVariantList keyList(const QVariant& key, qsizetype count) {
    // A value is split into a list only when there are several key fields; with one key field,
    // even a list value stays a single element.
    if (count > 1 && key.typeId() == QMetaType::QVariantList) return key.toList();
    return QVariantList{key};
}
} // namespace

QVariant TColumnQv::LookupKeyAt(qv::Bookmark row) const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    // Key fields are separated by ';' with empty parts skipped, and an unknown key field reads as
    // Null. The current row in edit or insert state is read from its pending values. Example:
    // "custid;branch" gives a two-element list, and a single key gives the plain value.
    if (!rs || f < 0 || !rs->fieldDef(f).isLookup() || row == qv::NoBookmark) return qv::Null();
    const QStringList keys = rs->fieldDef(f).lookup->keyFields.split(u';', Qt::SkipEmptyParts);
    const bool pending = row == rs->bookmark() && rs->state() != qv::EditState::Browse;
    QVariantList values;
    for (const QString& k : keys) {
        const int kf = rs->fieldIndex(k);
        values << (kf < 0 ? qv::Null() : pending ? rs->value(kf) : rs->cellValue(row, kf));
    }
    return values.size() == 1 ? values.first() : QVariant(values);
}

bool TColumnQv::ShowsSpecRow(const QVariant& key) const {
    // A key equal to the special value always shows the special row. An empty key that is not that
    // value never does. Any other key shows it only when ShowIfNotInKeyList is on and the key is
    // absent from the lookup list.
    if (!specRow_.Visible) return false;
    if (sameKey(key, specRow_.Value)) return true;
    if (!specRow_.ShowIfNotInKeyList || qv::isEmptyValue(key)) return false;
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0 || !rs->fieldDef(f).isLookup()) return false;
    const QStringList keys = rs->fieldDef(f).lookup->keyFields.split(u';', Qt::SkipEmptyParts);
    return rs->lookupBookmark(f, keyList(key, keys.size())) == qv::NoBookmark;
}

void TColumnQv::writeLookupKey(const QVariant& key) {
    // Each key field is written by its trimmed name, and missing or empty parts are written as
    // Null, so a Null key clears every key field.
    qv::RecordSet* rs = DataSet();
    const qv::LookupDef* l = LookupField();
    if (!rs || !l) return;
    const QStringList keys = l->keyFields.split(u';', Qt::SkipEmptyParts);
    const QVariantList values = keyList(key, keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        rs->setValue(keys.at(i).trimmed(), i < values.size() && !qv::isEmptyValue(values.at(i)) ? values.at(i) : qv::Null());
}

QVariant TColumnQv::LookupKeyOfText(const QString& text) const {
    // The special row's text maps to its value before any search.
    if (specRow_.Visible && text == specRow_.CellsText) return specRow_.Value;
    const qv::LookupDef* l = LookupField();
    const qv::RecordSetPtr source = LookupSourceSet();
    if (!l || !source || text.isEmpty()) return qv::Null();
    // A clone: the list's own cursor stays where it is.
    const qv::RecordSetPtr scan = source->clone();
    // The result field is matched case-insensitively. The key is built from the list's own key
    // fields of the row found, and is Null when nothing matches or the text is empty.
    if (!scan->locate(l->lookupResultField, text, qv::LocateCaseInsensitive)) return qv::Null();
    QVariantList key;
    for (const QString& k : l->lookupKeyFields.split(u';', Qt::SkipEmptyParts))
        key << scan->value(k.trimmed());
    return key.size() == 1 ? key.first() : QVariant(key);
}

// Moves the current row's lookup to the next or previous row of the list, wrapping at both ends;
// an empty or unfound key starts at the first row. Example: with three list rows at row 3, a
// positive step writes row 1's key. recNo counts from 1.
void TColumnQv::stepLookup(double step) {
    const qv::LookupDef* l = LookupField();
    const qv::RecordSetPtr source = LookupSourceSet();
    qv::RecordSet* rs = DataSet();
    if (!l || !source || !rs || source->isEmpty()) return;
    const qv::RecordSetPtr scan = source->clone();
    const QStringList lookupKeys = l->lookupKeyFields.split(u';', Qt::SkipEmptyParts);
    const QVariant key = LookupKeyAt(rs->bookmark());
    const QVariantList values = keyList(key, lookupKeys.size());
    bool found = !qv::isEmptyValue(key) && scan->locate(lookupKeys.join(u';'), values);
    if (!found)
        scan->first();
    else if (step > 0)
        scan->recNo() == scan->recordCount() ? scan->first() : scan->next();
    else
        scan->recNo() == 1 ? scan->last() : scan->prior();
    QVariantList next;
    for (const QString& k : lookupKeys)
        next << scan->value(k.trimmed());
    writeLookupKey(next.size() == 1 ? next.first() : QVariant(next));
}

// ---- images ------------------------------------------------------------------------------------

void TColumnQv::setImageList(const QList<QPixmap>& images) {
    imageList_ = images;
    Changed();
}

void TColumnQv::setShowImageAndText(bool on) {
    // An unchanged value sends no notification.
    if (on == showImageAndText_) return;
    showImageAndText_ = on;
    Changed();
}

int TColumnQv::imageIndexOf(const QVariant& value, FieldKind kind) const {
    // The image is the value's position in KeyList, else its position in PickList, else the
    // integer value itself. Any miss, or an empty integer, gives NotInKeyListIndex. Example:
    // KeyList ["A", "B"] with "C" gives NotInKeyListIndex, and 2 in an integer field without lists
    // gives image 2.
    int at = -1;
    const QString text = qv::editText(value, kind);
    if (!KeyList.isEmpty())
        at = int(KeyList.indexOf(text));
    else if (!PickList.isEmpty())
        at = int(PickList.indexOf(text));
    else if (qv::isIntegerKind(kind) && !qv::isEmptyValue(value))
        at = value.toInt();
    return at == -1 ? NotInKeyListIndex : at;
}

int TColumnQv::CellImageIndex() const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return -1;
    return imageIndexOf(currentCell(*rs, f), rs->fieldDef(f).kind);
}

int TColumnQv::CellImageIndexAt(qv::Bookmark row) const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return -1;
    return imageIndexOf(CellValueAt(row), rs->fieldDef(f).kind);
}

// ---- widths ------------------------------------------------------------------------------------

void TColumnQv::FitWidthToData() {
    // Only the signal is sent; the grid does the measuring.
    if (TDBGridQvData* grid = Grid()) Q_EMIT grid->ColumnFitRequested(this);
}

int TColumnQv::ButtonsRoom() const {
    // One default-width button counts when the edit style is not simple, plus each visible extra
    // button at its own width. CanEditNow is not const, hence the cast; with false it only asks
    // and starts no edit.
    const TDBGridQvData* grid = Grid();
    const bool flat = grid && grid->Flat;
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    const FieldKind kind = rs && f >= 0 ? rs->fieldDef(f).kind : FieldKind::Text;
    auto* self = const_cast<TColumnQv*>(this);
    int room = 0;
    auto add = [&](int own) { room += EditButtonWidth(own, flat); };
    if (EditStyleOf(*this, kind, self->CanEditNow(false)) != esSimple) add(0);
    for (const TEditButtonQv& b : EditButtons)
        if (b.Visible) add(b.Width);
    return room;
}

QVariant TColumnQv::CellValueAt(qv::Bookmark row) const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    // A row without a bookmark reads as Null.
    if (!rs || f < 0 || row == qv::NoBookmark) return qv::Null();
    // The current row may hold an edit not yet posted.
    if (row == rs->bookmark() && rs->state() != qv::EditState::Browse) return rs->value(f);
    return rs->cellValue(row, f);
}

QString TColumnQv::CellTextAt(qv::Bookmark row) const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return QString();
    if (specRow_.Visible && rs->fieldDef(f).isLookup() && ShowsSpecRow(LookupKeyAt(row))) return specRow_.CellsText;
    return cellTextOf(CellValueAt(row), rs->fieldDef(f).kind);
}

QString TColumnQv::cellTextOf(const QVariant& value, FieldKind kind) const {
    // Key image columns show only the image.
    if (ClassifyColumn() == ckKeyImageList) return QString();
    // A key is shown as the PickList line at its KeyList position. An unknown key shows line
    // NotInKeyListIndex when that is in range, and otherwise empty text. Example: KeyList ["1",
    // "2"] and PickList ["Yes", "No"] show 2 as "No".
    if (!KeyList.isEmpty()) {
        const int at = int(KeyList.indexOf(qv::editText(value, kind)));
        if (at >= 0) return PickList.value(at);
        if (NotInKeyListIndex >= 0 && NotInKeyListIndex < PickList.size())
            return PickList.at(NotInKeyListIndex);
        return QString();
    }
    const TDBGridQvData* grid = Grid();
    // With DrawMemoText, memos show their full edit text. Without a display format the standard
    // display text is used. With a format, empty values and non-numeric kinds other than dates
    // give empty text.
    if (kind == FieldKind::Memo && grid && grid->DrawMemoText) return qv::editText(value, kind);
    if (displayFormat_.isEmpty()) return qv::displayText(value, kind);
    if (qv::isEmptyValue(value)) return QString();
    switch (kind) {
    case FieldKind::Bcd:
    case FieldKind::Currency:
        return qv::formatCurrency(displayFormat_, value.value<qv::Currency>());
    case FieldKind::Date:
        return qv::formatDateTime(displayFormat_, QDateTime(value.toDate(), QTime(0, 0)));
    case FieldKind::Time:
        // A time is formatted on a fixed date so the format has a complete date-time to work on.
        return qv::formatDateTime(displayFormat_, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case FieldKind::DateTime:
        return qv::formatDateTime(displayFormat_, value.toDateTime());
    default:
        if (qv::isNumericKind(kind)) return qv::formatFloat(displayFormat_, value.toDouble());
        return QString();
    }
}

int TColumnQv::ReadCheckState() const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return 0;
    return checkStateOf(currentCell(*rs, f), rs->fieldDef(f).kind);
}

int TColumnQv::CheckStateAt(qv::Bookmark row) const {
    const qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return 0;
    return checkStateOf(CellValueAt(row), rs->fieldDef(f).kind);
}

int TColumnQv::checkStateOf(const QVariant& value, FieldKind kind) const {
    if (qv::isEmptyValue(value)) return 2;
    if (kind == FieldKind::Boolean) return value.toBool() ? 1 : 0;
    if (KeyList.size() < 2) return 2;
    const QString text = qv::editText(value, kind);
    auto listed = [&](const QString& line) {
        const QStringList names = line.split(u';');
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& n) { return n.compare(text, Qt::CaseInsensitive) == 0; });
    };
    if (listed(KeyList.at(0))) return 1;
    if (listed(KeyList.at(1))) return 0;
    return 2;
}

void TColumnQv::WriteCheckState(int state) {
    qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return;
    if (state == 2) {
        rs->setValue(f, qv::Null());
    } else if (rs->fieldDef(f).kind == FieldKind::Boolean) {
        rs->setValue(f, state == 1);
    } else {
        const int line = state == 1 ? 0 : 1;
        if (line < KeyList.size()) rs->setValue(f, KeyList.at(line).section(u';', 0, 0));
    }
}

bool TColumnQv::CanEditNow(bool edit) {
    const TDBGridQvData* grid = Grid();
    qv::RecordSet* rs = DataSet();
    // Refused without a grid or data, when the grid or column is read-only, when editing is not
    // allowed, or when the field is unresolved.
    if (!grid || !rs || grid->ReadOnly || !grid->EditingAllowed || ReadOnly()) return false;
    const int f = GetField();
    if (f < 0) return false;
    const FieldKind kind = rs->fieldDef(f).kind;
    // A lookup field is edited through its key fields, whatever it reads.
    const bool lookup = rs->fieldDef(f).isLookup();
    // Blobs, and memos the grid does not draw as text, can be changed only through OnSetText.
    if (!lookup && !OnSetText && (kind == FieldKind::Blob || (kind == FieldKind::Memo && !grid->DrawMemoText)))
        return false;
    // With edit false it only asks. With edit true it puts the set into edit, or appends a row
    // when it is empty, and reports whether the set left browse state.
    if (!edit) return true;
    if (rs->state() == qv::EditState::Browse) {
        if (rs->isEmpty())
            rs->append();
        else
            rs->edit();
    }
    return rs->state() != qv::EditState::Browse;
}

void TColumnQv::WriteFieldValue(const QString& text, const QVariant& value, bool useText) {
    qv::RecordSet* rs = DataSet();
    const int f = GetField();
    if (!rs || f < 0) return;
    QString t = text;
    QVariant v = value;
    bool use = useText, handled = false;
    // OnUpdateData may rewrite the text, the value and the choice between them, or take the write
    // over entirely.
    if (OnUpdateData) OnUpdateData(this, t, v, use, handled);
    if (!handled) {
        if (rs->fieldDef(f).isLookup())
            writeLookupKey(use ? LookupKeyOfText(t) : v); // a text names a row of the list
        else if (use && OnSetText)
            OnSetText(this, t);
        else
            try {
                rs->setValue(f, use ? QVariant(t) : v);
            } catch (const qv::RecordSetValueError& e) {
                // The operator knows the column by its caption, not by its field.
                throw EGridError(qv::invalidValueText(Title()->Caption().section(u'|', -1), e.valueText, e.kind));
            }
    }
    // The typed text or the value is recorded even when OnUpdateData handled the write.
    if (MRUList.Active) MRUList.Add(use ? t : v.toString());
}

void TColumnQv::StepFieldValue(double step) {
    // Nothing happens on a zero step or when the row cannot be put into edit.
    if (step == 0 || !CanEditNow(true)) return;
    qv::RecordSet* rs = DataSet();
    const int f = GetField();
    const FieldKind kind = rs->fieldDef(f).kind;
    // Moves through a list from the line holding the current text; from a text
    // not in the list forward to the first line, backward to the last.
    auto stepList = [&](const QStringList& list) {
        // Example: PickList ["a", "b", "c"] steps "c" forward to "a", and steps "x" backward to
        // "c".
        const int at = int(list.indexOf(fieldEditText()));
        int next;
        if (step > 0)
            next = (at < 0 || at >= list.size() - 1) ? 0 : at + 1;
        else
            next = at <= 0 ? int(list.size()) - 1 : at - 1;
        rs->setValue(f, list.at(next));
    };
    try {
        switch (ClassifyColumn()) {
        case ckCheckboxes:
            // Checkboxes toggle whatever the step's sign.
            WriteCheckState(ReadCheckState() == 1 ? 0 : 1);
            return;
        case ckPickList:
            stepList(PickList);
            return;
        case ckKeyPickList:
            stepList(KeyList);
            return;
        case ckLookup:
            stepLookup(step);
            return;
        case ckKeyImageList:
            // A key image list without a KeyList falls through to the numeric stepping.
            if (!KeyList.isEmpty()) {
                stepList(KeyList);
                return;
            }
            break;
        case ckCommon:
            break;
        }
        if (!qv::isNumericKind(kind)) return;
        const QVariant value = currentCell(*rs, f);
        // An empty value becomes 0 whatever the step. Currency adds the step as currency, Float
        // adds it as is, and other numeric kinds round to the nearest integer: 5 with step 0.6
        // becomes 6.
        if (qv::isEmptyValue(value)) {
            rs->setValue(f, 0);
        } else if (kind == FieldKind::Currency || kind == FieldKind::Bcd) {
            rs->setValue(f,
                         QVariant::fromValue(value.value<qv::Currency>() + qv::Currency::fromDouble(step)));
        } else if (kind == FieldKind::Float) {
            rs->setValue(f, value.toDouble() + step);
        } else {
            rs->setValue(f, qlonglong(std::llround(double(value.toLongLong()) + step)));
        }
    } catch (const qv::RecordSetError&) {
        // The field keeps its value when it refuses the stepped one.
    }
}

void TColumnQv::ResetToDefaults() {
    // The flags are cleared so the settings follow the grid and the field again; the field name,
    // visibility, footers and callbacks are untouched.
    title_.ResetToDefaults();
    widthAssigned_ = alignmentAssigned_ = readOnlyAssigned_ = wordWrapAssigned_ = false;
    checkboxesAssigned_ = colorAssigned_ = false;
    for (TDefaultedFlag* f : {&toolTips_, &endEllipsis_, &alwaysShowEditButton_, &autoDropDown_, &dblClickNextVal_,
                              &dropDownShowTitles_, &dropDownSizing_})
        f->reset();
    PickList.clear();
    KeyList.clear();
    ButtonStyle = cbsAuto;
    lookupDisplayFieldsAssigned_ = false;
    lookupDisplayFields_.clear();
}

void TColumnQv::Assign(const TColumnQv& o) {
    if (&o == this) return;
    // The update bracket turns the many setter calls into one Updated(nullptr) at the end.
    // Self-assignment returns before it opens.
    if (collection_) collection_->BeginUpdate();
    ResetToDefaults();
    fieldName_ = o.fieldName_;
    color_ = o.color_;
    colorAssigned_ = o.colorAssigned_;
    width_ = o.width_;
    widthAssigned_ = o.widthAssigned_;
    alignment_ = o.alignment_;
    alignmentAssigned_ = o.alignmentAssigned_;
    readOnly_ = o.readOnly_;
    readOnlyAssigned_ = o.readOnlyAssigned_;
    title_.Assign(o.title_);
    DropDownRows = o.DropDownRows;
    ButtonStyle = o.ButtonStyle;
    PickList = o.PickList;
    AutoFitColWidth = o.AutoFitColWidth;
    wordWrap_ = o.wordWrap_;
    wordWrapAssigned_ = o.wordWrapAssigned_;
    endEllipsis_ = o.endEllipsis_;
    DropDownWidth = o.DropDownWidth;
    autoDropDown_ = o.autoDropDown_;
    alwaysShowEditButton_ = o.alwaysShowEditButton_;
    MRUList = o.MRUList;
    STFilter = o.STFilter;
    EditButtons = o.EditButtons;
    footer_.Assign(o.footer_);
    KeyList = o.KeyList;
    checkboxes_ = o.checkboxes_;
    checkboxesAssigned_ = o.checkboxesAssigned_;
    Increment = o.Increment;
    toolTips_ = o.toolTips_;
    // Footers are rebuilt rather than shared, so each copy belongs to this column and reports to
    // it.
    footers_.clear();
    for (const auto& f : o.footers_) {
        footers_.push_back(std::make_unique<TColumnFooterQv>(this));
        footers_.back()->Assign(*f);
    }
    Tag = o.Tag;
    visible_ = o.visible_;
    NotInKeyListIndex = o.NotInKeyListIndex;
    minWidth_ = o.minWidth_;
    maxWidth_ = o.maxWidth_;
    dblClickNextVal_ = o.dblClickNextVal_;
    dropDownSizing_ = o.dropDownSizing_;
    dropDownShowTitles_ = o.dropDownShowTitles_;
    displayFormat_ = o.displayFormat_;
    EditMask = o.EditMask;
    isCurrency_ = o.isCurrency_;
    curSymbol_ = o.curSymbol_;
    curDeciNumber_ = o.curDeciNumber_;
    displayNullIfZero_ = o.displayNullIfZero_;
    QueryWhere = o.QueryWhere;
    OrderFlag = o.OrderFlag;
    SubQueryStr = o.SubQueryStr;
    SumStr = o.SumStr;
    SqlField = o.SqlField;
    Formula = o.Formula;
    CompandColumn = o.CompandColumn;
    DataType = o.DataType;
    SqlTable = o.SqlTable;
    ColumnType = o.ColumnType;
    Precision = o.Precision;
    DispPrecision = o.DispPrecision;
    CanBeAlignment = o.CanBeAlignment;
    CanBeSort = o.CanBeSort;
    CanBeSum = o.CanBeSum;
    CanBeDisplay = o.CanBeDisplay;
    Length = o.Length;
    ActiveWhere = o.ActiveWhere;
    ActiveParam = o.ActiveParam;
    DefinitionIndex = o.DefinitionIndex;
    lookupDisplayFields_ = o.lookupDisplayFields_;
    lookupDisplayFieldsAssigned_ = o.lookupDisplayFieldsAssigned_;
    DropDownBox.Assign(o.DropDownBox);
    specRow_ = o.specRow_;
    imageList_ = o.imageList_;
    showImageAndText_ = o.showImageAndText_;
    OnEditButtonClick = o.OnEditButtonClick;
    OnEditButtonDown = o.OnEditButtonDown;
    OnNotInList = o.OnNotInList;
    OnUpdateData = o.OnUpdateData;
    OnSetText = o.OnSetText;
    OnDropDownBoxCheckButton = o.OnDropDownBoxCheckButton;
    OnDropDownBoxDrawColumnCell = o.OnDropDownBoxDrawColumnCell;
    OnDropDownBoxGetCellParams = o.OnDropDownBoxGetCellParams;
    OnDropDownBoxSortMarkingChanged = o.OnDropDownBoxSortMarkingChanged;
    OnDropDownBoxTitleBtnClick = o.OnDropDownBoxTitleBtnClick;
    Changed(true);
    if (collection_) collection_->EndUpdate();
}

// ---- TColumnDropDownBoxQv ------------------------------------------------------------------

TColumnDropDownBoxQv::TColumnDropDownBoxQv() : columns_(std::make_unique<TDBGridColumnsQv>()) {}

TColumnDropDownBoxQv::~TColumnDropDownBoxQv() = default;

void TColumnDropDownBoxQv::Assign(const TColumnDropDownBoxQv& o) {
    if (&o == this) return;
    // The list source pointer is copied. The columns are replaced by copies inside one update, so
    // listeners get one notification.
    ListSource = o.ListSource;
    Options = o.Options;
    AutoFitColWidths = o.AutoFitColWidths;
    UseMultiTitle = o.UseMultiTitle;
    columns_->BeginUpdate();
    columns_->Clear();
    for (int i = 0; i < o.columns_->Count(); ++i)
        columns_->Add()->Assign(*o.columns_->GetColumn(i));
    columns_->EndUpdate();
}

// ---- TDBGridColumnsQv ---------------------------------------------------------------------

TDBGridColumnsQv::TDBGridColumnsQv(TDBGridQvData* grid) : grid_(grid) {}

TDBGridColumnsQv::~TDBGridColumnsQv() {
    // Emptying the sort list first makes the columns' own forgetSortMarked calls no-ops while they
    // are destroyed.
    sortMarked_.clear();
    items_.clear();
}

TDBGridColumnQv* TDBGridColumnsQv::Add() {
    // Adding any column is reported as a change of all columns.
    items_.push_back(std::make_unique<TDBGridColumnQv>(this));
    notify(nullptr);
    return items_.back().get();
}

TDBGridColumnQv* TDBGridColumnsQv::AddAutoColumn() {
    TDBGridColumnQv* c = Add();
    // IsCustomized looks only at the first column, so a set that starts with an auto column counts
    // as not customized.
    c->customized_ = false;
    return c;
}

void TDBGridColumnsQv::Clear() {
    if (items_.empty()) return;
    sortMarked_.clear();
    items_.clear();
    notify(nullptr);
}

void TDBGridColumnsQv::Delete(int index) {
    // The column is destroyed here, and its destructor drops it from the sort list.
    items_.erase(items_.begin() + index);
    notify(nullptr);
}

void TDBGridColumnsQv::Move(int from, int to) {
    // Equal or out-of-range indices are ignored. to is the final position: moving 0 to 2 turns [A,
    // B, C, D] into [B, C, A, D].
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count()) return;
    auto column = std::move(items_[std::size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(column));
    notify(nullptr);
}

int TDBGridColumnsQv::IndexOf(const TColumnQv* column) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == column) return int(i);
    return -1;
}

int TDBGridColumnsQv::FindColumnIndex(const QString& name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->FieldName().compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

bool TDBGridColumnsQv::IsCustomized() const {
    return !items_.empty() && items_.front()->customized_;
}

void TDBGridColumnsQv::BeginUpdate() {
    ++updateCount_;
}

void TDBGridColumnsQv::EndUpdate() {
    // The held-back Updated(nullptr) is sent only when both the update and the batch counters
    // reach zero and something changed meanwhile. An EndUpdate at zero is ignored.
    if (updateCount_ > 0 && --updateCount_ == 0 && batchCount_ == 0 && pendingAll_) {
        pendingAll_ = false;
        Q_EMIT Updated(nullptr);
    }
}

void TDBGridColumnsQv::BeginBatch() {
    ++batchCount_;
}

void TDBGridColumnsQv::EndBatch() {
    if (batchCount_ > 0 && --batchCount_ == 0 && updateCount_ == 0 && pendingAll_) {
        pendingAll_ = false;
        Q_EMIT Updated(nullptr);
    }
}

void TDBGridColumnsQv::notify(TColumnQv* column) {
    // While deferred, every notification, whichever column sent it, collapses into one change of
    // all columns.
    if (updateCount_ > 0 || batchCount_ > 0) {
        pendingAll_ = true;
        return;
    }
    Q_EMIT Updated(column);
}

void TDBGridColumnsQv::sortMarkerChanged(TColumnQv* column, TSortMarkerEh) {
    TColumnTitleQv& title = column->title_;
    // Multi-sort appends a newly marked column with the next index. Unmarking moves every higher
    // index down by one: A 1, B 2, C 3 with B unmarked leaves C at 2.
    if (multiSort_) {
        if (title.sortMarker_ != smNoneEh && title.sortIndex_ == 0) {
            title.sortIndex_ = int(sortMarked_.size()) + 1;
            sortMarked_.push_back(column);
        } else if (title.sortMarker_ == smNoneEh && title.sortIndex_ > 0) {
            for (TColumnQv* other : sortMarked_)
                if (other->title_.sortIndex_ > title.sortIndex_) --other->title_.sortIndex_;
            forgetSortMarked(column);
            title.sortIndex_ = 0;
        }
    } else if (title.sortMarker_ != smNoneEh) {
        // A single sort clears the other titles directly, with one notification for everything at
        // the end.
        for (auto& other : items_) {
            if (other.get() == column) continue;
            other->title_.sortMarker_ = smNoneEh;
            other->title_.sortIndex_ = 0;
        }
        title.sortIndex_ = 1;
        sortMarked_.assign(1, column);
    } else {
        title.sortIndex_ = 0;
        sortMarked_.clear();
    }
    notify(nullptr);
}

void TDBGridColumnsQv::sortIndexChanged(TColumnQv* column, int index) {
    TColumnTitleQv& title = column->title_;
    // The column takes the index the other column had, and the two swap places in sortMarked_.
    // Nothing happens for 0, the same index, an unmarked column, or an index nobody holds.
    // Example: A 1 and B 2, A set to 2, leaves A 2 and B 1.
    if (index == 0 || index == title.sortIndex_) return;
    auto self = std::find(sortMarked_.begin(), sortMarked_.end(), column);
    auto other = std::find_if(sortMarked_.begin(), sortMarked_.end(),
                              [&](TColumnQv* c) { return c != column && c->title_.sortIndex_ == index; });
    if (self == sortMarked_.end() || other == sortMarked_.end()) return;
    std::swap((*other)->title_.sortIndex_, title.sortIndex_);
    std::iter_swap(self, other);
    notify(nullptr);
}

void TDBGridColumnsQv::forgetSortMarked(TColumnQv* column) {
    sortMarked_.erase(std::remove(sortMarked_.begin(), sortMarked_.end(), column), sortMarked_.end());
}

// ---- settings that follow the grid's column defaults -----------------------------------------

namespace {
const TColumnDefValuesQv& defaultsOf(const TColumnQv& column) {
    // Without a grid, a default-constructed set applies, so every fallback is false.
    static const TColumnDefValuesQv none;
    const TDBGridQvData* grid = column.Grid();
    return grid ? grid->ColumnDefValues : none;
}
} // namespace

bool TColumnQv::ToolTips() const {
    // These getters share one pattern: an assigned value wins, otherwise the grid's
    // ColumnDefValues decide.
    return toolTips_.value(defaultsOf(*this).ToolTips);
}
bool TColumnQv::EndEllipsis() const {
    return endEllipsis_.value(defaultsOf(*this).EndEllipsis);
}
void TColumnQv::setEndEllipsis(bool on) {
    endEllipsis_.set(on);
    Changed();
}
bool TColumnQv::AlwaysShowEditButton() const {
    return alwaysShowEditButton_.value(defaultsOf(*this).AlwaysShowEditButton);
}
void TColumnQv::setAlwaysShowEditButton(bool on) {
    alwaysShowEditButton_.set(on);
    Changed();
}
bool TColumnQv::AutoDropDown() const {
    return autoDropDown_.value(defaultsOf(*this).AutoDropDown);
}
bool TColumnQv::DblClickNextVal() const {
    return dblClickNextVal_.value(defaultsOf(*this).DblClickNextVal);
}
bool TColumnQv::DropDownShowTitles() const {
    return dropDownShowTitles_.value(defaultsOf(*this).DropDownShowTitles);
}
TTextOrientationEh TColumnTitleQv::Orientation() const {
    if (orientationAssigned_) return orientation_;
    // The default is vertical when the grid's title defaults say so.
    return defaultsOf(*column_).Title.Vertical ? tohVertical : tohHorizontal;
}
void TColumnTitleQv::setOrientation(TTextOrientationEh orientation) {
    orientation_ = orientation;
    orientationAssigned_ = true;
    column_->Changed();
}
bool TColumnQv::DropDownSizing() const {
    return dropDownSizing_.value(defaultsOf(*this).DropDownSizing);
}

void TMRUListQv::Add(const QString& text) {
    // Empty texts are ignored. Earlier copies, compared with the list's case sensitivity, are
    // removed before the text goes in front, and the list is cut to Limit (0 or less means no
    // cap). Example: ["abc", "x"] plus "ABC" without case sensitivity gives ["ABC", "x"].
    if (text.isEmpty()) return;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = Items.size() - 1; i >= 0; --i)
        if (Items.at(i).compare(text, cs) == 0) Items.removeAt(i);
    Items.prepend(text);
    while (Limit > 0 && Items.size() > Limit)
        Items.removeLast();
}

QStringList TMRUListQv::Matching(const QString& text) const {
    QStringList out;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Prefix match in list order; an empty text matches every item.
    for (const QString& item : Items)
        if (item.startsWith(text, cs)) out << item;
    return out;
}
