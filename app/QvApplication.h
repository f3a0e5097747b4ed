// The application object of the program: no exception leaves a Qt event
// handler; what a window or control did not catch itself is shown in an error
// box and the program goes on.
#pragma once

#include <QApplication>

class TQvApplication : public QApplication {
    Q_OBJECT
public:
    TQvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
