/*
 * Returns the office library's table descriptions: events, publish, notify, documents and
 * contacts.
 */
#include "sysmgmt/office/office_tables.h"

#include "sysmgmt/office/sm_document.h"
#include "sysmgmt/office/sm_events.h"
#include "sysmgmt/office/sm_partaker.h"

QList<const qv::TableDesc*> officeTables() {
    return {&sm_events_table(), &sm_events_publish_table(), &sm_events_notify_table(), &sm_document_table(),
            &sm_partaker_table()};
}
