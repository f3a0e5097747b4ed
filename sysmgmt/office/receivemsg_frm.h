// The message window: one message, note or reminder opened from the reminder
// list, with reply, forward and send.
#pragma once

#include "core/records/QvParameters.h"

#include <QWidget>
#include <memory>

namespace Ui {
class Tfrm_receivemsg;
}
class QCheckBox;
class QPushButton;
class TQvEdit;
class TQvListView;
class TQvMemo;
class Tcio_sm_events_notify;
class Tcio_sm_opr;

class Tfrm_receivemsg : public QWidget {
    Q_OBJECT
public:
    // The global bag of the run, as the reminder list hands it over.
    explicit Tfrm_receivemsg(const QVariant& global, QWidget* parent = nullptr);
    ~Tfrm_receivemsg() override;

    void SetSortType(const QString& kind) { sortType_ = kind; }
    void SetSenderName(const QString& name) { senderName_ = name; }
    // Shows the subject; the caption becomes sender + "【" + subject + "】".
    void SetSubject(const QString& subject);
    void SetContent(const QString& content);
    void SetSenderId(int rid) { senderId_ = rid; }
    // Facades and the recipient list; a note or reminder offers 退出 only.
    void Init();

    void FillOperatorList();
    void CheckSender();
    void btn_rebackClick();
    void btn_resendClick();
    void btn_sendClick();
    void Chk_allClick();
    void btn_exitClick();

    QString SortType() const { return sortType_; }
    QString Subject() const { return subject_; }
    QString SenderName() const { return senderName_; }
    int SenderId() const { return senderId_; }
    QString Content() const { return content_; }

    QWidget* Panel4 = nullptr;
    TQvListView* lv_opr = nullptr;
    QCheckBox* Chk_all = nullptr;
    TQvEdit* edt_subject = nullptr;
    TQvMemo* edt_content = nullptr;
    QPushButton* btn_reback = nullptr;
    QPushButton* btn_resend = nullptr;
    QPushButton* btn_send = nullptr;
    QPushButton* btn_exit = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The widget that carries the window's frame: its frame in the work area
    // when it has one.
    QWidget* frame();
    void setEditable(bool editable);

    std::unique_ptr<Ui::Tfrm_receivemsg> ui_;
    QVariant globalData_;
    TQvParameters env_;
    TQvParameters send_;
    std::unique_ptr<Tcio_sm_events_notify> cio_notify_;
    std::unique_ptr<Tcio_sm_opr> cio_opr_;
    QString sortType_;
    QString subject_;
    QString senderName_;
    int senderId_ = 0;
    QString content_;
    bool placed_ = false;
};
