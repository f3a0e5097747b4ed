/*
 * Attaches a LookupField as a child object of a lookup edit and handles the edit's key changes,
 * Enter searches, search button and optional default on entry through the LookupOps callbacks. A
 * valid key shows the referenced row's text from PropertyStr in the after-label, and no key shows
 * "请选择". A search that answers 1 sets the key and the shown text. SettleTyped searches once more
 * for text the operator typed but never settled. Exceptions from the callbacks are shown and
 * treated as failure instead of being thrown on.
 */
#include "sysmgmt/refdata/maintenance/lookupfield.h"

#include "controls/QvLookUpEdit.h"
#include "controls/xSPbPrc.h"
#include "core/records/QvParameters.h"
#include "core/records/variant.h"
#include "core/sql/dbguard.h"
#include "core/utl_public.h"

#include <QPointer>
#include <stdexcept>

namespace qv {

namespace {
const QString kChoose = QStringLiteral("请选择");
} // namespace

LookupField::LookupField(TQvCustomDBlookUpEdit* edit, LookupOps ops, std::function<QVariant()> env,
                         bool defaultOnEntry)
    : QObject(edit), edit_(edit), ops_(std::move(ops)), env_(std::move(env)) {
    // Enter hands its text to the search here; the edit does not press its
    // button itself.
    edit_->set_EnterAttr(false);
    edit_->set_CanNew(false);
    edit_->set_OnValueChanged([this](QObject*, const QVariant& key) { OnValueChanged(key); });
    edit_->set_OnCallByEnter([this](QObject*, const QString& text) { OnCallByEnter(text); });
    // The search button shows a magnifier, the hidden second button a file.
    const TGlyphKind glyphs[] = {gkSearch, gkFile};
    // The glyph array has two entries, so the loop stops at two buttons or at the edit's own
    // count, whichever is smaller.
    for (int i = 0; i < std::min(2, edit_->EditButtons()->Count()); ++i) {
        TEditButton* b = edit_->EditButtons()->GetItem(i);
        b->set_Style(ebsGlyph);
        b->set_GlyphKind(glyphs[i]);
    }
    if (edit_->EditButtons()->Count() > 0)
        edit_->EditButtons()->GetItem(0)->set_OnClick([this](QObject*, bool& handled) {
            handled = true;
            EditButtons0_OnClick();
        });
    if (defaultOnEntry) edit_->setOnEnter([this](QObject*) { OnEnter(); });
    // Only the operator's typing: texts the field is given settle nothing.
    connect(edit_, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

// The value's text is trimmed and then parsed, so " 12 " gives 12, and text that is not an integer
// throws with the field's label in the message.
int LookupField::FixedKey(const QVariant& value, const QString& label) {
    const QString text = VariantToText(value).trimmed();
    bool ok = false;
    const int key = text.toInt(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("'%1'不是有效的整数值(%2)").arg(text, label).toStdString());
    return key;
}

// The constructor parents the LookupField to the edit, so the control's direct child is the one to
// find; a null control gives null.
LookupField* LookupField::Of(QWidget* control) {
    return control ? control->findChild<LookupField*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void LookupField::Init(const QVariant& fixed) {
    edit_->AftLabel()->SetShowHint(true);
    if (edit_->EditButtons()->Count() > 1) edit_->EditButtons()->GetItem(1)->set_Visible(false);
    // An invalid fixed value leaves the field editable, while a valid one sets the key, disables
    // the edit and collapses the after-label to zero width.
    if (!fixed.isValid()) return;
    edit_->SetKeyValue(FixedKey(fixed, edit_->EditLabelCaption()));
    edit_->setEnabled(false);
    edit_->AftLabel()->SetWidth(0);
}

// Turns an exception from a callback into a shown failure and a false result.
bool LookupField::guarded(const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const std::exception& e) {
        qv::showFailure(e);
        return false;
    }
}

void LookupField::OnValueChanged(const QVariant& key) {
    // The edit also reports its text when it leaves the field; only the key
    // decides what the after-label shows.
    if (IsValueChange(edit_->GetKeyValue(), key)) return;
    typed_ = false;
    if (!key.isValid()) {
        edit_->AftLabel()->SetText(kChoose);
        return;
    }
    if (isEmptyValue(key) || VariantToText(key).trimmed() == QLatin1String("0")) {
        // A stored reference to nothing reads as nothing chosen.
        edit_->SetKeyValue(QVariant());
        return;
    }
    QString text;
    if (guarded([&] { ops_.PropertyStr(key, env_(), text); })) edit_->AftLabel()->SetText(text);
}

void LookupField::OnCallByEnter(const QString& text) {
    SearchText = text;
    EditButtons0_OnClick();
}

int LookupField::search(const QString& typed, bool settle) {
    TQvParameters params;
    params.SetParam(QStringLiteral("Pgmcaption"), QString(kChoose + edit_->EditLabelCaption()));
    for (const auto& [name, value] : ops_.SearchParams)
        params.SetParam(name, value);
    // Only a settling search carries kSettleEntry.
    if (settle) params.SetParam(QLatin1String(kSettleEntry), 1);
    QVariant result;
    // A search that throws returns 2. If the edit is destroyed during the search, its answer is
    // not applied.
    int r = 2;
    QPointer<TQvCustomDBlookUpEdit> alive(edit_);
    if (!guarded([&] { r = ops_.Search(env_(), typed, params.GetData(), result); })) return 2;
    if (!alive || r != 1) return r;
    TQvParameters answer;
    answer.SetData(result);
    edit_->SetKeyValue(answer.GetParam(QStringLiteral("rid")));
    edit_->SetDisplayValue(answer.GetParam(QStringLiteral("SearchValue")));
    // Once the key comes from the search, SettleTyped has nothing left to settle.
    typed_ = false;
    return r;
}

void LookupField::EditButtons0_OnClick() {
    const QString typed = SearchText;
    // Whatever happens, the next search starts from an empty text.
    SearchText.clear();
    search(typed, false);
}

bool LookupField::SettleTyped() {
    const QString typed = edit_->QueryCode();
    // Nothing to settle counts as settled: the text was not typed, it is blank, or the field is
    // disabled.
    if (!typed_ || typed.trimmed().isEmpty() || !edit_->isEnabled()) return true;
    QPointer<TQvCustomDBlookUpEdit> alive(edit_);
    const int r = search(typed, true);
    if (!alive) return false;
    if (r == 1) return true;
    // Only kNoRowMatches shows the hint. Any other failed result only puts focus back with the
    // cursor at the end of the text.
    if (r == kNoRowMatches)
        ShowHintBox(edit_, edit_->EditLabelCaption() + QStringLiteral("：找不到与“") + typed +
                               QStringLiteral("”相符的记录，请重新输入或选择！"));
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->setCursorPosition(int(edit_->text().size()));
    return false;
}

bool LookupField::Settle(QWidget* control) {
    LookupField* f = Of(control);
    // A control without a LookupField counts as settled.
    return !f || f->SettleTyped();
}

void LookupField::OnEnter() {
    // A default is asked for only when the field has no key yet. A failed call or an invalid rid
    // leaves the field empty.
    if (!ops_.Default || edit_->GetKeyValue().isValid()) return;
    QVariant rid;
    if (!guarded([&] { ops_.Default(env_(), rid); }) || !rid.isValid()) return;
    edit_->SetKeyValue(rid);
}

} // namespace qv
