SELECT /*PRG#7634*/ r.id_requisicao_produto, r.data_movimento, r.codigo_almoxarifado, r.documento,
       r.observacao, r.codigo_tipo_movimentacao, r.especie, r.codigo_empresa, t.descricao, a.nome,
       r.data_aprovacao, r.usuario_aprovacao, r.justificativa_reprovacao, t.necessita_aprovacao,
       r.id_tabela_pcp, tp.descricao descricao_op, t.sobra_producao, t.conta_sobra,
       t.obj_custo_sobra, t.requer_objeto_custo, r.situacao
  FROM kelta_ven.requisicao_produto r
  JOIN kelta_mat.tipo_movimentacao t ON t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao
  LEFT JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado
  LEFT JOIN kelta_pcp.tabela_pcp tp ON r.id_tabela_pcp = tp.id_tabela_pcp
 WHERE r.codigo_empresa           = :codigo_empresa
   AND ((:fechadas = 1 and r.situacao = 'F') or (:abertas = 1 and r.situacao = 'A'))
   AND r.codigo_almoxarifado      = DECODE(:almoxarifado, 0, r.codigo_almoxarifado, :almoxarifado)
   AND ((:periodo = 0) or ((:periodo = 1) and (r.data_movimento between :data_inicial and :data_final)))
/* Clausula WHERE */
WHERE 
  "DOCUMENTO" LIKE :FILTRO_1
/* Clausula ORDER BY */
ORDER BY "DATA_MOVIMENTO" DESC
