// The lookups of a contract fee's dialog.
#pragma once

#include "contract/pact/ufo_ht_pact.h"

// The lookups of a fee's contract (vocno).
class Tufo_ht_pactfee : public qv::ContractLookup {
public:
    using ContractLookup::ContractLookup;
};
