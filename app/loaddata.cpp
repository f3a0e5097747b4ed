/*
 * Writes the rows of each initial-data kind. Each create method builds the persistence objects of
 * its tables on the shared connection and gives loadKind a lambda that turns every parsed row into
 * writes. keepRow inserts a row only when its alternate key is absent. updateRow overwrites a row
 * found by its alternate key through its rid. Load sends a kind to its method. firstRid runs
 * separate selects through query_ after translating them to the connection's dialect.
 */
#include "app/loaddata.h"

#include "app/loaddata_rows.h"

#include "core/sql/dpo_connect.h"
#include "core/sql/dpo_execsql.h"
#include "core/sql/tablescript.h"
#include "core/sql/utl_sql.h"
#include "sysmgmt/office/sm_events.h"
#include "sysmgmt/refdata/tables/sm_datadic.h"
#include "sysmgmt/refdata/tables/sm_definitions.h"
#include "sysmgmt/refdata/tables/sm_glossary.h"
#include "sysmgmt/refdata/tables/sm_parameter.h"
#include "sysmgmt/refdata/tables/sm_seqno.h"
#include "sysmgmt/refdata/tables/sm_sysctrl.h"

#include <QProgressBar>

using qv::EntityDpo;
using qv::InitDataKind;
using qv::InitDataRow;
using namespace qv::loaddata;

namespace {

// A row of a kind whose existing rows are kept: inserted only when its key is new.
void keepRow(EntityDpo& dpo, const Values& values) {
    // The object is cleared first so that no value of the previous row takes part in this lookup
    // or insert.
    dpo.Clear();
    setValues(dpo, values);
    dpo.FindByAk();
    // An existing row is left as it is, so a value changed in the file does not reach a row that
    // is already in the database.
    if (foundRid(dpo) != 0) return;
    // Defaults are filled only for the insert, after the lookup has used the file's values alone.
    dpo.FillEmpty();
    dpo.Insert();
}

// A row of a kind whose existing rows are updated with the file's values.
// `fillFirst`: the defaults are filled before the lookup, so an update writes
// them too.
void updateRow(EntityDpo& dpo, const Values& values, bool fillFirst = false) {
    dpo.Clear();
    setValues(dpo, values);
    if (fillFirst) dpo.FillEmpty();
    dpo.FindByAk();
    if (const int rid = foundRid(dpo)) {
        // Setting the found rid makes Update write to that row and not to a new one.
        dpo.Set(QStringLiteral("rid"), rid);
        dpo.Update();
    } else {
        dpo.FillEmpty();
        dpo.Insert();
    }
}

} // namespace

// The members are initialised in their declared order, so conn_ exists before query_ asks it for
// the connection.
Tloaddata::Tloaddata(const QString& ConnStr, const QString& ConsoleFolder)
    : dataFolder_(ConsoleFolder + QLatin1String(qv::kInitDataFolder)),
      conn_(std::make_unique<Tdpo_connect>(ConnStr)),
      query_(std::make_unique<Tdpo_execsql>(conn_->GetConnection())) {}

Tloaddata::~Tloaddata() = default;

void Tloaddata::ListFiles(const QString& Folder, const QString& Pattern) {
    // The list is cleared so that calls for successive kinds do not add to one another. Folder
    // must end with a separator because each name is appended to it directly.
    files_.clear();
    for (const QString& name : qv::listMatchingFiles(Folder, Pattern))
        files_.push_back(Folder + name);
}

void Tloaddata::loadKind(InitDataKind kind, QProgressBar* bar, const RowWriter& write) {
    const qv::InitDataKindInfo* info = nullptr;
    // The loop has no break, so if several entries share a kind the last one wins.
    for (const qv::InitDataKindInfo& k : qv::initDataKinds())
        if (k.kind == kind) info = &k;
    // A kind with no entry or with an empty pattern loads nothing and leaves the bar untouched.
    if (!info || info->pattern.isEmpty()) return;
    ListFiles(dataFolder_ + info->name + QLatin1Char('/'), info->pattern);
    if (bar) {
        // The maximum is the number of files, and it is set before the empty check, so the bar
        // shows zero of zero when no file matches.
        bar->setMaximum(int(files_.size()));
        bar->setValue(0);
    }
    if (files_.isEmpty()) return;
    for (const QString& file : std::as_const(files_)) {
        // An exception from reading or writing propagates at once, so earlier files stay written
        // and the bar stops at the count reached.
        for (const InitDataRow& row : qv::readInitDataFile(kind, file))
            write(row);
        if (bar) bar->setValue(bar->value() + 1);
    }
}

int Tloaddata::firstRid(const QString& sql, const Values& params) {
    // Parameters of the previous select are cleared because query_ is reused for every lookup.
    query_->ClearParams();
    query_->SetSQL(TranslateSql(sql, conn_->dialect()));
    for (const auto& [name, value] : params)
        query_->SetParam(name, value);
    query_->Open();
    const qv::RecordSetPtr rows = query_->GetRecordset();
    // A null record set and an empty one both give 0, which callers read as "no row".
    if (!rows || rows->recordCount() == 0) return 0;
    rows->first();
    // The rid is read from the first column of the first row.
    return int(qv::variantToInt(rows->value(0)));
}

void Tloaddata::Load(InitDataKind Kind, QProgressBar* Bar) {
    switch (Kind) {
    case InitDataKind::Function:
        return create_sysprogramtable(Bar);
    case InitDataKind::Navigator:
        // Navigator has no rows to write.
        return;
    case InitDataKind::DataDic:
        return Createdatadic(Bar);
    case InitDataKind::Events:
        return Createevents(Bar);
    case InitDataKind::Glossary:
        return createglossary(Bar);
    case InitDataKind::SysCtrl:
        return createSysCtrl(Bar);
    case InitDataKind::Parameter:
        return createParameter(Bar);
    case InitDataKind::Segment:
        return createSegment(Bar);
    case InitDataKind::SequenceNo:
        return createseqenceno(Bar);
    case InitDataKind::Voucher_Def:
        return createVoucher_def(Bar);
    case InitDataKind::Voucher_Ref:
        return createVoucher_ref(Bar);
    }
}

// ---- categories with their values ---------------------------------------------

void Tloaddata::Createdatadic(QProgressBar* Bar) {
    // Each category is kept. Its values are kept under datadictype set to the category's name.
    // "canNew=cannew" writes the file value cannew into the column canNew.
    Tdpo_sm_datadic dic(conn_->GetConnection());
    Tdpo_sm_datadic_desc value(conn_->GetConnection());
    loadKind(InitDataKind::DataDic, Bar, [&](const InitDataRow& row) {
        keepRow(dic, rowValues(row, {QStringLiteral("name"), QStringLiteral("canNew=cannew")}));
        for (const InitDataRow& item : row.items)
            keepRow(value, {{QStringLiteral("datadictype"), row.value(QStringLiteral("name"))},
                            {QStringLiteral("name"), item.value(QStringLiteral("name"))}});
    });
}

void Tloaddata::createglossary(QProgressBar* Bar) {
    Tdpo_sm_glossary glossary(conn_->GetConnection());
    Tdpo_sm_glossary_desc entry(conn_->GetConnection());
    loadKind(InitDataKind::Glossary, Bar, [&](const InitDataRow& row) {
        keepRow(glossary, rowValues(row, {QStringLiteral("name")}));
        // Glossary entries are inserted with selected set to the fixed value 未选中, and existing
        // entries keep their own selection.
        for (const InitDataRow& item : row.items)
            keepRow(entry, {{QStringLiteral("glossarytype"), row.value(QStringLiteral("name"))},
                            {QStringLiteral("name"), item.value(QStringLiteral("name"))},
                            {QStringLiteral("selected"), QStringLiteral("未选中")}});
    });
}

void Tloaddata::createSysCtrl(QProgressBar* Bar) {
    Tdpo_sm_sysctrl control(conn_->GetConnection());
    Tdpo_sm_sysctrl_desc option(conn_->GetConnection());
    loadKind(InitDataKind::SysCtrl, Bar, [&](const InitDataRow& row) {
        keepRow(control,
                rowValues(row, {QStringLiteral("name"), QStringLiteral("descr"), QStringLiteral("ctype")}));
        // Options are kept too, so a changed deftag in the file does not reach an option that
        // already exists.
        for (const InitDataRow& item : row.items)
            keepRow(option, {{QStringLiteral("sysctrltype"), row.value(QStringLiteral("name"))},
                             {QStringLiteral("name"), item.value(QStringLiteral("name"))},
                             {QStringLiteral("deftag"), item.value(QStringLiteral("deftag"))}});
    });
}

void Tloaddata::createSegment(QProgressBar* Bar) {
    Tdpo_sm_segment segment(conn_->GetConnection());
    Tdpo_sm_segment_desc part(conn_->GetConnection());
    loadKind(InitDataKind::Segment, Bar, [&](const InitDataRow& row) {
        const QString name = row.value(QStringLiteral("name"));
        keepRow(segment, {{QStringLiteral("name"), name}});
        // Parts are updated: their values and positions follow the file.
        int position = 0;
        for (const InitDataRow& item : row.items) {
            part.Clear();
            part.Set(QStringLiteral("name"), name);
            part.Set(QStringLiteral("lab"), item.value(QStringLiteral("lab")));
            // The lookup uses only name and lab, because the other values are set after it.
            part.FindByAk();
            setValues(part, rowValues(item, {QStringLiteral("hhigh"), QStringLiteral("hlow")}));
            part.Set(QStringLiteral("orderno"), position++);
            part.Set(QStringLiteral("radix"), item.value(QStringLiteral("radix")));
            if (const int rid = foundRid(part)) {
                part.Set(QStringLiteral("rid"), rid);
                part.Update();
            } else {
                // Unlike keepRow and updateRow, a new part is inserted without FillEmpty.
                part.Insert();
            }
        }
    });
}

// ---- plain rows ------------------------------------------------------------------

void Tloaddata::Createevents(QProgressBar* Bar) {
    Tdpo_sm_events events(conn_->GetConnection());
    loadKind(InitDataKind::Events, Bar, [&](const InitDataRow& row) {
        // fillFirst is true, so the defaults are also written when an existing event is updated.
        updateRow(events,
                  rowValues(row, {QStringLiteral("name"), QStringLiteral("types"), QStringLiteral("subject"),
                                  QStringLiteral("execpro"), QStringLiteral("parameter")}),
                  true);
    });
}

void Tloaddata::createParameter(QProgressBar* Bar) {
    Tdpo_sm_parameter parameter(conn_->GetConnection());
    loadKind(InitDataKind::Parameter, Bar, [&](const InitDataRow& row) {
        // Parameters are kept, so an hvalue already in the database survives a second load.
        keepRow(parameter, rowValues(row, {QStringLiteral("name"), QStringLiteral("hvalue")}));
    });
}

void Tloaddata::createseqenceno(QProgressBar* Bar) {
    Tdpo_sm_seqno seqno(conn_->GetConnection());
    loadKind(InitDataKind::SequenceNo, Bar, [&](const InitDataRow& row) {
        // Sequence rows are updated, so a second load writes the file's seqno over the stored one.
        // The column seqnolen takes the file value seqlen.
        updateRow(seqno, rowValues(row, {QStringLiteral("name"), QStringLiteral("codetype"),
                                         QStringLiteral("seqtype"), QStringLiteral("subsystem"),
                                         QStringLiteral("prefixlen"), QStringLiteral("prefixstr"),
                                         QStringLiteral("seqnolen=seqlen"), QStringLiteral("seqno"),
                                         QStringLiteral("remark")}));
    });
}

void Tloaddata::createVoucher_def(QProgressBar* Bar) {
    Tdpo_sm_voucher_def voucher(conn_->GetConnection());
    loadKind(InitDataKind::Voucher_Def, Bar, [&](const InitDataRow& row) {
        // Voucher definitions are updated with every listed value on each load.
        updateRow(voucher, rowValues(row, {QStringLiteral("name"), QStringLiteral("code"),
                                           QStringLiteral("trxtype"), QStringLiteral("hlpdll"),
                                           QStringLiteral("seqname"), QStringLiteral("cancreate"),
                                           QStringLiteral("canimport"), QStringLiteral("canref"),
                                           QStringLiteral("canreverse"), QStringLiteral("remark")}));
    });
}

void Tloaddata::createVoucher_ref(QProgressBar* Bar) {
    Tdpo_sm_voucher_ref reference(conn_->GetConnection());
    loadKind(InitDataKind::Voucher_Ref, Bar, [&](const InitDataRow& row) {
        // References are updated the same way, matched by the alternate key of the persistence
        // object.
        updateRow(reference, rowValues(row, {QStringLiteral("name"), QStringLiteral("refname"),
                                             QStringLiteral("loadmode"), QStringLiteral("refmode")}));
    });
}
