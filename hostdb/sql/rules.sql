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

-- A box knows the requisition item that took it, so lists of free boxes leave it out.
CREATE TRIGGER kelta_ven.trg_requisicao_produto_item_lote_ins
AFTER INSERT ON requisicao_produto_item
WHEN NEW.id_lote_entrada IS NOT NULL
BEGIN
    SELECT kelta_pcp__pkg_lote_entrada__marca_requisicao(NEW.id_lote_entrada, NEW.id_requisicao_produto_item);
END;

CREATE TRIGGER kelta_ven.trg_requisicao_produto_item_lote_upd
AFTER UPDATE OF id_lote_entrada ON requisicao_produto_item
WHEN OLD.id_lote_entrada IS NOT NEW.id_lote_entrada
BEGIN
    SELECT kelta_pcp__pkg_lote_entrada__marca_requisicao(OLD.id_lote_entrada, NULL);
    SELECT kelta_pcp__pkg_lote_entrada__marca_requisicao(NEW.id_lote_entrada, NEW.id_requisicao_produto_item);
END;

CREATE TRIGGER kelta_ven.trg_requisicao_produto_item_lote_del
AFTER DELETE ON requisicao_produto_item
WHEN OLD.id_lote_entrada IS NOT NULL
BEGIN
    SELECT kelta_pcp__pkg_lote_entrada__marca_requisicao(OLD.id_lote_entrada, NULL);
END;
