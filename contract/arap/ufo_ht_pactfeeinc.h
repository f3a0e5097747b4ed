// The lookups of the received and paid dialogs: a row's contract (vocno) and
// the receivable or payable it settles (relapar). The contract fee dialogs
// reach the same receivable search through the lookup registry.
#pragma once

#include "contract/pact/ufo_ht_pact.h"

class Tcio_ht_pactapar;

class Tufo_ht_pactfeeinc : public qv::ContractLookup {
public:
    explicit Tufo_ht_pactfeeinc(const QString& server = QString());
    ~Tufo_ht_pactfeeinc();

    void GetRelaparPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    // Any contract's rows: the search is not held to the contract chosen beside it.
    int SearchRelapar(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                      QVariant& Result);
    void GetRelaparDefault(const QVariant& Env, QVariant& Rid);

private:
    std::unique_ptr<Tcio_ht_pactapar> apar_;
};
