// A status bar of fixed panels, as the administration windows show their
// state: one label per width, left to right.
#pragma once

#include <QLabel>
#include <QList>
#include <QStatusBar>
#include <initializer_list>

inline QList<QLabel*> AddStatusPanels(QStatusBar* bar, std::initializer_list<int> widths) {
    QList<QLabel*> panels;
    for (int width : widths) {
        auto* panel = new QLabel(bar);
        panel->setFixedWidth(width);
        bar->addWidget(panel);
        panels << panel;
    }
    return panels;
}
