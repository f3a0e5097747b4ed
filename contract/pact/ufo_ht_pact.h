// The lookups of the contract dialog's reference columns, and the lookup of
// the contract that every detail row of a contract offers.
#pragma once

#include "contract/master/ufo_lookup.h"

#include <QString>
#include <QVariant>
#include <memory>

class Tcio_ht_company;
class Tcio_ht_pact;
class Tcio_ht_person;

// The lookups of the contract's reference columns: the related contract
// (relvocno), the salesperson (saler), the buyer (salecomp) and the seller
// (purcomp).
class Tufo_ht_pact : public qv::LookupObject {
public:
    explicit Tufo_ht_pact(const QString& server = QString());
    ~Tufo_ht_pact();

    void GetRelvocnoPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    void GetSalerPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    void GetSalecompPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    void GetPurcompPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    int SearchSaler(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
    void GetSalerDefault(const QVariant& Env, QVariant& Rid);
    int SearchSalecomp(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                       QVariant& Result);
    void GetSalecompDefault(const QVariant& Env, QVariant& Rid);
    int SearchPurcomp(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                      QVariant& Result);
    void GetPurcompDefault(const QVariant& Env, QVariant& Rid);
    int SearchRelvocno(const QVariant& Env, const QString& SearchText, const QVariant& Params,
                       QVariant& Result);
    void GetRelvocnoDefault(const QVariant& Env, QVariant& Rid);

private:
    std::unique_ptr<Tcio_ht_pact> pact_;
    std::unique_ptr<Tcio_ht_person> person_;
    std::unique_ptr<Tcio_ht_company> company_;
};

namespace qv {

// The lookups of a detail row's contract (its column vocno holds the
// contract's rid), shared by the lookup objects of the contract's detail tables.
class ContractLookup : public LookupObject {
public:
    explicit ContractLookup(const QString& server = QString());
    ~ContractLookup();

    void GetVocnoPropertyStr(const QVariant& Rid, const QVariant& Env, QString& Text);
    int SearchVocno(const QVariant& Env, const QString& SearchText, const QVariant& Params, QVariant& Result);
    void GetVocnoDefault(const QVariant& Env, QVariant& Rid);

protected:
    std::unique_ptr<Tcio_ht_pact> pact_;
};

} // namespace qv
