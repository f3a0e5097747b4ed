/*
 * Wires the Designer forms of the document and contact dialogs onto the edit and query dialog
 * templates and adds field-specific set-up. Contact glossary fields go through InitGlossaryField,
 * which fills them with entries of the type that GlossaryTypeOf maps their column to. The new-item
 * button runs the installed maintainer, or else MaintainGlossary, then reloads the field. The
 * document query fills the archive flag's pick list and asks the sequence for the next number on
 * demand. Each constructor must run setupUi before BindForm, and the hooks that need Fields() are
 * attached after BindForm.
 */
#include "sysmgmt/office/office_dialogs.h"

#include "controls/QvMemoryCombo.h"
#include "controls/QvPublishedEdits.h"
#include "core/records/recordset.h"
#include "core/ui/QvForm.h"
#include "sysmgmt/office/sm_document.h"
#include "sysmgmt/office/sm_partaker.h"
#include "sysmgmt/refdata/tables/ufo_glossary.h"
#include "sysmgmt/refdata/tables/ufo_voucher.h"
#include "ui_frm_sm_document_gaf.h"
#include "ui_frm_sm_document_gbf.h"
#include "ui_frm_sm_partaker_gaf.h"
#include "ui_frm_sm_partaker_gbf.h"

namespace office {

namespace {
// Function-local static: it starts empty, and whatever SetGlossaryMaintainer installs lasts for
// the rest of the program.
GlossaryMaintainer& maintainer() {
    static GlossaryMaintainer m;
    return m;
}
} // namespace

// Matching ignores case, so "Precinct" also gives "管辖范围"; unknown columns give an empty type.
QString GlossaryTypeOf(const QString& column) {
    static const QList<QPair<QString, QString>> types{{QStringLiteral("precinct"), QStringLiteral("管辖范围")},
                                                      {QStringLiteral("kidney"), QStringLiteral("性格")},
                                                      {QStringLiteral("fancy"), QStringLiteral("爱好")},
                                                      {QStringLiteral("business"), QStringLiteral("商业机会")}};
    for (const auto& [c, type] : types)
        if (c.compare(column, Qt::CaseInsensitive) == 0) return type;
    return QString();
}

void SetGlossaryMaintainer(GlossaryMaintainer m) {
    maintainer() = std::move(m);
}

void InitGlossaryField(TQvGlossaryEdit* edit, const QVariant& Env, const QString& type, const QVariant& fixed) {
    edit->set_NewButtonVisible(true);
    // A fixed value is set and the control disabled before the entries load; it stays even when
    // loading fails.
    if (fixed.isValid()) {
        edit->SetValue(fixed);
        edit->setEnabled(false);
    }
    // Clearing first lets a repeated call, such as the one after a new item, reload without
    // duplicates.
    edit->ClearItems();
    QVariant items;
    if (!GetGlossaryItems(Env, type, items)) return;
    const qv::RecordSetPtr rs = qv::recordSetFrom(items);
    // A failed read, an unreadable set or zero rows leaves the list empty.
    if (!rs || rs->recordCount() == 0) return;
    for (rs->first(); !rs->eof(); rs->next())
        edit->AddItem(rs->value(QStringLiteral("name")).toString(), rs->value(QStringLiteral("selected")).toString());
}

} // namespace office

namespace {

TQvGlossaryEdit* glossaryOf(const qv::FormField& field) {
    // Null when the field's control is not a glossary edit.
    return qobject_cast<TQvGlossaryEdit*>(field.Control());
}

// The birthday is a date.
void datesAreDates(QWidget* form) {
    // Every date-time edit of the form is switched to date-only, and this runs before BindForm.
    for (TQvDateTimeEdit* d : form->findChildren<TQvDateTimeEdit*>())
        d->set_Kind(QvCtrl::dtkDate);
}

} // namespace

// ---- documents ----------------------------------------------------------------

Tfrm_sm_document_gaf::Tfrm_sm_document_gaf(QWidget* owner)
    : TQvEditDialog(owner, sm_document_table()), ui_(std::make_unique<Ui::frm_sm_document_gaf>()) {
    ui_->setupUi(this);
    BindForm();
}

Tfrm_sm_document_gaf::~Tfrm_sm_document_gaf() = default;

Tfrm_sm_document_gbf::Tfrm_sm_document_gbf(QWidget* owner)
    : TQvQueryDialog(owner, sm_document_table()), ui_(std::make_unique<Ui::frm_sm_document_gbf>()) {
    ui_->setupUi(this);
    BindForm();
    ui_->seq_fno->set_OnGetSeqenceNo([this](QObject*) { seq_fno_OnGetSeqenceNo(); });
}

Tfrm_sm_document_gbf::~Tfrm_sm_document_gbf() = default;

void Tfrm_sm_document_gbf::seq_fno_OnGetSeqenceNo() {
    QString number, msg;
    int code = 0;
    QVariant result;
    // The field changes only when the call succeeds and yields a non-empty number; otherwise it is
    // silently left as it was.
    if (GetVoucherNo(EnvParams.GetData(), kDocumentSequence, number, code, msg, result) && !number.isEmpty())
        ui_->seq_fno->SetValue(number);
}

// The base InitField is not called; the pick list is filled first, and if filling fails that field
// gets no fixed value either.
void Tfrm_sm_document_gbf::InitField(const qv::FormField& field) {
    // The archive flag's values are a dictionary category of their own.
    if (TQvMemoryEdit* pick = field.PickListControl())
        if (!qv::fillPickList(pick, EnvParams.GetData(), QStringLiteral("归档标志"))) return;
    const QVariant fixed = FixedParams.GetParam(field.Column());
    if (!fixed.isValid()) return;
    // A fixed value also locks the control.
    field.SetValue(fixed);
    field.Control()->setEnabled(false);
}

int sm_document_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_sm_document_gbf>(Env, Caption, Values, Result);
}

// ---- contacts ---------------------------------------------------------------------

Tfrm_sm_partaker_gaf::Tfrm_sm_partaker_gaf(QWidget* owner)
    : TQvEditDialog(owner, sm_partaker_table()), ui_(std::make_unique<Ui::frm_sm_partaker_gaf>()) {
    ui_->setupUi(this);
    datesAreDates(this);
    BindForm();
    // Fields() is walked after BindForm, and each lambda keeps its own copy of the field.
    for (const qv::FormField& f : Fields())
        if (TQvGlossaryEdit* g = glossaryOf(f))
            g->set_OnNewItemsEvent([this, f](QObject*) { GlossaryNewItem(f); });
}

Tfrm_sm_partaker_gaf::~Tfrm_sm_partaker_gaf() = default;

void Tfrm_sm_partaker_gaf::InitField(const qv::FormField& field) {
    // Glossary fields are set up entirely here and skip the base initialiser.
    if (TQvGlossaryEdit* g = glossaryOf(field)) {
        office::InitGlossaryField(g, EnvParams.GetData(), office::GlossaryTypeOf(field.Column()),
                                  FixedParams.GetParam(field.Column()));
        return;
    }
    TQvEditDialog::InitField(field);
}

void Tfrm_sm_partaker_gaf::GlossaryNewItem(const qv::FormField& field) {
    const QString type = office::GlossaryTypeOf(field.Column());
    QString word;
    // An empty std::function tests false, so without an installed maintainer the glossary window
    // opens; the type serves both as caption and as glossary type.
    if (const office::GlossaryMaintainer& m = office::maintainer())
        m(EnvParams.GetData(), type, type, word);
    else
        MaintainGlossary(this, EnvParams.GetData(), type, type, word);
    // Running InitField again reloads the entries so the new word is among them; it also reapplies
    // any fixed value before the word is set.
    InitField(field);
    if (!word.isEmpty()) field.SetValue(word);
}

Tfrm_sm_partaker_gbf::Tfrm_sm_partaker_gbf(QWidget* owner)
    : TQvQueryDialog(owner, sm_partaker_table()), ui_(std::make_unique<Ui::frm_sm_partaker_gbf>()) {
    ui_->setupUi(this);
    datesAreDates(this);
    BindForm();
    EscCancels = true;
}

Tfrm_sm_partaker_gbf::~Tfrm_sm_partaker_gbf() = default;

void Tfrm_sm_partaker_gbf::InitField(const qv::FormField& field) {
    // The query's own rule hides the new-item buttons after every initialiser.
    if (TQvGlossaryEdit* g = glossaryOf(field)) {
        office::InitGlossaryField(g, EnvParams.GetData(), office::GlossaryTypeOf(field.Column()),
                                  FixedParams.GetParam(field.Column()));
        return;
    }
    TQvQueryDialog::InitField(field);
}

int sm_partaker_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result) {
    return RunQueryDialog<Tfrm_sm_partaker_gbf>(Env, Caption, Values, Result);
}

void sm_partaker_gbf_getversion(QString& Version) {
    // Fixed version string reported to whoever asks this dialog for it.
    Version = QStringLiteral("V1.0.0");
}
