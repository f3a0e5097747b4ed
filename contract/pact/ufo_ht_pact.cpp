/*
 * Backs the reference-column lookups of the contract dialog and of a contract's detail rows. Each
 * lookup object owns facades built on one server. Every PropertyStr, Search and Default hook
 * forwards to the base helpers propertyStr, search or defaultRid, passing the facade of the table
 * that the column refers to and, for a search, a fixed name.
 */
#include "contract/pact/ufo_ht_pact.h"

#include "contract/master/ht_company.h"
#include "contract/master/ht_person.h"
#include "contract/pact/ht_pact.h"

using namespace qv;

namespace {
// These are the names handed to search, one per referenced table, so every lookup of the same
// table passes the same name.
const QString kPactSel = QStringLiteral("ht_pact_sel");
const QString kPersonSel = QStringLiteral("ht_person_sel");
const QString kCompanySel = QStringLiteral("ht_company_sel");
} // namespace

// All three facades are made here on the same server, and every hook dereferences them as they
// are; the default empty server is passed on unchanged.
Tufo_ht_pact::Tufo_ht_pact(const QString& server)
    : pact_(std::make_unique<Tcio_ht_pact>(server)), person_(std::make_unique<Tcio_ht_person>(server)),
      company_(std::make_unique<Tcio_ht_company>(server)) {}

// Defined here, where the facade types are complete, because a unique_ptr to an incomplete type
// cannot be destroyed in the header.
Tufo_ht_pact::~Tufo_ht_pact() = default;

void Tufo_ht_pact::GetRelvocnoPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*pact_, Rid, Env, Text);
}

void Tufo_ht_pact::GetSalerPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*person_, Rid, Env, Text);
}

// The buyer and the seller both refer to counterparties, so their hooks are alike and share
// company_ and kCompanySel; only the column they serve differs.
void Tufo_ht_pact::GetSalecompPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*company_, Rid, Env, Text);
}

void Tufo_ht_pact::GetPurcompPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*company_, Rid, Env, Text);
}

// The int that search returns is handed back unchanged.
int Tufo_ht_pact::SearchSaler(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                              QVariant& Result) {
    return search(*person_, kPersonSel, Env, SearchText, Params, Result);
}

void Tufo_ht_pact::GetSalerDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*person_, Env, Rid);
}

int Tufo_ht_pact::SearchSalecomp(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                 QVariant& Result) {
    return search(*company_, kCompanySel, Env, SearchText, Params, Result);
}

void Tufo_ht_pact::GetSalecompDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*company_, Env, Rid);
}

int Tufo_ht_pact::SearchPurcomp(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                QVariant& Result) {
    return search(*company_, kCompanySel, Env, SearchText, Params, Result);
}

void Tufo_ht_pact::GetPurcompDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*company_, Env, Rid);
}

// The related contract is itself a contract, so it uses the same facade and name as
// ContractLookup::SearchVocno below.
int Tufo_ht_pact::SearchRelvocno(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                 QVariant& Result) {
    return search(*pact_, kPactSel, Env, SearchText, Params, Result);
}

void Tufo_ht_pact::GetRelvocnoDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*pact_, Env, Rid);
}

// This lookup owns only the contract facade; pact_ is protected, so derived detail lookups can
// reach it.
ContractLookup::ContractLookup(const QString& server) : pact_(std::make_unique<Tcio_ht_pact>(server)) {}

ContractLookup::~ContractLookup() = default;

void ContractLookup::GetVocnoPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text) {
    propertyStr(*pact_, Rid, Env, Text);
}

int ContractLookup::SearchVocno(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                                QVariant& Result) {
    return search(*pact_, kPactSel, Env, SearchText, Params, Result);
}

void ContractLookup::GetVocnoDefault(const QVariant& Env, QVariant& Rid) {
    defaultRid(*pact_, Env, Rid);
}
