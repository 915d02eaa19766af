SELECT /*PRG#7636*/ T.* FROM(
SELECT O.Descricao "Descrição", C.Codigo_Objeto_Custo "Objeto de Custo"
  FROM KELTA_GER.Objeto_Custo O, KELTA_GER.Objeto_Custo_Funcionario C, KELTA_RH.Funcionario F
 WHERE O.Codigo_Objeto_Custo = C.Codigo_Objeto_Custo
   AND C.Codigo_Funcionario = F.Codigo_Funcionario
   AND F.Username = user
   AND O.Ativo = 1
   AND o.codigo_objeto_custo = :codigo_objeto_custo
 )T 
WHERE exists (select 1 from kelta_fis.conta_contabil_objeto_custo co
               where co.codigo_objeto_custo = T."Objeto de Custo"
                 and co.codigo_conta_contabil = :conta_contabil)
