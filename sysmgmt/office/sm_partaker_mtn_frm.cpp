/*
 * Builds the contact book window on the generic list window, using a descriptor that names the
 * table, the edit dialog, the query and the import settings. The facade it makes wraps insert,
 * update and import so that each passes its values on stamped with the window's owner. Init adds
 * that owner to the fixed navigation parameters. Owner reads "opr" from the window's environment
 * bag at each call.
 */
#include "sysmgmt/office/sm_partaker_mtn_frm.h"

#include "sysmgmt/office/office_dialogs.h"
#include "sysmgmt/office/sm_partaker.h"
#include "sysmgmt/rights/sm_opr.h"

namespace {

const QString kCreator = QStringLiteral("creator");

// The values with the owner set; an unset owner is the empty text, which no
// operator has.
QVariant stamped(const QVariant& values, const QVariant& owner) {
    TQvParameters bag;
    bag.SetData(values);
    // SetParam replaces any creator the dialog or the file carried, so the owner always comes from
    // the environment.
    bag.SetParam(kCreator, owner.isValid() ? owner : QVariant(QString(QLatin1String(""))));
    return bag.GetData();
}

ListWindowDesc partakerDesc(const Tfrm_sm_partaker_mtn* window) {
    ListWindowDesc d;
    d.JobName = Tfrm_sm_partaker_mtn::JobName();
    d.Table = &sm_partaker_table();
    d.MakeDialog = [](QWidget* owner) -> TQvEditDialog* { return new Tfrm_sm_partaker_gaf(owner); };
    // The lambdas capture the window pointer and call Owner() on each write, so the stamp uses the
    // environment at write time, not at construction.
    d.MakeFacade = [window](const QString& server) {
        ListFacade f = listFacadeOf<Tcio_sm_partaker>(server);
        f.Insert = [insert = f.Insert, window](const QVariant& e, const QVariant& v, int& c, QString& m, QVariant& r) {
            return insert(e, stamped(v, window->Owner()), c, m, r);
        };
        f.Update = [update = f.Update, window](const QVariant& e, int rid, const QVariant& v, int& c, QString& m,
                                               QVariant& r) { return update(e, rid, stamped(v, window->Owner()), c, m, r); };
        f.LoadExcel = [load = f.LoadExcel, window](const QVariant& e, const QVariant& v, int& c, QString& m,
                                                   QVariant& r) { return load(e, stamped(v, window->Owner()), c, m, r); };
        return f;
    };
    d.Query = sm_partaker_gbf;
    d.ImportTitle = QStringLiteral("通讯录导入");
    d.ImportAsksWhenEmpty = true;
    d.ImportReloadsAll = true;
    // The record menu offers only deleting and reordering.
    d.RecordMenu = rmDelete | rmOrder;
    return d;
}

} // namespace

Tfrm_sm_partaker_mtn::Tfrm_sm_partaker_mtn(QWidget* owner) : TQvListWindow(owner, partakerDesc(this)) {
    setWindowTitle(QStringLiteral("通讯录维护"));
}

void Tfrm_sm_partaker_mtn::Init() {
    TQvListWindow::Init();
    // The owner joins the navigation values that every refresh turns into
    // conditions, so a combined query and an import's reload keep it too.
    FixedParams.SetParam(kCreator, Owner().isValid() ? Owner() : QVariant(0));
}

QVariant Tfrm_sm_partaker_mtn::Owner() const {
    return EnvParams.GetParam(QStringLiteral("opr"));
}

// The operator facade is created for the given server.
Tufo_sm_partaker::Tufo_sm_partaker(const QString& server) : opr_(std::make_unique<Tcio_sm_opr>(server)) {}

Tufo_sm_partaker::~Tufo_sm_partaker() = default;
