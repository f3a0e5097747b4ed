// Helpers of the export, import and clipboard tests: a grid without a window
// (columns and rows) and its TGridDataIo face.
#pragma once

#include "grid/dbgridqvdata.h"
#include "grid/gridio.h"
#include "gridtest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace gridio {

struct ColSpec {
    QString field;
    QString caption;
    int dataType;
};

// A grid whose columns are the specs and whose rows (cloned) are the values.
struct TestGrid {
    std::unique_ptr<TDBGridQvData> data;
    std::unique_ptr<TGridDataIo> io;

    TestGrid(const QList<ColSpec>& cols, const QList<QVariantList>& values) {
        data = std::make_unique<TDBGridQvData>();
        data->setInitRecordMode(irmClone);
        qv::FieldDefs defs;
        for (const ColSpec& c : cols) {
            TColumnQv* col = data->Columns()->Add();
            col->setFieldName(c.field);
            col->Title()->setCaption(c.caption);
            col->DataType = c.dataType;
            col->setWidth(80);
            qv::FieldKind kind = qv::FieldKind::Text;
            FieldKindOfType(c.dataType, &kind);
            if (!c.field.isEmpty()) defs << qv::FieldDef(c.field, kind);
        }
        data->LoadRecordset(qv::toVariant(gridtest::rows(defs, values)));
        io = std::make_unique<TGridDataIo>(data.get());
    }
    qv::RecordSet* rs() const { return data->DataSet(); }
    TColumnQv* column(int i) const { return data->Columns()->GetColumn(i); }
    QVariant cell(int row, int field) const { return rs()->cellValue(rs()->bookmarkAt(row), field); }
};

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

inline QString dataPath(const QString& name) {
    return QStringLiteral(QV_SOURCE_DIR "/tests/data/gridio/") + name;
}

// Compares bytes with a golden file; with QV_WRITE_GOLDEN set, writes it.
inline void expectGolden(const QByteArray& bytes, const QString& name) {
    const QString path = dataPath(name);
    if (qEnvironmentVariableIsSet("QV_WRITE_GOLDEN")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray want = f.readAll();
    EXPECT_EQ(bytes, want) << "differs from " << path.toStdString();
}

} // namespace gridio
