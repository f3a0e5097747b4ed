/*
 * Implements a pocket-calculator popup in two layers. TCalcEngine holds the typed number as text,
 * the left operand, the pending operator and two flags: fresh_ says the next digit starts a new
 * number, and error_ freezes input until a clear. Key takes one character at a time, and apply
 * combines the operand and the entry when an operator, "=" or Enter arrives, so steps run strictly
 * left to right. TPopupCalc is a Qt::Popup frame that builds the button pad and sends button
 * clicks and keyboard keys into the engine. It redraws the display after each key and asks its
 * owner, through IDropDownOwner, to close.
 */
#include "controls/QvPopupCalc.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

// ---- TCalcEngine ----------------------------------------------------------------------

namespace {

// A number as the display shows it: up to 15 significant digits.
QString numberText(double v) {
    // Zero is handled apart so that a negative zero shows as "0"; otherwise the 'g' format drops
    // trailing zeros and uses exponent form for very large or small values.
    return v == 0 ? QStringLiteral("0") : QString::number(v, 'g', 15);
}

} // namespace

// The value is shown, but the next digit replaces it; any pending operation and error are dropped.
void TCalcEngine::SetValue(double v) {
    entry_ = numberText(v);
    operand_ = 0;
    pending_ = QChar();
    fresh_ = true;
    error_ = false;
}

double TCalcEngine::entryValue() const {
    return entry_.toDouble();
}

QVariant TCalcEngine::Value() const {
    if (error_) return QVariant();
    return QVariant(entryValue());
}

QString TCalcEngine::Display() const {
    return error_ ? QStringLiteral("E") : entry_;
}

// With no pending operator the entry stays as it is. Division by zero, or a result that is
// infinite or NaN, sets error_ and leaves entry_ unchanged.
void TCalcEngine::apply() {
    const double b = entryValue();
    double r = b;
    switch (pending_.unicode()) {
    case '+':
        r = operand_ + b;
        break;
    case '-':
        r = operand_ - b;
        break;
    case '*':
        r = operand_ * b;
        break;
    case '/':
        if (b == 0) {
            error_ = true;
            return;
        }
        r = operand_ / b;
        break;
    default:
        break;
    }
    if (!std::isfinite(r)) {
        error_ = true;
        return;
    }
    entry_ = numberText(r);
}

// After a result, fresh_ makes the next digit start a new number while the result stays on show.
void TCalcEngine::Equals() {
    if (error_) return;
    if (!pending_.isNull()) apply();
    pending_ = QChar();
    fresh_ = true;
}

bool TCalcEngine::Key(QChar c) {
    const ushort u = c.unicode();
    // Clearing works even in the error state.
    if (u == 'c' || u == 'C') {
        SetValue(0);
        return true;
    }
    // Digits still report as handled, so they are not passed on, yet they change nothing.
    if (error_) return u >= '0' && u <= '9'; // only clearing leaves an error
    if (u >= '0' && u <= '9') {
        // A lone "0" is replaced rather than extended, so 0 then 7 gives "7"; the 16-character
        // limit also counts a sign and a point.
        if (fresh_ || entry_ == QLatin1String("0")) {
            entry_ = QString(c);
            fresh_ = false;
        } else if (entry_.size() < 16) {
            entry_ += c;
        }
        return true;
    }
    switch (u) {
    // A comma is taken as a decimal point, and a second point is ignored.
    case '.':
    case ',':
        if (fresh_) {
            entry_ = QStringLiteral("0.");
            fresh_ = false;
        } else if (!entry_.contains(QLatin1Char('.'))) {
            entry_ += QLatin1Char('.');
        }
        return true;
    case 8:
        // Backspace does nothing on a result or a freshly set value; removing the last digit, or
        // leaving only a sign, shows 0.
        if (fresh_) return true;
        entry_.chop(1);
        if (entry_.isEmpty() || entry_ == QLatin1String("-")) entry_ = QStringLiteral("0");
        return true;
    case 'n':
        // Flips a leading minus in the text, and zero gets no sign; fresh_ is untouched, so the
        // next digit still replaces a result.
        if (entry_ != QLatin1String("0"))
            entry_ = entry_.startsWith(QLatin1Char('-')) ? entry_.mid(1) : QLatin1Char('-') + entry_;
        return true;
    case '%':
        // A percentage of the stored operand (100 + 5 % gives 105).
        entry_ = numberText(pending_.isNull() ? entryValue() / 100 : operand_ * entryValue() / 100);
        fresh_ = true;
        return true;
    case '+':
    case '-':
    case '*':
    case '/':
        // An operator right after another one only replaces it, because fresh_ skips apply: 2 + *
        // 3 = gives 6. Otherwise the pending step runs first: in 1 + 2 * 3, pressing * computes 3.
        if (!pending_.isNull() && !fresh_) apply();
        // A failed step stays in the error state and keeps the old operator.
        if (error_) return true;
        operand_ = entryValue();
        pending_ = c;
        fresh_ = true;
        return true;
    case '=':
        Equals();
        return true;
    // Other characters return false so the caller can pass the key on.
    default:
        return false;
    }
}

// ---- TPopupCalc -----------------------------------------------------------------------

TPopupCalc::TPopupCalc(QWidget* owner) : QFrame(owner, Qt::Popup), owner_(owner) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(3);
    display_ = new QLabel(this);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display_->setAutoFillBackground(true);
    display_->setBackgroundRole(QPalette::Base);
    display_->setMinimumHeight(display_->fontMetrics().height() + 6);
    outer->addWidget(display_);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Caption, key fed to the engine, row, column, column span.
    const struct {
        const char* caption;
        char key;
        int row, col, span;
    } pad[] = {
        {"C", 'c', 0, 0, 1},   {"←", 8, 0, 1, 1},   {"%", '%', 0, 2, 1}, {"/", '/', 0, 3, 1},
        {"7", '7', 1, 0, 1},   {"8", '8', 1, 1, 1}, {"9", '9', 1, 2, 1}, {"*", '*', 1, 3, 1},
        {"4", '4', 2, 0, 1},   {"5", '5', 2, 1, 1}, {"6", '6', 2, 2, 1}, {"-", '-', 2, 3, 1},
        {"1", '1', 3, 0, 1},   {"2", '2', 3, 1, 1}, {"3", '3', 3, 2, 1}, {"+", '+', 3, 3, 1},
        {"0", '0', 4, 0, 1},   {"±", 'n', 4, 1, 1}, {".", '.', 4, 2, 1}, {"=", '=', 4, 3, 1},
        {"确定", 13, 5, 0, 4},
    };
    for (const auto& k : pad) {
        auto* b = new TCalcBtn(this);
        b->SetCaption(QString::fromUtf8(k.caption));
        // The wide OK button gets four times the minimum width of a single key.
        b->setMinimumSize(k.span == 1 ? 26 : 26 * 4, 20);
        // Buttons take no focus, so typed keys keep reaching the frame's keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        const QChar key(k.key);
        // Clicks take the same path as keys through press, where the OK button's 13 is handled
        // rather than sent to the engine.
        b->OnClick = [this, key](TCalcBtn*) { press(key); };
        grid->addWidget(b, k.row, k.col, 1, k.span);
        buttons_.append(b);
    }
    outer->addLayout(grid);
    refresh();
    adjustSize();
}

TCalcBtn* TPopupCalc::Button(const QString& caption) const {
    for (TCalcBtn* b : buttons_)
        if (b->Caption() == caption) return b;
    return nullptr;
}

void TPopupCalc::SetValue(const QVariant& v) {
    // An invalid value starts the calculator at 0.
    engine_.SetValue(v.isValid() ? v.toDouble() : 0.0);
    refresh();
}

void TPopupCalc::SetFlat(bool flat) {
    if (flat == flat_) return;
    flat_ = flat;
    for (TCalcBtn* b : buttons_)
        b->SetFlat(flat);
}

void TPopupCalc::refresh() {
    display_->setText(engine_.Display());
}

void TPopupCalc::press(QChar c) {
    // Enter first finishes any pending operation, so the owner reads the result through GetValue;
    // after an error that value is invalid.
    if (c == QChar(13)) {
        engine_.Equals();
        refresh();
        CloseUp(true);
        return;
    }
    engine_.Key(c);
    refresh();
}

void TPopupCalc::CloseUp(bool accept) {
    // closing_ blocks re-entry if the owner hides the popup during its CloseUp, because hideEvent
    // calls CloseUp again; an owner that is not an IDropDownOwner gets no call.
    if (closing_) return;
    closing_ = true;
    if (auto* o = dynamic_cast<IDropDownOwner*>(owner_)) o->CloseUp(accept);
    closing_ = false;
}

void TPopupCalc::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(QChar(13));
        break;
    case Qt::Key_Escape:
        CloseUp(false);
        break;
    case Qt::Key_Backspace:
        press(QChar(8));
        break;
    case Qt::Key_Delete:
        press(QLatin1Char('c'));
        break;
    // Other keys go to the engine by their text, and those it refuses go on to QFrame unaccepted.
    default: {
        const QString t = e->text();
        if (t.size() == 1 && engine_.Key(t[0])) {
            refresh();
            break;
        }
        QFrame::keyPressEvent(e);
        return;
    }
    }
    e->accept();
}

void TPopupCalc::wheelEvent(QWheelEvent* e) {
    // Wheel events are accepted here so they are not passed on to the owner.
    e->accept();
}

void TPopupCalc::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    // Closed by a click outside or by the window system: nothing is taken.
    CloseUp(false);
}
