/*
 * Holds three dialogs: the login dialog, the lock screen and the about box. The login dialog
 * covers itself with a painted picture, keeps the server field and its button hidden, and accepts
 * only a non-empty name and a password that Encipherable allows. Enter in the password field logs
 * in when the key is released, as handled in eventFilter. The lock screen stays open until the
 * trimmed text equals the password it was given. Both of these swallow Alt+F4. The about box sets
 * the product name from the global parameters each time it is shown and opens its links on a mouse
 * release.
 */
#include "app/login_frm.h"

#include "app/uGlobal.h"
#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/files/desktop_settings.h"
#include "core/utl_public.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

// The pictures of the login form and the about box, painted so that no
// picture file has to travel with the program.
QPixmap paintedPicture(const QSize& size, const QString& title, int titlePixels) {
    // The pixmap starts uninitialised, and the fillRect below paints all of it.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x8C));
    g.setColorAt(0.55, QColor(0x4A, 0x86, 0xC8));
    g.setColorAt(1, QColor(0xE8, 0xF0, 0xFA));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    // Each line runs from (i, height) up to (i + height, 0) at 45 degrees, 24 pixels apart.
    // Starting i at minus the height makes the lines reach the left edge. At 800×600, i runs from
    // -600 to 792.
    for (int i = -size.height(); i < size.width(); i += 24) p.drawLine(i, size.height(), i + size.height(), 0);
    if (!title.isEmpty()) {
        QFont f = p.font();
        f.setPixelSize(titlePixels);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The title band starts a sixth of the way down and is twice the font height. For the
        // login picture that is y = 100 with a height of 88.
        p.drawText(QRect(0, size.height() / 6, size.width(), titlePixels * 2), Qt::AlignCenter, title);
    }
    return pixmap;
}

bool isAltF4(const QKeyEvent* e) {
    // The modifiers must be exactly Alt, so Ctrl+Alt+F4 does not match.
    return e->key() == Qt::Key_F4 && e->modifiers() == Qt::AltModifier;
}

} // namespace

// ---- login dialog -------------------------------------------------------------------------

Tfrm_login::Tfrm_login(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("登录"));
    setFixedSize(800, 600);

    img_login = new QLabel(this);
    // The picture label covers the whole fixed-size dialog. It is created first, so every later
    // widget lies above it.
    img_login->setGeometry(rect());
    img_login->setPixmap(paintedPicture(size(), QStringLiteral("Vemra合同管理"), 44));

    edt_name = new TQvMemoryEdit(this);
    edt_name->setObjectName(QStringLiteral("edt_name"));
    edt_name->set_CanNew(true);
    edt_name->set_EditFocusColor(TQvCustomEdit::SkyBlue());
    edt_name->setGeometry(340, 330, 180, 24);
    edt_name->set_EditLabelCaption(QStringLiteral("登录名："));

    stxt_pass = new QLabel(QStringLiteral("密码:"), this);
    stxt_pass->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edt_password = new QLineEdit(this);
    edt_password->setObjectName(QStringLiteral("edt_password"));
    edt_password->setEchoMode(QLineEdit::Password);
    edt_password->setGeometry(340, 370, 180, 24);
    stxt_pass->setGeometry(260, 370, 76, 24);
    // The filter on the password field carries the Enter and Alt+F4 handling in eventFilter.
    edt_password->installEventFilter(this);

    btn_online = new QPushButton(QStringLiteral("登录(&L)"), this);
    btn_online->setGeometry(330, 420, 90, 28);
    btn_Cancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Cancel->setGeometry(430, 420, 90, 28);
    // Enter in the password field logs in on its release; no button takes the press.
    for (QPushButton* b : {btn_online, btn_Cancel}) b->setAutoDefault(false);

    edt_server = new QLineEdit(this);
    edt_server->setToolTip(QStringLiteral("数据库服务器地址"));
    // The server field stays hidden, so GetServer returns only text set in code.
    edt_server->hide();
    btn_Search = new QPushButton(QStringLiteral("..."), this);
    btn_Search->hide();

    for (QWidget* w : std::initializer_list<QWidget*>{stxt_pass}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(pal);
    }
    // EditLabel may be null, and then only the password caption is recoloured.
    if (QWidget* label = edt_name->EditLabel()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(pal);
    }

    connect(btn_online, &QPushButton::clicked, this, [this] { btn_onlineClick(); });
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString Tfrm_login::GetLoginName() const {
    return edt_name->Text();
}

QString Tfrm_login::GetPassword() const {
    return edt_password->text();
}

QString Tfrm_login::GetServer() const {
    return edt_server->text();
}

void Tfrm_login::SetLoginName(const QString& Name) {
    edt_name->SetText(Name);
}

void Tfrm_login::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The dialog is centred on its parent, if it has one, every time it is shown. The password
    // field then takes the focus.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    edt_password->setFocus();
}

void Tfrm_login::keyPressEvent(QKeyEvent* e) {
    if (isAltF4(e)) return;
    QDialog::keyPressEvent(e);
}

bool Tfrm_login::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edt_password) {
        const auto isEnter = [](const QKeyEvent* k) {
            return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        };
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (isAltF4(k)) return true;
            // The press only sets the flag. The login happens on the matching release below.
            if (isEnter(k)) enterPressed_ = true;
        }
        if (e->type() == QEvent::KeyRelease) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Only the release of an Enter pressed here logs in: the Enter that
            // closed the box of a failed login is let go over the new dialog.
            if (isEnter(k) && !k->isAutoRepeat() && enterPressed_) {
                enterPressed_ = false;
                // click() emits clicked, which runs btn_onlineClick. Returning true keeps the
                // release from going further.
                btn_online->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Tfrm_login::btn_onlineClick() {
    if (GetLoginName().isEmpty()) {
        AppMessageBox(QStringLiteral("请输入用户名!"), 2, qv::mbOK);
        return;
    }
    // A password that Encipherable rejects is selected so that the user can retype it.
    if (!Encipherable(GetPassword())) {
        AppMessageBox(QString::fromUtf8(kPasswordNotEncipherable), 2, qv::mbOK);
        edt_password->setFocus();
        edt_password->selectAll();
        return;
    }
    accept();
}

// ---- lock screen --------------------------------------------------------------------------

Tfrm_lockscreen::Tfrm_lockscreen(const QString& Password, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      password_(Password) {
    setWindowTitle(QStringLiteral("锁定"));
    setFixedSize(360, 110);
    edt_password = new TQvEdit(this);
    edt_password->setGeometry(130, 24, 200, 24);
    edt_password->set_EditLabelCaption(QStringLiteral("请输入登陆密码:"));
    edt_password->setToolTip(QStringLiteral("请输入登陆密码"));
    edt_password->SetPasswordChar(QLatin1Char('*'));
    edt_password->set_EditFocusColor(TQvCustomEdit::SkyBlue());
    btn_unlock = new QPushButton(QStringLiteral("解锁(&U)"), this);
    btn_unlock->setGeometry(140, 66, 90, 28);
    btn_unlock->setDefault(true);
    connect(btn_unlock, &QPushButton::clicked, this, [this] { btn_unlockClick(); });
}

void Tfrm_lockscreen::btn_unlockClick() {
    // Spaces around the entered text are removed, and the result is compared with the stored
    // password as it was given.
    const QString entered = VarToTrimStr(edt_password->GetValue());
    if (entered != password_) {
        ShowInfo(QStringLiteral("密码错误!"), MB_ICONINFORMATION);
        edt_password->setFocus();
        return;
    }
    // The flag is set before accept, because closeEvent ignores every close until it is set.
    unlocked_ = true;
    accept();
}

void Tfrm_lockscreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    edt_password->setFocus();
}

void Tfrm_lockscreen::keyPressEvent(QKeyEvent* e) {
    if (isAltF4(e)) return;
    QDialog::keyPressEvent(e);
}

void Tfrm_lockscreen::closeEvent(QCloseEvent* e) {
    if (!unlocked_) e->ignore();
}

void ShowLockScreen(const QString& Password) {
    // exec blocks until the dialog is accepted.
    Tfrm_lockscreen screen(Password);
    screen.exec();
}

// ---- about box ----------------------------------------------------------------------------

Tfrm_About::Tfrm_About(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于Vemra合同管理"));
    setFixedSize(520, 300);
    auto* picture = new QLabel(this);
    picture->setGeometry(12, 12, 140, 240);
    picture->setPixmap(paintedPicture(picture->size(), QStringLiteral("Vemra"), 22));

    lbl_title = new QLabel(this);
    lbl_title->setGeometry(168, 12, 340, 32);
    QFont f = lbl_title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    lbl_title->setFont(f);

    auto* warning = new QLabel(QStringLiteral("警告："), this);
    warning->setGeometry(168, 56, 340, 20);
    auto* notice = new QLabel(QStringLiteral("本计算机程序受著作权法和国际条约保护。未经授权擅自复制或传播本程序"
                                             "的全部或部分，将受到严厉的民事和刑事制裁，并将在法律许可的最大限度内"
                                             "受到追诉。"),
                              this);
    notice->setWordWrap(true);
    notice->setGeometry(168, 78, 340, 80);

    lbl_http = new QLabel(qv::productHttp(), this);
    lbl_http->setGeometry(168, 170, 340, 20);
    lbl_email = new QLabel(qv::productEmail(), this);
    lbl_email->setGeometry(168, 194, 340, 20);
    for (QLabel* l : {lbl_http, lbl_email}) {
        l->setCursor(Qt::PointingHandCursor);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(pal);
        l->installEventFilter(this);
    }

    btn_ok = new QPushButton(QStringLiteral("确定"), this);
    btn_ok->setGeometry(418, 258, 90, 28);
    btn_ok->setDefault(true);
    connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfrm_About::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // With no desktop object the title stays empty.
    if (g_DeskTop) lbl_title->setText(g_DeskTop->GlobalParams.GetParam(QStringLiteral("Product")).toString());
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
}

bool Tfrm_About::eventFilter(QObject* watched, QEvent* e) {
    // A release on either link label opens it. The mail link gets the MailTo: prefix.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == lbl_http) qv::services().openUrl(QUrl(qv::productHttp()));
        if (watched == lbl_email) qv::services().openUrl(QUrl(QStringLiteral("MailTo:") + qv::productEmail()));
    }
    return QDialog::eventFilter(watched, e);
}
