// 导出 and 导入 of a list window, driven as the operator drives them.
#pragma once

#include "core/ui/services.h"
#include "grid/import/DBImport.h"
#include "grid/import/QvImpExp.h"
#include "sysmgmt/refdata/maintenance/listwindow.h"
#include "tests/support/modal.h"

#include <QFile>
#include <gtest/gtest.h>

namespace rdtest {

// 导出 writes the listed rows to the Excel file the operator names.
inline void exportExcelFile(TQvListWindow& w, qv::ScriptedServices& ui, const QString& file) {
    ui.fileAnswers = {file};
    ui.filterAnswers = {QStringLiteral("Excel文件(*.xls)")};
    w.btn_Excel_OnDropDown(1);
    ASSERT_TRUE(QFile::exists(file));
}

// The import window opens (its title checked), reads the Excel file, which
// must give `rows` staged rows, imports them and is closed.
inline void importExcelFile(TQvListWindow& w, qv::ScriptedServices& ui, const QString& file, const QString& title,
                            int rows) {
    bool seen = false;
    qvtest::onNextModal([&](QWidget* m) {
        seen = true;
        auto* f = qobject_cast<TfrmImport*>(m);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), title);
        ui.fileAnswers = {file};
        ui.filterAnswers = {QStringLiteral("Excel文件(*.xls)")};
        f->OpenImportFile();
        EXPECT_EQ(w.LoadExcel()->ImportDataSet()->recordCount(), rows);
        f->btn_insertClick();
        f->reject();
    });
    w.btn_Excel_OnDropDown(0);
    EXPECT_TRUE(seen);
}

} // namespace rdtest
