SELECT /*PRG#7635*/ t.id_tabela_pcp, t.prioridade,
       TRUNC(NVL(i.data_etiqueta, SYSDATE)) data_etiqueta, i.id_item_tabela_pcp,
       DECODE(t.data_programacao, NULL, 1, 0) generica, pr.sequencial_produto, pr.codigo_produto,
       t.descricao
  FROM kelta_pcp.tabela_pcp t
  JOIN kelta_pcp.linha_producao lp ON lp.id_linha_producao = t.id_linha_producao
  JOIN kelta_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
  JOIN kelta_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
  LEFT JOIN kelta_pcp.parametros p ON p.codigo_empresa = lp.codigo_empresa
 WHERE i.situacao = 'A' AND t.id_tabela_pcp = :id_tabela_pcp
   AND t.situacao = 'A' AND t.codigo_empresa = :codigo_empresa
   AND (NVL(p.utiliza_controle_producao, 0) = 0
        OR (p.utiliza_controle_producao = 1
            AND KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'
            AND KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.situacao_historico(t.id_tabela_pcp) IN ('A', 'S')))
 ORDER BY t.prioridade, 3
