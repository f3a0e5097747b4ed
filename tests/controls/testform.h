// A small dialog for the control tests: fields placed in tab order on a shown,
// active window, so that focus moves and key presses behave as on screen.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

namespace qvtest {

class TestForm : public QDialog {
public:
    TestForm() { resize(480, 360); }

    template <class Edit> Edit* add(const QString& name) {
        auto* e = new Edit(this);
        e->setObjectName(name);
        e->move(120, 10 + 40 * count_++);
        return e;
    }
    void open() {
        show();
        QApplication::setActiveWindow(this);
        QApplication::processEvents();
    }
    // Puts the focus into a field as a Tab from elsewhere would.
    static void focus(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }

    // Types text key by key; characters beyond ASCII arrive as keys that type them.
    static void type(QWidget* w, const QString& text) {
        for (QChar ch : text) {
            if (ch.unicode() < 128) {
                QTest::keyClick(w, ch.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }

private:
    int count_ = 0;
};

} // namespace qvtest
