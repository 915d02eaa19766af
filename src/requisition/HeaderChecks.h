#pragma once

#include "platform/db/Query.h"

#include <optional>

class Dataset;

// The checks a requisition header passes before it is saved, knowing no window: a movement
// type and a warehouse, a production order where the type takes leftovers, a kind of movement,
// a date no further ahead than the company allows. A header whose type needs no approval is
// stamped approved by the session's user on the way.
//
//   HeaderChecks checks(db);
//   if (const auto refusal = checks.refusal(header, typedMovementType)) ...focus, show...;
class HeaderChecks
{
public:
    explicit HeaderChecks(Database &db);

    struct Refusal
    {
        // The field the clerk is to correct, when one is.
        enum class Field { None, MovementType, Warehouse, MovementDate };
        QString message;
        Field field = Field::None;
        // Shown as the standard warning dialog rather than the window's notice.
        bool asDialog = false;
    };

    // The first check `header` fails; `typedMovementType` is the type as the clerk typed it.
    std::optional<Refusal> refusal(Dataset &header, const QString &typedMovementType);

private:
    void stampApprovalWhereNoneIsNeeded(Dataset &header, const QString &typedMovementType);
    bool pastTheFutureDaysAllowed(const Dataset &header);

    Query m_approval;
    Query m_limitDate;
};
