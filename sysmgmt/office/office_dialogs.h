// The add/edit and combined-query dialogs of the documents and the contact
// book: their Designer forms on the dialog templates of the reference-data
// library. Beyond the templates: the contacts' glossary multi-picks (filled
// from the glossary, with a new-item button that maintains the glossary), the
// document number's button that shows the next number, and the archive flag's
// dictionary.
#pragma once

#include "sysmgmt/refdata/maintenance/editdialog.h"
#include "sysmgmt/refdata/maintenance/querydialog.h"

#include <functional>
#include <memory>

class TQvGlossaryEdit;

namespace Ui {
class frm_sm_document_gaf;
class frm_sm_document_gbf;
class frm_sm_partaker_gaf;
class frm_sm_partaker_gbf;
} // namespace Ui

namespace office {

// The glossary type of a contact's glossary field ("precinct" → "管辖范围"),
// empty for other columns.
QString GlossaryTypeOf(const QString& column);

// Opens the glossary entries of a type for maintenance (modal); Word := the
// entry last added there, empty when none was. Without one installed the
// glossary window opens (MaintainGlossary); tests install their own.
using GlossaryMaintainer =
    std::function<bool(const QVariant& Env, const QString& Caption, const QString& GlossaryType, QString& Word)>;
void SetGlossaryMaintainer(GlossaryMaintainer maintainer);

// A glossary field's initialiser: the new-item button shown, the fixed value
// (then locked) when `fixed` holds one, the entries of its glossary type.
void InitGlossaryField(TQvGlossaryEdit* edit, const QVariant& Env, const QString& type, const QVariant& fixed);

} // namespace office

class Tfrm_sm_document_gaf : public TQvEditDialog {
public:
    explicit Tfrm_sm_document_gaf(QWidget* owner);
    ~Tfrm_sm_document_gaf() override;

private:
    std::unique_ptr<Ui::frm_sm_document_gaf> ui_;
};

class Tfrm_sm_document_gbf : public TQvQueryDialog {
public:
    explicit Tfrm_sm_document_gbf(QWidget* owner);
    ~Tfrm_sm_document_gbf() override;

    // The number button: the number the sequence would hand out next, not taken.
    void seq_fno_OnGetSeqenceNo();

protected:
    void InitField(const qv::FormField& field) override;

private:
    std::unique_ptr<Ui::frm_sm_document_gbf> ui_;
};

// 1 after OK with Result {"fno", "flag"} as filled, 2 otherwise.
int sm_document_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);

class Tfrm_sm_partaker_gaf : public TQvEditDialog {
public:
    explicit Tfrm_sm_partaker_gaf(QWidget* owner);
    ~Tfrm_sm_partaker_gaf() override;

    // The new-item button of a glossary field: the glossary window of its
    // type, then the list read again; a word added there becomes the value.
    void GlossaryNewItem(const qv::FormField& field);

protected:
    void InitField(const qv::FormField& field) override;

private:
    std::unique_ptr<Ui::frm_sm_partaker_gaf> ui_;
};

// No name field; Esc cancels; the glossary fields offer no new-item button.
class Tfrm_sm_partaker_gbf : public TQvQueryDialog {
public:
    explicit Tfrm_sm_partaker_gbf(QWidget* owner);
    ~Tfrm_sm_partaker_gbf() override;

protected:
    void InitField(const qv::FormField& field) override;

private:
    std::unique_ptr<Ui::frm_sm_partaker_gbf> ui_;
};

// 1 after OK with Result the filled fields (code … business), 2 otherwise.
int sm_partaker_gbf(const QVariant& Env, const QVariant& Caption, const QVariant& Values, QVariant& Result);
void sm_partaker_gbf_getversion(QString& Version);
