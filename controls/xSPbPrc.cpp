/*
 * Implements the shared helpers: the message of an exception, the line height of a font, the
 * message box wrapper, the value-change rule, the text form of values and the field palette.
 * boxDepth is the only shared state. ControlMessageBox raises it for the life of a box, and
 * ControlBoxShowing and IsTransientFocusChange read it. Focus moves caused by the box therefore do
 * not count as a field being entered or left.
 */
#include "controls/xSPbPrc.h"

#include "controls/ControlTypes.h"
#include "core/records/variant.h"
#include "core/sql/dbguard.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QFocusEvent>
#include <QFontInfo>
#include <QTime>
#include <QWidget>
#include <cmath>

namespace {
// Counts control boxes open at once, nested ones included.
int boxDepth = 0;
}

EMessageError::EMessageError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString ExceptionText(const std::exception& e) {
    // An EMessageError gives its QString as stored, without the round trip through std::string
    // that what() would need.
    if (auto* m = dynamic_cast<const EMessageError*>(&e)) return m->Message();
    return QString::fromUtf8(e.what());
}

QFontMetrics GetFontMetrics(const QFont& font) {
    return QFontMetrics(font);
}

int FontLineHeight(const QFont& font) {
    const double h = QFontInfo(font).pixelSize();
    // 16 pixels gives 18; 20 pixels gives 22.5, which rounds to 22.
    return int(std::nearbyint(h + h / 8.0)); // the default rounding mode is half to even
}

int ControlMessageBox(QWidget* control, const QString& text, const QString& caption, qv::MsgIcon icon,
                      qv::DlgButtons buttons) {
    qv::MessageRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    r.owner = control ? control->window() : nullptr;
    ++boxDepth;
    // The guard lowers the depth even when messageBox throws, so ControlBoxShowing cannot stay
    // true afterwards.
    struct Leave {
        ~Leave() { --boxDepth; }
    } leave;
    return qv::services().messageBox(r);
}

void ShowHintBox(QWidget* control, const QString& text) {
    ControlMessageBox(control, text, xSPbPrc::SHint(), qv::MsgIcon::Warning);
}

void ShowApplicationError(QWidget* control, const std::exception& e) {
    // Told once, by the program, which then logs in again.
    if (dynamic_cast<const qv::DatabaseReplaced*>(&e) && qv::databaseReplacedIsTold()) return;
    QString caption = QGuiApplication::applicationDisplayName();
    ControlMessageBox(control, ExceptionText(e), caption, qv::MsgIcon::Critical);
}

bool ControlBoxShowing() {
    return boxDepth > 0;
}

bool IsTransientFocusChange(const QFocusEvent* event) {
    return boxDepth > 0 || event->reason() == Qt::ActiveWindowFocusReason ||
           event->reason() == Qt::PopupFocusReason;
}

namespace {
bool isIntegerKind(int id) {
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::ULongLong;
}
bool isTextKind(int id) {
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}
} // namespace

bool IsValueChange(const QVariant& held, const QVariant& value) {
    const int a = held.metaType().id();
    const int b = value.metaType().id();
    // An Int 5 held against a Double 5.0 differs in kind and so counts as a change.
    if (a != b) return true;
    if (isIntegerKind(a) || isTextKind(a)) return held != value;
    return false;
}

QString VariantToText(const QVariant& value) {
    // Covers the library's unassigned and null markers as well as a null QVariant.
    if (qv::isUnassigned(value) || qv::isNull(value) || value.isNull()) return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in 'g' form: 0.1 shows as "0.1", 1e20 as "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows only its date.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    // Currency is a registered custom type, so it is checked after the switch over built-in ids.
    if (value.metaType() == QMetaType::fromType<qv::Currency>())
        return value.value<qv::Currency>().toString();
    return value.toString();
}

void SetFieldColor(QWidget* control, const QColor& color) {
    QPalette p = control->palette();
    // Active and Inactive get the same colour, so the field keeps it when its window loses focus.
    p.setColor(QPalette::Active, QPalette::Base, color);
    p.setColor(QPalette::Inactive, QPalette::Base, color);
    // The colour of a disabled field is the window's, as a locked field looks
    // in the rest of the program (the pick lists, the buttons).
    p.setColor(QPalette::Disabled, QPalette::Base,
               QApplication::palette(control).color(QPalette::Disabled, QPalette::Window));
    control->setPalette(p);
}
