-- Tables whose rows belong to the session that writes them, as Oracle's global
-- temporary tables: created as temporary tables of each connection when it opens.
-- The embedded dialect sends `kelta.kelta_session` to the connection's own table.

-- Rows the host writes just before handing its connection to a module. The
-- module reads them (name like '*BDE*%', ordered by n_value) and deletes them.
-- The same name may legitimately appear again if a previous hand-over was never
-- consumed, so there is no key besides the rowid.
CREATE TEMP TABLE IF NOT EXISTS kelta_session (
    name                VARCHAR2(100),
    c_value             VARCHAR2(4000),
    n_value             NUMBER
);
CREATE INDEX IF NOT EXISTS temp.ix_kelta_session_name ON kelta_session (name);
