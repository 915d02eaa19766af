#pragma once

class Database;

// What the host forbids the session's user: only an answer of exactly 1 forbids.
struct UserRights
{
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;

    static UserRights read(Database &db);
};
