// The small stay-on-top window that long tasks show while they work: a caption,
// two text lines and a progress bar that the task steps itself.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QWidget>

class TQvProgressForm : public QWidget {
    Q_OBJECT
public:
    // A window of its own: no parent, or one it stays above.
    explicit TQvProgressForm(QWidget* parent = nullptr);
    ~TQvProgressForm() override;

    // Each setter repaints at once, so the texts show while the task keeps the
    // event loop waiting.
    void SetCaption(const QString& Text);
    void SetHitText(const QString& Text);
    void SetProText(const QString& Text);
    void SetBarVisible(bool Visible);

    QString Caption() const { return windowTitle(); }
    QString HitText() const { return lbhit->text(); }
    QString ProText() const { return lbpro->text(); }

    // The parts, reachable by the task: it sets the bar's range and steps it.
    QLabel* lbhit;
    QLabel* lbpro;
    QProgressBar* prb;

protected:
    void showEvent(QShowEvent* e) override;
};
