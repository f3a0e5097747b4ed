// The lookups of the receivable and payable dialogs: a row's contract (vocno).
#pragma once

#include "contract/pact/ufo_ht_pact.h"

class Tufo_ht_pactapar : public qv::ContractLookup {
public:
    using ContractLookup::ContractLookup;
};
