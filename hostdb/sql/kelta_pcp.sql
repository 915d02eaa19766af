-- KELTA_PCP: production planning and control (production orders, produced
-- boxes and pallets, inventories, label layouts, workstation devices).
-- Runs on a connection where this schema is attached as "kelta_pcp".

------------------------------------------------------------------------------
-- Production parameters, lines and orders
------------------------------------------------------------------------------

CREATE TABLE kelta_pcp.parametros (
    codigo_empresa              NUMBER NOT NULL PRIMARY KEY,
    -- 1: production orders must be started (and running or suspended) in the
    -- production control before materials are charged to them
    utiliza_controle_producao   NUMBER(1)
);

CREATE TABLE kelta_pcp.linha_producao (
    id_linha_producao   NUMBER NOT NULL PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL,
    codigo_empresa      NUMBER NOT NULL,
    -- 'A' active, 'I' inactive
    situacao            VARCHAR2(1) DEFAULT 'A' NOT NULL
);
CREATE INDEX kelta_pcp.ix_linha_producao_empresa ON linha_producao (codigo_empresa);

-- Production orders.
CREATE TABLE kelta_pcp.tabela_pcp (
    id_tabela_pcp       NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa      NUMBER NOT NULL,
    id_linha_producao   NUMBER NOT NULL REFERENCES linha_producao (id_linha_producao),
    descricao           VARCHAR2(100) NOT NULL,
    prioridade          NUMBER DEFAULT 0 NOT NULL,
    -- empty for a generic (unscheduled) order
    data_programacao    DATE,
    -- 'A' open, 'F' finished, 'C' cancelled
    situacao            VARCHAR2(1) DEFAULT 'A' NOT NULL
);
CREATE INDEX kelta_pcp.ix_tabela_pcp_empresa ON tabela_pcp (codigo_empresa, situacao);
CREATE INDEX kelta_pcp.ix_tabela_pcp_linha ON tabela_pcp (id_linha_producao);

-- Products an order makes.
CREATE TABLE kelta_pcp.item_tabela_pcp (
    id_item_tabela_pcp      NUMBER NOT NULL PRIMARY KEY,
    id_tabela_pcp           NUMBER NOT NULL REFERENCES tabela_pcp (id_tabela_pcp),
    sequencial_produto      NUMBER NOT NULL,
    quantidade_programada   NUMBER,
    -- date printed on the item's labels
    data_etiqueta           DATE,
    -- 'A' open, 'F' finished, 'C' cancelled
    situacao                VARCHAR2(1) DEFAULT 'A' NOT NULL
);
CREATE INDEX kelta_pcp.ix_item_tabela_pcp_tabela ON item_tabela_pcp (id_tabela_pcp);
CREATE INDEX kelta_pcp.ix_item_tabela_pcp_produto ON item_tabela_pcp (sequencial_produto);

-- Production control history of an order: an order with at least one row
-- has been started. Its current situation is that of its latest row
-- ('A' running, 'S' suspended, 'F' finished, 'C' cancelled).
CREATE TABLE kelta_pcp.historico_horas_tabela_pcp (
    id_historico        NUMBER NOT NULL PRIMARY KEY,
    id_tabela_pcp       NUMBER NOT NULL REFERENCES tabela_pcp (id_tabela_pcp),
    data                DATE NOT NULL,
    situacao            VARCHAR2(1) NOT NULL,
    usuario             VARCHAR2(30),
    observacao          VARCHAR2(200)
);
CREATE INDEX kelta_pcp.ix_hist_horas_tabela_pcp ON historico_horas_tabela_pcp (id_tabela_pcp, data);

------------------------------------------------------------------------------
-- Produced boxes (lots) and pallets
------------------------------------------------------------------------------

-- Weighing parameters a box was produced under. sobra_producao = 1 marks
-- the weighing of production leftovers.
CREATE TABLE kelta_pcp.parametro_lote (
    id_parametro_lote   NUMBER NOT NULL PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL,
    codigo_empresa      NUMBER,
    sobra_producao      NUMBER(1) DEFAULT 0 NOT NULL
);

-- tipo 'M' is a mixed pallet (boxes of several products, no product of its
-- own). Any other type ('U') holds boxes of one product.
CREATE TABLE kelta_pcp.pallet (
    id_pallet           NUMBER NOT NULL PRIMARY KEY,
    tipo                VARCHAR2(1) NOT NULL,
    sequencial_produto  NUMBER,
    codigo_empresa      NUMBER,
    codigo_almoxarifado NUMBER,
    data_montagem       DATE
);
CREATE INDEX kelta_pcp.ix_pallet_produto ON pallet (sequencial_produto);

-- One labelled box (a lot entry).
--   expedido / cancelado     1 when shipped / cancelled (never null)
--   id_item_pedido_lote      the order-lot item the box is reserved for
--   bloqueado                1 while production has the box blocked
--   especie_movimento        'PRD' produced, 'REC' received, 'DEV' returned
--   liberado                 for a returned box: 1 once the return is settled
--   id_requisicao_produto_item  the requisition item that took the box
CREATE TABLE kelta_pcp.lote_entrada (
    id_lote_entrada             NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa              NUMBER,
    numero_caixa                NUMBER NOT NULL,
    sequencial_produto          NUMBER NOT NULL,
    peso                        NUMBER NOT NULL,
    quantidade                  NUMBER DEFAULT 1 NOT NULL,
    codigo_almoxarifado         NUMBER,
    id_camara                   NUMBER,
    data_producao               DATE,
    data_validade               DATE,
    data_etiqueta               DATE,
    id_pallet                   NUMBER REFERENCES pallet (id_pallet),
    id_parametro_lote           NUMBER REFERENCES parametro_lote (id_parametro_lote),
    id_tabela_pcp               NUMBER,
    id_ordem_venda              NUMBER,
    id_item_pedido_lote         NUMBER,
    id_item_recepcao_produto    NUMBER,
    id_requisicao_produto_item  NUMBER,
    especie_movimento           VARCHAR2(5),
    liberado                    NUMBER(1),
    bloqueado                   NUMBER(1) DEFAULT 0,
    expedido                    NUMBER(1) DEFAULT 0 NOT NULL,
    cancelado                   NUMBER(1) DEFAULT 0 NOT NULL
);
CREATE INDEX kelta_pcp.ix_lote_entrada_caixa ON lote_entrada (numero_caixa);
CREATE INDEX kelta_pcp.ix_lote_entrada_pallet ON lote_entrada (id_pallet);
CREATE INDEX kelta_pcp.ix_lote_entrada_produto ON lote_entrada (sequencial_produto, codigo_almoxarifado, id_camara);
-- The boxes that may still leave, per product, warehouse and chamber: the list of free boxes
-- of a product reads these only, however many boxes have left before.
CREATE INDEX kelta_pcp.ix_lote_entrada_livre ON lote_entrada (sequencial_produto, codigo_almoxarifado, id_camara)
    WHERE expedido = 0 AND cancelado = 0 AND id_item_pedido_lote IS NULL AND id_requisicao_produto_item IS NULL;
CREATE INDEX kelta_pcp.ix_lote_entrada_almox ON lote_entrada (codigo_almoxarifado, id_camara);
CREATE INDEX kelta_pcp.ix_lote_entrada_req_item ON lote_entrada (id_requisicao_produto_item);
CREATE INDEX kelta_pcp.ix_lote_entrada_pedido ON lote_entrada (id_item_pedido_lote);
CREATE INDEX kelta_pcp.ix_lote_entrada_recepcao ON lote_entrada (id_item_recepcao_produto);
CREATE INDEX kelta_pcp.ix_lote_entrada_param ON lote_entrada (id_parametro_lote);
CREATE INDEX kelta_pcp.ix_lote_entrada_tabela_pcp ON lote_entrada (id_tabela_pcp);

------------------------------------------------------------------------------
-- Box blocks by the industry sectors
------------------------------------------------------------------------------

CREATE TABLE kelta_pcp.setor_industria (
    codigo_setor        NUMBER NOT NULL PRIMARY KEY,
    descricao           VARCHAR2(60) NOT NULL
);

CREATE TABLE kelta_pcp.motivo_bloqueio (
    codigo_motivo_bloqueio  NUMBER NOT NULL PRIMARY KEY,
    descricao               VARCHAR2(100) NOT NULL
);

-- tipo 'B' block, 'L' release.
CREATE TABLE kelta_pcp.historico_bloqueio_lote_entrada (
    id_historico_bloqueio_lote  NUMBER NOT NULL PRIMARY KEY,
    id_lote_entrada             NUMBER NOT NULL
                                REFERENCES lote_entrada (id_lote_entrada),
    data                        DATE NOT NULL,
    tipo                        VARCHAR2(1) NOT NULL,
    codigo_setor                NUMBER NOT NULL REFERENCES setor_industria (codigo_setor),
    codigo_motivo_bloqueio      NUMBER NOT NULL
                                REFERENCES motivo_bloqueio (codigo_motivo_bloqueio),
    usuario                     VARCHAR2(30),
    observacao                  VARCHAR2(200)
);
CREATE INDEX kelta_pcp.ix_hist_bloqueio_lote ON historico_bloqueio_lote_entrada (id_lote_entrada, data);
CREATE INDEX kelta_pcp.ix_hist_bloqueio_lote_setor ON historico_bloqueio_lote_entrada (codigo_setor);
CREATE INDEX kelta_pcp.ix_hist_bloqueio_lote_motivo ON historico_bloqueio_lote_entrada (codigo_motivo_bloqueio);

-- Blocks of each box with sector and reason, latest first.
CREATE VIEW kelta_pcp.v_hist_bloqueio_lote_entrada AS
SELECT h.id_lote_entrada,
       h.data,
       h.codigo_setor,
       s.descricao AS descricao_setor_industria,
       h.codigo_motivo_bloqueio,
       m.descricao AS descricao_motivo_bloqueio,
       h.usuario,
       h.observacao
  FROM historico_bloqueio_lote_entrada h
  JOIN setor_industria s ON s.codigo_setor = h.codigo_setor
  JOIN motivo_bloqueio m ON m.codigo_motivo_bloqueio = h.codigo_motivo_bloqueio
 WHERE h.tipo = 'B'
 ORDER BY h.id_lote_entrada, h.data DESC, h.id_historico_bloqueio_lote DESC;

------------------------------------------------------------------------------
-- Inventories
------------------------------------------------------------------------------

-- situacao: 0 planned, 1 in progress (counting: its products may not be
-- moved), 2 finished, 3 cancelled. With a stock base date, only movements
-- dated up to that date are held back.
CREATE TABLE kelta_pcp.inventario (
    id_inventario       NUMBER NOT NULL PRIMARY KEY,
    codigo_empresa      NUMBER NOT NULL,
    codigo_almoxarifado NUMBER,
    descricao           VARCHAR2(100),
    data                DATE NOT NULL,
    data_base_estoque   DATE,
    situacao            NUMBER(1) DEFAULT 0 NOT NULL
);
CREATE INDEX kelta_pcp.ix_inventario_situacao ON inventario (situacao);

CREATE TABLE kelta_pcp.inventario_produto (
    id_inventario       NUMBER NOT NULL REFERENCES inventario (id_inventario),
    sequencial_produto  NUMBER NOT NULL,
    quantidade_contada  NUMBER,
    peso_contado        NUMBER,
    PRIMARY KEY (id_inventario, sequencial_produto)
);
CREATE INDEX kelta_pcp.ix_inventario_produto_produto ON inventario_produto (sequencial_produto);

------------------------------------------------------------------------------
-- Label layouts and label numbering
------------------------------------------------------------------------------

-- One barcode layout per code length (campo_chave).
CREATE TABLE kelta_pcp.parametro_codigo_barras (
    id_parametro_codigo_barras  NUMBER NOT NULL PRIMARY KEY,
    descricao                   VARCHAR2(60),
    campo_chave                 NUMBER NOT NULL
);
CREATE INDEX kelta_pcp.ix_parametro_cod_barras_chave ON parametro_codigo_barras (campo_chave);

-- The fields of a layout: which column's value a stretch of the code holds
-- (1-based position, length in characters).
CREATE TABLE kelta_pcp.item_parametro_codigo_barras (
    id_item_parametro_codigo_barras NUMBER NOT NULL PRIMARY KEY,
    id_parametro_codigo_barras      NUMBER NOT NULL
                                    REFERENCES parametro_codigo_barras (id_parametro_codigo_barras),
    coluna_relacionada              VARCHAR2(30) NOT NULL,
    posicao                         NUMBER NOT NULL,
    qtd_digitos                     NUMBER NOT NULL
);
CREATE UNIQUE INDEX kelta_pcp.ux_item_param_cod_barras ON item_parametro_codigo_barras (id_parametro_codigo_barras, coluna_relacionada);

-- Label numbering per company. imprime_empresa = 1: the labels carry the
-- factory code right after the box number, and the box number includes it.
CREATE TABLE kelta_pcp.parametro_numero_etiqueta (
    codigo_empresa      NUMBER NOT NULL PRIMARY KEY,
    imprime_empresa     NUMBER(1) DEFAULT 0 NOT NULL,
    codigo_fabrica      NUMBER,
    ultimo_numero_caixa NUMBER DEFAULT 0 NOT NULL
);

------------------------------------------------------------------------------
-- Workstation devices (scales, barcode readers, pH meter, classification
-- device, label printers)
------------------------------------------------------------------------------

-- Scale models.
CREATE TABLE kelta_pcp.balanca (
    id_balanca                  NUMBER NOT NULL PRIMARY KEY,
    nome_modelo_balanca         VARCHAR2(60) NOT NULL,
    fabricante                  VARCHAR2(60),
    rotina                      VARCHAR2(1),
    forma_envio_peso            NUMBER,
    posicao_inicio_seq_pesagem  NUMBER,
    tamanho_seq_pesagem         NUMBER
);

-- One row per workstation and company: the workstation's defaults for its
-- scale, its readers, pH reader, classification device and printers.
-- The scale columns may be overridden by the default scale item below.
CREATE TABLE kelta_pcp.parametro_balanca (
    id_parametro_balanca            NUMBER NOT NULL PRIMARY KEY,
    estacao                         VARCHAR2(50) NOT NULL,
    codigo_empresa                  NUMBER NOT NULL,
    -- scale (overridable by the scale item)
    balanca                         VARCHAR2(60),
    armazena_buffer                 NUMBER(1),
    bits_dados                      NUMBER,
    bits_parada                     NUMBER,
    bits_segundos                   NUMBER,
    caracter_estab                  VARCHAR2(5),
    caracter_zerada                 VARCHAR2(5),
    casas_decimais_arredonda_peso   NUMBER,
    controle_fluxo                  VARCHAR2(10),
    fim_string                      NUMBER,
    inicio_string                   NUMBER,
    intervalo_peso                  NUMBER,
    mascara_string_peso             VARCHAR2(30),
    numero_decimais                 NUMBER,
    paridade                        VARCHAR2(10),
    porta                           VARCHAR2(20),
    posicoes_estab                  NUMBER,
    posicoes_peso                   NUMBER,
    quantidade_verificacao_peso     NUMBER,
    sleep                           NUMBER,
    tamanho_string                  NUMBER,
    utiliza_estabilizacao_balanca   NUMBER(1),
    variacao_verificacao_peso       NUMBER,
    utiliza_estabilizacao_balancao  NUMBER(1),
    trocar_prod_balanca_zerada      NUMBER(1),
    -- barcode reader 1 ('S' serial reader, 'T' keyboard scanner)
    tipo_leitor                     VARCHAR2(1),
    -- a workstation's port name (COM1) or a device path (/dev/serial/by-id/...)
    porta_leitor                    VARCHAR2(200),
    string_inicio_leitor            VARCHAR2(10),
    string_fim_leitor               VARCHAR2(10),
    bits_segundos_leitor            NUMBER,
    bits_dados_leitor               NUMBER,
    bits_parada_leitor              NUMBER,
    paridade_leitor                 VARCHAR2(10),
    controle_fluxo_leitor           VARCHAR2(10),
    enviar_feedback_leitor_serial   NUMBER(1),
    terminal_sem_porta_serial       NUMBER(1),
    -- barcode reader 2
    ativa_leitor_2                  NUMBER(1),
    tipo_leitor_2                   VARCHAR2(1),
    porta_leitor_2                  VARCHAR2(200),
    bits_segundos_leitor_2          NUMBER,
    bits_dados_leitor_2             NUMBER,
    paridade_leitor_2               VARCHAR2(10),
    bits_parada_leitor_2            NUMBER,
    controle_fluxo_leitor_2         VARCHAR2(10),
    tamanho_string_leitor_2         NUMBER,
    string_inicio_leitor_2          VARCHAR2(10),
    string_fim_leitor_2             VARCHAR2(10),
    env_feedback_leitor_serial_2    NUMBER(1),
    -- pH reader
    utiliza_leitor_ph               NUMBER(1),
    tipo_leitor_ph                  VARCHAR2(1),
    porta_leitor_ph                 VARCHAR2(20),
    bits_segundos_leitor_ph         NUMBER,
    bits_dados_leitor_ph            NUMBER,
    bits_parada_leitor_ph           NUMBER,
    paridade_leitor_ph              VARCHAR2(10),
    controle_fluxo_leitor_ph        VARCHAR2(10),
    string_inicio_leitor_ph         VARCHAR2(10),
    string_fim_leitor_ph            VARCHAR2(10),
    tamanho_string_leitor_ph        NUMBER,
    tamanho_medicao_ph              NUMBER,
    posicao_inicio_medicao_ph       NUMBER,
    numero_decimais_medicao_ph      NUMBER,
    -- carcass classification device
    equip_clas_utiliza              NUMBER(1),
    equip_clas_confirmacao_auto     NUMBER(1),
    equip_clas_carc_ini_str         VARCHAR2(10),
    equip_clas_carc_fim_str         VARCHAR2(10),
    equip_clas_porta                VARCHAR2(20),
    equip_clas_bits_segundos        NUMBER,
    equip_clas_bits_dados           NUMBER,
    equip_clas_paridade             VARCHAR2(10),
    equip_clas_bits_parada          NUMBER,
    equip_clas_controle_fluxo       VARCHAR2(10),
    equip_clas_inicio_toucinho      NUMBER,
    equip_clas_tamanho_toucinho     NUMBER,
    equip_clas_inicio_lombo         NUMBER,
    equip_clas_tamanho_lombo        NUMBER,
    equip_clas_inicio_pcm           NUMBER,
    equip_clas_tamanho_pcm          NUMBER,
    -- others
    utiliza_rfid                    NUMBER(1),
    usa_spool_impressao_etiqueta    NUMBER(1),
    porta_impressora_1              VARCHAR2(60),
    porta_impressora_2              VARCHAR2(60),
    terminal_dif                    NUMBER
);
CREATE UNIQUE INDEX kelta_pcp.ux_parametro_balanca_estacao ON parametro_balanca (estacao, codigo_empresa);

-- The workstation's scales. The item marked padrao = 1 is the one in use and
-- its non-null values override the workstation's.
CREATE TABLE kelta_pcp.parametro_balanca_item (
    id_parametro_balanca_item       NUMBER NOT NULL PRIMARY KEY,
    id_parametro_balanca            NUMBER NOT NULL
                                    REFERENCES parametro_balanca (id_parametro_balanca),
    id_balanca                      NUMBER REFERENCES balanca (id_balanca),
    descricao                       VARCHAR2(60),
    padrao                          NUMBER(1),
    armazena_buffer                 NUMBER(1),
    bits_dados                      NUMBER,
    bits_parada                     NUMBER,
    bits_segundos                   NUMBER,
    caracter_estab                  VARCHAR2(5),
    caracter_zerada                 VARCHAR2(5),
    casas_decimais_arredonda_peso   NUMBER,
    controle_fluxo                  VARCHAR2(10),
    fim_string                      NUMBER,
    inicio_string                   NUMBER,
    intervalo_peso                  NUMBER,
    mascara_string_peso             VARCHAR2(30),
    numero_decimais                 NUMBER,
    paridade                        VARCHAR2(10),
    porta                           VARCHAR2(20),
    posicoes_estab                  NUMBER,
    posicoes_peso                   NUMBER,
    quantidade_verificacao_peso     NUMBER,
    sleep                           NUMBER,
    tamanho_string                  NUMBER,
    utiliza_estabilizacao_balanca   NUMBER(1),
    variacao_verificacao_peso       NUMBER,
    tamanho_buffer                  NUMBER,
    comando_leitura_balanca         NUMBER,
    protocolo_captura_peso          NUMBER,
    -- 'SERIAL' or 'TCP'
    comunicacao                     VARCHAR2(10),
    ip                              VARCHAR2(40),
    ip_porta                        NUMBER,
    detectar_porta_serial           NUMBER(1),
    forma_envio_peso                NUMBER,
    posicao_inicio_seq_pesagem      NUMBER,
    tamanho_seq_pesagem             NUMBER
);
CREATE INDEX kelta_pcp.ix_parametro_balanca_item_pb ON parametro_balanca_item (id_parametro_balanca);
CREATE INDEX kelta_pcp.ix_parametro_balanca_item_bal ON parametro_balanca_item (id_balanca);
