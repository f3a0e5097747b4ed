/*
 * Tests the data-aware edit inside a dialog that holds three edits, scripted services and a
 * value-change handler on the first edit. Tests drive the edits with real keys, mouse events and
 * clipboard operations. They then check the caption label, colours, values and their change
 * reports, moves between fields, byte-length limits, Esc handling and mask translation. The
 * scripted services collect the messages the edits raise, so a test counts and reads them instead
 * of closing boxes. A few tests use a bare edit, or the helpers for data links, length limits and
 * masks, without the form.
 */
#include "controls/QvCustomDBEdit.h"
#include "controls/editmenu.h"
#include "controls/lengthlimit.h"
#include "controls/xSPbPrc.h"
#include "core/records/variant.h"
#include "core/ui/services.h"
#include "tests/controls/testform.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using qvtest::TestForm;

namespace {

// Edits are added in the order edtA, edtB, edtC, and the tab moves rely on this order. reported
// collects every value edtA reports, in order.
struct Form : ::testing::Test {
    qv::ScopedScriptedServices fake;
    TestForm form;
    TQvCustomDBEdit* a = form.add<TQvCustomDBEdit>(QStringLiteral("edtA"));
    TQvCustomDBEdit* b = form.add<TQvCustomDBEdit>(QStringLiteral("edtB"));
    TQvCustomDBEdit* c = form.add<TQvCustomDBEdit>(QStringLiteral("edtC"));
    QList<QVariant> reported;

    void SetUp() override {
        // Each report must come from edtA. The value it carries is appended so tests can count and
        // compare reports.
        a->set_OnValueChanged([this](QObject* sender, const QVariant& v) {
            EXPECT_EQ(sender, a);
            reported.append(v);
        });
        form.open();
    }
    void type(QWidget* w, const QString& text) { TestForm::type(w, text); }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }
};

} // namespace

// ---- caption label ---------------------------------------------------------------------

TEST_F(Form, CaptionLabelStandsBesideTheEditAndFollowsIt) {
    a->set_EditLabelCaption(QStringLiteral("客户名称"));
    TQvLabel* l = a->EditLabel();
    ASSERT_NE(l, nullptr);
    // The label is a child of the form, not of the edit, so it can sit outside the edit's own
    // area.
    EXPECT_EQ(l->parentWidget(), &form);
    EXPECT_TRUE(l->isVisible());
    // Left of the edit, 3 pixels away, vertically centred.
    EXPECT_EQ(l->geometry().right() + 1 + 3, a->x());
    EXPECT_EQ(l->y(), a->y() + (a->height() - l->height()) / 2);

    a->move(200, 100);
    // After a move, the label follows the edit and stays 3 pixels to its left.
    EXPECT_EQ(l->geometry().right() + 1 + 3, 200);

    struct Case {
        TLabelPosition pos;
        int spacing;
        QPoint expected;
    };
    const QRect r = a->geometry();
    const QSize s = l->size();
    // Each expected point comes from the edit's rectangle, the label's size and the spacing. Above
    // and below align the left edges; left and right centre the label vertically.
    const Case cases[] = {
        {lpAbove, 3, {r.left(), r.top() - s.height() - 3}},
        {lpBelow, 5, {r.left(), r.top() + r.height() + 5}},
        {lpLeft, 4, {r.left() - s.width() - 4, r.top() + (r.height() - s.height()) / 2}},
        {lpRight, 2, {r.left() + r.width() + 2, r.top() + (r.height() - s.height()) / 2}},
    };
    for (const Case& k : cases) {
        a->set_LabelSpacing(k.spacing);
        a->set_LabelPosition(k.pos);
        EXPECT_EQ(l->pos(), k.expected) << int(k.pos);
    }

    a->hide();
    EXPECT_FALSE(l->isVisible());
    a->show();
    a->setEnabled(false);
    // Disabling the edit disables its label too.
    EXPECT_FALSE(l->isEnabled());

    QPointer<TQvLabel> guard(l);
    delete a;
    a = nullptr;
    // Deleting the edit deletes its label as well, so the QPointer turns null.
    EXPECT_TRUE(guard.isNull());
}

TEST_F(Form, CaptionColourTellsWhetherTheFieldIsRequired) {
    auto colour = [](TQvCustomEdit* e) { return e->EditLabel()->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(a), QColor(Qt::black));
    a->set_Empty(true);
    // A field set Empty shows its caption in 0x008080, and a required field shows it in black.
    EXPECT_EQ(colour(a), QColor(0x00, 0x80, 0x80));
    a->set_Empty(false);
    EXPECT_EQ(colour(a), QColor(Qt::black));
}

TEST(CaptionLabel, StartsAsTheEditNameUntilAFormGivesACaption) {
    QWidget parent;
    TQvCustomDBEdit e(&parent);
    e.setObjectName(QStringLiteral("edt_hname"));
    // Until a caption is given, the label shows the object name. Once a caption is set, renaming
    // the edit leaves it alone.
    EXPECT_EQ(e.EditLabelCaption(), QStringLiteral("edt_hname"));
    e.set_EditLabelCaption(QStringLiteral("名称"));
    e.setObjectName(QStringLiteral("renamed"));
    EXPECT_EQ(e.EditLabelCaption(), QStringLiteral("名称"));
}

// ---- focus colour and stored defaults ----------------------------------------------------

// A disabled field looks locked whatever colour it was given, also after
// holding the focus colour; enabled again it shows that colour.
TEST_F(Form, DisabledFieldKeepsTheDisabledBackground) {
    const QColor locked = QApplication::palette(a).color(QPalette::Disabled, QPalette::Window);
    // The locked colour must differ from white, or the test could not tell the disabled background
    // from the colour that was set.
    ASSERT_NE(locked, QColor(Qt::white));
    a->SetColor(Qt::white);
    TestForm::focus(a);
    TestForm::focus(b);
    // a held the focus colour earlier and b holds it now. Both show the locked colour once
    // disabled.
    for (TQvCustomDBEdit* e : {a, b}) {
        e->setEnabled(false);
        EXPECT_EQ(e->palette().color(QPalette::Disabled, QPalette::Base), locked)
            << e->objectName().toStdString();
    }
    a->setEnabled(true);
    // Enabled again, a reports the colour it was given, not the locked one.
    EXPECT_EQ(a->Color(), QColor(Qt::white));
}

TEST_F(Form, FocusColourWhileInsideThenTheColourFromBefore) {
    TestForm::focus(c);
    // The colour is set while another field has the focus, so it is the colour a returns to after
    // leaving.
    a->SetColor(QColor(0xEE, 0xEE, 0xEE));
    TestForm::focus(a);
    EXPECT_EQ(a->Color(), QColor(0xA6, 0xCA, 0xF0));
    key(a, Qt::Key_Tab);
    EXPECT_EQ(TestForm::focused(), b);
    // Leaving restores the colour from before, and the next field takes the focus colour 0xA6CAF0.
    EXPECT_EQ(a->Color(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(b->Color(), QColor(0xA6, 0xCA, 0xF0));
}

TEST(PublishedProperties, FormsSetThemByNameAndTheStoredFocusDefaultLoadsAsSkyBlue) {
    QWidget parent;
    TQvCustomDBEdit e(&parent);
    // setProperty returns true only for declared properties. Each true result shows that a form
    // can set the property by its underscore name.
    EXPECT_TRUE(e.setProperty("_Empty", true));
    EXPECT_TRUE(e.Empty());
    EXPECT_TRUE(e.setProperty("_MustFull", true));
    EXPECT_TRUE(e.setProperty("_LabelSpacing", 7));
    EXPECT_EQ(e.LabelSpacing(), 7);
    EXPECT_TRUE(e.setProperty("_Prompt", QStringLiteral("abc")));
    EXPECT_EQ(e.Text(), QStringLiteral("abc"));
    EXPECT_TRUE(e.setProperty("_EditFocusColor", QColor(0xB1, 0xFE, 0xD6)));
    // A focus colour set by name comes back as 0xA6CAF0, not as the colour passed in. Only
    // set_EditFocusColor keeps the colour given.
    EXPECT_EQ(e.EditFocusColor(), QColor(0xA6, 0xCA, 0xF0));
    e.set_EditFocusColor(QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(e.EditFocusColor(), QColor(0x10, 0x20, 0x30));
    e.set_HelpStr(QStringLiteral("帮助"));
    EXPECT_EQ(e.toolTip(), QStringLiteral("帮助"));
    // A new edit is 189 pixels wide.
    EXPECT_EQ(e.width(), 189);
}

// ---- value core -------------------------------------------------------------------------------

TEST_F(Form, EmptyEditIsUnassignedNeverAnEmptyString) {
    EXPECT_FALSE(a->GetValue().isValid());
    a->SetValue(QStringLiteral("abc"));
    EXPECT_EQ(a->GetValue(), QVariant(QStringLiteral("abc")));
    // An empty string stores no value, so GetValue gives an invalid QVariant rather than an empty
    // QString.
    a->SetValue(QString());
    EXPECT_FALSE(a->GetValue().isValid());
    // qv::Null() empties the text and also reads back as unassigned.
    a->SetValue(qv::Null());
    EXPECT_TRUE(a->Text().isEmpty());
    EXPECT_FALSE(a->GetValue().isValid());
}

TEST_F(Form, ValueReportsFollowTheKindRule) {
    a->SetValue(QStringLiteral("A"));
    a->SetValue(QStringLiteral("B"));
    a->SetValue(QStringLiteral("B"));
    // A then B are two changes, but setting B again is not a change.
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[1], QVariant(QStringLiteral("B")));

    reported.clear();
    a->SetValue(1.5);
    a->SetValue(2.5);
    ASSERT_EQ(reported.size(), 1); // two floating values never count as a change
    // The held value stays 1.5 while the text shows 2.5. The second value is displayed but not
    // taken as a change.
    EXPECT_EQ(a->HeldValue(), QVariant(1.5));
    EXPECT_EQ(a->Text(), QStringLiteral("2.5"));

    reported.clear();
    a->SetValue(qv::Currency::fromString(QStringLiteral("12.5")).value().toDouble());
    a->SetValue(QVariant::fromValue(qv::Currency::fromRaw(1234500)));
    // A raw count of 1234500 shows as 123.45, that is, 1234500 / 10000.
    EXPECT_EQ(a->Text(), QStringLiteral("123.45"));
}

TEST_F(Form, IntegerValueReportsAgainAsTextWhenTheFieldIsLeft) {
    TestForm::focus(a);
    a->SetValue(5);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0], QVariant(5));
    key(a, Qt::Key_Tab);
    ASSERT_EQ(reported.size(), 2);
    // Leaving reports the value a second time, now as the text "5". Leaving again without a change
    // reports nothing.
    EXPECT_EQ(reported[1], QVariant(QStringLiteral("5")));
    TestForm::focus(a);
    key(a, Qt::Key_Tab);
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(Form, TypedTextIsTheValueAfterLeaving) {
    TestForm::focus(a);
    type(a, QStringLiteral("hello"));
    key(a, Qt::Key_Tab);
    EXPECT_EQ(a->GetValue(), QVariant(QStringLiteral("hello")));
    ASSERT_EQ(reported.size(), 1);
    // Without a data source, the committed text is stored in the data link itself.
    EXPECT_EQ(a->DataLink()->IndependentValue(), QVariant(QStringLiteral("hello")));
}

TEST_F(Form, ResetValuePutsTheDefaultBackAndEmptiesTheAfterLabel) {
    a->SetValue(QStringLiteral("x"));
    a->AftLabel()->SetText(QStringLiteral("名称"));
    // With no default set, ResetValue empties the text and clears the label after the edit.
    a->ResetValue();
    EXPECT_TRUE(a->Text().isEmpty());
    EXPECT_TRUE(a->AftLabel()->Text().isEmpty());
    a->set_DefaultValue(QStringLiteral("默认"));
    a->ResetValue();
    // Once a default is set, ResetValue puts that default back.
    EXPECT_EQ(a->Text(), QStringLiteral("默认"));
}

TEST_F(Form, CheckEmptyWarnsWithTheCaptionAndPutsTheFocusBack) {
    a->set_EditLabelCaption(QStringLiteral("合同编号"));
    TestForm::focus(b);
    EXPECT_FALSE(a->CheckEmpty());
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("合同编号：不允许为空！"));
    EXPECT_EQ(fake->messages[0].icon, qv::MsgIcon::Warning);
    // A failed check sends one warning, with the caption placed before the fixed text, and returns
    // the focus to the empty field.
    EXPECT_EQ(TestForm::focused(), a);

    a->SetValue(QStringLiteral(" ")); // not trimmed
    EXPECT_TRUE(a->CheckEmpty());
    a->SetValue(QVariant());
    a->set_Empty(true);
    EXPECT_TRUE(a->CheckEmpty());
    // Neither passing check added a message.
    EXPECT_EQ(fake->messages.size(), 1);
}

TEST_F(Form, UpdateDataHandlerMayTakeOverTheCommit) {
    int calls = 0;
    a->set_OnUpdateData([&](QObject* s, bool& handled) {
        EXPECT_EQ(s, a);
        ++calls;
        // Setting handled tells the edit that the handler took over the commit.
        handled = true;
    });
    a->set_Prompt(QStringLiteral("kept"));
    EXPECT_EQ(calls, 1);
    // Because the handler took over, the data link never received the prompt text.
    EXPECT_FALSE(a->DataLink()->IndependentValue().isValid());
    EXPECT_TRUE(reported.isEmpty()); // writing the text reports nothing
}

TEST(DataLink, WithoutADataSourceTheLinkHoldsItsOwnValue) {
    QWidget parent;
    TFieldDataLink link(&parent);
    // A link without a data source is independent, active and editable, and holds values itself.
    EXPECT_TRUE(link.DataIndependent());
    EXPECT_TRUE(link.Active());
    EXPECT_TRUE(link.CanModify());
    EXPECT_TRUE(link.Edit());
    link.SetValue(7);
    EXPECT_EQ(link.IndependentValue(), QVariant(7));

    TFieldDataLink ro(&parent);
    ro.SetReadOnly(true);
    // A read-only link refuses to enter editing.
    EXPECT_FALSE(ro.Edit());

    link.SetFieldName(QStringLiteral("rid"));
    EXPECT_FALSE(link.Active());
    // Naming a field while there is no data source deactivates the link and drops the value it
    // held.
    EXPECT_FALSE(link.IndependentValue().isValid());
}

// ---- keyboard moves ------------------------------------------------------------------------------

TEST_F(Form, EnterAndCtrlArrowsMoveBetweenFields) {
    struct Step {
        TQvCustomDBEdit* from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TQvCustomDBEdit* to;
    };
    // Return and keypad Enter move forward, Ctrl+Up moves back, Ctrl+Down moves forward, and
    // Backspace in an empty field moves back.
    const Step steps[] = {
        {a, Qt::Key_Return, Qt::NoModifier, b},    {b, Qt::Key_Enter, Qt::KeypadModifier, c},
        {c, Qt::Key_Up, Qt::ControlModifier, b},   {b, Qt::Key_Down, Qt::ControlModifier, c},
        {b, Qt::Key_Backspace, Qt::NoModifier, a},
    };
    for (const Step& s : steps) {
        TestForm::focus(s.from);
        key(s.from, s.key, s.mods);
        EXPECT_EQ(TestForm::focused(), s.to) << s.from->objectName().toStdString() << " key " << s.key;
    }
}

TEST_F(Form, BackspaceMovesBackOnlyFromAnEmptyFieldUnlessBackCtl) {
    b->SetValue(QStringLiteral("xy"));
    TestForm::focus(b);
    b->setCursorPosition(0);
    key(b, Qt::Key_Backspace);
    // With text present, Backspace at position 0 does not move back.
    EXPECT_EQ(TestForm::focused(), b);

    b->SetValue(QVariant());
    b->set_BackCtl(true);
    // BackCtl stops both Backspace and Ctrl+Up from moving back, even in an empty field.
    key(b, Qt::Key_Backspace);
    key(b, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(TestForm::focused(), b);
}

TEST_F(Form, EnterGoesToTheDialogOnlyWhenItHasADefaultButton) {
    auto* save = new QPushButton(QStringLiteral("保存"), &form);
    // With autoDefault off and no default set, the button is not the default, so Return moves to
    // the next field instead of clicking it.
    save->setAutoDefault(false);
    save->show();
    int clicks = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++clicks; });
    TestForm::focus(a);
    key(a, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(TestForm::focused(), b);

    save->setDefault(true);
    key(b, Qt::Key_Return);
    // Once the button is the dialog's default, Return clicks it.
    EXPECT_EQ(clicks, 1);
}

TEST_F(Form, MustFullRefusesAShortTextOnceAndKeepsTheFocus) {
    a->SetMaxLength(6);
    a->set_MustFull(true);
    TestForm::focus(a);
    type(a, QStringLiteral("12345"));
    key(a, Qt::Key_Return); // Enter never leaves a short field
    EXPECT_EQ(TestForm::focused(), a);
    EXPECT_TRUE(fake->messages.isEmpty());

    key(a, Qt::Key_Tab);
    ASSERT_EQ(fake->messages.size(), 1);
    EXPECT_EQ(fake->messages[0].text, QStringLiteral("请输入完整的数据！"));
    EXPECT_EQ(fake->messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(TestForm::focused(), a);
    // The refused Tab leaves the caret after the five typed characters, and the field keeps the
    // focus colour.
    EXPECT_EQ(a->cursorPosition(), 5);
    EXPECT_EQ(a->Color(), QColor(0xA6, 0xCA, 0xF0));

    type(a, QStringLiteral("6"));
    key(a, Qt::Key_Return); // full, but _FullCtl is off: Enter still stays
    EXPECT_EQ(TestForm::focused(), a);
    key(a, Qt::Key_Tab);
    EXPECT_EQ(fake->messages.size(), 1);
    // Now that the field is full, Tab leaves without a new message and the colour returns to
    // white.
    EXPECT_EQ(TestForm::focused(), b);
    EXPECT_EQ(a->Color(), QColor(Qt::white));

    a->SetValue(QVariant()); // the check does not look at _Empty
    a->set_Empty(true);
    TestForm::focus(a);
    key(a, Qt::Key_Tab);
    // An empty field with Empty set is still too short for MustFull, so a second message appears.
    EXPECT_EQ(fake->messages.size(), 2);
}

TEST_F(Form, FullCtlMovesOnWithTheFirstKeyAfterTheFieldIsFull) {
    a->SetMaxLength(3);
    a->set_FullCtl(true);
    TestForm::focus(a);
    type(a, QStringLiteral("abc"));
    EXPECT_EQ(TestForm::focused(), a);
    type(a, QStringLiteral("d"));
    // The first key after three characters moves the focus to edtB. That key is typed into neither
    // field.
    EXPECT_EQ(TestForm::focused(), b);
    EXPECT_EQ(a->Text(), QStringLiteral("abc"));
    EXPECT_TRUE(b->Text().isEmpty());
}

TEST_F(Form, MaxLengthCountsGbkBytes) {
    a->SetMaxLength(5);
    TestForm::focus(a);
    type(a, QStringLiteral("中文a中"));
    // Each Chinese character counts 2 bytes and 'a' counts 1, so 中文a is 5 bytes. The last 中 would
    // make 7, so it is dropped.
    EXPECT_EQ(a->Text(), QStringLiteral("中文a"));
    a->SetValue(QStringLiteral("长文本不会被截断"));
    // Text set by the program is not cut to the limit.
    EXPECT_EQ(a->Text(), QStringLiteral("长文本不会被截断"));
    a->setCursorPosition(int(a->text().size()));
    key(a, Qt::Key_Backspace); // the operator may still shorten it
    EXPECT_EQ(a->Text(), QStringLiteral("长文本不会被截"));
}

// A paste past the limit goes in as far as the limit, with a tip that says
// it was cut; a key at the limit goes nowhere and the tip says so. The
// program's text is never cut, focused or not.
TEST_F(Form, APastePastTheLimitIsCutThereWithATip) {
    a->SetMaxLength(8);
    TestForm::focus(a);
    type(a, QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("中文字符串"));
    a->setCursorPosition(1);
    key(a, Qt::Key_V, Qt::ControlModifier);
    // With ab taking 2 bytes and the caret at 1, 6 bytes are free. 中文字 fits and 符串 is dropped,
    // leaving the caret at 4.
    EXPECT_EQ(a->Text(), QStringLiteral("a中文字b"));
    EXPECT_EQ(a->cursorPosition(), 4);
    EXPECT_EQ(QToolTip::text(), qv::lengthLimitText(8, true));
    QToolTip::hideText();
    type(a, QStringLiteral("x"));
    EXPECT_EQ(a->Text(), QStringLiteral("a中文字b"));
    // At the limit, a typed x is refused and the tip uses the not-cut wording.
    EXPECT_EQ(QToolTip::text(), qv::lengthLimitText(8, false));
    a->SetValue(QStringLiteral("程序放入的长文本"));
    EXPECT_EQ(a->Text(), QStringLiteral("程序放入的长文本"));
}

// The menu's paste, the middle button's paste of the selection and a drop
// are the operator's as much as Ctrl+V: each is cut at the limit with the tip.
TEST_F(Form, EveryWayOfPastingIsCutAtTheLimitWithATip) {
    struct Way {
        const char* what;
        std::function<void(QLineEdit*, const QString&)> paste;
        bool selection = false; // needs a platform with a selection to paste (X11)
    };
    const std::vector<Way> ways = {
        {"the context menu",
         [](QLineEdit* e, const QString& text) {
             QApplication::clipboard()->setText(text);
             // A mouse context-menu event opens the edit's menu, which becomes the active popup.
             QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
             QApplication::sendEvent(e, &menuEvent);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             QAction* paste = qv::standardEditAction(menu, qv::EditAction::Paste);
             ASSERT_NE(paste, nullptr);
             menu->close();
             paste->trigger();
         }},
        {"the middle button",
         [](QLineEdit* e, const QString& text) {
             QApplication::clipboard()->setText(text, QClipboard::Selection);
             // A middle click near the right end pastes the selection after ab.
             QTest::mouseClick(e, Qt::MiddleButton, Qt::NoModifier, QPoint(e->width() - 2, 5));
         },
         true},
        {"a drop",
         [](QLineEdit* e, const QString& text) {
             QMimeData data;
             data.setText(text);
             // The drop point lies at the right end, so the text goes in after ab.
             const QPointF at(e->width() - 2, 5);
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(e, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(e, &drop);
         }},
    };
    a->SetMaxLength(8);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Platforms without a selection clipboard skip the middle-button way.
        if (way.selection && !QApplication::clipboard()->supportsSelection()) continue;
        a->clear();
        TestForm::focus(a);
        type(a, QStringLiteral("ab"));
        QToolTip::hideText();
        way.paste(a, QStringLiteral("中文字符串"));
        // Each way gives the same cut as Ctrl+V: 2 bytes of ab plus 6 bytes of 中文字 reach the limit
        // of 8.
        EXPECT_EQ(a->Text(), QStringLiteral("ab中文字"));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), qv::lengthLimitText(8, true));
    }
}

// What an edit keeps of an operator's change past a byte limit.
TEST(LengthLimit, CutsWhatWasPutInWhereTheLimitFalls) {
    struct Case {
        const char* what;
        QString before, after;
        int limit;
        std::optional<QString> text;
        int cursor;
        bool cut;
    };
    // The cursor is the position after the kept part of the insertion. Over a selection, a and b
    // take 2 bytes, leaving 4 for 中文. When none of the insertion can be kept, there is no result.
    // For example, abc中 at limit 4 would need 5 bytes.
    const Case cases[] = {
        {"typed within the limit", "ab", "abc", 4, QStringLiteral("abc"), 3, false},
        {"pasted at the end, cut", "ab", "ab中文字", 6, QStringLiteral("ab中文"), 4, true},
        {"pasted in the middle, cut", "ab", "a中文字b", 6, QStringLiteral("a中文b"), 3, true},
        {"pasted over a selection", "a1234b", "a中文字b", 6, QStringLiteral("a中文b"), 3, true},
        {"a double-byte character never halved", "abc", "abc中", 4, std::nullopt, 0, false},
        {"nothing fits", "中文", "中文a", 4, std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<qv::LimitedEdit> got = qv::limitEdit(c.before, c.after, c.limit);
        ASSERT_EQ(got.has_value(), c.text.has_value());
        if (!got) continue;
        EXPECT_EQ(got->text, *c.text);
        EXPECT_EQ(got->cursor, c.cursor);
        EXPECT_EQ(got->cut, c.cut);
    }
}

TEST_F(Form, EscRestoresTheCommittedTextAndOnlyThenKeepsTheKey) {
    int rejected = 0;
    QObject::connect(&form, &QDialog::rejected, [&] { ++rejected; });
    a->SetValue(QStringLiteral("saved"));
    TestForm::focus(a);
    a->setCursorPosition(5);
    type(a, QStringLiteral("XYZ"));
    key(a, Qt::Key_Escape);
    // The first Esc puts back the committed text, selects all of it and keeps the key from the
    // form.
    EXPECT_EQ(a->Text(), QStringLiteral("saved"));
    EXPECT_EQ(a->selectedText(), QStringLiteral("saved"));
    EXPECT_EQ(TestForm::focused(), a);
    EXPECT_EQ(rejected, 0);

    key(a, Qt::Key_Escape); // nothing changed: the form handles it
    EXPECT_EQ(rejected, 1);
}

// A real message box takes the activation from the form and gives it back;
// the field must not count that as leaving and entering again.
namespace {
class ActivatingServices : public qv::ScriptedServices {
public:
    // Shows and activates a separate window, then gives the activation back to the message's
    // owner. Events are pumped after each step, so the focus changes reach the form before the
    // scripted answer is returned.
    int messageBox(const qv::MessageRequest& r) override {
        QWidget box;
        box.resize(100, 50);
        box.show();
        QApplication::setActiveWindow(&box);
        QApplication::processEvents();
        box.hide();
        if (r.owner) QApplication::setActiveWindow(r.owner);
        QApplication::processEvents();
        return ScriptedServices::messageBox(r);
    }
};
} // namespace

TEST(FocusGuard, AMessageBoxOpeningDoesNotRunTheExitChecksAgain) {
    // The unique_ptr passed to installServices takes ownership. The raw pointer is kept only to
    // read the recorded messages.
    auto* svc = new ActivatingServices;
    auto previous = qv::installServices(std::unique_ptr<qv::UiService>(svc));
    {
        TestForm form;
        auto* a = form.add<TQvCustomDBEdit>(QStringLiteral("a"));
        auto* b = form.add<TQvCustomDBEdit>(QStringLiteral("b"));
        b->SetMaxLength(4);
        b->set_MustFull(true); // b would refuse to be left empty as well
        a->SetMaxLength(4);
        a->set_MustFull(true);
        int exits = 0, enters = 0;
        a->setOnExit([&](QObject*) { ++exits; });
        a->setOnEnter([&](QObject*) { ++enters; });
        form.open();
        TestForm::focus(a);
        EXPECT_EQ(enters, 1);
        QTest::keyClicks(a, QStringLiteral("12"));
        QTest::keyClick(a, Qt::Key_Tab);
        EXPECT_EQ(svc->messages.size(), 1);
        // The refused exit ran once, and the returning activation did not count as a new entry.
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(QApplication::focusWidget(), a);
        // The field still shows the focus colour after the box closes.
        EXPECT_EQ(a->Color(), QColor(0xA6, 0xCA, 0xF0));

        QTest::keyClicks(a, QStringLiteral("34"));
        QTest::keyClick(a, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), b);
        // Completed to four characters, the field is left without a further message, and its
        // colour returns to white.
        EXPECT_EQ(svc->messages.size(), 1);
        EXPECT_EQ(a->Color(), QColor(Qt::white));
    }
    qv::installServices(std::move(previous));
}

// ---- mask edit ------------------------------------------------------------------------------------

TEST(MaskEdit, TranslatesTheMaskSyntax) {
    struct Case {
        const char* mask;
        const char* qt;
        bool save;
        const char* kinds;
    };
    // In these cases, 9 becomes 0, 0 becomes 9, '/' becomes '-', L becomes A and c becomes x. A ;0
    // field clears saveLiterals, while ;1 or no field sets it. kinds has one letter per position:
    // L for a literal, R for 0 and L, and O for 9 and c.
    const Case cases[] = {
        {"!9999/99/99;1; ", "0000-00-00; ", true, "OOOOLOOLOO"},
        {"!99:99:99;1; ", "00:00:00; ", true, "OOLOOLOO"},
        {"000-LL;0;_", "999-AA;_", false, "RRRLRR"},
        {"\\A>cc", "\\A>xx;_", true, "LOO"},
    };
    for (const Case& k : cases) {
        const auto t = TQvCustomMaskEdit::TranslateMask(QString::fromUtf8(k.mask));
        EXPECT_EQ(t.qtMask, QString::fromUtf8(k.qt)) << k.mask;
        EXPECT_EQ(t.saveLiterals, k.save) << k.mask;
        EXPECT_EQ(t.kinds, QString::fromUtf8(k.kinds)) << k.mask;
    }
}

TEST_F(Form, MaskedFieldLeftIncompleteRaisesTheMaskError) {
    a->set_EditMask(QStringLiteral("000;1;_"));
    // The mask's three positions set the maximum length to 3.
    EXPECT_EQ(a->MaxLength(), 3);
    TestForm::focus(c);
    TestForm::focus(a);
    type(a, QStringLiteral("12"));
    key(a, Qt::Key_Tab);
    // Leaving with two of the three digits shows the mask error, keeps the focus on the field and
    // selects the whole text.
    ASSERT_FALSE(fake->messages.isEmpty());
    EXPECT_EQ(fake->messages.last().text,
              QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    EXPECT_EQ(TestForm::focused(), a);
    EXPECT_EQ(a->selectedText(), QStringLiteral("12_")); // whole text selected for retyping
    type(a, QStringLiteral("123"));
    key(a, Qt::Key_Tab);
    EXPECT_EQ(TestForm::focused(), b);
    // Literals are saved (;1), but this mask has none, so the value is just 123.
    EXPECT_EQ(a->GetValue(), QVariant(QStringLiteral("123")));
}
