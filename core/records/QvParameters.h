// The parameter bag: named values that travel between windows, facades and
// operations as one QVariant holding a record set. Names ignore letter case;
// every scalar reads back as text, byte arrays as QByteArray; a Null entry
// exists but reads back as unassigned.
#pragma once

#include "core/records/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class TQvParameters {
public:
    TQvParameters();
    // A bag that adopts the record set in data as SetData does.
    explicit TQvParameters(const QVariant& data);

    // Stores a value under the name (cut to 30 GBK bytes, lower-cased), replacing
    // an entry of that name, which moves to the end. Unassigned removes the entry;
    // Null keeps an entry without a value. Text of 256 GBK bytes or more is kept
    // as long text. A byte array is kept as bytes; other values that are neither
    // text, number, date nor boolean must be a list of byte values, otherwise
    // qv::RecordSetError is thrown.
    void SetParam(const QString& name, const QVariant& value);
    // The entry's value as text ("42", "True", "2024-01-31", …) or QByteArray;
    // unassigned when the name is absent or the entry holds no value.
    QVariant GetParam(const QString& name) const;
    // GetParam of each name, the bag's entries passed over once.
    QList<QVariant> GetParams(const QStringList& names) const;
    // TQvParameters(bag).GetParam(name), read in place: for a caller that
    // wants one entry of a bag handed in, without copying the bag.
    static QVariant ReadParam(const QVariant& bag, const QString& name);

    // A detached copy of the whole bag as a QVariant holding a record set.
    QVariant GetData() const;
    // Adopts the record set in data, sharing its rows: entries set through the
    // bag appear in it and the other way round. Unassigned or empty text clears
    // the bag; a value holding no bag record set leaves the bag as it is.
    void SetData(const QVariant& data);
    // Sets every entry of the bag in data here, each read as GetParam reads it.
    // Unassigned or empty text adds nothing; throws qv::RecordSetError when
    // data holds no bag record set.
    void AddFrom(const QVariant& data);
    void Clear();

    int Count() const;
    // The name and value of the index-th entry (from 0); "" and unassigned past the end.
    QString ParamNames(int index) const;
    QVariant ParamValues(int index) const;

    // The bag's eight fields: ParamName, ParamString, ParamInteger, ParamFloat,
    // ParamDateTime, ParamBoolean, ParamBlob, ParamMemo.
    static qv::FieldDefs fieldDefs();

private:
    int find(const QString& key) const; // view position, -1 when absent
    void adopt(qv::RecordSetPtr rs);

    qv::RecordSetPtr rs_;
    // Where the eight fields are in rs_ (an adopted set may hold them in another order).
    std::array<int, 8> fields_{};
};
