-- Tables whose rows belong to the session that writes them, as Oracle's global
-- temporary tables: created as temporary tables of each connection when it opens.
-- The dialects send `schema.table` (`kelta.kelta_session`) to the connection's own
-- table, so two terminals never read or delete each other's rows.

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

-- Value lists for "IN (...)" clauses: a list is written row by row under one key
-- and joined by a later statement ("select numero from kelta.clausula_in where
-- chave = 3"). Only one of numero / data / caracter is filled per row. Duplicates
-- are allowed, so this work table has no key besides the rowid.
CREATE TEMP TABLE IF NOT EXISTS clausula_in (
    chave               NUMBER NOT NULL,
    numero              NUMBER,
    data                DATE,
    caracter            VARCHAR2(4000)
);
CREATE INDEX IF NOT EXISTS temp.ix_clausula_in_chave ON clausula_in (chave, numero);

-- On-line accounting inconsistencies of this session's failed postings
-- (`kelta_fis.inconsistencia_contabilizacao`): written by the accounting package
-- after the failed store rolled back, listed to the clerk and emptied again.
CREATE TEMP TABLE IF NOT EXISTS inconsistencia_contabilizacao (
    id_inconsistencia_contabilizacao    NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa                      NUMBER,
    data                                DATE,
    chave                               NUMBER,
    especie                             VARCHAR2(30),
    documento                           VARCHAR2(60),
    descricao_erro                      VARCHAR2(4000)
);
CREATE INDEX IF NOT EXISTS temp.ix_inconsistencia_data ON inconsistencia_contabilizacao (data, especie);
