/*
 * Holds the run's single settings record and the current counterparty and contract ids.
 */
#include "core/files/gl_defines.h"

TRunSettings gl_defines;

int CurrentCompanyRid = 0;
int CurrentPactRid = 0;
