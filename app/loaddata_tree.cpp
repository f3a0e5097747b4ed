/*
 * Writes the program tree from the Function kind. Each top-level row becomes a root sm_subsystem
 * node with pid 0. Each item of that row becomes a child node below the root, an sm_pgm program
 * row and an sm_subsystem_pgm link that joins them. Every step first looks for the row with SQL
 * through firstRid, then updates the match or inserts a new row, so a second load reuses the rows
 * of the first. A link is inserted only when none joins that program and node.
 */
#include "app/loaddata.h"

#include "app/loaddata_rows.h"
#include "core/sql/dpo_connect.h"
#include "sysmgmt/rights/sm_subsystem.h"

using qv::InitDataKind;
using qv::InitDataRow;
using namespace qv::loaddata;

// ---- the program tree ----------------------------------------------------------

void Tloaddata::create_sysprogramtable(QProgressBar* Bar) {
    loadKind(InitDataKind::Function, Bar, [this](const InitDataRow& group) { writeProgramGroup(group); });
}

void Tloaddata::writeProgramGroup(const InitDataRow& group) {
    // The three persistence objects are created anew for each group, all on the loader's
    // connection.
    const QSqlDatabase db = conn_->GetConnection();
    Tdpo_sm_subsystem subsystem(db);
    Tdpo_sm_pgm pgm(db);
    Tdpo_sm_subsystem_pgm link(db);

    // The top-level node, by name (and code when the file gives one).
    const QString name = group.value(QStringLiteral("name"));
    const QString code = group.value(QStringLiteral("code"));
    // The code narrows the search only when the file gives one. With name "A" and no code, any
    // root named A matches. With code "01", only the root A whose code is 01 matches.
    QString findGroup = QStringLiteral("select rid from sm_subsystem where name=:name and pid=0");
    Values groupParams{{QStringLiteral(":name"), name}};
    if (!code.isEmpty()) {
        findGroup += QStringLiteral(" and code=:code");
        groupParams.push_back({QStringLiteral(":code"), code});
    }
    const Values groupValues = rowValues(group, {QStringLiteral("name"), QStringLiteral("code"),
                                                 QStringLiteral("helpfile"), QStringLiteral("descr")});
    subsystem.Clear();
    if (const int rid = firstRid(findGroup, groupParams)) {
        subsystem.Set(QStringLiteral("rid"), rid);
        setValues(subsystem, groupValues);
        subsystem.Update();
    } else {
        subsystem.Set(QStringLiteral("pid"), 0);
        setValues(subsystem, groupValues);
        subsystem.FillEmpty();
        subsystem.Insert();
    }
    // The root is looked up again after the write, so both branches give its rid in the same way.
    const int parent = firstRid(findGroup, groupParams);

    for (const InitDataRow& program : group.items) {
        const QString gbname = program.value(QStringLiteral("gbname"));
        const QString jobname = program.value(QStringLiteral("jobname"));
        const QString pcode = program.value(QStringLiteral("code"));

        // The program's own node below the group.
        const Values nodeValues{{QStringLiteral("name"), gbname},
                                {QStringLiteral("code"), pcode},
                                {QStringLiteral("helpfile"), QStringLiteral("1")},
                                {QStringLiteral("descr"), program.value(QStringLiteral("descr"))}};
        // A child node is found by its name below this root only, and its code plays no part in
        // the match.
        int node = firstRid(QStringLiteral("select rid from sm_subsystem where name=:name and pid=:pid"),
                            {{QStringLiteral(":name"), gbname}, {QStringLiteral(":pid"), parent}});
        subsystem.Clear();
        if (node) {
            subsystem.Set(QStringLiteral("rid"), node);
            setValues(subsystem, nodeValues);
            subsystem.Update();
        } else {
            subsystem.Set(QStringLiteral("pid"), parent);
            setValues(subsystem, nodeValues);
            subsystem.FillEmpty();
            subsystem.Insert();
            // For a new node, the rid is read from the record set the subsystem object holds after
            // Insert.
            node = foundRid(subsystem);
        }

        // The program, by job name (and code when the file gives one).
        QString findProgram = QStringLiteral("select rid from sm_pgm where jobname=:jobname");
        Values programParams{{QStringLiteral(":jobname"), jobname}};
        if (!pcode.isEmpty()) {
            findProgram += QStringLiteral(" and code=:code");
            programParams.push_back({QStringLiteral(":code"), pcode});
        }
        const Values programValues{{QStringLiteral("gbname"), gbname},
                                   {QStringLiteral("jobname"), jobname},
                                   {QStringLiteral("code"), pcode},
                                   {QStringLiteral("dllname"), program.value(QStringLiteral("dllname"))},
                                   {QStringLiteral("relpath"), QStringLiteral("Dlls\\Program\\")},
                                   {QStringLiteral("version"), program.value(QStringLiteral("version"))},
                                   {QStringLiteral("descr"), program.value(QStringLiteral("descr"))}};
        pgm.Clear();
        // The program is matched by job name, and by code when the file gives one. relpath and the
        // other values are then written in both branches.
        if (const int rid = firstRid(findProgram, programParams)) {
            pgm.Set(QStringLiteral("rid"), rid);
            setValues(pgm, programValues);
            pgm.Update();
        } else {
            setValues(pgm, programValues);
            pgm.FillEmpty();
            pgm.Insert();
        }
        // The program is looked up again after the write, so the link uses its rid whether it was
        // updated or inserted.
        const int programRid = firstRid(findProgram, programParams);

        // The link of node and program, once.
        if (!firstRid(
                QStringLiteral("select rid from sm_subsystem_pgm where pgmid=:pgmid and subsystemid=:node"),
                {{QStringLiteral(":pgmid"), programRid}, {QStringLiteral(":node"), node}})) {
            // The link gets only the two rids, and every other column is left to FillEmpty.
            link.Clear();
            link.Set(QStringLiteral("pgmid"), programRid);
            link.Set(QStringLiteral("subsystemid"), node);
            link.FillEmpty();
            link.Insert();
        }
    }
}
