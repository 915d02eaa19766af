-- KELTA_GER: management accounting (commitments and cost objects).
-- Runs on a connection where this schema is attached as "kelta_ger".

------------------------------------------------------------------------------
-- Commitments
------------------------------------------------------------------------------

-- A commitment is the code users pick as "Conta Contábil": its code is the
-- account number (kelta_fis.conta_contabil.conta) it posts to.
CREATE TABLE kelta_ger.empenho (
    codigo_empenho              NUMBER NOT NULL PRIMARY KEY,
    descricao                   VARCHAR2(100) NOT NULL,
    ativo                       NUMBER(1) DEFAULT 1 NOT NULL,
    -- 1: visible to the financial module (only those may be requisitioned)
    tipo_empenho_financeiro     NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE INDEX kelta_ger.ix_empenho_ativo ON empenho (ativo, tipo_empenho_financeiro);

------------------------------------------------------------------------------
-- Cost objects
------------------------------------------------------------------------------

CREATE TABLE kelta_ger.objeto_custo (
    codigo_objeto_custo     NUMBER NOT NULL PRIMARY KEY,
    descricao               VARCHAR2(100) NOT NULL,
    ativo                   NUMBER(1) DEFAULT 1 NOT NULL
);

-- Cost objects an employee (kelta_rh.funcionario) may charge to.
CREATE TABLE kelta_ger.objeto_custo_funcionario (
    codigo_objeto_custo     NUMBER NOT NULL
                            REFERENCES objeto_custo (codigo_objeto_custo),
    codigo_funcionario      NUMBER NOT NULL,
    PRIMARY KEY (codigo_objeto_custo, codigo_funcionario)
);
CREATE INDEX kelta_ger.ix_objeto_custo_func_func ON objeto_custo_funcionario (codigo_funcionario);
