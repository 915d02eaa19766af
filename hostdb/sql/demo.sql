-- Demo data of a small meat-processing plant: a head office and a branch,
-- three users, warehouses and chambers, materials and products, the chart of
-- accounts, production orders, labelled boxes and pallets in every state the
-- requisition distinguishes, and a few requisitions of the last weeks.
--
-- Dates are day numbers counted from 1899-12-30 (the fraction is the time of
-- day). Everything that must look current is written relative to today, so
-- the demo database looks the same whenever it is created: h.d below is
-- today at 00:00, and "dp"/"mp" columns are an offset in days plus the
-- minutes after midnight.

------------------------------------------------------------------------------
-- Users, rights and error texts
------------------------------------------------------------------------------

-- OPERADOR may do everything, CONSULTA only look, APONTADOR everything in
-- company 1 (but not reopen requisitions, see kelta_rh.funcionario).
INSERT INTO kelta.usuario_banco (username, nome, no_insert, no_update, no_delete) VALUES
    ('OPERADOR',  'OPERADOR DE ALMOXARIFADO', NULL, NULL, NULL),
    ('CONSULTA',  'USUARIO SOMENTE CONSULTA', 1, 1, 1),
    ('APONTADOR', 'APONTADOR DE PRODUCAO',    NULL, NULL, NULL);

INSERT INTO kelta.usuario_empresa (username, codigo_empresa) VALUES
    ('OPERADOR', 1),
    ('OPERADOR', 2),
    ('CONSULTA', 1),
    ('APONTADOR', 1);

-- Texts shown instead of the raw engine errors that reach the users.
-- No trecho is contained in another, so at most one row matches an error.
INSERT INTO kelta.mensagem_erro (id_mensagem_erro, trecho, mensagem) VALUES
    (1, 'UNIQUE constraint failed: requisicao_produto_item.id_lote_entrada',
        'Esta caixa já está lançada em outra Requisição de Produto! Por favor, verifique.'),
    (2, 'FOREIGN KEY constraint failed',
        'Não é possível excluir a Requisição de Produto, pois ela possui itens lançados! Exclua os itens antes de excluir a requisição.'),
    (3, 'NOT NULL constraint failed',
        'Campo obrigatório não informado! Por favor, preencha todos os campos obrigatórios.'),
    (4, 'CHECK constraint failed',
        'Valor informado não é permitido para este campo! Por favor, verifique.'),
    (5, 'UNIQUE constraint failed: requisicao_produto.id_requisicao_produto',
        'Já existe uma Requisição de Produto com este número! Por favor, tente novamente.'),
    (6, 'UNIQUE constraint failed: requisicao_produto_item.id_requisicao_produto_item',
        'Já existe um item de Requisição de Produto com este número! Por favor, tente novamente.'),
    (7, 'database is locked',
        'Outro terminal está gravando no banco de dados e não terminou a tempo. Aguarde alguns instantes e grave novamente; se persistir, verifique se há um terminal parado no meio de uma gravação.'),
    (8, 'ORA-12899',
        'O texto informado é maior do que o campo admite! Por favor, abrevie-o.'),
    (9, 'ORA-01722',
        'Valor informado não é um número válido! Por favor, verifique.'),
    (10, 'ORA-01426',
        'Número fora do intervalo permitido! Por favor, verifique.'),
    (11, 'ORA-01438',
        'Número maior do que o campo admite! Por favor, verifique.'),
    (12, 'database or disk is full',
        'O disco do banco de dados está cheio. Nada foi gravado: libere espaço em disco e tente novamente.'),
    (13, 'ORA-29275',
        'O texto informado contém bytes que não formam caracteres válidos (UTF-8)! Nada foi gravado: digite-o novamente.'),
    (14, 'attempt to write a readonly database',
        'O banco de dados está protegido contra gravação (disco ou pasta somente para leitura). Nada foi gravado: avise o responsável pelo sistema.'),
    (15, 'unable to open database file',
        'Não foi possível abrir os arquivos do banco de dados (pasta sem permissão, removida ou disco indisponível). Nada foi gravado: avise o responsável pelo sistema.'),
    (16, 'disk I/O error',
        'Erro de leitura ou gravação no disco do banco de dados. Confira se a gravação foi concluída e avise o responsável pelo sistema.');

------------------------------------------------------------------------------
-- Companies (logos are 8x8 PNG pictures)
------------------------------------------------------------------------------

INSERT INTO kelta_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf, logotipo) VALUES
    (1, 'FRIGORIFICO KELTA ALIMENTOS S/A', 'KELTA ALIMENTOS', '12.345.678/0001-90', 'CHAPECO', 'SC',
        X'89504E470D0A1A0A0000000D49484452000000080000000808020000004B6D29DC000000114944415478DA63E81610C08A1886960400D3782AC1CC09CC130000000049454E44AE426082'),
    (2, 'KELTA ALIMENTOS FILIAL SUL', 'KELTA SUL', '12.345.678/0002-71', 'PASSO FUNDO', 'RS',
        X'89504E470D0A1A0A0000000D49484452000000080000000808020000004B6D29DC000000114944415478DA63103068C08A1886960400A5D63001116A5AE10000000049454E44AE426082');

-- Company 2 is a branch of company 1.
INSERT INTO kelta_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (1, 2);

------------------------------------------------------------------------------
-- Employees
------------------------------------------------------------------------------

INSERT INTO kelta_rh.funcionario (codigo_funcionario, nome, codigo_empresa, username, ativo,
                                  permite_reabrir_req_produto, req_todos_prod_almoxarifado) VALUES
    (1, 'JOAO CARLOS PEREIRA',   1, 'OPERADOR',  1, 1, 1),
    (2, 'MARIA APARECIDA SOUZA', 1, 'CONSULTA',  1, 0, 0),
    (3, 'ANTONIO MARCOS LIMA',   1, 'APONTADOR', 1, 0, 1),
    (4, 'JOSE ROBERTO ALVES',    1, NULL,        1, 0, 0);

------------------------------------------------------------------------------
-- Commitments, cost objects and the chart of accounts
------------------------------------------------------------------------------

-- Commitment codes are the numbers of the accounts they post to.
INSERT INTO kelta_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) VALUES
    (3101,   'MATERIAIS DE CONSUMO',                 1, 1),  -- synthetic account, takes no postings
    (310101, 'MATERIAL DE EMBALAGEM',                1, 1),
    (310102, 'INSUMOS DE PRODUCAO',                  1, 1),
    (310103, 'MATERIAL DE LIMPEZA E HIGIENE',        1, 1),
    (310199, 'CONSUMO DIVERSO (DESATIVADO)',         0, 1),
    (310201, 'SOBRAS E APARAS DE PRODUCAO',          1, 1),
    (310202, 'AVARIAS E DESCARTES',                  1, 1),
    (320101, 'MATERIAL DE EXPEDIENTE',               1, 1),
    (320102, 'DOACOES E BRINDES',                    1, 1),
    (390001, 'PROVISAO PARA PERDAS (NAO FINANCEIRO)', 1, 0),
    (310150, 'CONSUMO INTERNO FILIAL SUL',           1, 1),
    (310160, 'INSUMOS FILIAL SUL',                   1, 1),
    (999001, 'VERBA SEM CONTA CONTABIL',             1, 1);

INSERT INTO kelta_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES
    (100, 'ABATE',                          1),
    (110, 'DESOSSA',                        1),
    (120, 'INDUSTRIALIZADOS E EMBUTIDOS',   1),
    (130, 'EXPEDICAO',                      1),
    (140, 'MANUTENCAO INDUSTRIAL',          1),
    (150, 'ADMINISTRATIVO',                 1),
    (190, 'LINHA DE CONGELADOS (DESATIVADA)', 0),
    (200, 'FILIAL SUL - PRODUCAO',          1);

-- Cost objects each employee may charge to (140 is granted to nobody).
INSERT INTO kelta_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) VALUES
    (100, 1), (110, 1), (120, 1), (130, 1), (150, 1), (190, 1), (200, 1),
    (150, 2),
    (100, 3), (110, 3),
    (100, 4);

-- Company 1 keeps the full tree. The branch has a few accounts of its own
-- and also posts to the head company's accounts.
INSERT INTO kelta_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, classificacao, descricao,
                                      codigo_conta_contabil_pai, possui_centro_custo, ativo) VALUES
    (1,  1, 3,      '3',          'CUSTOS E DESPESAS',              NULL, 0, 1),
    (2,  1, 31,     '3.1',        'CUSTOS DE PRODUCAO',             1,    0, 1),
    (3,  1, 3101,   '3.1.01',     'MATERIAIS DE CONSUMO',           2,    0, 1),
    (4,  1, 310101, '3.1.01.001', 'MATERIAL DE EMBALAGEM',          3,    1, 1),
    (5,  1, 310102, '3.1.01.002', 'INSUMOS DE PRODUCAO',            3,    1, 1),
    (6,  1, 310103, '3.1.01.003', 'MATERIAL DE LIMPEZA E HIGIENE',  3,    0, 1),
    (13, 1, 310199, '3.1.01.099', 'CONSUMO DIVERSO',                3,    0, 0),
    (7,  1, 3102,   '3.1.02',     'PERDAS DE PRODUCAO',             2,    0, 1),
    (8,  1, 310201, '3.1.02.001', 'SOBRAS E APARAS DE PRODUCAO',    7,    1, 1),
    (9,  1, 310202, '3.1.02.002', 'AVARIAS E DESCARTES',            7,    0, 1),
    (10, 1, 32,     '3.2',        'DESPESAS ADMINISTRATIVAS',       1,    0, 1),
    (11, 1, 320101, '3.2.01.001', 'MATERIAL DE EXPEDIENTE',         10,   1, 1),
    (12, 1, 320102, '3.2.01.002', 'DOACOES E BRINDES',              10,   0, 1),
    (14, 1, 390001, '3.9.00.001', 'PROVISAO PARA PERDAS',           1,    0, 1),
    (20, 2, 3,      '3',          'CUSTOS E DESPESAS',              NULL, 0, 1),
    (21, 2, 31,     '3.1',        'CUSTOS DE PRODUCAO',             20,   0, 1),
    (22, 2, 310150, '3.1.01.050', 'CONSUMO INTERNO FILIAL SUL',     21,   1, 1),
    (23, 2, 310160, '3.1.01.060', 'INSUMOS FILIAL SUL',             21,   0, 1);

-- 310101 admits three cost objects (restricts), 310102 exactly one (filled
-- in automatically), 310150 exactly one. The others admit any.
INSERT INTO kelta_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) VALUES
    (4, 100), (4, 110), (4, 120),
    (5, 110),
    (22, 200);

------------------------------------------------------------------------------
-- Warehouses and chambers
------------------------------------------------------------------------------

INSERT INTO kelta_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, ativo) VALUES
    (1,  'ALMOXARIFADO CENTRAL',          1, 1),
    (2,  'ESTOQUE DE PRODUTOS ACABADOS',  1, 1),
    (3,  'ALMOXARIFADO DE MANUTENCAO',    1, 0),
    (10, 'ALMOXARIFADO FILIAL SUL',       2, 1),
    (11, 'EXPEDICAO FILIAL SUL',          2, 1);

INSERT INTO kelta_mat.camara (id_camara, descricao, temperatura, ativo) VALUES
    (1, 'CAMARA 01 - CONGELADOS (-18 C)',         -18, 1),
    (2, 'CAMARA 02 - RESFRIADOS (0 C)',             0, 1),
    (3, 'CAMARA 03 - INSUMOS SECOS',             NULL, 1),
    (4, 'CAMARA 01 FILIAL SUL - CONGELADOS',      -18, 1),
    (9, 'CAMARA 09 - EM REFORMA',                 -18, 0);

INSERT INTO kelta_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, id_camara, endereco) VALUES
    (1, 2,  1,    'C01-R01-N1'),
    (2, 2,  1,    'C01-R01-N2'),
    (3, 2,  2,    'C02-R01-N1'),
    (4, 2,  2,    'C02-R02-N1'),
    (5, 1,  3,    'C03-P01'),
    (6, 1,  NULL, 'PRATELEIRA A1'),
    (7, 10, 4,    'F01-R01-N1');

INSERT INTO kelta_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque, dias_retroativos_estoque) VALUES
    (1, 5, 30),
    (2, 3, 30);

------------------------------------------------------------------------------
-- Movement types
------------------------------------------------------------------------------

-- Requisition types are exits ('S') classified 'R' (requisition) or 'S'
-- (other exits). Entries and transfers are never offered.
INSERT INTO kelta_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, classificacao,
        especie_relacionada, necessita_aprovacao, sobra_producao, conta_sobra, obj_custo_sobra,
        requer_objeto_custo, contabilizar, ativo) VALUES
    (101, 'ENTRADA POR COMPRA',                   'E', 'C', 'NFE', 0, 0, NULL,   NULL, 0, 1, 1),
    (102, 'ENTRADA DE PRODUCAO',                  'E', 'P', 'PRD', 0, 0, NULL,   NULL, 0, 1, 1),
    (501, 'REQUISICAO PARA CONSUMO INTERNO',      'S', 'R', 'REQ', 0, 0, NULL,   NULL, 0, 1, 1),
    (502, 'REQUISICAO COM APROVACAO',             'S', 'R', 'REQ', 1, 0, NULL,   NULL, 1, 1, 1),
    (503, 'SOBRA DE PRODUCAO',                    'S', 'S', 'SOB', 0, 1, 310201, 110,  1, 1, 1),
    (504, 'BAIXA POR PERDA OU AVARIA',            'S', 'S', 'PER', 0, 0, NULL,   NULL, 0, 0, 1),
    (505, 'DOACAO',                               'S', 'S', NULL,  0, 0, NULL,   NULL, 0, 0, 1),
    (506, 'TRANSFERENCIA ENTRE ALMOXARIFADOS',    'S', 'T', 'TRF', 0, 0, NULL,   NULL, 0, 0, 1),
    (507, 'SOBRA DE PRODUCAO COM APROVACAO',      'S', 'S', 'SOB', 1, 1, 310201, 110,  1, 1, 1);

------------------------------------------------------------------------------
-- Units, groups, families, materials and products
------------------------------------------------------------------------------

INSERT INTO kelta_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES
    ('KG', 'QUILOGRAMA'),
    ('CX', 'CAIXA'),
    ('UN', 'UNIDADE'),
    ('PC', 'PECA');

-- Groups 10 and 30 charge their own commitment. Group 20 lets the user pick
-- among its families' consumption commitments. Group 40 admits any.
INSERT INTO kelta_mat.grupo (codigo_grupo, descricao, codigo_empenho, permite_todas_contas_consumo) VALUES
    (10, 'EMBALAGENS',           310101, 0),
    (20, 'CORTES E MIUDOS',      NULL,   0),
    (30, 'INSUMOS DE PRODUCAO',  310102, 0),
    (40, 'MATERIAL DE LIMPEZA',  NULL,   1);

INSERT INTO kelta_mat.familia (codigo_grupo, codigo_familia, descricao) VALUES
    (10, 1, 'CAIXAS DE PAPELAO'),
    (10, 2, 'FILMES E SACOS PLASTICOS'),
    (20, 1, 'CORTES BOVINOS'),
    (20, 2, 'CORTES SUINOS'),
    (20, 3, 'MIUDOS'),
    (30, 1, 'CONDIMENTOS'),
    (30, 2, 'TRIPAS'),
    (40, 1, 'DETERGENTES E SANITIZANTES');

-- Consumption commitments per group and family. Family 20/1 also lists
-- commitments that must be refused: 3101 (synthetic account), 310199
-- (inactive), 390001 (not financial), 999001 (no account) and 310150 (an
-- account of the branch only).
INSERT INTO kelta_mat.grupo_objeto_empenho (codigo_grupo, codigo_familia, codigo_empenho, codigo_objeto_custo) VALUES
    (10, 1, 310101, NULL),
    (10, 2, 310101, NULL),
    (10, 2, 320101, 130),
    (20, 1, 310201, 110),
    (20, 1, 310202, NULL),
    (20, 1, 320102, NULL),
    (20, 1, 3101,   NULL),
    (20, 1, 310199, NULL),
    (20, 1, 390001, NULL),
    (20, 1, 999001, NULL),
    (20, 1, 310150, 200),
    (20, 2, 310201, 110),
    (20, 2, 310202, NULL),
    (20, 3, 310201, 110),
    (20, 3, 310202, NULL),
    (30, 1, 310102, NULL),
    (30, 2, 310102, NULL),
    (40, 1, 310103, NULL);

-- Material and product codes are the same number.
INSERT INTO kelta_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_grupo, codigo_familia, ativo) VALUES
    (1001, 'CAIXA PAPELAO ONDULADO 60X40X20',     'UN', 10, 1, 1),
    (1002, 'FILME STRETCH 500MM X 25 MICRA',      'PC', 10, 2, 1),
    (2001, 'CONTRA FILE BOVINO RESFRIADO',        'KG', 20, 1, 1),
    (2002, 'PICANHA BOVINA CONGELADA',            'KG', 20, 1, 1),
    (2003, 'COSTELA SUINA CONGELADA',             'KG', 20, 2, 1),
    (2004, 'RETALHO BOVINO - SOBRA DE PRODUCAO',  'KG', 20, 1, 1),
    (2005, 'FIGADO BOVINO CONGELADO',             'KG', 20, 3, 1),
    (2006, 'LINGUICA TOSCANA',                    'KG', 20, 2, 1),
    (2007, 'PERNIL SUINO CONGELADO',              'KG', 20, 2, 1),
    (2008, 'CUPIM BOVINO CONGELADO',              'KG', 20, 1, 1),
    (3001, 'SAL REFINADO IODADO',                 'KG', 30, 1, 1),
    (3002, 'TRIPA NATURAL SUINA 32/34',           'PC', 30, 2, 1),
    (4001, 'DETERGENTE ALCALINO CLORADO 5L',      'UN', 40, 1, 1);

INSERT INTO kelta_mat.unidade_equivalente (codigo_material, codigo_unidade_medida, fator_conversao) VALUES
    (1001, 'CX', 25),
    (2001, 'CX', 20),
    (2001, 'PC', 4),
    (2002, 'CX', 18),
    (3001, 'UN', 25),
    (4001, 'CX', 4);

-- Internal keys (sequencial_produto) differ from the codes on purpose.
INSERT INTO kelta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,
                               apuracao_quantidade_expedida, movimentacao_producao, ativo) VALUES
    (1,  1001, 'CAIXA PAPELAO ONDULADO 60X40X20',     1001, 'CX', 0, 0, 1),
    (2,  1002, 'FILME STRETCH 500MM X 25 MICRA',      1002, 'PC', 0, 0, 1),
    (11, 2001, 'CONTRA FILE BOVINO RESFRIADO',        2001, 'KG', 0, 1, 1),
    (12, 2002, 'PICANHA BOVINA CONGELADA',            2002, 'KG', 1, 1, 1),
    (13, 2003, 'COSTELA SUINA CONGELADA',             2003, 'KG', 0, 1, 1),
    (14, 2004, 'RETALHO BOVINO - SOBRA DE PRODUCAO',  2004, 'KG', 0, 1, 1),
    (15, 2005, 'FIGADO BOVINO CONGELADO',             2005, 'KG', 0, 1, 1),
    (16, 2006, 'LINGUICA TOSCANA',                    2006, 'KG', 0, 1, 1),
    (17, 2007, 'PERNIL SUINO CONGELADO',              2007, 'KG', 0, 1, 1),
    (18, 2008, 'CUPIM BOVINO CONGELADO',              2008, 'KG', 0, 1, 1),
    (21, 3001, 'SAL REFINADO IODADO',                 3001, 'KG', 0, 0, 1),
    (22, 3002, 'TRIPA NATURAL SUINA 32/34',           3002, 'PC', 0, 0, 1),
    (31, 4001, 'DETERGENTE ALCALINO CLORADO 5L',      4001, 'UN', 0, 0, 1);

-- Stock rows. CUPIM (2008) is not active in warehouse 2.
INSERT INTO kelta_mat.estoque (codigo_material, codigo_almoxarifado, ativo, quantidade, estoque_minimo) VALUES
    (1001, 1, 1, 1200, 300),
    (1002, 1, 1,   40,  10),
    (2001, 1, 1,   36, NULL),
    (3001, 1, 1,  850, 200),
    (3002, 1, 1,  300, 100),
    (4001, 1, 1,   64,  20),
    (1001, 2, 1,  150,  50),
    (2001, 2, 1,  620, NULL),
    (2002, 2, 1,  210, NULL),
    (2003, 2, 1,  340, NULL),
    (2004, 2, 1,   95, NULL),
    (2005, 2, 1,  120, NULL),
    (2006, 2, 1,   60, NULL),
    (2007, 2, 1,  180, NULL),
    (2008, 2, 0,   16, NULL),
    (4001, 3, 1,    8, NULL),
    (2001, 10, 1, 140, NULL),
    (2004, 10, 1,  40, NULL),
    (4001, 10, 1,  24,   6);

-- Average cost at the month closings of the last three months and at last
-- week's recalculation. The branch's costs run 1.5 % above the head office's.
WITH c(codigo_material, m3, m2, m1, w1) AS (VALUES
        (1001,  4.10,  4.25,  4.30,  4.35),
        (1002, 38.00, 39.50, 40.20, 41.00),
        (2001, 38.90, 39.50, 40.10, 41.25),
        (2002, 55.00, 56.20, 57.00, 58.40),
        (2003, 18.50, 18.90, 19.40, 19.80),
        (2004,  9.80, 10.10, 10.40, 10.75),
        (2005, 12.00, 12.30, 12.50, 12.90),
        (2006, 16.00, 16.40, 16.90, 17.20),
        (2007, 15.20, 15.60, 16.00, 16.30),
        (2008, 33.00, 33.50, 34.10, 34.80),
        (3001,  1.10,  1.12,  1.15,  1.18),
        (3002,  2.50,  2.55,  2.60,  2.70),
        (4001, 48.00, 49.00, 50.50, 51.90))
INSERT INTO kelta_mat.historico_custo_medio (codigo_material, codigo_empresa, data, custo_medio)
SELECT codigo_material, 1, julianday('now', 'localtime', 'start of month', '-3 months') - 2415018.5, m3 FROM c
UNION ALL
SELECT codigo_material, 1, julianday('now', 'localtime', 'start of month', '-2 months') - 2415018.5, m2 FROM c
UNION ALL
SELECT codigo_material, 1, julianday('now', 'localtime', 'start of month', '-1 months') - 2415018.5, m1 FROM c
UNION ALL
SELECT codigo_material, 1, julianday('now', 'localtime', 'start of day', '-7 days') - 2415018.5, w1 FROM c;

INSERT INTO kelta_mat.historico_custo_medio (codigo_material, codigo_empresa, data, custo_medio)
SELECT codigo_material, 2, data, round(custo_medio * 1.015, 2)
  FROM kelta_mat.historico_custo_medio
 WHERE codigo_empresa = 1;

-- Block history of materials: the latest entry decides. LINGUICA (2006) is
-- blocked now (it was blocked, released and blocked again), PERNIL (2007)
-- was blocked and released.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, data, tipo, motivo, usuario)
SELECT 1, 2006, h.d - 60 + 9 / 24.0,  'B', 'AGUARDANDO LAUDO MICROBIOLOGICO',               'OPERADOR' FROM h UNION ALL
SELECT 2, 2006, h.d - 45 + 15 / 24.0, 'L', 'LAUDO APROVADO',                                'OPERADOR' FROM h UNION ALL
SELECT 3, 2006, h.d - 20 + 10 / 24.0, 'B', 'SUSPEITA DE CONTAMINACAO - AGUARDANDO ANALISE', 'OPERADOR' FROM h UNION ALL
SELECT 4, 2007, h.d - 30 + 8 / 24.0,  'B', 'RECALL PREVENTIVO DO FORNECEDOR DE TEMPERO',    'OPERADOR' FROM h UNION ALL
SELECT 5, 2007, h.d - 10 + 16 / 24.0, 'L', 'LIBERADO APOS ANALISE LABORATORIAL',            'OPERADOR' FROM h;

------------------------------------------------------------------------------
-- Suppliers, entry invoices and product receptions
------------------------------------------------------------------------------

INSERT INTO kelta_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, cnpj) VALUES
    (501, 9001, 'FRIGORIFICO PARCEIRO DO VALE LTDA',   '23.456.789/0001-10'),
    (502, 9002, 'COOPERATIVA AGROINDUSTRIAL DO SUL',   '34.567.890/0001-21');

-- Invoice 45871 entered yesterday at 10:30, invoice 12033 (no series)
-- forty days ago.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_mat.nota_entrada (id_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada, serie,
                                    data_emissao, data_entrada, valor_total)
SELECT 1, 1, 501, 45871, '1',  h.d - 2,  h.d - 1 + 630 / 1440.0,  2350.40 FROM h UNION ALL
SELECT 2, 1, 502, 12033, NULL, h.d - 41, h.d - 40 + 840 / 1440.0, 1820.00 FROM h;

WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, nota_fiscal, serie, data_recepcao)
SELECT 1, 1, 9001, 45871, '1',  h.d - 1 + 660 / 1440.0  FROM h UNION ALL
SELECT 2, 1, 9002, 12033, NULL, h.d - 40 + 870 / 1440.0 FROM h;

INSERT INTO kelta_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto, peso, quantidade) VALUES
    (1, 1, 11, 18.95, 1),
    (2, 2, 12, 20.75, 8);

------------------------------------------------------------------------------
-- Production: parameters, lines, orders and their control history
------------------------------------------------------------------------------

-- Company 1 runs the production control, the branch does not.
INSERT INTO kelta_pcp.parametros (codigo_empresa, utiliza_controle_producao) VALUES
    (1, 1),
    (2, 0);

INSERT INTO kelta_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, situacao) VALUES
    (1, 'LINHA DE DESOSSA BOVINA',        1, 'A'),
    (2, 'LINHA DE CORTES SUINOS',         1, 'A'),
    (3, 'LINHA DE DESOSSA - FILIAL SUL',  2, 'A'),
    (4, 'LINHA DE EMBUTIDOS (PARADA)',    1, 'I');

-- 1001 running, 1002 suspended, 1003 finished in the control (order still
-- open), 1004 not started, 1005 cancelled in the control, 1006 a closed
-- order, 1007 a generic (unscheduled) order, 2001 the branch's.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, descricao, prioridade, data_programacao, situacao)
SELECT 1001, 1, 1, 'DESOSSA BOVINA - TURNO A',            1, h.d - 2,  'A' FROM h UNION ALL
SELECT 1002, 1, 2, 'CORTES SUINOS - TURNO A',             2, h.d - 1,  'A' FROM h UNION ALL
SELECT 1003, 1, 1, 'DESOSSA BOVINA - TURNO B',            3, h.d - 3,  'A' FROM h UNION ALL
SELECT 1004, 1, 1, 'DESOSSA BOVINA - PROGRAMADA',         4, h.d + 1,  'A' FROM h UNION ALL
SELECT 1005, 1, 2, 'CORTES SUINOS - TURNO B',             5, h.d - 4,  'A' FROM h UNION ALL
SELECT 1006, 1, 1, 'DESOSSA BOVINA - SEMANA ANTERIOR',    6, h.d - 8,  'F' FROM h UNION ALL
SELECT 1007, 1, 1, 'APROVEITAMENTO DE SOBRAS (GENERICA)', 7, NULL,     'A' FROM h UNION ALL
SELECT 2001, 2, 3, 'DESOSSA BOVINA - FILIAL SUL',         1, h.d - 1,  'A' FROM h;

WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, quantidade_programada, data_etiqueta, situacao)
SELECT 1,  1001, 14, 300,  h.d - 2,  'A' FROM h UNION ALL
SELECT 2,  1001, 11, 2500, h.d - 2,  'A' FROM h UNION ALL
SELECT 3,  1002, 13, 1800, h.d - 1,  'A' FROM h UNION ALL
SELECT 4,  1003, 14, 250,  h.d - 3,  'A' FROM h UNION ALL
SELECT 5,  1004, 14, 300,  NULL,     'A' FROM h UNION ALL
SELECT 6,  1005, 13, 900,  h.d - 4,  'A' FROM h UNION ALL
SELECT 7,  1006, 14, 280,  h.d - 8,  'F' FROM h UNION ALL
SELECT 8,  1007, 14, NULL, NULL,     'A' FROM h UNION ALL
SELECT 9,  2001, 14, 120,  h.d - 1,  'A' FROM h UNION ALL
SELECT 10, 2001, 11, 800,  h.d - 1,  'A' FROM h;

WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_pcp.historico_horas_tabela_pcp (id_historico, id_tabela_pcp, data, situacao, usuario, observacao)
SELECT 1,  1001, h.d - 2 + 6 / 24.0,  'A', 'APONTADOR', 'INICIO DA PRODUCAO'      FROM h UNION ALL
SELECT 2,  1002, h.d - 1 + 6 / 24.0,  'A', 'APONTADOR', 'INICIO DA PRODUCAO'      FROM h UNION ALL
SELECT 3,  1002, h.d - 1 + 14 / 24.0, 'S', 'APONTADOR', 'FALTA DE MATERIA-PRIMA'  FROM h UNION ALL
SELECT 4,  1003, h.d - 3 + 6 / 24.0,  'A', 'APONTADOR', 'INICIO DA PRODUCAO'      FROM h UNION ALL
SELECT 5,  1003, h.d - 3 + 15 / 24.0, 'F', 'APONTADOR', 'PRODUCAO ENCERRADA'      FROM h UNION ALL
SELECT 6,  1005, h.d - 4 + 6 / 24.0,  'A', 'APONTADOR', 'INICIO DA PRODUCAO'      FROM h UNION ALL
SELECT 7,  1005, h.d - 4 + 8 / 24.0,  'C', 'APONTADOR', 'ORDEM CANCELADA'         FROM h UNION ALL
SELECT 8,  1006, h.d - 8 + 6 / 24.0,  'A', 'APONTADOR', 'INICIO DA PRODUCAO'      FROM h UNION ALL
SELECT 9,  1006, h.d - 7 + 18 / 24.0, 'F', 'APONTADOR', 'PRODUCAO ENCERRADA'      FROM h UNION ALL
SELECT 10, 1007, h.d - 10 + 6 / 24.0, 'A', 'APONTADOR', 'ORDEM GENERICA ABERTA'   FROM h;

------------------------------------------------------------------------------
-- Label layouts and numbering
------------------------------------------------------------------------------

-- Company 1 prints only the box number, company 2 appends its factory code
-- (so its box numbers end in 02).
INSERT INTO kelta_pcp.parametro_numero_etiqueta (codigo_empresa, imprime_empresa, codigo_fabrica, ultimo_numero_caixa) VALUES
    (1, 0, 1, 1000000044),
    (2, 1, 2, 2000000003);

-- 30 positions: product (1-4), box number (5-14), factory (15-16),
-- weight in grams (17-22), production date DDMMYY (23-28), check digits.
-- 44 positions: export label with a GTIN in front.
-- 12 positions: the old labels. Its box field was never adjusted to the
-- shorter code, so codes of this size decode as invalid.
INSERT INTO kelta_pcp.parametro_codigo_barras (id_parametro_codigo_barras, descricao, campo_chave) VALUES
    (1, 'ETIQUETA PADRAO 30 POSICOES',      30),
    (2, 'ETIQUETA EXPORTACAO 44 POSICOES',  44),
    (3, 'ETIQUETA ANTIGA 12 POSICOES',      12);

INSERT INTO kelta_pcp.item_parametro_codigo_barras (id_item_parametro_codigo_barras, id_parametro_codigo_barras,
                                                    coluna_relacionada, posicao, qtd_digitos) VALUES
    (1,  1, 'CODIGO_PRODUTO',  1,  4),
    (2,  1, 'NUMERO_CAIXA',    5,  10),
    (3,  1, 'CODIGO_FABRICA',  15, 2),
    (4,  1, 'PESO',            17, 6),
    (5,  1, 'DATA_PRODUCAO',   23, 6),
    (6,  1, 'DIGITO_CONTROLE', 29, 2),
    (7,  2, 'CODIGO_GTIN',     1,  14),
    (8,  2, 'PESO',            15, 6),
    (9,  2, 'DATA_PRODUCAO',   21, 6),
    (10, 2, 'NUMERO_CAIXA',    27, 10),
    (11, 2, 'CODIGO_FABRICA',  37, 2),
    (12, 2, 'DATA_VALIDADE',   39, 6),
    (13, 3, 'CODIGO_PRODUTO',  1,  4),
    (14, 3, 'NUMERO_CAIXA',    5,  10);

------------------------------------------------------------------------------
-- Weighing parameters, pallets and boxes
------------------------------------------------------------------------------

INSERT INTO kelta_pcp.parametro_lote (id_parametro_lote, descricao, codigo_empresa, sobra_producao) VALUES
    (1, 'PESAGEM DE PRODUCAO - CORTES',      1, 0),
    (2, 'PESAGEM DE SOBRAS DE PRODUCAO',     1, 1),
    (3, 'PESAGEM DE SOBRAS - FILIAL SUL',    2, 1),
    (4, 'PESAGEM DE PRODUCAO - FILIAL SUL',  2, 0);

-- 12345 one product, 12346 mixed, 12347 one product with a box in another
-- warehouse, 12348 empty, 12349 one product with a blocked box.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_pcp.pallet (id_pallet, tipo, sequencial_produto, codigo_empresa, codigo_almoxarifado, data_montagem)
SELECT 12345, 'U', 11,   1, 2, h.d - 5 + 0.5 FROM h UNION ALL
SELECT 12346, 'M', NULL, 1, 2, h.d - 5 + 0.5 FROM h UNION ALL
SELECT 12347, 'U', 11,   1, 2, h.d - 5 + 0.5 FROM h UNION ALL
SELECT 12348, 'U', 13,   1, 2, h.d - 1 + 0.5 FROM h UNION ALL
SELECT 12349, 'U', 13,   1, 2, h.d - 5 + 0.5 FROM h;

-- Boxes. dp = production day (offset from today), mp = minutes after
-- midnight. Shelf life 30 days for chilled and 365 for frozen products.
-- The requisition item columns are filled further down, with the items.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5),
     b(id, caixa, emp, seq, peso, qtd, almox, camara, dp, mp, validade, pallet, param, op,
       ordem_venda, pedido_lote, recepcao, especie, liberado, bloqueado, expedido, cancelado) AS (VALUES
    -- free boxes in warehouse 2
    (1,  1000000001,   1,  11, 18.45, 1,  2,  1, -10, 490, 30,  NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (2,  1000000002,   1,  11, 19.12, 1,  2,  1, -10, 492, 30,  NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (3,  1000000003,   1,  11, 18.45, 1,  2,  2, -6,  580, 30,  NULL,  1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (4,  1000000004,   1,  12, 22.30, 12, 2,  1, -9,  600, 365, NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- shipped, cancelled, reserved for an order
    (5,  1000000005,   1,  11, 17.80, 1,  2,  1, -12, 500, 30,  NULL,  1,    1006, 7001, NULL,  NULL, 'PRD', NULL, 0, 1, 0),
    (6,  1000000006,   1,  11, 18.00, 1,  2,  1, -12, 505, 30,  NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 1),
    (7,  1000000007,   1,  13, 20.50, 1,  2,  2, -8,  610, 365, NULL,  1,    1005, 7002, 70021, NULL, 'PRD', NULL, 0, 0, 0),
    -- blocked by production, with and without block history
    (8,  1000000008,   1,  11, 18.90, 1,  2,  1, -7,  470, 30,  NULL,  1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 1, 0, 0),
    (9,  1000000009,   1,  13, 21.00, 1,  2,  2, -7,  475, 365, NULL,  1,    1005, NULL, NULL,  NULL, 'PRD', NULL, 1, 0, 0),
    -- returned by a customer: return still open, return settled
    (10, 1000000010,   1,  11, 19.50, 1,  2,  1, -20, 540, 30,  NULL,  NULL, NULL, NULL, NULL,  NULL, 'DEV', 0,    0, 0, 0),
    (11, 1000000011,   1,  11, 19.70, 1,  2,  1, -21, 545, 30,  NULL,  NULL, NULL, NULL, NULL,  NULL, 'DEV', 1,    0, 0, 0),
    -- pallet 12345 (one product)
    (12, 1000000012,   1,  11, 18.30, 1,  2,  1, -5,  430, 30,  12345, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (13, 1000000013,   1,  11, 18.60, 1,  2,  1, -5,  432, 30,  12345, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (14, 1000000014,   1,  11, 18.70, 1,  2,  1, -5,  434, 30,  12345, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- pallet 12346 (mixed)
    (15, 1000000015,   1,  13, 20.10, 1,  2,  2, -5,  440, 365, 12346, 1,    1005, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (16, 1000000016,   1,  12, 21.80, 10, 2,  2, -5,  442, 365, 12346, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (17, 1000000017,   1,  11, 18.25, 1,  2,  2, -5,  444, 30,  12346, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- in another warehouse (1)
    (18, 1000000018,   1,  11, 18.10, 1,  1,  3, -9,  520, 30,  NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- already requisitioned (closed requisition 1001)
    (19, 1000000019,   1,  11, 18.80, 1,  2,  1, -28, 515, 30,  NULL,  1,    NULL, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- leftovers of order 1001 weighed as leftovers, and one weighed as a normal lot
    (20, 1000000020,   1,  14, 12.50, 1,  2,  1, -2,  450, 30,  NULL,  2,    1001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (21, 1000000021,   1,  14, 11.75, 1,  2,  1, -2,  465, 30,  NULL,  2,    1001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (22, 1000000022,   1,  14, 13.00, 1,  2,  1, -2,  480, 30,  NULL,  1,    1001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- product under inventory, blocked material
    (23, 1000000023,   1,  15, 15.00, 1,  2,  2, -4,  560, 365, NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (24, 1000000024,   1,  16, 10.00, 1,  2,  2, -4,  570, 30,  NULL,  1,    1002, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- produced today at 06:00
    (25, 1000000025,   1,  11, 18.50, 1,  2,  1, 0,   360, 30,  NULL,  1,    1001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- received from suppliers (invoice entered yesterday / forty days ago)
    (26, 1000000026,   1,  11, 18.95, 1,  2,  1, -1,  720, 30,  NULL,  NULL, NULL, NULL, NULL,  1,    'REC', NULL, 0, 0, 0),
    (27, 1000000027,   1,  12, 20.75, 8,  2,  2, -40, 900, 365, NULL,  NULL, NULL, NULL, NULL,  2,    'REC', NULL, 0, 0, 0),
    -- product not active in warehouse 2
    (28, 1000000028,   1,  18, 16.40, 1,  2,  1, -6,  500, 365, NULL,  1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- branch boxes (box number + factory code 02)
    (29, 200000000102, 2,  11, 18.35, 1,  10, 4, -3,  500, 30,  NULL,  4,    2001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (30, 200000000202, 2,  14, 12.10, 1,  10, 4, -1,  540, 30,  NULL,  3,    2001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- material whose block was released
    (31, 1000000031,   1,  17, 19.00, 1,  2,  2, -6,  530, 365, NULL,  1,    1002, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- leftover already requisitioned (open requisition 1005)
    (32, 1000000032,   1,  14, 12.80, 1,  2,  1, -2,  490, 30,  NULL,  2,    1001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- a cancelled box whose number was issued again
    (33, 1000000033,   1,  11, 18.20, 1,  2,  1, -15, 500, 30,  NULL,  1,    NULL, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 1),
    (34, 1000000033,   1,  11, 18.20, 1,  2,  1, -14, 500, 30,  NULL,  1,    NULL, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- pallet 12347: the third box is in warehouse 1
    (35, 1000000035,   1,  11, 18.40, 1,  2,  1, -5,  450, 30,  12347, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (36, 1000000036,   1,  11, 18.55, 1,  2,  1, -5,  452, 30,  12347, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (37, 1000000037,   1,  11, 18.65, 1,  1,  3, -5,  454, 30,  12347, 1,    1003, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    -- pallet 12349: the second box is blocked
    (38, 1000000038,   1,  13, 20.30, 1,  2,  2, -5,  460, 365, 12349, 1,    1005, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (39, 1000000039,   1,  13, 20.40, 1,  2,  2, -5,  462, 365, 12349, 1,    1005, NULL, NULL,  NULL, 'PRD', NULL, 1, 0, 0),
    -- boxes of the demo requisitions' items
    (40, 1000000040,   1,  11, 19.05, 1,  2,  1, -9,  500, 30,  NULL,  1,    1006, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (41, 1000000041,   1,  13, 20.90, 1,  2,  2, -9,  510, 365, NULL,  1,    1005, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (42, 1000000042,   1,  13, 19.60, 1,  2,  2, -16, 520, 365, NULL,  1,    NULL, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (43, 200000000302, 2,  11, 18.15, 1,  10, 4, -4,  530, 30,  NULL,  4,    2001, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0),
    (44, 1000000044,   1,  12, 22.00, 11, 2,  1, -80, 540, 365, NULL,  1,    NULL, NULL, NULL,  NULL, 'PRD', NULL, 0, 0, 0))
INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, peso, quantidade,
        codigo_almoxarifado, id_camara, data_producao, data_validade, data_etiqueta, id_pallet, id_parametro_lote,
        id_tabela_pcp, id_ordem_venda, id_item_pedido_lote, id_item_recepcao_produto, id_requisicao_produto_item,
        especie_movimento, liberado, bloqueado, expedido, cancelado)
SELECT b.id, b.emp, b.caixa, b.seq, b.peso, b.qtd,
       b.almox, b.camara, h.d + b.dp + b.mp / 1440.0, h.d + b.dp + b.validade, h.d + b.dp, b.pallet, b.param,
       b.op, b.ordem_venda, b.pedido_lote, b.recepcao, NULL,
       b.especie, b.liberado, b.bloqueado, b.expedido, b.cancelado
  FROM b, h;

-- Box blocks: box 8 was blocked by shipping, released, then blocked by
-- quality (the latest block is listed first). Box 39 blocked by the
-- federal inspection. Box 9 is blocked without any history.
INSERT INTO kelta_pcp.setor_industria (codigo_setor, descricao) VALUES
    (1, 'GARANTIA DA QUALIDADE'),
    (2, 'SIF - INSPECAO FEDERAL'),
    (3, 'EXPEDICAO');

INSERT INTO kelta_pcp.motivo_bloqueio (codigo_motivo_bloqueio, descricao) VALUES
    (1, 'TEMPERATURA FORA DO PADRAO'),
    (2, 'EMBALAGEM DANIFICADA'),
    (3, 'AGUARDANDO ANALISE LABORATORIAL');

WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_pcp.historico_bloqueio_lote_entrada (id_historico_bloqueio_lote, id_lote_entrada, data, tipo,
                                                       codigo_setor, codigo_motivo_bloqueio, usuario, observacao)
SELECT 1, 8,  h.d - 6 + 9 / 24.0,  'B', 3, 2, 'OPERADOR', 'CAIXA AMASSADA NO CARREGAMENTO'   FROM h UNION ALL
SELECT 2, 8,  h.d - 5 + 11 / 24.0, 'L', 3, 2, 'OPERADOR', 'EMBALAGEM TROCADA'                FROM h UNION ALL
SELECT 3, 8,  h.d - 3 + 10 / 24.0, 'B', 1, 1, 'OPERADOR', 'REGISTRO DE -8 C NA CAMARA 01'     FROM h UNION ALL
SELECT 4, 39, h.d - 4 + 14 / 24.0, 'B', 2, 3, 'OPERADOR', 'COLETA DE AMOSTRA PARA ANALISE'   FROM h;

------------------------------------------------------------------------------
-- Inventories
------------------------------------------------------------------------------

-- 1: in progress without a stock base date (FIGADO may not move at all),
-- 2: in progress with a base date three days ago (SAL may not move on or
-- before it), 3: last month's, finished.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_pcp.inventario (id_inventario, codigo_empresa, codigo_almoxarifado, descricao, data, data_base_estoque, situacao)
SELECT 1, 1, 2, 'INVENTARIO ROTATIVO - MIUDOS',        h.d - 1,  NULL,     1 FROM h UNION ALL
SELECT 2, 1, 1, 'INVENTARIO MENSAL - INSUMOS',         h.d - 2,  h.d - 3,  1 FROM h UNION ALL
SELECT 3, 1, 2, 'INVENTARIO GERAL - MES ANTERIOR',     h.d - 35, h.d - 36, 2 FROM h;

INSERT INTO kelta_pcp.inventario_produto (id_inventario, sequencial_produto, quantidade_contada, peso_contado) VALUES
    (1, 15, NULL, NULL),
    (2, 21, NULL, NULL),
    (3, 11, 31, 580.40),
    (3, 12, 9,  201.30),
    (3, 13, 16, 322.10);

------------------------------------------------------------------------------
-- Workstation devices
------------------------------------------------------------------------------

INSERT INTO kelta_pcp.balanca (id_balanca, nome_modelo_balanca, fabricante, rotina, forma_envio_peso,
                               posicao_inicio_seq_pesagem, tamanho_seq_pesagem) VALUES
    (1, 'TOLEDO 9091',     'TOLEDO',   'T', 1, NULL, NULL),
    (2, 'FILIZOLA BP-15',  'FILIZOLA', 'F', 2, 12,   3);

-- DEMO-TERMINAL: in company 1 a serial barcode reader on the pseudo-terminal
-- link /tmp/kelta-leitor (9600 8N1, packets end with CR LF; see the README to
-- make one with socat) and a platform scale. In company 2 a keyboard
-- scanner on a workstation without serial port. EXPEDICAO-01 is a second
-- workstation with a reader on odd parity and hardware flow control.
INSERT INTO kelta_pcp.parametro_balanca (id_parametro_balanca, estacao, codigo_empresa, balanca,
        armazena_buffer, bits_dados, bits_parada, bits_segundos, caracter_estab, caracter_zerada,
        casas_decimais_arredonda_peso, controle_fluxo, fim_string, inicio_string, intervalo_peso,
        mascara_string_peso, numero_decimais, paridade, porta, posicoes_estab, posicoes_peso,
        quantidade_verificacao_peso, sleep, tamanho_string, utiliza_estabilizacao_balanca,
        variacao_verificacao_peso, utiliza_estabilizacao_balancao, trocar_prod_balanca_zerada,
        tipo_leitor, porta_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
        bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor,
        enviar_feedback_leitor_serial, terminal_sem_porta_serial,
        ativa_leitor_2, tipo_leitor_2, porta_leitor_2, bits_segundos_leitor_2, bits_dados_leitor_2,
        paridade_leitor_2, bits_parada_leitor_2, controle_fluxo_leitor_2, tamanho_string_leitor_2,
        string_inicio_leitor_2, string_fim_leitor_2, env_feedback_leitor_serial_2,
        utiliza_leitor_ph, tipo_leitor_ph, porta_leitor_ph, bits_segundos_leitor_ph, bits_dados_leitor_ph,
        bits_parada_leitor_ph, paridade_leitor_ph, controle_fluxo_leitor_ph, string_inicio_leitor_ph,
        string_fim_leitor_ph, tamanho_string_leitor_ph, tamanho_medicao_ph, posicao_inicio_medicao_ph,
        numero_decimais_medicao_ph,
        equip_clas_utiliza, equip_clas_confirmacao_auto, equip_clas_carc_ini_str, equip_clas_carc_fim_str,
        equip_clas_porta, equip_clas_bits_segundos, equip_clas_bits_dados, equip_clas_paridade,
        equip_clas_bits_parada, equip_clas_controle_fluxo, equip_clas_inicio_toucinho,
        equip_clas_tamanho_toucinho, equip_clas_inicio_lombo, equip_clas_tamanho_lombo,
        equip_clas_inicio_pcm, equip_clas_tamanho_pcm,
        utiliza_rfid, usa_spool_impressao_etiqueta, porta_impressora_1, porta_impressora_2, terminal_dif)
VALUES
    (1, 'DEMO-TERMINAL', 1, 'TOLEDO 9091',
        0, 8, 1, 9600, 'E', 'Z',
        2, 'NENHUM', 3, 2, 200,
        '000000', 3, 'NENHUM', 'COM2', 1, 4,
        3, 100, 16, 1,
        0.005, 1, 0,
        'S', '/tmp/kelta-leitor', NULL, char(13) || char(10), 9600,
        8, 1, 'NENHUM', 'NENHUM',
        0, 0,
        0, NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL,
        0, NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL,
        0, 0, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL,
        NULL, NULL, NULL,
        NULL, NULL,
        0, 0, 'LPT1', NULL, 0),
    (2, 'DEMO-TERMINAL', 2, 'FILIZOLA BP-15',
        0, 8, 1, 4800, 'E', 'Z',
        2, 'NENHUM', 3, 2, 200,
        '000000', 3, 'PAR', 'COM1', 1, 4,
        3, 100, 16, 1,
        0.005, 1, 0,
        'T', NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        0, 1,
        0, NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL,
        0, NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL,
        0, 0, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL,
        NULL, NULL, NULL,
        NULL, NULL,
        0, 1, '\\SERVIDOR\ZEBRA01', NULL, 0),
    (3, 'EXPEDICAO-01', 1, 'TOLEDO 9091',
        0, 8, 1, 9600, 'E', 'Z',
        2, 'NENHUM', 3, 2, 200,
        '000000', 3, 'NENHUM', 'COM1', 1, 4,
        3, 100, 16, 1,
        0.005, 1, 0,
        'S', 'com3', 'STX', char(13) || char(10), 19200,
        7, 1, 'Ímpar', 'HARDWARE',
        1, 0,
        1, 'S', 'COM4', 9600, 8,
        'NENHUM', 1, 'NENHUM', 30,
        NULL, NULL, 0,
        1, 'S', 'COM5', 2400, 8,
        1, 'NENHUM', 'NENHUM', NULL,
        NULL, 12, 4, 3,
        2,
        0, 0, NULL, NULL,
        NULL, NULL, NULL, NULL,
        NULL, NULL, NULL,
        NULL, NULL, NULL,
        NULL, NULL,
        0, 0, 'LPT1', 'LPT2', 0);

-- Scales of the demo workstation in company 1: the platform scale is the
-- default (its port and speed override the workstation's), the bench scale
-- over the network is not.
INSERT INTO kelta_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca, descricao, padrao,
        porta, bits_segundos, tamanho_buffer, comando_leitura_balanca, protocolo_captura_peso, comunicacao,
        ip, ip_porta, detectar_porta_serial, forma_envio_peso) VALUES
    (1, 1, 1, 'BALANCA PLATAFORMA 300 KG', 1, 'COM2', 4800, 64, 5, 1, 'SERIAL', NULL,            NULL, 0, NULL),
    (2, 1, 2, 'BALANCA DE BANCADA 15 KG',  0, NULL,   NULL, 32, 5, 2, 'TCP',    '192.168.10.45', 4001, 0, 3);

------------------------------------------------------------------------------
-- Requisitions of the last weeks
------------------------------------------------------------------------------

-- 1001 closed, 1002 awaiting approval, 1003 approved, 1004 rejected,
-- 1005 a production leftover of order 1001, 1006 reopened, 1007 the
-- branch's, 1008 closed, older than the default 60-day listing period.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5)
INSERT INTO kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento, codigo_almoxarifado, codigo_empresa,
        documento, observacao, codigo_tipo_movimentacao, especie, data_aprovacao, usuario_aprovacao,
        justificativa_reprovacao, id_tabela_pcp, situacao, data_fechamento, usuario_fechamento,
        data_reabertura, usuario_reabertura)
SELECT 1001, h.d - 25, 2,  1, '10250', 'CONSUMO DA LINHA DE DESOSSA',         501, 'REQ',
       h.d - 25 + 552 / 1440.0, 'OPERADOR', NULL, NULL, 'F', h.d - 24 + 1050 / 1440.0, 'OPERADOR', NULL, NULL FROM h UNION ALL
SELECT 1002, h.d - 12, 2,  1, '10311', 'EMBALAGENS E INSUMOS PARA A SEMANA',  502, 'REQ',
       NULL, NULL, NULL, NULL, 'A', NULL, NULL, NULL, NULL FROM h UNION ALL
SELECT 1003, h.d - 8,  2,  1, '10342', 'AMOSTRAS PARA O CONTROLE DE QUALIDADE', 502, 'REQ',
       h.d - 7 + 605 / 1440.0, 'OPERADOR', NULL, NULL, 'A', NULL, NULL, NULL, NULL FROM h UNION ALL
SELECT 1004, h.d - 5,  1,  1, '10377', 'MATERIAL DE LIMPEZA E EMBALAGEM',     502, 'REQ',
       h.d - 4 + 980 / 1440.0, 'OPERADOR', 'QUANTIDADE ACIMA DO CONSUMO PREVISTO PARA A SEMANA. REFAZER A REQUISICAO.',
       NULL, 'A', NULL, NULL, NULL, NULL FROM h UNION ALL
SELECT 1005, h.d - 1,  2,  1, NULL,    'SOBRAS DA DESOSSA TURNO A',           503, 'SOB',
       h.d - 1 + 880 / 1440.0, 'OPERADOR', NULL, 1001, 'A', NULL, NULL, NULL, NULL FROM h UNION ALL
SELECT 1006, h.d - 15, 2,  1, '10298', 'CAIXAS AVARIADAS NA CAMARA 02',       504, 'PER',
       h.d - 15 + 600 / 1440.0, 'OPERADOR', NULL, NULL, 'A', NULL, NULL, h.d - 14 + 495 / 1440.0, 'OPERADOR' FROM h UNION ALL
SELECT 1007, h.d - 3,  10, 2, '20045', 'CONSUMO DA DESOSSA FILIAL',           501, 'REQ',
       h.d - 3 + 500 / 1440.0, 'OPERADOR', NULL, NULL, 'A', NULL, NULL, NULL, NULL FROM h UNION ALL
SELECT 1008, h.d - 75, 2,  1, '9870',  'CONSUMO DE FECHAMENTO DE MES',        501, 'REQ',
       h.d - 75 + 540 / 1440.0, 'OPERADOR', NULL, NULL, 'F', h.d - 74 + 1000 / 1440.0, 'OPERADOR', NULL, NULL FROM h;

-- Items: value = unit value x weight for KG, x quantity otherwise.
INSERT INTO kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto, id_lote_entrada,
        sequencial_produto, codigo_objeto_custo, peso, quantidade, codigo_unidade_digitada, valor_unitario,
        valor_total, usuario, codigo_empenho, origem, nome_terminal) VALUES
    (5001, 1001, 19,   11, 110,  18.80, 1,   'KG', 40.10, 753.88,   'OPERADOR',  310201, 'P', 'DEMO-TERMINAL'),
    (5002, 1001, NULL, 1,  120,  0,     50,  'UN', 4.30,  215.00,   'OPERADOR',  310101, 'M', 'DEMO-TERMINAL'),
    (5003, 1002, NULL, 1,  110,  0,     100, 'UN', 4.30,  430.00,   'APONTADOR', 310101, 'M', 'DEMO-TERMINAL'),
    (5004, 1002, NULL, 21, 110,  25.00, 1,   'KG', 1.15,  28.75,    'APONTADOR', 310102, 'M', 'DEMO-TERMINAL'),
    (5005, 1003, 40,   11, 100,  19.05, 1,   'KG', 40.10, 763.905,  'OPERADOR',  310201, 'P', 'DEMO-TERMINAL'),
    (5006, 1003, 41,   13, 100,  20.90, 1,   'KG', 19.40, 405.46,   'OPERADOR',  310201, 'T', 'DEMO-TERMINAL'),
    (5007, 1004, NULL, 31, 150,  0,     12,  'UN', 51.90, 622.80,   'OPERADOR',  320101, 'M', 'DEMO-TERMINAL'),
    (5008, 1004, NULL, 2,  130,  0,     6,   'PC', 41.00, 246.00,   'OPERADOR',  310101, 'M', 'DEMO-TERMINAL'),
    (5009, 1005, 32,   14, 110,  12.80, 1,   'KG', 10.75, 137.60,   'OPERADOR',  310201, 'P', 'DEMO-TERMINAL'),
    (5010, 1006, 42,   13, NULL, 19.60, 1,   'KG', 19.40, 380.24,   'OPERADOR',  NULL,   'P', 'DEMO-TERMINAL'),
    (5011, 1007, NULL, 31, 200,  0,     4,   'UN', 52.68, 210.72,   'OPERADOR',  310150, 'M', 'DEMO-TERMINAL'),
    (5012, 1007, 43,   11, 200,  18.15, 1,   'KG', 41.87, 759.9405, 'OPERADOR',  310150, 'P', 'DEMO-TERMINAL'),
    (5013, 1008, 44,   12, 110,  22.00, 11,  'KG', 56.20, 1236.40,  'OPERADOR',  310201, 'P', 'DEMO-TERMINAL');

-- The boxes point back at the items that took them.
UPDATE kelta_pcp.lote_entrada
   SET id_requisicao_produto_item = CASE id_lote_entrada
                                        WHEN 19 THEN 5001
                                        WHEN 40 THEN 5005
                                        WHEN 41 THEN 5006
                                        WHEN 32 THEN 5009
                                        WHEN 42 THEN 5010
                                        WHEN 43 THEN 5012
                                        WHEN 44 THEN 5013
                                    END
 WHERE id_lote_entrada IN (19, 40, 41, 32, 42, 43, 44);

------------------------------------------------------------------------------
-- Sequences: continue above the demo numbers
------------------------------------------------------------------------------

UPDATE kelta_ven.sequence_state SET last_value = 1010 WHERE sequence_name = 'sq_requisicao_produto';
UPDATE kelta_ven.sequence_state SET last_value = 5020 WHERE sequence_name = 'sq_requisicao_produto_item';

------------------------------------------------------------------------------
-- Leftover boxes for the barcode reading of requisition 1005 (order 1001,
-- warehouse 2, dated yesterday at 00:00)
------------------------------------------------------------------------------

-- 45 a product the order does not make, 46 in warehouse 1, 47 produced today
-- (after the requisition's date), 48 returned with the return still open,
-- 49 returned and settled. Boxes 20, 21 and 49 may leave.
WITH h(d) AS (SELECT julianday('now', 'localtime', 'start of day') - 2415018.5),
     b(id, caixa, seq, peso, almox, camara, dp, mp, especie, liberado) AS (VALUES
    (45, 1000000045, 13, 9.40,  2, 2, -2, 455, 'PRD', NULL),
    (46, 1000000046, 14, 10.20, 1, 3, -2, 458, 'PRD', NULL),
    (47, 1000000047, 14, 11.10, 2, 1, 0,  360, 'PRD', NULL),
    (48, 1000000048, 14, 12.30, 2, 1, -3, 470, 'DEV', 0),
    (49, 1000000049, 14, 12.60, 2, 1, -3, 475, 'DEV', 1))
INSERT INTO kelta_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, peso, quantidade,
        codigo_almoxarifado, id_camara, data_producao, data_validade, data_etiqueta, id_parametro_lote, id_tabela_pcp,
        especie_movimento, liberado, bloqueado, expedido, cancelado)
SELECT b.id, 1, b.caixa, b.seq, b.peso, 1, b.almox, b.camara, h.d + b.dp + b.mp / 1440.0, h.d + b.dp + 30, h.d + b.dp,
       2, 1001, b.especie, b.liberado, 0, 0, 0
  FROM b, h;

UPDATE kelta_pcp.parametro_numero_etiqueta SET ultimo_numero_caixa = 1000000049 WHERE codigo_empresa = 1;
