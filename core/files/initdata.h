// Initial-data files: the XML files under Console/InitData from which a new
// database receives its program tree and reference data, one folder and file
// pattern per kind. This unit reads a file into plain rows; the loader writes
// the rows through the persistence objects.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <stdexcept>

namespace qv {

enum class InitDataKind {
    Function,  // the subsystem tree and the programs
    Navigator, // listed by the import window, loads nothing
    DataDic,
    Events,
    Glossary,
    SysCtrl,
    Parameter,
    Segment,
    SequenceNo,
    Voucher_Def,
    Voucher_Ref,
};

struct InitDataKindInfo {
    InitDataKind kind;
    QString name;    // the entry of the import list, also its folder below InitData
    QString pattern; // file names of the kind; empty: the kind has no files
};

// The entries of the import list, in list order.
const QList<InitDataKindInfo>& initDataKinds();
// The entry whose name equals the trimmed text, or nullptr.
const InitDataKindInfo* findInitDataKind(const QString& name);

// Relative path of the initial-data folder below the console folder.
inline constexpr const char* kInitDataFolder = "InitData/";

// A failure of reading an initial-data file; the text names the file.
class InitDataError : public std::runtime_error {
public:
    explicit InitDataError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One row of an initial-data file: its values by name, and the rows below it
// (the programs of a subsystem, the values of a category, the options of a
// control, the parts of a segment), in document order.
struct InitDataRow {
    QMap<QString, QString> values;
    QList<InitDataRow> items;

    QString value(const QString& name) const { return values.value(name); }
};

// Reads one file of a kind into its rows (Navigator has none). Files declared
// GB2312 or GBK are decoded as GBK, because Windows writers declare GB2312 and
// write characters only GBK has. Throws InitDataError with the file name
// followed by "数据文件格式有错" for a file that is not well-formed XML, and with
// a text naming the file and the row for a row that lacks a value it needs.
QList<InitDataRow> readInitDataFile(InitDataKind kind, const QString& fileName);

} // namespace qv
