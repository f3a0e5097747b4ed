// Every table of the office-tools library, for set-up and checks that walk them.
#pragma once

#include "sysmgmt/refdata/entity/entity.h"

#include <QList>

QList<const qv::TableDesc*> officeTables();
