// The master-data tables, and the search rule the business tables share.
#pragma once

#include "sysmgmt/refdata/entity.h"

#include <QList>
#include <QStringList>

// Every table of the master-data library, for set-up and checks that walk them.
QList<const qv::TableDesc*> masterTables();

// Appends the free text columns custom1 … custom<count>, labelled "自定义1" …,
// which mean nothing to the program: stored, filtered and searched as text.
void addCustomColumns(qv::TableDesc& d, int count);

// Gives a business table its search: every column but orderno and
// `notFiltered` filters by equality when set, and the search text is matched
// against each of those columns that holds text, in column order: a coded
// column (a dictionary column, or one of `moreEqualities`) by its whole value,
// any other anywhere in the text.
void searchAllBut(qv::TableDesc& d, const QStringList& notFiltered, const QStringList& moreEqualities = {});
