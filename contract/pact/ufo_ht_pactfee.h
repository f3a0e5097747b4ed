// The lookups of a contract fee's dialog.
#pragma once

#include "contract/pact/ufo_ht_pact.h"

// The lookups of a fee's contract (vocno) and of the receivable or payable it
// is linked to (relapar). That table's lookups belong to the receivables
// library, which registers them by table name; the search covers the rows of
// every contract.
class Tufo_ht_pactfee : public qv::ContractLookup {
public:
    using ContractLookup::ContractLookup;

    void GetRelaparPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    int SearchRelapar(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
    void GetRelaparDefault(const QVariant& Env, QVariant& Rid);
};
