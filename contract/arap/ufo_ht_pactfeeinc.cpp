/*
 * Adds the settled-row lookups of the receipt dialogs to the contract lookups. A private
 * Tcio_ht_pactapar facade, built on the same server, answers each of the three: the label text,
 * the search and the default row.
 */
#include "contract/arap/ufo_ht_pactfeeinc.h"

#include "contract/arap/ht_pactapar.h"
#include "contract/pact/ht_pact.h"

Tufo_ht_pactfeeinc::Tufo_ht_pactfeeinc(const QString& server)
    : ContractLookup(server), apar_(std::make_unique<Tcio_ht_pactapar>(server)) {}

Tufo_ht_pactfeeinc::~Tufo_ht_pactfeeinc() = default;

void Tufo_ht_pactfeeinc::GetRelaparPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*apar_, Rid, Env, Text);
}

int Tufo_ht_pactfeeinc::SearchRelapar(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                      QVariant& Result) {
    // The search opens the picker that RegisterArapWindows registers under ht_pactapar_sel.
    return search(*apar_, QStringLiteral("ht_pactapar_sel"), Env, SearchText, Params, Result);
}

void Tufo_ht_pactfeeinc::GetRelaparDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*apar_, Env, Rid);
}
