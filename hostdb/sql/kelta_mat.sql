-- KELTA_MAT: materials management (warehouses, materials, stock, movement
-- types, average cost, suppliers and entry invoices).
-- Runs on a connection where this schema is attached as "kelta_mat".

------------------------------------------------------------------------------
-- Warehouses and chambers
------------------------------------------------------------------------------

CREATE TABLE kelta_mat.almoxarifado (
    codigo_almoxarifado     NUMBER NOT NULL PRIMARY KEY,
    nome                    VARCHAR2(60) NOT NULL,
    codigo_empresa          NUMBER NOT NULL,
    ativo                   NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE INDEX kelta_mat.ix_almoxarifado_empresa ON almoxarifado (codigo_empresa);

-- The warehouses users may pick: the active ones.
CREATE VIEW kelta_mat.v_almoxarifado AS
SELECT a.codigo_almoxarifado,
       a.nome,
       a.codigo_empresa
  FROM almoxarifado a
 WHERE a.ativo = 1;

-- Storage chambers (cold rooms). A chamber belongs to a warehouse through
-- the warehouse's addresses.
CREATE TABLE kelta_mat.camara (
    id_camara               NUMBER NOT NULL PRIMARY KEY,
    descricao               VARCHAR2(60) NOT NULL,
    temperatura             NUMBER,
    ativo                   NUMBER(1) DEFAULT 1 NOT NULL
);

CREATE TABLE kelta_mat.endereco_almoxarifado (
    id_endereco_almoxarifado    NUMBER NOT NULL PRIMARY KEY,
    codigo_almoxarifado         NUMBER NOT NULL
                                REFERENCES almoxarifado (codigo_almoxarifado),
    id_camara                   NUMBER REFERENCES camara (id_camara),
    endereco                    VARCHAR2(30) NOT NULL
);
CREATE INDEX kelta_mat.ix_endereco_almox_almox ON endereco_almoxarifado (codigo_almoxarifado, id_camara);
CREATE INDEX kelta_mat.ix_endereco_almox_camara ON endereco_almoxarifado (id_camara);

------------------------------------------------------------------------------
-- Units of measure
------------------------------------------------------------------------------

CREATE TABLE kelta_mat.unidade_medida (
    codigo_unidade_medida   VARCHAR2(6) NOT NULL PRIMARY KEY,
    descricao               VARCHAR2(60) NOT NULL
);

------------------------------------------------------------------------------
-- Material groups, families and materials
------------------------------------------------------------------------------

CREATE TABLE kelta_mat.grupo (
    codigo_grupo                    NUMBER NOT NULL PRIMARY KEY,
    descricao                       VARCHAR2(60) NOT NULL,
    -- the group's own consumption commitment (kelta_ger.empenho). When set,
    -- items of the group's materials are charged to it
    codigo_empenho                  NUMBER,
    -- 1: any active commitment may be charged for the group's materials
    permite_todas_contas_consumo    NUMBER(1) DEFAULT 0 NOT NULL
);
CREATE INDEX kelta_mat.ix_grupo_empenho ON grupo (codigo_empenho);

-- Families are numbered inside their group.
CREATE TABLE kelta_mat.familia (
    codigo_grupo        NUMBER NOT NULL REFERENCES grupo (codigo_grupo),
    codigo_familia      NUMBER NOT NULL,
    descricao           VARCHAR2(60) NOT NULL,
    PRIMARY KEY (codigo_grupo, codigo_familia)
);
CREATE INDEX kelta_mat.ix_familia_familia ON familia (codigo_familia);

CREATE TABLE kelta_mat.material (
    codigo_material         NUMBER NOT NULL PRIMARY KEY,
    nome                    VARCHAR2(100) NOT NULL,
    codigo_unidade_medida   VARCHAR2(6) NOT NULL
                            REFERENCES unidade_medida (codigo_unidade_medida),
    codigo_grupo            NUMBER NOT NULL,
    codigo_familia          NUMBER NOT NULL,
    ativo                   NUMBER(1) DEFAULT 1 NOT NULL,
    FOREIGN KEY (codigo_grupo, codigo_familia)
        REFERENCES familia (codigo_grupo, codigo_familia)
);
CREATE INDEX kelta_mat.ix_material_grupo ON material (codigo_grupo, codigo_familia);
CREATE INDEX kelta_mat.ix_material_unidade ON material (codigo_unidade_medida);

-- Further units a material may be requisitioned in.
CREATE TABLE kelta_mat.unidade_equivalente (
    codigo_material         NUMBER NOT NULL REFERENCES material (codigo_material),
    codigo_unidade_medida   VARCHAR2(6) NOT NULL
                            REFERENCES unidade_medida (codigo_unidade_medida),
    -- how many of the material's own unit one of this unit holds
    fator_conversao         NUMBER NOT NULL DEFAULT 1,
    PRIMARY KEY (codigo_material, codigo_unidade_medida)
);
CREATE INDEX kelta_mat.ix_unidade_equivalente_unidade ON unidade_equivalente (codigo_unidade_medida);

-- The "consumption" tab of a group and family: the commitments its
-- materials may be charged to.
CREATE TABLE kelta_mat.grupo_objeto_empenho (
    codigo_grupo            NUMBER NOT NULL,
    codigo_familia          NUMBER NOT NULL,
    codigo_empenho          NUMBER NOT NULL,
    -- cost object suggested for the consumption (informative only)
    codigo_objeto_custo     NUMBER,
    PRIMARY KEY (codigo_grupo, codigo_familia, codigo_empenho),
    FOREIGN KEY (codigo_grupo, codigo_familia)
        REFERENCES familia (codigo_grupo, codigo_familia)
);
CREATE INDEX kelta_mat.ix_grupo_objeto_empenho_emp ON grupo_objeto_empenho (codigo_empenho);

-- Block history of a material: the latest entry decides. Tipo 'B' blocks,
-- any other value ('L' release) frees it.
CREATE TABLE kelta_mat.historico_bloqueio_material (
    id_historico_bloqueio_material  NUMBER NOT NULL PRIMARY KEY,
    codigo_material                 NUMBER NOT NULL
                                    REFERENCES material (codigo_material),
    data                            DATE NOT NULL,
    tipo                            VARCHAR2(1) NOT NULL,
    motivo                          VARCHAR2(200),
    usuario                         VARCHAR2(30)
);
CREATE INDEX kelta_mat.ix_hist_bloqueio_material ON historico_bloqueio_material (codigo_material, data);

------------------------------------------------------------------------------
-- Stock and average cost
------------------------------------------------------------------------------

-- Stock of a material in a warehouse. ativo = 0 means the material may not
-- be moved in that warehouse.
CREATE TABLE kelta_mat.estoque (
    codigo_material         NUMBER NOT NULL REFERENCES material (codigo_material),
    codigo_almoxarifado     NUMBER NOT NULL
                            REFERENCES almoxarifado (codigo_almoxarifado),
    ativo                   NUMBER(1) DEFAULT 1 NOT NULL,
    quantidade              NUMBER DEFAULT 0 NOT NULL,
    estoque_minimo          NUMBER,
    PRIMARY KEY (codigo_material, codigo_almoxarifado)
);
CREATE INDEX kelta_mat.ix_estoque_almoxarifado ON estoque (codigo_almoxarifado);

-- Dated average unit cost per material and company: the cost at a date is
-- the latest row at or before that date.
CREATE TABLE kelta_mat.historico_custo_medio (
    codigo_material     NUMBER NOT NULL REFERENCES material (codigo_material),
    codigo_empresa      NUMBER NOT NULL,
    data                DATE NOT NULL,
    custo_medio         NUMBER NOT NULL,
    PRIMARY KEY (codigo_material, codigo_empresa, data)
);

------------------------------------------------------------------------------
-- Movement types and per-company parameters
------------------------------------------------------------------------------

CREATE TABLE kelta_mat.tipo_movimentacao (
    codigo_tipo_movimentacao    NUMBER NOT NULL PRIMARY KEY,
    descricao                   VARCHAR2(60) NOT NULL,
    -- 'E' entry, 'S' exit
    operacao                    VARCHAR2(1) NOT NULL,
    -- for exits: 'S' other exits, 'R' requisition, 'T' transfer, 'V' sale.
    -- For entries: 'C' purchase, 'P' production, 'D' return
    classificacao               VARCHAR2(1) NOT NULL,
    -- species of the stock movement the type generates
    especie_relacionada         VARCHAR2(5),
    necessita_aprovacao         NUMBER(1) DEFAULT 0 NOT NULL,
    -- production leftover: items come from scanned leftover boxes of a
    -- production order, charged to conta_sobra / obj_custo_sobra
    sobra_producao              NUMBER(1) DEFAULT 0 NOT NULL,
    conta_sobra                 NUMBER,
    obj_custo_sobra             NUMBER,
    -- 1: the account charged must take a cost object
    requer_objeto_custo         NUMBER(1) DEFAULT 0 NOT NULL,
    -- 1: the movement is posted to accounting (items need an account)
    contabilizar                NUMBER(1) DEFAULT 0 NOT NULL,
    ativo                       NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE INDEX kelta_mat.ix_tipo_movimentacao_oper ON tipo_movimentacao (operacao, classificacao);

CREATE TABLE kelta_mat.parametro_materiais (
    codigo_empresa          NUMBER NOT NULL PRIMARY KEY,
    -- how many days after today a movement date may lie
    dias_futuros_estoque    NUMBER,
    -- how many days before today a movement date may lie (not used by the
    -- requisition)
    dias_retroativos_estoque NUMBER
);

------------------------------------------------------------------------------
-- Suppliers and entry invoices
------------------------------------------------------------------------------

CREATE TABLE kelta_mat.fornecedor (
    codigo_fornecedor   NUMBER NOT NULL PRIMARY KEY,
    -- the supplier's entity (the party record shared by suppliers and
    -- customers). Receptions name the entity, invoices the supplier.
    id_entidade         NUMBER NOT NULL,
    razao_social        VARCHAR2(100) NOT NULL,
    cnpj                VARCHAR2(18)
);
CREATE UNIQUE INDEX kelta_mat.ux_fornecedor_entidade ON fornecedor (id_entidade);

CREATE TABLE kelta_mat.nota_entrada (
    id_nota_entrada     NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa      NUMBER NOT NULL,
    codigo_fornecedor   NUMBER NOT NULL REFERENCES fornecedor (codigo_fornecedor),
    nota_entrada        NUMBER NOT NULL,
    serie               VARCHAR2(3),
    data_emissao        DATE,
    -- date and time the goods were entered
    data_entrada        DATE NOT NULL,
    valor_total         NUMBER
);
CREATE INDEX kelta_mat.ix_nota_entrada_nota ON nota_entrada (nota_entrada, codigo_fornecedor);
CREATE INDEX kelta_mat.ix_nota_entrada_fornecedor ON nota_entrada (codigo_fornecedor);
