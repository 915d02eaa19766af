#include "framework/UserRights.h"

#include "platform/db/Query.h"

UserRights UserRights::read(Database &db)
{
    Query query(db);
    query.setSql(QStringLiteral(
        "SELECT NVL(kelta.pkg_kelta.get_NO_INSERT,0) NO_INSERT, NVL(kelta.pkg_kelta.get_NO_UPDATE,0) NO_UPDATE, "
        "NVL(kelta.pkg_kelta.get_NO_DELETE,0) NO_DELETE from DUAL"));
    query.open();
    return {query.field(QStringLiteral("NO_INSERT")).asFloat() == 1,
            query.field(QStringLiteral("NO_UPDATE")).asFloat() == 1,
            query.field(QStringLiteral("NO_DELETE")).asFloat() == 1};
}
