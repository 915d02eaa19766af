-- KELTA_FIS: companies, the chart of accounts and the accounting sequence.
-- Runs on a connection where this schema is attached as "kelta_fis".

------------------------------------------------------------------------------
-- Companies
------------------------------------------------------------------------------

CREATE TABLE kelta_fis.empresa (
    codigo_empresa      NUMBER NOT NULL PRIMARY KEY,
    razao_social        VARCHAR2(100) NOT NULL,
    nome_fantasia       VARCHAR2(60),
    cnpj                VARCHAR2(18),
    cidade              VARCHAR2(60),
    uf                  VARCHAR2(2),
    logotipo            BLOB
);

-- Branches: codigo_empresa is the head company, codigo_empresa_filial its
-- branch. A branch also sees the accounts of its head company.
CREATE TABLE kelta_fis.filial (
    codigo_empresa          NUMBER NOT NULL REFERENCES empresa (codigo_empresa),
    codigo_empresa_filial   NUMBER NOT NULL REFERENCES empresa (codigo_empresa),
    PRIMARY KEY (codigo_empresa, codigo_empresa_filial),
    CHECK (codigo_empresa <> codigo_empresa_filial)
);
CREATE INDEX kelta_fis.ix_filial_empresa_filial ON filial (codigo_empresa_filial);

------------------------------------------------------------------------------
-- Chart of accounts
------------------------------------------------------------------------------

-- An account tree per company. "conta" is the account number by which the
-- commitments (kelta_ger.empenho.codigo_empenho) refer to an account. Only
-- accounts without children (leaves) take postings.
CREATE TABLE kelta_fis.conta_contabil (
    codigo_conta_contabil       NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa              NUMBER NOT NULL REFERENCES empresa (codigo_empresa),
    conta                       NUMBER,
    classificacao               VARCHAR2(30),
    descricao                   VARCHAR2(100) NOT NULL,
    codigo_conta_contabil_pai   NUMBER REFERENCES conta_contabil (codigo_conta_contabil),
    -- 1: postings to the account must name a cost object
    possui_centro_custo         NUMBER(1) DEFAULT 0 NOT NULL,
    ativo                       NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE INDEX kelta_fis.ix_conta_contabil_pai ON conta_contabil (codigo_conta_contabil_pai);
CREATE UNIQUE INDEX kelta_fis.ux_conta_contabil_conta ON conta_contabil (conta, codigo_empresa);
CREATE INDEX kelta_fis.ix_conta_contabil_empresa ON conta_contabil (codigo_empresa);

-- Cost objects an account admits. An account with two or more rows here
-- restricts its postings to those cost objects. With exactly one, that one
-- is filled in automatically. With none, any cost object will do.
CREATE TABLE kelta_fis.conta_contabil_objeto_custo (
    codigo_conta_contabil   NUMBER NOT NULL
                            REFERENCES conta_contabil (codigo_conta_contabil),
    codigo_objeto_custo     NUMBER NOT NULL,
    PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo)
);
CREATE INDEX kelta_fis.ix_conta_contabil_oc_objeto ON conta_contabil_objeto_custo (codigo_objeto_custo);

------------------------------------------------------------------------------
-- Sequences
------------------------------------------------------------------------------

CREATE TABLE kelta_fis.sequence_state (
    sequence_name       VARCHAR2(60) NOT NULL PRIMARY KEY,
    last_value          NUMBER NOT NULL,
    increment_by        NUMBER NOT NULL DEFAULT 1
);

INSERT INTO kelta_fis.sequence_state (sequence_name, last_value, increment_by)
VALUES ('sq_inconsistencia_contabilizacao', 0, 1);
