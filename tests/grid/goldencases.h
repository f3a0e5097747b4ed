// The golden cases of tests/data/grid/golden.json: a definition, its record
// mode, conditions, search text and fixed condition, and the keys of the rows
// the composed query must give in order.
#pragma once

#include "tests/grid/gridtest.h"
#include "tests/support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace gridtest {

struct GoldenCase {
    QString name;
    QString definition;
    bool clone = false;
    QList<QPair<QString, QVariant>> params;
    QString blur;
    QString fixed;
    QString key;
    QVariantList expect;
};

inline QString goldenFolder() {
    return qvtest::testDataFolder() + QStringLiteral("/grid");
}

inline QList<GoldenCase> goldenCases() {
    QList<GoldenCase> cases;
    const QJsonArray list =
        QJsonDocument::fromJson(readFile(goldenFolder() + QStringLiteral("/golden.json"))).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        GoldenCase c;
        c.name = o.value(QStringLiteral("name")).toString();
        c.definition = o.value(QStringLiteral("definition")).toString();
        c.clone = o.value(QStringLiteral("mode")).toString() == QStringLiteral("clone");
        for (const QJsonValue& p : o.value(QStringLiteral("params")).toArray())
            c.params.append({p.toArray().at(0).toString(), p.toArray().at(1).toVariant()});
        c.blur = o.value(QStringLiteral("blur")).toString();
        c.fixed = o.value(QStringLiteral("fixed")).toString();
        c.key = o.value(QStringLiteral("key")).toString();
        c.expect = o.value(QStringLiteral("expect")).toArray().toVariantList();
        cases.append(c);
    }
    return cases;
}

// The case's grid with its definition loaded and its conditions set.
inline std::unique_ptr<TDBGridQvData> goldenGrid(const GoldenCase& c) {
    auto grid = loadedGrid(readFile(goldenFolder() + u'/' + c.definition), c.clone ? irmClone : irmCopy);
    grid->ClearConditions();
    for (const auto& [name, value] : c.params)
        grid->SetColumnParam(name, value);
    grid->SetBlurText(c.blur);
    grid->FixedWhere = c.fixed;
    return grid;
}

} // namespace gridtest
