// Helpers of the grid tests: definitions written inline and grids loaded from them.
#pragma once

#include "tests/support/printto.h"

#include "core/records/recordset.h"
#include "grid/dbgridqvdata.h"

#include <QFile>
#include <QSignalSpy>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace gridtest {

// A text from a UTF-8 literal.
inline QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One column element from name/value pairs: col({{"name","rid"},{"datatype","整形"}}).
inline QString col(std::initializer_list<std::pair<const char*, QString>> elements) {
    QString xml = QStringLiteral("<column>");
    for (const auto& [name, value] : elements) {
        QString escaped = value.toHtmlEscaped();
        xml += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(name), escaped);
    }
    return xml + QStringLiteral("</column>");
}

inline QByteArray definition(const QString& columns, const QString& sql, const QString& extra = QString()) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<grid><columns>") + columns +
            QStringLiteral("</columns><queryview><sqlstring>") + sql.toHtmlEscaped() +
            QStringLiteral("</sqlstring></queryview>") + extra + QStringLiteral("</grid>"))
        .toUtf8();
}

// A grid with the definition loaded; fails the test when the load reports an error.
inline std::unique_ptr<TDBGridQvData> loadedGrid(const QByteArray& xml, TInitRecordMode mode = irmCopy) {
    auto grid = std::make_unique<TDBGridQvData>();
    grid->setInitRecordMode(mode);
    QString error;
    QObject::connect(grid.get(), &TDBGridQvData::OnXMLInitError, [&](const QString& m) { error = m; });
    grid->LoadGridDefinition(xml);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return grid;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A record set from field definitions and rows of values.
inline qv::RecordSetPtr rows(const qv::FieldDefs& defs, const QList<QVariantList>& values) {
    auto rs = qv::RecordSet::create(defs);
    for (const QVariantList& row : values) {
        const qv::Bookmark b = rs->appendRow();
        for (int f = 0; f < row.size(); ++f)
            rs->setCellValue(b, f, row[f]);
    }
    rs->first();
    return rs;
}

} // namespace gridtest
