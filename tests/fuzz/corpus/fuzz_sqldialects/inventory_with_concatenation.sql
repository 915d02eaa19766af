SELECT /*PRG#7636*/ i.id_inventario, i.data, p.codigo_produto || ' - ' || p.descricao produto,
       qtd / 2, a.b/ -(c + d), TRIM(LEADING '0' FROM p.codigo_produto) codigo
  FROM kelta_pcp.inventario i, kelta_pcp.inventario_produto ip, kelta_ven.produto p
 WHERE ip.id_inventario = i.id_inventario
   AND p.sequencial_produto = ip.sequencial_produto
   AND i.situacao = 1
   AND ip.sequencial_produto = :p_sequencial_produto
   AND ((:P_DATA_REQUISICAO <= I.DATA_BASE_ESTOQUE) OR (I.DATA_BASE_ESTOQUE IS NULL))
MINUS
SELECT 1, SYSDATE, '', 0, 0, '' FROM dual -- nothing left
