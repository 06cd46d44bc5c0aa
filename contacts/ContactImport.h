#pragma once

#include "ContactFormat.h"
#include "ContactReadResult.h"
#include "ImportPlan.h"

#include <QByteArray>
#include <QString>

class ListTable;

// Import of an address book into the name list in three steps, so that the window and the
// command line show the same summary before anything is stored:
//   ImportPlan plan = ContactImport::planFile(path, format, table, country);
//   show plan.summaryText(); on consent ContactImport::apply(plan, table);
// Failures are thrown as std::runtime_error with a German message.
class ContactImport
{
public:
    static ContactReadResult read(const QByteArray &data, ContactFormat format);

    // Fits each record to the name list table (open): the number as the phone dials it from
    // homeCountry (a region code such as "DE"), the name cut to the field, with its type in
    // brackets when there is room, in the table's character set; rows the table already holds
    // and rows the rule of the name field refuses are left out with their reason.
    static ImportPlan plan(const ContactReadResult &read, const ListTable &table,
                           const QString &homeCountry);

    static ImportPlan planFile(const QString &path, ContactFormat format, const ListTable &table,
                               const QString &homeCountry);

    // Appends the plan's rows as one step: if one fails, none is stored.
    static void apply(const ImportPlan &plan, ListTable &table);

    // Files larger than this are refused before they are read.
    static constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;
};
