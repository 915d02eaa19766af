select /*PRG#7634*/ * from(
select codigo_empresa,
'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
from kelta_fis.empresa
where KELTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1
)order by razao_social
