-- KELTA_VEN: products, product receptions and product requisitions.
-- Runs on a connection where this schema is attached as "kelta_ven".

------------------------------------------------------------------------------
-- Products
------------------------------------------------------------------------------

-- sequencial_produto is the internal key. codigo_produto is the code users type
-- (it equals the code of the product's material).
CREATE TABLE kelta_ven.produto (
    sequencial_produto              NUMBER NOT NULL PRIMARY KEY,
    codigo_produto                  NUMBER NOT NULL,
    descricao                       VARCHAR2(100) NOT NULL,
    codigo_material                 NUMBER NOT NULL,
    codigo_unidade_medida           VARCHAR2(6) NOT NULL,
    -- 1: a box counts with its own quantity when it leaves. Otherwise every
    -- box counts as one
    apuracao_quantidade_expedida    NUMBER(1) DEFAULT 0 NOT NULL,
    -- 1: the product is moved by the production (made from labelled boxes)
    movimentacao_producao           NUMBER(1) DEFAULT 0 NOT NULL,
    ativo                           NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE UNIQUE INDEX kelta_ven.ux_produto_codigo ON produto (codigo_produto);
CREATE INDEX kelta_ven.ix_produto_material ON produto (codigo_material);

------------------------------------------------------------------------------
-- Product receptions (goods received from third parties and labelled here)
------------------------------------------------------------------------------

CREATE TABLE kelta_ven.recepcao_produto (
    id_recepcao_produto     NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa          NUMBER NOT NULL,
    -- the supplier's entity (kelta_mat.fornecedor.id_entidade)
    id_entidade             NUMBER NOT NULL,
    -- the supplier's invoice (kelta_mat.nota_entrada.nota_entrada, serie)
    nota_fiscal             NUMBER NOT NULL,
    serie                   VARCHAR2(3),
    data_recepcao           DATE NOT NULL
);
CREATE INDEX kelta_ven.ix_recepcao_produto_entidade ON recepcao_produto (id_entidade, nota_fiscal);

CREATE TABLE kelta_ven.item_recepcao_produto (
    id_item_recepcao_produto    NUMBER NOT NULL PRIMARY KEY,
    id_recepcao_produto         NUMBER NOT NULL
                                REFERENCES recepcao_produto (id_recepcao_produto),
    sequencial_produto          NUMBER NOT NULL REFERENCES produto (sequencial_produto),
    peso                        NUMBER,
    quantidade                  NUMBER
);
CREATE INDEX kelta_ven.ix_item_recepcao_recepcao ON item_recepcao_produto (id_recepcao_produto);
CREATE INDEX kelta_ven.ix_item_recepcao_produto ON item_recepcao_produto (sequencial_produto);

------------------------------------------------------------------------------
-- Product requisitions
------------------------------------------------------------------------------

-- Header. Approval: data_aprovacao empty = awaiting approval. Set without
-- justificativa_reprovacao = approved. Set with it = rejected.
CREATE TABLE kelta_ven.requisicao_produto (
    id_requisicao_produto       NUMBER NOT NULL PRIMARY KEY,
    data_movimento              DATE NOT NULL,
    codigo_almoxarifado         NUMBER,
    codigo_empresa              NUMBER NOT NULL,
    documento                   VARCHAR2(20),
    observacao                  VARCHAR2(500),
    codigo_tipo_movimentacao    NUMBER,
    especie                     VARCHAR2(5),
    data_aprovacao              DATE,
    usuario_aprovacao           VARCHAR2(30),
    justificativa_reprovacao    VARCHAR2(500),
    id_tabela_pcp               NUMBER,
    situacao                    VARCHAR2(1) DEFAULT 'A' NOT NULL
                                CHECK (situacao IN ('A', 'F')),
    data_fechamento             DATE,
    usuario_fechamento          VARCHAR2(30),
    data_reabertura             DATE,
    usuario_reabertura          VARCHAR2(30)
);
CREATE INDEX kelta_ven.ix_requisicao_produto_empresa ON requisicao_produto (codigo_empresa, data_movimento);
CREATE INDEX kelta_ven.ix_requisicao_produto_data ON requisicao_produto (data_movimento);
CREATE INDEX kelta_ven.ix_requisicao_produto_almox ON requisicao_produto (codigo_almoxarifado, data_movimento);
CREATE INDEX kelta_ven.ix_requisicao_produto_tipo ON requisicao_produto (codigo_tipo_movimentacao);
CREATE INDEX kelta_ven.ix_requisicao_produto_op ON requisicao_produto (id_tabela_pcp);

-- Item. origem: 'P' own label, 'T' another producer's label, 'M' manual
-- (items written for the boxes of a pallet carry none).
-- A header cannot be deleted while it has items.
CREATE TABLE kelta_ven.requisicao_produto_item (
    id_requisicao_produto_item  NUMBER NOT NULL PRIMARY KEY,
    id_requisicao_produto       NUMBER NOT NULL
                                REFERENCES requisicao_produto (id_requisicao_produto),
    id_lote_entrada             NUMBER,
    sequencial_produto          NUMBER NOT NULL REFERENCES produto (sequencial_produto),
    codigo_objeto_custo         NUMBER,
    peso                        NUMBER,
    quantidade                  NUMBER,
    codigo_unidade_digitada     VARCHAR2(6),
    valor_unitario              NUMBER,
    valor_total                 NUMBER,
    usuario                     VARCHAR2(30),
    codigo_empenho              NUMBER,
    origem                      VARCHAR2(1) CHECK (origem IN ('P', 'T', 'M')),
    nome_terminal               VARCHAR2(50)
);
CREATE INDEX kelta_ven.ix_req_produto_item_req ON requisicao_produto_item (id_requisicao_produto);
-- A box leaves through one requisition item at most.
CREATE UNIQUE INDEX kelta_ven.ux_req_produto_item_lote ON requisicao_produto_item (id_lote_entrada);
CREATE INDEX kelta_ven.ix_req_produto_item_produto ON requisicao_produto_item (sequencial_produto);
CREATE INDEX kelta_ven.ix_req_produto_item_objeto ON requisicao_produto_item (codigo_objeto_custo);
CREATE INDEX kelta_ven.ix_req_produto_item_empenho ON requisicao_produto_item (codigo_empenho);

------------------------------------------------------------------------------
-- Sequences
------------------------------------------------------------------------------

CREATE TABLE kelta_ven.sequence_state (
    sequence_name       VARCHAR2(60) NOT NULL PRIMARY KEY,
    last_value          NUMBER NOT NULL,
    increment_by        NUMBER NOT NULL DEFAULT 1
);

INSERT INTO kelta_ven.sequence_state (sequence_name, last_value, increment_by)
VALUES ('sq_requisicao_produto', 0, 1);
INSERT INTO kelta_ven.sequence_state (sequence_name, last_value, increment_by)
VALUES ('sq_requisicao_produto_item', 0, 1);
