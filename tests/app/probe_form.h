// A program window for the tests: it writes down what the launcher did to it
// and when, and can close itself with a modal result once shown.
#pragma once

#include "core/records/QvParameters.h"
#include "core/ui/QvForm.h"

#include <QMdiSubWindow>
#include <QStringList>
#include <QTimer>
#include <stdexcept>

namespace qvtest {

class ProbeForm : public TQvForm {
public:
    using TQvForm::TQvForm;
    static inline QStringList log;
    static inline bool throwInInit = false;
    static inline int closeWith = mrNone; // a modal probe closes itself with this result once shown

    void Init() override {
        if (throwInInit) throw std::runtime_error("探针初始化失败");
        log << QStringLiteral("Init:") + windowTitle() + QStringLiteral(":") +
                   bagText(GlobalParamstr, "opr") + QStringLiteral(":") + bagText(NavParamstr, "jobcode");
    }
    void AfterShow() override {
        log << QStringLiteral("AfterShow:") + (isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden")) +
                   QStringLiteral(":") +
                   (qobject_cast<QMdiSubWindow*>(parentWidget()) ? QStringLiteral("mdi") : QStringLiteral("own"));
    }
    void GetRetParamstr(QVariant& Data) override {
        TQvParameters bag;
        bag.SetParam(QStringLiteral("newrid"), 7);
        Data = bag.GetData();
    }
    void FormDestroy() override { log << QStringLiteral("FormDestroy"); }

protected:
    void showEvent(QShowEvent* e) override {
        TQvForm::showEvent(e);
        if (closeWith != mrNone) QTimer::singleShot(0, this, [this] { SetModalResult(closeWith); });
    }

private:
    static QString bagText(const QVariant& v, const char* name) {
        TQvParameters bag;
        bag.SetData(v);
        return bag.GetParam(QString::fromLatin1(name)).toString();
    }
};

} // namespace qvtest
