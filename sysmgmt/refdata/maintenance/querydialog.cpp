/*
 * Runs a table's combined-query dialog. BindForm collects the form's fields and buttons. Init
 * loads the three bags, lets CreateHelpers bind the lookup fields, then applies the fixed values
 * and makes every field optional. On OK, btn_okClick first settles any lookup text typed without
 * Enter, then copies each field's value into RetParams. RunQueryDialog wraps Init and exec and
 * reports Ret.
 */
#include "sysmgmt/refdata/maintenance/querydialog.h"

#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/sql/dbguard.h"
#include "core/ui/QvForm.h"
#include "core/utl_public.h"

#include <QKeyEvent>
#include <QPushButton>

TQvQueryDialog::TQvQueryDialog(QWidget* owner, const qv::TableDesc& table)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      table_(table) {}

TQvQueryDialog::~TQvQueryDialog() = default;

void TQvQueryDialog::BindForm() {
    // The form's size is the dialog's: it cannot be resized.
    setFixedSize(size());
    fields_ = qv::findFormFields(this);
    qv::evenFieldHeights(fields_);
    btnOk_ = findChild<QPushButton*>(QStringLiteral("btn_ok"));
    btnCancel_ = findChild<QPushButton*>(QStringLiteral("btn_cancel"));
    if (btnOk_) connect(btnOk_, &QPushButton::clicked, this, &TQvQueryDialog::btn_okClick);
    if (btnCancel_) connect(btnCancel_, &QPushButton::clicked, this, &TQvQueryDialog::btn_cancelClick);
    qv::makeButtonsPlain(this);
}

bool TQvQueryDialog::Init(const QVariant& Env, const QVariant& Values, const QVariant& Result) {
    Ret = 2;
    EnvParams.SetData(Env);
    FixedParams.SetData(Values);
    RetParams.SetData(Result);
    // CreateHelpers must run before the loops so lookup fields are already bound. The next loop
    // then skips them, leaving their fixed text to LookupField::Init, which turns it into a key.
    CreateHelpers();
    for (const qv::FormField& f : fields_)
        if (!qv::LookupField::Of(f.Control())) f.SetValue(FixedParams.GetParam(f.Column()));
    // A lookup field's fixed text that is no integer raises out of its Init. The error is shown,
    // and the caller does not run the dialog.
    try {
        for (const qv::FormField& f : fields_)
            InitField(f);
    } catch (const std::exception& e) {
        qv::showFailure(e);
        return false;
    }
    for (const qv::FormField& f : fields_)
        f.SetMayStayEmpty(true);
    // A query field offers no new items and no way into another window.
    for (QWidget* w : findChildren<QWidget*>()) {
        // Pickers lose their new-item button. Lookup edits with more than one button lose the
        // second, whether or not a LookupField bound them.
        if (auto* d = qobject_cast<TQvDataDit*>(w)) d->set_NewButtonVisible(false);
        else if (auto* g = qobject_cast<TQvGlossaryEdit*>(w)) g->set_NewButtonVisible(false);
        else if (auto* l = qobject_cast<TQvLookUpEdit*>(w); l && l->EditButtons()->Count() > 1)
            l->EditButtons()->GetItem(1)->set_Visible(false);
    }
    return true;
}

void TQvQueryDialog::BindLookup(const QString& column, qv::LookupOps ops) {
    const int i = qv::indexOfField(fields_, column);
    // An unknown column, or one whose field is not a lookup, binds nothing and reports nothing.
    if (i < 0 || fields_.at(i).FieldKind() != qv::FormField::Lookup) return;
    // The env callback reads EnvParams anew on each call. The final false means no default row is
    // taken on entry.
    new qv::LookupField(static_cast<TQvCustomDBlookUpEdit*>(fields_.at(i).Control()), std::move(ops),
                        [this] { return EnvParams.GetData(); }, false);
}

void TQvQueryDialog::InitField(const qv::FormField& field) {
    if (qv::LookupField* lookup = qv::LookupField::Of(field.Control())) {
        lookup->Init(FixedParams.GetParam(field.Column()));
        return;
    }
    const QVariant fixed = FixedParams.GetParam(field.Column());
    // A pick list that cannot be filled ends this field's set-up, so its fixed value is neither
    // set nor locked.
    if (TQvMemoryEdit* pick = field.PickListControl())
        if (!qv::fillPickList(pick, EnvParams.GetData(), qv::dictionaryCategory(table_, field.Column()))) return;
    if (!fixed.isValid()) return;
    field.SetValue(fixed);
    field.Control()->setEnabled(false);
}

void TQvQueryDialog::btn_okClick() {
    if (!btnOk_->isEnabled()) return;
    btnOk_->setFocus(Qt::OtherFocusReason);
    // Each lookup's typed text must resolve to a row. If a field refuses or its picker is left,
    // the dialog stays open and RetParams keeps its previous content.
    for (const qv::FormField& f : fields_)
        if (!qv::LookupField::Settle(f.Control())) return;
    RetParams.Clear();
    for (const qv::FormField& f : fields_)
        RetParams.SetParam(f.Column(), f.Value());
    Ret = 1;
    accept();
}

void TQvQueryDialog::btn_cancelClick() {
    Ret = 2;
    reject();
}

void TQvQueryDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (btnOk_) btnOk_->setFocus(Qt::OtherFocusReason);
}

void TQvQueryDialog::keyPressEvent(QKeyEvent* e) {
    if (qv::pressFocusedButton(this, e)) return;
    // With EscCancels off, a plain Esc is swallowed so QDialog's default reject never runs. An Esc
    // with a modifier still falls through to QDialog.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && !EscCancels) {
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && EscCancels) {
        btn_cancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

int RunQueryDialog(TQvQueryDialog& dialog, const QVariant& Env, const QVariant& Caption, const QVariant& Values,
                   QVariant& Result) {
    dialog.setWindowTitle(Caption.toString());
    // The dialog works on copies of the bags, so the caller's bags are not touched. Result is
    // replaced only when Ret is 1.
    if (dialog.Init(qv::copyBag(Env), qv::copyBag(Values), qv::copyBag(Result))) dialog.exec();
    if (dialog.Ret == 1) Result = dialog.RetParams.GetData();
    return dialog.Ret;
}
