/*
 * Builds a sync plan by pairing the ancestor with both current lists, then sorting each entry into
 * a step for one side or a conflict. plan() walks the table first and the phone second; the second
 * walk handles only what the first could not see or placed just half of. Rows that stay go into
 * `order` along with a placeholder for each conflict, while a plain deletion leaves no slot.
 * merged() later replays `order` and fills the placeholders with the user's choices.
 */
#include "SyncMerge.h"

#include <stdexcept>

namespace {

using Row = SyncMerge::Row;

// All three lists pass through this first, because plan() tells changed from unchanged by plain
// comparison of rows.
QList<Row> normalisedList(const QList<Row> &rows)
{
    QList<Row> result;
    result.reserve(rows.size());
    for (const Row &row : rows)
        result.append(ListComparison::normalised(row));
    return result;
}

// The partner of each right row in left, from the partners of each left row in right.
QList<int> reversed(const QList<int> &partner, qsizetype rightSize)
{
    // -1 means no partner. Partners {1, -1, 0} with three right rows give {2, 0, -1}: right row 0
    // belongs to left row 2, right row 1 to left row 0, and right row 2 to none.
    QList<int> back(rightSize, -1);
    for (qsizetype i = 0; i < partner.size(); ++i) {
        if (partner[i] >= 0)
            back[partner[i]] = int(i);
    }
    return back;
}

// Rows picked out of a list, with their places in it.
struct Picked
{
    QList<Row> rows;
    QList<int> index;
};

// Selects the rows without an ancestor. Pairing them yields places in the shortened list, which
// `index` turns back into places in the full one.
Picked pick(const QList<Row> &rows, const QList<int> &ancestorPartner)
{
    Picked picked;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (ancestorPartner[i] < 0) {
            picked.rows.append(rows[i]);
            picked.index.append(int(i));
        }
    }
    return picked;
}

} // namespace

QList<Row> SyncMerge::Plan::merged(const QList<Choice> &choices) const
{
    QList<Row> rows;
    rows.reserve(order.size());
    for (const Slot &slot : order) {
        if (slot.conflict < 0) {
            rows.append(slot.row);
            continue;
        }
        // A list of choices that is too short counts as undecided, so merged() without arguments
        // works only for a plan without conflicts.
        const Choice choice =
            slot.conflict < choices.size() ? choices[slot.conflict] : Choice::Undecided;
        const Conflict &conflict = conflicts[slot.conflict];
        switch (choice) {
        case Choice::Undecided:
            throw std::invalid_argument("a conflict of the sync is undecided");
        case Choice::Phone:
            if (conflict.phone)
                rows.append(*conflict.phone);
            break;
        case Choice::Table:
            if (conflict.table)
                rows.append(*conflict.table);
            break;
        case Choice::Both:
            if (conflict.table)
                rows.append(*conflict.table);
            // Equal rows go in once. Where one side deleted the entry, Both keeps the row of the
            // other side.
            if (conflict.phone && conflict.phone != conflict.table)
                rows.append(*conflict.phone);
            break;
        }
    }
    return rows;
}

SyncMerge::Plan SyncMerge::plan(AdapterProtocol::Kind kind,
                                const std::optional<QList<Row>> &ancestorIn,
                                const QList<Row> &phoneIn, const QList<Row> &tableIn,
                                bool phoneUnsure)
{
    // A missing ancestor becomes an empty list: no row finds a partner in it, and everything runs
    // through the branches for added rows.
    const QList<Row> ancestor = ancestorIn ? normalisedList(*ancestorIn) : QList<Row>();
    const QList<Row> phone = normalisedList(phoneIn);
    const QList<Row> table = normalisedList(tableIn);
    const bool names = kind == AdapterProtocol::Kind::NameList;

    Plan plan;
    plan.kind = kind;
    plan.hasAncestor = ancestorIn.has_value();
    // Without an ancestor there is no list that was being sent, so the flag would have nothing to
    // refer to.
    plan.phoneUnsure = phoneUnsure && plan.hasAncestor;

    // Each ancestor row with its partners now, and each row now with its ancestor.
    const QList<int> phoneOf = ListComparison::pair(kind, ancestor, phone);
    const QList<int> tableOf = ListComparison::pair(kind, ancestor, table);
    const QList<int> ancestorOfPhone = reversed(phoneOf, phone.size());
    const QList<int> ancestorOfTable = reversed(tableOf, table.size());

    // What both sides added is paired among itself: an entry both added alike counts once.
    const Picked phoneAdded = pick(phone, ancestorOfPhone);
    const Picked tableAdded = pick(table, ancestorOfTable);
    const QList<int> addedPartner = ListComparison::pair(kind, tableAdded.rows, phoneAdded.rows);
    QList<int> phoneAddedPartner(phone.size(), -1); // phone row -> table row added alongside
    QList<int> tableAddedPartner(table.size(), -1);
    for (qsizetype i = 0; i < addedPartner.size(); ++i) {
        if (addedPartner[i] < 0)
            continue;
        // Both numbers are translated: with table rows 2 and 5 added and phone row 4 added, a pair
        // of the second and the first means t = 5 and p = 4.
        const int t = tableAdded.index[i];
        const int p = phoneAdded.index[addedPartner[i]];
        tableAddedPartner[t] = p;
        phoneAddedPartner[p] = t;
    }

    auto keep = [&plan](const Row &row) {
        plan.order.append({row, -1});
    };
    auto conflict = [&plan](ConflictKind kind, std::optional<Row> a, std::optional<Row> p,
                            std::optional<Row> t) {
        // The slot takes the size before the append as its index, so it has to come before the
        // conflict itself.
        plan.order.append({Row(), int(plan.conflicts.size())});
        plan.conflicts.append({kind, std::move(a), std::move(p), std::move(t)});
    };

    for (qsizetype ti = 0; ti < table.size(); ++ti) {
        const Row &t = table[ti];
        const int ai = ancestorOfTable[ti];
        if (ai < 0) {
            const int pi = tableAddedPartner[ti];
            if (pi < 0) {
                keep(t);
                plan.onPhone.append({Change::Added, {}, t});
            } else if (phone[pi] == t) {
                keep(t);
                ++plan.unchanged;
            } else if (plan.hasAncestor || !names) {
                // Also reached by a configuration that was never exchanged: it holds a key once,
                // so two different values cannot both stay.
                conflict(ConflictKind::AddedOnBoth, std::nullopt, phone[pi], t);
            } else {
                // Never exchanged: both rows stay, each added to the other side.
                keep(t);
                plan.onPhone.append({Change::Added, {}, t});
            }
            continue;
        }
        const Row &a = ancestor[ai];
        const int pi = phoneOf[ai];
        const bool tableChanged = t != a;
        if (pi < 0) {
            if (plan.phoneUnsure) {
                // The upload that broke off never brought the entry to the phone.
                keep(t);
                plan.onPhone.append({Change::Added, {}, t});
            } else if (tableChanged) {
                conflict(ConflictKind::DeletedPhoneChangedTable, a, std::nullopt, t);
            } else {
                // No slot is added, which is what removes the row from the merged list.
                plan.inTable.append({Change::Deleted, t, {}});
            }
            continue;
        }
        const Row &p = phone[pi];
        const bool phoneChanged = p != a;
        if (!phoneChanged && !tableChanged) {
            keep(t);
            ++plan.unchanged;
        } else if (!phoneChanged) {
            keep(t);
            plan.onPhone.append({Change::Changed, p, t});
        } else if (p == t) {
            // Both sides made the same change, so there is nothing to transfer. Testing this
            // before the unsure case spares the user a question about equal rows.
            keep(t);
            ++plan.unchanged;
        } else if (plan.phoneUnsure) {
            // Must precede the next branch: a phone row that differs from what was sent may simply
            // be older, so it is not taken as a change even when the table kept the ancestor's
            // row.
            conflict(ConflictKind::PhoneUnsure, a, p, t);
        } else if (!tableChanged) {
            keep(p);
            plan.inTable.append({Change::Changed, t, p});
        } else {
            conflict(ConflictKind::ChangedOnBoth, a, p, t);
        }
    }

    for (qsizetype pi = 0; pi < phone.size(); ++pi) {
        const Row &p = phone[pi];
        const int ai = ancestorOfPhone[pi];
        if (ai < 0) {
            // A row paired with an added table row was settled in the table's walk. The exception
            // is a name list never exchanged: with "Anna 1" in the table and "Anna 2" on the
            // phone, that walk placed only the table's row, and this one adds the phone's.
            if (phoneAddedPartner[pi] < 0) {
                keep(p);
                plan.inTable.append({Change::Added, {}, p});
            } else if (!plan.hasAncestor && names && table[phoneAddedPartner[pi]] != p) {
                keep(p);
                plan.inTable.append({Change::Added, {}, p});
            }
            continue;
        }
        // The table still has the entry, so the first walk dealt with it.
        if (tableOf[ai] >= 0)
            continue;
        const Row &a = ancestor[ai];
        // The phone holds the ancestor's row untouched, so only the table acted and its deletion
        // is passed on, even after a broken-off upload.
        if (p == a)
            plan.onPhone.append({Change::Deleted, p, {}});
        else
            conflict(plan.phoneUnsure ? ConflictKind::PhoneUnsure
                                      : ConflictKind::ChangedPhoneDeletedTable,
                     a, p, std::nullopt);
    }
    return plan;
}
