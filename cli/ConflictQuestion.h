#pragma once

#include "CommandLine.h"

#include "sync/SyncMerge.h"

#include <cstdio>
#include <optional>

// How the command line settles the conflicts of a sync: by the policy given, or by asking at the
// terminal for each. Without a policy and without a terminal nothing is settled.
class ConflictQuestion
{
public:
    // One choice per conflict; nothing when the conflicts stay open (no policy and no terminal,
    // or the user stopped at a question).
    static std::optional<QList<SyncMerge::Choice>> settle(const SyncMerge::Plan &plan,
                                                          CommandLine::ConflictPolicy policy,
                                                          bool inIsTerminal, FILE *in, FILE *err);
};
