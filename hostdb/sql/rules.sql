-- Rules of the host schema that reach across schemas go through the host's routines, since
-- a trigger may only name tables of its own schema.

-- On-line accounting of each new requisition item: an item that cannot be accounted fails
-- its insert with a CTB_ONLINE error, and the inconsistencies wait in the session for
-- KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA.
CREATE TRIGGER kelta_ven.trg_requisicao_produto_item_ctb
AFTER INSERT ON requisicao_produto_item
WHEN kelta_fis__pkg_contabilizacao__contabiliza_item_requisicao(NEW.id_requisicao_produto_item) <> 0
BEGIN
    SELECT RAISE(ABORT, 'ORA-20900: CTB_ONLINE - Inconsistências na contabilização on-line da requisição.');
END;
