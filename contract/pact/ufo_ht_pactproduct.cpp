/*
 * Adds the product column's lookups to the contract lookup that the base class provides; each hook
 * forwards to the base helpers with a product facade and the name ht_product_sel.
 */
#include "contract/pact/ufo_ht_pactproduct.h"

#include "contract/master/ht_product.h"
#include "contract/pact/ht_pact.h"

using namespace qv;

Tufo_ht_pactproduct::Tufo_ht_pactproduct(const QString& server)
    : ContractLookup(server), product_(std::make_unique<Tcio_ht_product>(server)) {}

// Defined here, where Tcio_ht_product is complete, so that unique_ptr can destroy it.
Tufo_ht_pactproduct::~Tufo_ht_pactproduct() = default;

void Tufo_ht_pactproduct::GetItemPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*product_, Rid, Env, Text);
}

int Tufo_ht_pactproduct::SearchItem(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                    QVariant& Result) {
    return search(*product_, QStringLiteral("ht_product_sel"), Env, SearchText, Params, Result);
}

void Tufo_ht_pactproduct::GetItemDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*product_, Env, Rid);
}
