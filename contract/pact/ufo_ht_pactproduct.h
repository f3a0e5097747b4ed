// The lookups of a contract product line's dialog.
#pragma once

#include "contract/pact/ufo_ht_pact.h"

class Tcio_ht_product;

// The lookups of a line's contract (vocno) and product (item).
class Tufo_ht_pactproduct : public qv::ContractLookup {
public:
    explicit Tufo_ht_pactproduct(const QString& server = QString());
    ~Tufo_ht_pactproduct();

    void GetItemPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    int SearchItem(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
    void GetItemDefault(const QVariant& Env, QVariant& Rid);

private:
    std::unique_ptr<Tcio_ht_product> product_;
};
