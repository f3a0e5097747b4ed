// Texts and small helpers shared by every control of the library: the Chinese
// message texts, font metrics, the warning box the edits show, the rule that
// tells a value change, the text form of a value, and the field colour.
#pragma once

#include "core/ui/services.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QVariant>

#include <stdexcept>

class QFocusEvent;
class QWidget;

namespace xSPbPrc {
inline QString SHint() {
    return QStringLiteral("提示");
}
inline QString SNotEmpty() {
    return QStringLiteral("：不允许为空！");
}
inline QString SInputFull() {
    return QStringLiteral("请输入完整的数据！");
}
inline QString SError() {
    return QStringLiteral("错误");
}
inline QString SInvalidCalendarDate() {
    return QStringLiteral("输入的日期不正确");
}
inline QString SInvalidDateTime() {
    return QStringLiteral("输入的时间/日期无效");
}
inline QString SInvalidFloat() {
    return QStringLiteral("输入的浮点数无效");
}
inline QString SInvalidInteger() {
    return QStringLiteral("无效的整数");
}
// The mask check's refusal (two blanks after the first full stop).
inline QString SMaskEditErr() {
    return QStringLiteral("Invalid input value.  Use escape key to abandon changes");
}
} // namespace xSPbPrc

// The metrics of a font on the screen.
QFontMetrics GetFontMetrics(const QFont& font);
// The font's character height plus an eighth of it, rounded half to even.
int FontLineHeight(const QFont& font);

// Shows a message box owned by the form of `control` through the message
// service. While a box of a control is open, focus changes do not count as
// the operator entering or leaving a field (see IsTransientFocusChange).
int ControlMessageBox(QWidget* control, const QString& text, const QString& caption,
                      qv::MsgIcon icon = qv::MsgIcon::Warning, qv::DlgButtons buttons = qv::mbOK);
// The warning every field shows for an input problem: caption "提示", warning icon.
void ShowHintBox(QWidget* control, const QString& text);
// An exception that escaped a field's own handling, shown as the application
// shows unhandled errors (error icon, the application's name as caption).
void ShowApplicationError(QWidget* control, const std::exception& e);
// Runs a handler so that no exception leaves it for Qt: what the handler did
// not catch itself is shown as above.
template <class F> void GuardedCall(QWidget* control, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ShowApplicationError(control, e);
    } catch (...) {
        ShowApplicationError(control, std::runtime_error("未知错误"));
    }
}
// True while a control's message box is open.
bool ControlBoxShowing();
// A focus change that is no entry into or exit from a field: the window lost or
// regained activation, a popup opened or closed, or a control's box is open.
bool IsTransientFocusChange(const QFocusEvent* event);

// The edits' rule for a value change: values of different kinds always count as
// a change; two integers or two texts count when they differ; two values of any
// other common kind (floating, date, currency, Boolean, unassigned, null) never do.
bool IsValueChange(const QVariant& held, const QVariant& value);
// The text form of a value as the edits show it: numbers with up to 15
// significant digits, dates as yyyy-MM-dd, times as HH:mm:ss; unassigned and
// null give an empty text.
QString VariantToText(const QVariant& value);

// Gives the control's field the background colour while it can be edited; a
// disabled control keeps the style's disabled background, so that it looks
// locked whatever colour its field was given.
void SetFieldColor(QWidget* control, const QColor& color);
