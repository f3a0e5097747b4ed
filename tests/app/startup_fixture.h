// A run of the program on a temporary copy of the built program folder (with
// its embedded database), with a lock folder of its own, the scripted
// services and a login dialog answered by the test.
#pragma once

#include "app/login_frm.h"
#include "app/programrun.h"
#include "app/uGlobal.h"
#include "controls/QvMemoryCombo.h"
#include "core/files/gl_defines.h"
#include "core/ui/services.h"
#include "tests/app/dbcreate_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace qvtest {

// One answer of the login dialog: the name and password typed and the
// button pressed; the test also sees what the dialog offered.
struct LoginAnswer {
    QString name;
    QString password;
    bool accept = true;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        program_ = dir_.path() + QStringLiteral("/program");
        lockFolder_ = dir_.path() + QStringLiteral("/lock");
        copyTree(QStringLiteral(QV_BUILT_PROGRAM_DIR), program_);
        fake_ = static_cast<qv::ScriptedServices*>(&qv::services());
        fake_->messages.clear();
        fake_->answers.clear();
        fake_->waitedMs = 0;
        fake_->clock = QDateTime(QDate(2025, 1, 12), QTime(14, 5, 9));
        gl_defines = TRunSettings();
    }
    void TearDown() override { g_DeskTop = nullptr; }

    static void copyTree(const QString& from, const QString& to) {
        QDir().mkpath(to);
        const QDir src(from);
        for (const QString& name : src.entryList(QDir::Files))
            if (name != QLatin1String("vemra")) QFile::copy(src.filePath(name), to + QLatin1Char('/') + name);
        for (const QString& sub : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (sub != QLatin1String("Databasebak")) copyTree(src.filePath(sub), to + QLatin1Char('/') + sub);
    }

    void writeIni(const QString& text) {
        QFile f(program_ + QStringLiteral("/QV_Desktop.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QString iniText() const {
        QFile f(program_ + QStringLiteral("/QV_Desktop.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The setup of a run whose login dialog takes the answers in turn (Cancel
    // once they are used up) and notes what it offered each time.
    TDeskTopSetup setup() {
        TDeskTopSetup s;
        s.ProgramFolder = program_;
        s.LockFolder = lockFolder_;
        s.ExecLogin = [this](Tfrm_login& dialog) {
            offeredName << dialog.GetLoginName();
            QStringList names;
            for (int i = 0; i < dialog.edt_name->Items()->Count(); ++i) names << dialog.edt_name->Items()->Strings(i);
            offeredList << names;
            if (answers.isEmpty()) return int(QDialog::Rejected);
            const LoginAnswer a = answers.takeFirst();
            dialog.SetLoginName(a.name);
            dialog.edt_password->setText(a.password);
            return int(a.accept ? QDialog::Accepted : QDialog::Rejected);
        };
        return s;
    }

    QStringList texts() const {
        QStringList t;
        for (const auto& m : fake_->messages) t << m.text;
        return t;
    }

    QTemporaryDir dir_;
    QString program_;
    QString lockFolder_;
    qv::ScriptedServices* fake_ = nullptr;
    QList<LoginAnswer> answers;
    QStringList offeredName;
    QList<QStringList> offeredList;
};

} // namespace qvtest
