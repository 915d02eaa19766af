-- KELTA: host-wide objects shared by every module of the ERP
-- (session hand-over, work lists, configuration, database users and their
-- rights, error texts, role passwords).
-- Runs on a connection where this schema is attached as "kelta".

------------------------------------------------------------------------------
-- Session work tables
------------------------------------------------------------------------------

-- The session's own work tables (kelta.kelta_session, kelta.clausula_in) are
-- private to each session, as Oracle global temporary tables: they are created
-- on every connection (session.sql), not in this file.

------------------------------------------------------------------------------
-- Host configuration (exactly one row)
------------------------------------------------------------------------------

CREATE TABLE kelta.config_kelta (
    id_config_kelta         NUMBER DEFAULT 1 NOT NULL PRIMARY KEY
                            CHECK (id_config_kelta = 1),
    -- 1: requisitions go through the production approval workflow (only
    -- movement types that need approval may then be used)
    utiliza_wf_producao     NUMBER(1) DEFAULT 0 NOT NULL
                            CHECK (utiliza_wf_producao IN (0, 1)),
    -- stock-control version of the plant (version 2 forbids manual items)
    versao_controle_estoque NUMBER(2) DEFAULT 1 NOT NULL,
    nome_instalacao         VARCHAR2(100),
    data_atualizacao        DATE
);

-- The row always exists: statements cross-join this table and read single
-- columns from it, so an installation without it would refuse every
-- movement type.
INSERT INTO kelta.config_kelta (id_config_kelta, utiliza_wf_producao,
                                versao_controle_estoque, nome_instalacao)
VALUES (1, 0, 1, 'KELTA ERP');

------------------------------------------------------------------------------
-- Database users and their rights
------------------------------------------------------------------------------

-- The users the host knows, and the rights it gives their sessions:
-- 1 forbids the action, null (or anything else) allows it.
CREATE TABLE kelta.usuario_banco (
    username            VARCHAR2(30) NOT NULL PRIMARY KEY,
    nome                VARCHAR2(100),
    no_insert           NUMBER(1),
    no_update           NUMBER(1),
    no_delete           NUMBER(1)
);

-- Companies a user may work with.
CREATE TABLE kelta.usuario_empresa (
    username            VARCHAR2(30) NOT NULL
                        REFERENCES usuario_banco (username),
    codigo_empresa      NUMBER NOT NULL,
    PRIMARY KEY (username, codigo_empresa)
);
CREATE INDEX kelta.ix_usuario_empresa_empresa ON usuario_empresa (codigo_empresa);

------------------------------------------------------------------------------
-- Error texts
------------------------------------------------------------------------------

-- The error translation shows "mensagem" for a raw error text that contains
-- "trecho". An error matching no row is shown as it came.
CREATE TABLE kelta.mensagem_erro (
    id_mensagem_erro    NUMBER NOT NULL PRIMARY KEY,
    trecho              VARCHAR2(200) NOT NULL,
    mensagem            VARCHAR2(1000) NOT NULL
);
CREATE UNIQUE INDEX kelta.ux_mensagem_erro_trecho ON mensagem_erro (trecho);

------------------------------------------------------------------------------
-- Role passwords
------------------------------------------------------------------------------

-- Only a salted hash is kept: the clear password never reaches the database.
CREATE TABLE kelta.role_senha (
    role                VARCHAR2(30) NOT NULL PRIMARY KEY,
    salt                VARCHAR2(64),
    senha_hash          VARCHAR2(128)
);
