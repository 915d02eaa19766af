-- KELTA_RH: employees, their database user and their per-user rights.
-- Runs on a connection where this schema is attached as "kelta_rh".

CREATE TABLE kelta_rh.funcionario (
    codigo_funcionario              NUMBER NOT NULL PRIMARY KEY,
    nome                            VARCHAR2(100) NOT NULL,
    codigo_empresa                  NUMBER,
    -- the employee's database user (upper case), or empty for
    -- employees who do not use the system
    username                        VARCHAR2(30),
    ativo                           NUMBER(1) DEFAULT 1 NOT NULL,
    -- 1: may reopen closed product requisitions
    permite_reabrir_req_produto     NUMBER(1) DEFAULT 0,
    -- non-zero: may requisition many boxes of a product at once
    req_todos_prod_almoxarifado     NUMBER(1) DEFAULT 0
);
CREATE UNIQUE INDEX kelta_rh.ux_funcionario_username ON funcionario (username);
