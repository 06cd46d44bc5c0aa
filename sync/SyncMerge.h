#pragma once

#include "compare/ListComparison.h"
#include "link/AdapterProtocol.h"

#include <QList>
#include <optional>

// The three-way merge of a sync: the list as the phone held it after the last exchange (the
// ancestor) against the phone's list now and the table now, all as the phone stores them. What
// one side changed is taken, the same change on both sides once; different changes to one entry,
// and a change against a deletion, are conflicts the user decides. Rows are paired as the
// comparison pairs them: the whole row, then the name (the key), then the number.
class SyncMerge
{
public:
    using Row = ListComparison::Row;

    enum class Change { Added, Changed, Deleted };
    // One change the sync makes on one side: `before` is empty when added, `after` when deleted.
    struct Step
    {
        Change change = Change::Added;
        Row before;
        Row after;
    };

    enum class ConflictKind {
        ChangedOnBoth, // both sides changed the entry, differently
        ChangedPhoneDeletedTable,
        DeletedPhoneChangedTable,
        AddedOnBoth, // both added an entry of the same name (or number), differently
        PhoneUnsure, // after a broken-off upload: the phone differs from what was sent
    };
    struct Conflict
    {
        ConflictKind kind = ConflictKind::ChangedOnBoth;
        std::optional<Row> ancestor;
        std::optional<Row> phone; // empty when the phone deleted the entry
        std::optional<Row> table; // empty when the table deleted the entry
    };
    // Keeping both is offered for the name list only: the configuration holds a key once.
    enum class Choice { Undecided, Phone, Table, Both };

    struct Plan
    {
        AdapterProtocol::Kind kind = AdapterProtocol::Kind::NameList;
        bool hasAncestor = false;
        bool phoneUnsure = false;
        int unchanged = 0; // entries alike on both sides after the merge, conflicts aside
        QList<Step> onPhone;
        QList<Step> inTable;
        QList<Conflict> conflicts;

        bool changesNothing() const
        {
            return onPhone.isEmpty() && inTable.isEmpty() && conflicts.isEmpty();
        }
        // The merged list, table order first, then what only the phone has in the phone's
        // order; each conflict as chosen. Throws std::invalid_argument while one is undecided.
        QList<Row> merged(const QList<Choice> &choices = {}) const;

        // The list in output order: a row, or the index of the conflict that stands there.
        struct Slot
        {
            Row row;
            int conflict = -1;
        };
        QList<Slot> order;
    };

    // Without an ancestor (never exchanged) the plan is the union of both lists with identical
    // rows once. With phoneUnsure the ancestor is a list whose upload broke off: an entry
    // missing on the phone is taken as never having arrived, not as deleted there.
    static Plan plan(AdapterProtocol::Kind kind, const std::optional<QList<Row>> &ancestor,
                     const QList<Row> &phone, const QList<Row> &table, bool phoneUnsure = false);
};
