/*
 * Tests the shared helper functions: message-box captions and flag words, the boxes shown through
 * the service layer, trimming and splitting text, and copying bytes between variants and streams.
 * Most box tests install a ScopedScriptedServices fake for a single case, script its answers, call
 * the helper, and then check both the returned answer and the one box the fake recorded. The
 * cursor and input-box tests drive the real QtServices instead. They use a zero-interval timer
 * that fires once the modal dialog's own event loop runs, then answer whichever dialog is visible.
 */
#include "core/records/variant.h"
#include "core/utl_public.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Expected look of a recorded box; the text is passed to expectBox separately because the cases in
// a table share one text.
struct ShownBox {
    QString caption;
    MsgIcon icon;
    DlgButtons buttons;
};

// Compares every field of a box the fake recorded, so a helper that gets the answer right but
// shows the wrong icon or buttons still fails.
void expectBox(const ScriptedServices::Shown& shown, const ShownBox& want, const QString& text) {
    EXPECT_EQ(shown.caption, want.caption);
    EXPECT_EQ(shown.text, text);
    EXPECT_EQ(shown.icon, want.icon);
    EXPECT_EQ(shown.buttons, want.buttons);
}

} // namespace

// ---- message boxes ------------------------------------------------------------------

TEST(MessageBoxes, CaptionByKind) {
    // Kinds 0 to 5 each have their own caption, and any other byte falls back to the prompt
    // caption. Kind 129 gets the fallback caption even though its low seven bits are 1, so the
    // caption looks at the whole byte, unlike MsgFlags.
    const struct {
        int kind;
        const char* caption;
    } cases[] = {{0, "警告!"}, {1, "错误!"}, {2, "信息!"}, {3, "确认!"},
                 {4, "定制"},  {5, "提示!"}, {7, "提示!"}, {129, "提示!"}};
    for (const auto& c : cases)
        EXPECT_EQ(MsgCaption(std::uint8_t(c.kind)), QString::fromUtf8(c.caption)) << c.kind;
}

// The flag word is an icon value plus a button layout value; the table in
// InfoBoxFollowsTheFlagWord shows 16, 32, 48 and 64 as the icons and 0 to 5 as the layouts. Worked
// case: kind 131 keeps 3 in its low seven bits, which gives 32, and Yes+No adds 4, so the result
// is 36.
TEST(MessageBoxes, FlagWordFromKindAndButtons) {
    const struct {
        int kind;
        DlgButtons buttons;
        int flags;
    } cases[] = {
        {7, mbOK, 48},
        {2, mbYes | mbNo, 68},
        {3, mbYes | mbNo | mbCancel, 35},
        {1, mbOK, 16},
        {0, mbOK | mbCancel, 49},
        {4, mbAbort | mbRetry | mbIgnore, 50},
        // Rules apply in order: OK+Cancel wins over Yes+No+Cancel.
        {2, mbYes | mbNo | mbCancel | mbOK, 65},
        {3, mbYes | mbNo | mbOK, 36},
        // Abort and Retry without Ignore are no layout of their own: a plain OK box.
        {4, mbAbort | mbRetry, 48},
        {2, 0, 64},
        // Only the low seven bits of the kind choose the icon.
        {129, mbOK, 16},
        {131, mbYes | mbNo, 36},
    };
    // The kind and buttons are streamed after a failure so the message names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(MsgFlags(std::uint8_t(c.kind), c.buttons), c.flags) << c.kind << " " << c.buttons;
}

// Each row is checked against both AppMessageBox and ApiMessageBox, so the two must stay
// identical. The kind-9 row shows an unknown kind getting the fallback caption and the warning
// icon, and its unsupported Abort+Retry set shrinks to a lone OK.
TEST(MessageBoxes, KindBoxesShowCaptionIconButtonsAndReturnTheAnswer) {
    const struct {
        int kind;
        DlgButtons buttons;
        ShownBox shown;
        int answer;
    } cases[] = {
        {1, mbOK, {"错误!", MsgIcon::Critical, mbOK}, IdOk},
        {2, mbOK, {"信息!", MsgIcon::Information, mbOK}, IdOk},
        {3, mbYes | mbNo, {"确认!", MsgIcon::Question, mbYes | mbNo}, IdNo},
        {3, mbYes | mbNo | mbCancel, {"确认!", MsgIcon::Question, mbYes | mbNo | mbCancel}, IdCancel},
        {0, mbOK | mbCancel, {"警告!", MsgIcon::Warning, mbOK | mbCancel}, IdCancel},
        {4, mbAbort | mbRetry | mbIgnore, {"定制", MsgIcon::Warning, mbAbort | mbRetry | mbIgnore}, IdRetry},
        {9, mbAbort | mbRetry, {"提示!", MsgIcon::Warning, mbOK}, IdOk},
    };
    using Box = int (*)(const QString&, std::uint8_t, TMsgDlgButtons);
    // A fresh fake for each pair keeps one case's recorded boxes and unused answers from leaking
    // into the next.
    for (Box box : {Box(&AppMessageBox), Box(&ApiMessageBox)}) {
        for (const auto& c : cases) {
            ScopedScriptedServices fake;
            fake->answers = {c.answer};
            EXPECT_EQ(box(QStringLiteral("请确认退出Vemra合同软件!"), std::uint8_t(c.kind), c.buttons),
                      c.answer);
            // ASSERT rather than EXPECT, because first() on an empty list must not be reached.
            ASSERT_EQ(fake->messages.size(), 1);
            expectBox(fake->messages.first(), c.shown, QStringLiteral("请确认退出Vemra合同软件!"));
        }
    }
}

// ShowInfo always captions its box "信息". The icon comes from the multiple of 16 in the word and
// the buttons from the rest, so 1 gives no icon with OK+Cancel, and 16 + 4 gives Critical with
// Yes+No.
TEST(MessageBoxes, InfoBoxFollowsTheFlagWord) {
    const struct {
        int flags;
        MsgIcon icon;
        DlgButtons buttons;
        int answer;
    } cases[] = {
        {64, MsgIcon::Information, mbOK, IdOk},
        {49, MsgIcon::Warning, mbOK | mbCancel, IdCancel},
        {48, MsgIcon::Warning, mbOK, IdOk},
        {1, MsgIcon::None, mbOK | mbCancel, IdOk},
        {16 + 4, MsgIcon::Critical, mbYes | mbNo, IdYes},
        {32 + 3, MsgIcon::Question, mbYes | mbNo | mbCancel, IdNo},
        {2, MsgIcon::None, mbAbort | mbRetry | mbIgnore, IdIgnore},
        {5, MsgIcon::None, mbRetry | mbCancel, IdRetry},
    };
    for (const auto& c : cases) {
        ScopedScriptedServices fake;
        fake->answers = {c.answer};
        EXPECT_EQ(ShowInfo(QStringLiteral("数据导入完毕"), c.flags), c.answer) << c.flags;
        ASSERT_EQ(fake->messages.size(), 1);
        expectBox(fake->messages.first(), {QStringLiteral("信息"), c.icon, c.buttons},
                  QStringLiteral("数据导入完毕"));
    }
}

// Only mtCustom uses the application display name as its caption; the other types have fixed
// captions.
TEST(MessageBoxes, MessageDialogByType) {
    const QString oldName = QGuiApplication::applicationDisplayName();
    // Set so the mtCustom row has a known caption; the old name is put back at the end so later
    // tests see it unchanged.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vemra合同管理"));
    const struct {
        TMsgDlgType type;
        DlgButtons buttons;
        ShownBox shown;
        int answer;
    } cases[] = {
        {mtInformation, mbOK, {"信息", MsgIcon::Information, mbOK}, IdOk},
        {mtWarning, mbYes | mbNo, {"警告", MsgIcon::Warning, mbYes | mbNo}, IdNo},
        {mtError, mbAbort | mbIgnore, {"错误", MsgIcon::Critical, mbAbort | mbIgnore}, IdIgnore},
        {mtConfirmation,
         mbYes | mbNo | mbCancel,
         {"确认", MsgIcon::Question, mbYes | mbNo | mbCancel},
         IdCancel},
        {mtCustom, mbOK | mbCancel, {"Vemra合同管理", MsgIcon::None, mbOK | mbCancel}, IdOk},
    };
    for (const auto& c : cases) {
        ScopedScriptedServices fake;
        fake->answers = {c.answer};
        EXPECT_EQ(ShowMessageDlg(QStringLiteral("登录名不存在"), c.buttons, c.type), c.answer);
        ASSERT_EQ(fake->messages.size(), 1);
        expectBox(fake->messages.first(), c.shown, QStringLiteral("登录名不存在"));
    }
    QGuiApplication::setApplicationDisplayName(oldName);
}

// While a wait cursor is pushed, the real box must show the arrow for as long as it is open, then
// leave the wait cursor in place again afterwards.
TEST(MessageBoxes, TheQtBoxShowsTheArrowDuringAStepWithTheHourglass) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Qt::CursorShape during = Qt::WaitCursor;
    // Answers the box as soon as it is up.
    QTimer answer;
    // The timer can fire again while the box is still being built, so invisible or non-box windows
    // are skipped until the real box appears.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // Stopping first makes sure the box is answered only once.
            answer.stop();
            during = QApplication::overrideCursor()->shape();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(0);
    QtServices real;
    const MessageRequest request{QStringLiteral("信息!"), QStringLiteral("[合同] 功能未注册!"), MsgIcon::Information,
                                 mbOK};
    EXPECT_EQ(real.messageBox(request), int(IdOk));
    EXPECT_EQ(during, Qt::ArrowCursor);
    // Only the test's own wait cursor may remain, so the arrow that messageBox pushed must have
    // been popped again.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    // After the test pops its own cursor the stack is empty, which proves messageBox pushed and
    // popped in equal numbers.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- text helpers ---------------------------------------------------------------------

TEST(TextHelpers, TrimDropsCodesUpTo32AtBothEnds) {
    // Non-string values are converted before trimming (42 gives "42"), and both Null() and an
    // invalid QVariant give empty text.
    const struct {
        QVariant in;
        QString out;
    } cases[] = {
        {QStringLiteral(" \t abc d \r\n"), QStringLiteral("abc d")},
        {QString(QString(QChar(1)) + QStringLiteral("x") + QChar(31) + QChar(0)), QStringLiteral("x")},
        // Only codes 0 to 32 count: the ideographic space stays.
        {QStringLiteral("\u3000合同 "), QStringLiteral("\u3000合同")},
        {QStringLiteral("   "), QStringLiteral("")},
        {QVariant(42), QStringLiteral("42")},
        {Null(), QStringLiteral("")},
        {QVariant(), QStringLiteral("")},
    };
    // Every case, including the all-blank one, must produce a non-null string.
    for (const auto& c : cases) {
        const QString got = VarToTrimStr(c.in);
        EXPECT_EQ(got, c.out);
        // Empty text must stay a real empty string (a null QString binds as NULL).
        EXPECT_FALSE(got.isNull());
    }
}

// The clause is matched without regard to case, as the lowercase "initial catalog" row shows. It
// is cut out through its value, and the semicolons around it are left in place, so a middle clause
// leaves ";;". A string without the clause comes back unchanged.
TEST(TextHelpers, RemoveInitialCatalog) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Provider=QPSQL;Password=pw;Persist Security Info=False;User ID=sa;Initial Catalog=qvipact;Data "
         "Source=db1:5433",
         "Provider=QPSQL;Password=pw;Persist Security Info=False;User ID=sa;;Data Source=db1:5433"},
        // The clause last: the ";" in front of it and a second one.
        {"Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;initial catalog=qvipact",
         "Provider=QPSQL;Integrated Security=SSPI;Persist Security Info=False;;"},
        {"Provider=QSQLITE;Data Source=/opt/v/Console/inidb/qvipact.db;Persist Security Info=False;",
         "Provider=QSQLITE;Data Source=/opt/v/Console/inidb/qvipact.db;Persist Security Info=False;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveInitialCatalog(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

// Only the first exact match changes: "ABC" is skipped when searching for "abc". An empty search
// text, or one that is not found, returns the input unchanged.
TEST(TextHelpers, ReplaceFirstIsCaseSensitiveAndReplacesOnce) {
    EXPECT_EQ(
        ReplaceFirst(QStringLiteral("where 1=1 @and a @and b"), QStringLiteral("@and"), QStringLiteral("")),
        QStringLiteral("where 1=1  a @and b"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("ABC abc abc"), QStringLiteral("abc"), QStringLiteral("x")),
              QStringLiteral("ABC x abc"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("x")),
              QStringLiteral("ABC"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("ABC"), QStringLiteral(""), QStringLiteral("x")),
              QStringLiteral("ABC"));
}

// Text without an underscore comes back whole; a trailing underscore gives empty text.
TEST(TextHelpers, TextAfterLastUnderscore) {
    EXPECT_EQ(TextAfterLastUnderscore(QStringLiteral("frm_ht_company_mtn")), QStringLiteral("mtn"));
    EXPECT_EQ(TextAfterLastUnderscore(QStringLiteral("sm_datadic_desc_rid")), QStringLiteral("rid"));
    EXPECT_EQ(TextAfterLastUnderscore(QStringLiteral("合同")), QStringLiteral("合同"));
    EXPECT_EQ(TextAfterLastUnderscore(QStringLiteral("abc_")), QStringLiteral(""));
}

// Empty text has zero parts, but each separator adds one, so "a;;b" has 3 parts and "a;" has 2,
// the last of them empty.
TEST(TextHelpers, PiecesBetweenSeparators) {
    const QChar sep(';');
    EXPECT_EQ(PartCount(QStringLiteral(""), sep), 0);
    EXPECT_EQ(PartCount(QStringLiteral("abc"), sep), 1);
    EXPECT_EQ(PartCount(QStringLiteral("a;;b"), sep), 3);
    EXPECT_EQ(PartCount(QStringLiteral("a;"), sep), 2);

    const QString s = QStringLiteral("create a;;create b");
    EXPECT_EQ(GetPart(s, sep, 0), QStringLiteral("create a"));
    // An empty piece between two separators must still be a non-null string.
    EXPECT_EQ(GetPart(s, sep, 1), QStringLiteral(""));
    EXPECT_FALSE(GetPart(s, sep, 1).isNull());
    EXPECT_EQ(GetPart(s, sep, 2), QStringLiteral("create b"));
    // Indexes past the end, and negative ones, give empty text rather than failing.
    EXPECT_EQ(GetPart(s, sep, 3), QStringLiteral(""));
    EXPECT_EQ(GetPart(s, sep, -1), QStringLiteral(""));
    EXPECT_EQ(GetPart(QStringLiteral("a;"), sep, 1), QStringLiteral(""));
}

// ---- byte arrays and streams --------------------------------------------------------

TEST(ByteArrays, StreamToBytesReadsTheWholeStreamFromTheStart) {
    // The explicit length of 8 keeps the leading NUL byte; without it the array would stop at the
    // first zero byte.
    const QByteArray data("\x00\xFF\x7F"
                          "abc\r\n",
                          8);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadWrite);
    // Seeking to the middle checks that StreamToVarBytes rewinds before reading, since all 8 bytes
    // must come back.
    buffer.seek(5);
    const QVariant v = StreamToVarBytes(buffer);
    EXPECT_EQ(v.metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(v.toByteArray(), data);
}

// The bytes go in at the current position, which here appends after "HEAD", and the stream is left
// at position 0 for its next reader.
TEST(ByteArrays, BytesToStreamWritesAtThePositionAndRewinds) {
    QBuffer buffer;
    buffer.setData("HEAD");
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(4);
    VarBytesToStream(QVariant(QByteArray("\x00tail", 5)), buffer);
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(buffer.data(), QByteArray("HEAD\x00tail", 9));

    // Anything but a byte array writes nothing.
    buffer.seek(2);
    // A non-byte-array value still rewinds the stream (from 2 to 0), but the data keeps its 9
    // bytes.
    VarBytesToStream(QVariant(), buffer);
    EXPECT_EQ(buffer.pos(), 0);
    EXPECT_EQ(buffer.data().size(), 9);
}

// ---- input box, All button and chosen filter ------------------------------------------

TEST(Services, TheQtInputBoxReturnsTheTypedTextOrCancels) {
    // Runs once accepting and once rejecting, so both the return value and whether value is
    // overwritten are covered.
    for (const bool accept : {true, false}) {
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QInputDialog*>(w);
                if (!box || !box->isVisible()) continue;
                answer.stop();
                box->setTextValue(QStringLiteral("合同"));
                accept ? box->accept() : box->reject();
            }
        });
        answer.start(0);
        QtServices real;
        QString value = QStringLiteral("kept");
        // Accepting returns true and stores the typed text; rejecting returns false and leaves the
        // caller's "kept" untouched.
        EXPECT_EQ(real.inputText({QStringLiteral("新增文档分类"), QStringLiteral("请输入名称:"), {}, nullptr}, value),
                  accept);
        EXPECT_EQ(value, accept ? QStringLiteral("合同") : QStringLiteral("kept"));
    }
}

// Scripted inputs are used in order: a null QString means cancel, and once the queue is empty
// further calls also cancel. Every call is recorded, answered or not, so three requests are
// counted.
TEST(Services, TheScriptedFakeAnswersInputsFiltersAndAll) {
    ScopedScriptedServices fake;
    fake->inputAnswers = {QStringLiteral("abc"), QString()};
    QString value;
    // The first answer is consumed here and written to value.
    EXPECT_TRUE(services().inputText({QStringLiteral("c"), QStringLiteral("p"), {}, nullptr}, value));
    EXPECT_EQ(value, QStringLiteral("abc"));
    EXPECT_FALSE(services().inputText({QStringLiteral("c"), QStringLiteral("p"), {}, nullptr}, value));
    EXPECT_FALSE(services().inputText({QStringLiteral("c"), QStringLiteral("p"), {}, nullptr}, value));
    // The two cancels left value as the first answer set it.
    EXPECT_EQ(value, QStringLiteral("abc"));
    EXPECT_EQ(fake->inputRequests.size(), 3);

    fake->fileAnswers = {QStringLiteral("/tmp/a")};
    fake->filterAnswers = {QStringLiteral("文本文件(*.txt)")};
    QString filter;
    FileRequest request;
    // The fake writes the scripted filter through this pointer, so the caller receives the chosen
    // filter next to the returned path.
    request.selectedFilter = &filter;
    EXPECT_EQ(services().saveFileName(request), QStringLiteral("/tmp/a"));
    EXPECT_EQ(filter, QStringLiteral("文本文件(*.txt)"));

    // No answer is scripted here, yet a Question box with mbAll still returns IdAll.
    EXPECT_EQ(services().messageBox({QStringLiteral("c"), QStringLiteral("t"), MsgIcon::Question, mbAll}), int(IdAll));
}
