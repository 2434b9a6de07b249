-- Tarvo database, Firebird 3, dialect 3, UTF8.
-- Run by the program statement by statement when it creates a new database file;
-- also valid for isql-fb -ch UTF8 (SET TERM marks the trigger bodies).
-- Identifiers given as 0 or NULL are replaced from the generators by the triggers below.

-- Quantities bought and sold keep three decimals: weighed articles are sold by the gram.
CREATE TABLE ARTICULOS (
    ID            INTEGER NOT NULL,
    CODIGO        CHAR(15),
    DESCRIPCION   VARCHAR(60),
    COSTO         NUMERIC(9,2),
    PRECIO_VTA    NUMERIC(9,2),
    PRECIO_VTA_2  NUMERIC(9,2),
    IVA           NUMERIC(4,2),
    FOTO          BLOB SUB_TYPE 0,
    CANTIDAD_C    NUMERIC(18,3),
    CANTIDAD_V    NUMERIC(18,3),
    STOCK         NUMERIC(18,3) COMPUTED BY (COALESCE(CANTIDAD_C, 0) - COALESCE(CANTIDAD_V, 0)),
    ID_RUBRO      INTEGER,
    COD_EXTRA     VARCHAR(15),
    CAMBIO        BIGINT,
    EN_DOCUMENTOS SMALLINT DEFAULT 0 NOT NULL,
    POR_PESO      SMALLINT,
    PRIMARY KEY (ID)
);

-- POR_PESO is 1 for an article sold by weight: the counter takes a typed quantity with decimals
-- (0,250 kg) only for such an article, and refuses a fraction of one sold by units (0 or NULL).

-- EN_DOCUMENTOS is 1 once a document's line names the article, which is then never deleted: the
-- question "was it ever sold?" is read here, where an index of the lines' articles would cost
-- every sale a page write for each of its lines. Set by the trigger DETALLE_DOC_AI, or by the
-- sale's store itself (counter/SaleStore).

-- Each article's DESCRIPCION as the searches by description compare it (TEXTO_BUSQUEDA: upper
-- case, no accents), kept by the trigger ARTICULOS_BUSQUEDA_AIUD; the program never writes it.
-- Not a case- and accent-insensitive collation on DESCRIPCION: a search for a text anywhere in
-- the description reads every row, and such a collation's comparison costs several times a
-- plain one. A narrow table of its own, so that reading every row reads a few pages.
CREATE TABLE ARTICULOS_BUSQUEDA (
    ID           INTEGER NOT NULL,
    DESCRIPCION  VARCHAR(60),
    PRIMARY KEY (ID)
);

CREATE TABLE RUBRO (
    ID     SMALLINT NOT NULL,
    RUBRO  VARCHAR(40),
    CAMBIO BIGINT,
    PRIMARY KEY (ID)
);

CREATE TABLE CLIENTES (
    ID                INTEGER,
    NOMBRES           VARCHAR(50),
    APELLIDOS         VARCHAR(50) NOT NULL,
    TIPODOC           VARCHAR(40),
    NUMDOC            VARCHAR(20),
    TIPO_RESPONSABLE  VARCHAR(30),
    DOMICILIO         VARCHAR(60),
    TELEFONO          VARCHAR(20),
    LISTA_PRE         SMALLINT,
    -- The most the customer may owe on the current account; NULL: no limit.
    LIMITE_CREDITO    NUMERIC(18,2),
    -- What an authorised document names the customer by: DOC_TIPO 80 CUIT, 86 CUIL, 96 DNI,
    -- 99 none; CONDICION_IVA the authority's receiver condition (5 final consumer). NULL: not
    -- given, so an invoice A to the customer is refused until it is.
    DOC_TIPO          SMALLINT,
    DOC_NRO           VARCHAR(11),
    CONDICION_IVA     SMALLINT,
    CAMBIO            BIGINT,
    UNIQUE (ID)
);

-- CLAVE holds an Argon2id hash string, hence wider than a typed password.
CREATE TABLE USUARIOS (
    ID      SMALLINT NOT NULL,
    NOMBRE  VARCHAR(40),
    TIPO    VARCHAR(20),
    CLAVE   VARCHAR(128),
    CAMBIO  BIGINT,
    PRIMARY KEY (ID)
);

CREATE TABLE EMPRESA (
    NOMBRE     VARCHAR(50),
    LOCALIDAD  VARCHAR(50),
    DIRECCION  VARCHAR(50),
    TELEFONOS  VARCHAR(30),
    EMAIL      VARCHAR(50),
    WEB        VARCHAR(60),
    LOGO       BLOB SUB_TYPE 0,
    -- The shop before the tax authority: CUIT (11 digits, check digit verified by the program),
    -- VAT condition ("Responsable Inscripto", "Monotributo" or "Exento"), gross-income number.
    CUIT                VARCHAR(11),
    CONDICION_IVA       VARCHAR(30),
    IIBB                VARCHAR(20),
    INICIO_ACTIVIDADES  DATE,
    CAMBIO              BIGINT
);

CREATE TABLE DOCUMENTOS (
    IDF          INTEGER NOT NULL,
    NUMERO       INTEGER NOT NULL,
    FECHA        DATE,
    ID_CLIENTE   INTEGER,
    LETRA        CHAR(2),
    COSTO_TOTAL  NUMERIC(9,2),
    TOTAL        NUMERIC(9,2),
    HORA         TIME,
    ID_OPERADOR  INTEGER,
    -- The register's own name for the sale, so a store repeated after a lost connection finds
    -- the document it may already have stored instead of storing it twice.
    TOKEN_VENTA  VARCHAR(36),
    -- The change given back in cash (how the sale was paid: its rows of PAGOS); and the
    -- register that stored it.
    VUELTO         NUMERIC(9,2),
    CAJA           VARCHAR(20),
    PRIMARY KEY (IDF),
    UNIQUE (NUMERO),
    CONSTRAINT UNQ_DOCUMENTOS_TOKEN UNIQUE (TOKEN_VENTA)
);

-- CANTIDAD has three decimals for weighed items; SUBTOTAL is rounded to the cent
-- so that a document's lines add up to its stored total.
CREATE TABLE DETALLE_DOC (
    IDD          INTEGER NOT NULL,
    IDFAC        INTEGER,
    IDART        INTEGER,
    CANTIDAD     NUMERIC(9,3),
    PRECIO_VTA   NUMERIC(9,2),
    FECHA        DATE,
    OPERADOR     INTEGER,
    IVA          NUMERIC(4,2),
    IMPORTE_IVA  NUMERIC(9,2),
    IDRUB        INTEGER,
    SUBTOTAL     NUMERIC(18,2) COMPUTED BY (CAST(CANTIDAD * PRECIO_VTA AS NUMERIC(18,2))),
    DESCRIPCION  VARCHAR(60),
    PRIMARY KEY (IDD)
);

-- The closings of each register ("cierre de caja"). A closing takes the register's documents
-- stored after the one its previous closing ended with (HASTA_IDF), up to its own HASTA_IDF;
-- PRIMER_DOC and ULTIMO_DOC are the numbers of the first and last of them (NULL without any).
-- Amounts: FONDO the opening float, EFECTIVO the cash tendered, VUELTO the change given,
-- TARJETA the card total (each document's with the sign its kind gives the takings: a credit
-- note's money goes out), ESPERADO = FONDO + EFECTIVO - VUELTO, CONTADO what was counted and
-- DIFERENCIA = CONTADO - ESPERADO. A closing is never changed nor removed (trigger below).
CREATE TABLE CIERRES_CAJA (
    ID           INTEGER NOT NULL,
    CAJA         VARCHAR(20) NOT NULL,
    NUMERO       INTEGER NOT NULL,
    FECHA        DATE NOT NULL,
    HORA         TIME NOT NULL,
    ID_OPERADOR  INTEGER NOT NULL,
    DOCUMENTOS   INTEGER NOT NULL,
    PRIMER_DOC   INTEGER,
    ULTIMO_DOC   INTEGER,
    HASTA_IDF    INTEGER NOT NULL,
    FONDO        NUMERIC(18,2) NOT NULL,
    EFECTIVO     NUMERIC(18,2) NOT NULL,
    VUELTO       NUMERIC(18,2) NOT NULL,
    TARJETA      NUMERIC(18,2) NOT NULL,
    ESPERADO     NUMERIC(18,2) NOT NULL,
    CONTADO      NUMERIC(18,2) NOT NULL,
    DIFERENCIA   NUMERIC(18,2) NOT NULL,
    -- The register's receipts taken: those after the previous closing's HASTA_RECIBO, up to
    -- this one (RECIBOS.ID); 0 for closings made before receipts existed.
    HASTA_RECIBO INTEGER DEFAULT 0 NOT NULL,
    PRIMARY KEY (ID),
    UNIQUE (CAJA, NUMERO)
);

-- The ways a shop is paid. TIPO: 0 cash, 1 card, 2 transfer, 3 wallet (QR), 4 customer account,
-- 5 other. ABRE_CAJON: paying with it opens the cash drawer; DA_VUELTO: it may exceed what is
-- left to pay, the excess being the change; CUOTAS: it takes instalments (credit card).
-- ORDEN: the order on screen. A method with payments is never deleted, only deactivated.
CREATE TABLE MEDIOS_PAGO (
    ID          INTEGER NOT NULL PRIMARY KEY,
    NOMBRE      VARCHAR(40) NOT NULL UNIQUE,
    TIPO        SMALLINT NOT NULL,
    ABRE_CAJON  SMALLINT NOT NULL,
    DA_VUELTO   SMALLINT NOT NULL,
    CUOTAS      SMALLINT NOT NULL,
    ACTIVO      SMALLINT NOT NULL,
    ORDEN       INTEGER NOT NULL,
    CAMBIO      BIGINT
);

-- Payments received on a customer's account (a receipt). NUMERO counts receipts, 1, 2, ...;
-- CAJA is the register that took it, whose closing counts its payments.
CREATE TABLE RECIBOS (
    ID          INTEGER NOT NULL PRIMARY KEY,
    NUMERO      INTEGER NOT NULL UNIQUE,
    FECHA       DATE NOT NULL,
    HORA        TIME NOT NULL,
    ID_CLIENTE  INTEGER NOT NULL REFERENCES CLIENTES (ID),
    ID_OPERADOR INTEGER,
    CAJA        VARCHAR(20),
    IMPORTE     NUMERIC(18,2) NOT NULL,
    TOKEN       VARCHAR(36) UNIQUE
);

-- One row per way a document or a receipt was paid; exactly one of IDF and ID_RECIBO is set.
-- IMPORTE is what was tendered with that method (positive; the document kind's takings sign
-- applies, as for the document). The change given stays once, in DOCUMENTOS.VUELTO.
-- REFERENCIA: a card's last four digits, a transfer's or an operation's number.
CREATE TABLE PAGOS (
    ID          INTEGER NOT NULL PRIMARY KEY,
    IDF         INTEGER REFERENCES DOCUMENTOS (IDF),
    ID_RECIBO   INTEGER REFERENCES RECIBOS (ID),
    ID_MEDIO    INTEGER NOT NULL REFERENCES MEDIOS_PAGO (ID),
    IMPORTE     NUMERIC(18,2) NOT NULL,
    REFERENCIA  VARCHAR(40),
    CUOTAS      SMALLINT,
    CHECK ((IDF IS NULL AND ID_RECIBO IS NOT NULL) OR (IDF IS NOT NULL AND ID_RECIBO IS NULL))
);

-- A closing's takings by method, as they were when it was made (the method's name too: a
-- method renamed later does not change a closing). Never changed nor removed, as the closing.
CREATE TABLE CIERRES_CAJA_MEDIOS (
    ID_CIERRE   INTEGER NOT NULL REFERENCES CIERRES_CAJA (ID),
    ID_MEDIO    INTEGER NOT NULL REFERENCES MEDIOS_PAGO (ID),
    NOMBRE      VARCHAR(40) NOT NULL,
    CANTIDAD    INTEGER NOT NULL,
    IMPORTE     NUMERIC(18,2) NOT NULL,
    PRIMARY KEY (ID_CIERRE, ID_MEDIO)
);

-- The stock correction offered once after an upgrade: the documents up to HASTA_IDF were
-- stored when every kind took its lines out of the stock, also those that move it otherwise
-- (credit notes, quotations, debit notes). ESTADO: 0 not offered yet, 1 corrected, 2 declined.
-- A new database has no row: nothing to correct.
CREATE TABLE RECUENTO_STOCK (
    HASTA_IDF  INTEGER NOT NULL,
    ESTADO     SMALLINT DEFAULT 0 NOT NULL,
    PRIMARY KEY (HASTA_IDF)
);

-- One row per document that goes to the tax authority, written in the same transaction as the
-- document while electronic invoicing is on. ESTADO: 'P' pending, 'A' approved, 'R' rejected
-- (sent again once mended). CBTE_NRO is the number asked for, NULL before the first request;
-- ENVIADO 1: a request with that number went out and no answer came back, so the authority is
-- asked about it before another is sent. DOC_TIPO, DOC_NRO and CONDICION_IVA are the receiver
-- as sent; ASOC_IDF the invoice a credit or debit note corrects. The authority's answer (CAE,
-- CAE_VTO, RESULTADO, OBSERVACIONES "code: message" per line) is never changed once approved
-- (trigger below).
CREATE TABLE COMPROBANTES_FISCALES (
    IDF              INTEGER NOT NULL PRIMARY KEY REFERENCES DOCUMENTOS,
    CAJA             VARCHAR(20),
    PTO_VTA          INTEGER NOT NULL,
    CBTE_TIPO        SMALLINT NOT NULL,
    CBTE_NRO         INTEGER,
    ESTADO           CHAR(1) NOT NULL,
    ENVIADO          SMALLINT DEFAULT 0 NOT NULL,
    DOC_TIPO         SMALLINT NOT NULL,
    DOC_NRO          VARCHAR(11) NOT NULL,
    CONDICION_IVA    SMALLINT NOT NULL,
    ASOC_IDF         INTEGER REFERENCES DOCUMENTOS,
    CAE              VARCHAR(14),
    CAE_VTO          DATE,
    RESULTADO        CHAR(1),
    OBSERVACIONES    VARCHAR(4000),
    INTENTOS         INTEGER DEFAULT 0 NOT NULL,
    PROXIMO_INTENTO  TIMESTAMP
);

-- The change counter: every insert into a table that the registers copy (ARTICULOS, RUBRO,
-- CLIENTES, USUARIOS, EMPRESA, MEDIOS_PAGO), and every update that changes a copied column, gives
-- the row's CAMBIO the next value of GEN_CAMBIOS; a deletion is a row here. A register's copy reads
-- what changed after the last value it holds. A sale's stock update (CANTIDAD_V) changes no copied
-- column, so selling never makes the registers copy articles again. ID is NULL for EMPRESA, which
-- has no key.
CREATE TABLE BORRADOS (
    TABLA   VARCHAR(31) NOT NULL,
    ID      INTEGER,
    CAMBIO  BIGINT NOT NULL
);

-- In a register's local copy: the server's change counter up to which the copy holds every
-- change. Empty in the server's own database.
CREATE TABLE COPIA_SERVIDOR (
    ULTIMO_CAMBIO  BIGINT NOT NULL
);

-- The registers that number their documents in a series of their own, so that two registers
-- selling while the server is away never give the same number. A document of series S is
-- numbered S * 10000000 + N (N from 1, ULTIMO the last N given); registers without a row share
-- series 0, where a document's number is its IDF.
CREATE TABLE SERIES_CAJA (
    SERIE   INTEGER NOT NULL PRIMARY KEY,
    CAJA    VARCHAR(20) NOT NULL,
    ULTIMO  INTEGER DEFAULT 0 NOT NULL,
    CONSTRAINT UNQ_SERIES_CAJA UNIQUE (CAJA)
);

CREATE TABLE VERSION_ESQUEMA (
    VERSION  INTEGER NOT NULL
);

-- A code is one article's: the counter sells by scanning it.
CREATE UNIQUE INDEX IDX_ARTICULOS_CODIGO ON ARTICULOS (CODIGO);
-- The articles window's last page, and the pages before the one it shows.
CREATE DESCENDING INDEX IDX_ARTICULOS_ID_DESC ON ARTICULOS (ID);
CREATE INDEX IDX_ARTICULOS_DESCRIPCION ON ARTICULOS (DESCRIPCION);
-- The searches of descriptions that begin with a text.
CREATE INDEX IDX_ARTICULOS_BUSQUEDA ON ARTICULOS_BUSQUEDA (DESCRIPCION);
CREATE INDEX IDX_DOCUMENTOS_FECHA ON DOCUMENTOS (FECHA);
CREATE INDEX IDX_DETALLE_DOC_IDFAC ON DETALLE_DOC (IDFAC);
-- The sales report's selections by operator, by letter and by category.
CREATE INDEX IDX_DOCUMENTOS_OPERADOR ON DOCUMENTOS (ID_OPERADOR, FECHA);
CREATE INDEX IDX_DOCUMENTOS_LETRA ON DOCUMENTOS (LETRA, FECHA);
CREATE INDEX IDX_DETALLE_DOC_IDRUB ON DETALLE_DOC (IDRUB);
-- The documents still waiting for the authority.
CREATE INDEX IDX_CBTE_ESTADO ON COMPROBANTES_FISCALES (ESTADO);
-- A number is one document's, for each point of sale and kind. Not a UNIQUE constraint over the
-- three columns: Firebird takes two keys as equal unless every column is NULL, so the rows still
-- without a number (CBTE_NRO NULL) of one point of sale and kind would refuse each other.
CREATE UNIQUE INDEX UNQ_CBTE ON COMPROBANTES_FISCALES COMPUTED BY
    (IIF(CBTE_NRO IS NULL, NULL, PTO_VTA || '-' || CBTE_TIPO || '-' || CBTE_NRO));
-- A document's or a receipt's payments, a method's payments (a customer's account starts from
-- the account method) and a customer's receipts are read through the indexes of their foreign
-- keys; a second index on the same column would only slow every sale's store.
-- A register's receipts since its last closing.
CREATE INDEX IDX_RECIBOS_CAJA ON RECIBOS (CAJA, ID);
-- What changed after a register's last refresh, on the tables that grow large.
CREATE INDEX IDX_ARTICULOS_CAMBIO ON ARTICULOS (CAMBIO);
CREATE INDEX IDX_CLIENTES_CAMBIO ON CLIENTES (CAMBIO);
CREATE INDEX IDX_BORRADOS_CAMBIO ON BORRADOS (CAMBIO);

CREATE SEQUENCE GEN_ARTICULOS_ID;
CREATE SEQUENCE GEN_RUBRO_ID;
CREATE SEQUENCE GEN_CLIENTES_ID;
CREATE SEQUENCE GEN_USUARIOS_ID;
CREATE SEQUENCE GEN_DOCUMENTOS_IDF;
CREATE SEQUENCE GEN_DETALLE_DOC_IDD;
CREATE SEQUENCE GEN_CIERRES_CAJA_ID;
CREATE SEQUENCE GEN_MEDIOS_PAGO_ID;
CREATE SEQUENCE GEN_RECIBOS_ID;
CREATE SEQUENCE GEN_PAGOS_ID;
CREATE SEQUENCE GEN_CAMBIOS;

CREATE EXCEPTION CIERRE_CAJA_FIJO 'Un cierre de caja guardado no se modifica ni se borra.';
CREATE EXCEPTION COMPROBANTE_AUTORIZADO_FIJO 'Un comprobante autorizado no se modifica ni se borra.';
CREATE EXCEPTION NUMERO_FUERA_DE_SERIE 'El número del comprobante no es de la serie de numeración de su caja.';

SET TERM ^ ;

-- A text as the searches by description compare it: upper case, the accents and the tilde of
-- the letters a shop's descriptions use taken off, so that "azucar" finds "AZÚCAR". A text of
-- plain ASCII letters is returned as it is; the others have their letters replaced as bytes (B):
-- REPLACE on UTF8 costs about ten times as much, and every article stored or imported passes
-- here. A letter's bytes in UTF8 never stand inside another character's, so replacing them as
-- bytes gives the same text.
CREATE FUNCTION TEXTO_BUSQUEDA (T VARCHAR(62) CHARACTER SET UTF8)
RETURNS VARCHAR(62) CHARACTER SET UTF8 DETERMINISTIC AS
DECLARE B VARCHAR(248) CHARACTER SET OCTETS;
BEGIN
    T = UPPER(T);
    IF (OCTET_LENGTH(T) = CHAR_LENGTH(T)) THEN
        RETURN T;
    B = T;
    B = REPLACE(REPLACE(REPLACE(B, 'Á', 'A'), 'À', 'A'), 'Â', 'A');
    B = REPLACE(REPLACE(REPLACE(B, 'Ä', 'A'), 'Ã', 'A'), 'Å', 'A');
    B = REPLACE(REPLACE(REPLACE(REPLACE(B, 'É', 'E'), 'È', 'E'), 'Ê', 'E'), 'Ë', 'E');
    B = REPLACE(REPLACE(REPLACE(REPLACE(B, 'Í', 'I'), 'Ì', 'I'), 'Î', 'I'), 'Ï', 'I');
    B = REPLACE(REPLACE(REPLACE(B, 'Ó', 'O'), 'Ò', 'O'), 'Ô', 'O');
    B = REPLACE(REPLACE(B, 'Ö', 'O'), 'Õ', 'O');
    B = REPLACE(REPLACE(REPLACE(REPLACE(B, 'Ú', 'U'), 'Ù', 'U'), 'Û', 'U'), 'Ü', 'U');
    B = REPLACE(REPLACE(REPLACE(B, 'Ñ', 'N'), 'Ç', 'C'), 'Ý', 'Y');
    RETURN CAST(B AS VARCHAR(62) CHARACTER SET UTF8);
END^

-- The change counter's next value. The first value a transaction takes stays in a context
-- variable of the transaction: a register's refresh reads, through the monitoring tables, the
-- lowest value still held by a transaction not committed yet, below which it has seen everything.
CREATE FUNCTION CAMBIO_NUEVO RETURNS BIGINT AS
DECLARE C BIGINT;
DECLARE R INTEGER;
BEGIN
    C = NEXT VALUE FOR GEN_CAMBIOS;
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CAMBIO_PRIMERO') IS NULL) THEN
        R = RDB$SET_CONTEXT('USER_TRANSACTION', 'CAMBIO_PRIMERO', C);
    RETURN C;
END^

CREATE TRIGGER ARTICULOS_BI FOR ARTICULOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = NEXT VALUE FOR GEN_ARTICULOS_ID;
END^

-- Selling updates the stock of the article, which leaves its description alone.
CREATE TRIGGER ARTICULOS_BUSQUEDA_AIUD FOR ARTICULOS ACTIVE AFTER INSERT OR UPDATE OR DELETE
POSITION 0 AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.ID <> OLD.ID)) THEN
        DELETE FROM ARTICULOS_BUSQUEDA WHERE ID = OLD.ID;
    IF (INSERTING OR (UPDATING AND (NEW.ID <> OLD.ID
                                    OR NEW.DESCRIPCION IS DISTINCT FROM OLD.DESCRIPCION))) THEN
        UPDATE OR INSERT INTO ARTICULOS_BUSQUEDA (ID, DESCRIPCION)
            VALUES (NEW.ID, TEXTO_BUSQUEDA(NEW.DESCRIPCION)) MATCHING (ID);
END^

CREATE TRIGGER RUBRO_BI FOR RUBRO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = NEXT VALUE FOR GEN_RUBRO_ID;
END^

CREATE TRIGGER CLIENTES_BI FOR CLIENTES ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = NEXT VALUE FOR GEN_CLIENTES_ID;
END^

CREATE TRIGGER USUARIOS_BI FOR USUARIOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = NEXT VALUE FOR GEN_USUARIOS_ID;
END^

-- A document's identifier always comes from the generator, so it is greater than every
-- identifier stored before. Its number is the next of its register's series (SERIES_CAJA), or
-- its identifier for a register without one. A number given (a sale stored while the server was
-- away, sent now) is kept when it is of the register's own series (series 0 for a register
-- without one), and its series goes on after it; any other is refused, so that no register can
-- push another's series on. (The schema's statements pass through the driver, which would take a
-- variable written ":NAME" for a parameter: variables go bare.)
CREATE TRIGGER DOCUMENTOS_BI FOR DOCUMENTOS ACTIVE BEFORE INSERT POSITION 0 AS
DECLARE V_SERIE INTEGER;
DECLARE V_N INTEGER;
BEGIN
    NEW.IDF = NEXT VALUE FOR GEN_DOCUMENTOS_IDF;
    SELECT SERIE FROM SERIES_CAJA WHERE CAJA = NEW.CAJA INTO V_SERIE;
    IF (NEW.NUMERO IS NULL OR NEW.NUMERO = 0) THEN
    BEGIN
        IF (V_SERIE IS NULL) THEN
            NEW.NUMERO = NEW.IDF;
        ELSE
        BEGIN
            UPDATE SERIES_CAJA SET ULTIMO = ULTIMO + 1 WHERE CAJA = NEW.CAJA
                RETURNING ULTIMO INTO V_N;
            NEW.NUMERO = V_SERIE * 10000000 + V_N;
        END
    END
    ELSE
    BEGIN
        IF (NEW.NUMERO <= COALESCE(V_SERIE, 0) * 10000000
            OR NEW.NUMERO >= (COALESCE(V_SERIE, 0) + 1) * 10000000) THEN
            EXCEPTION NUMERO_FUERA_DE_SERIE;
        IF (V_SERIE IS NOT NULL) THEN
            UPDATE SERIES_CAJA SET ULTIMO = MOD(NEW.NUMERO, 10000000)
                WHERE CAJA = NEW.CAJA AND ULTIMO < MOD(NEW.NUMERO, 10000000);
    END
END^

CREATE TRIGGER DETALLE_DOC_BI FOR DETALLE_DOC ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.IDD IS NULL OR NEW.IDD = 0) THEN NEW.IDD = NEXT VALUE FOR GEN_DETALLE_DOC_IDD;
END^

-- Marks the line's article as named by a document (ARTICULOS.EN_DOCUMENTOS). The sale's store
-- marks its articles itself, in the order of their identifiers with the stock, and says so in the
-- context variable ARTICULOS_MARCADOS: rows locked here, in the order of the lines, could wait in
-- a circle for those another register locks in that order.
CREATE TRIGGER DETALLE_DOC_AI FOR DETALLE_DOC ACTIVE AFTER INSERT POSITION 0 AS
BEGIN
    IF (NEW.IDART > 0 AND RDB$GET_CONTEXT('USER_TRANSACTION', 'ARTICULOS_MARCADOS') IS NULL) THEN
        UPDATE ARTICULOS SET EN_DOCUMENTOS = 1 WHERE ID = NEW.IDART AND EN_DOCUMENTOS = 0;
END^

CREATE TRIGGER CIERRES_CAJA_BI FOR CIERRES_CAJA ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    NEW.ID = NEXT VALUE FOR GEN_CIERRES_CAJA_ID;
END^

CREATE TRIGGER CIERRES_CAJA_BUD FOR CIERRES_CAJA ACTIVE BEFORE UPDATE OR DELETE POSITION 0 AS
BEGIN
    EXCEPTION CIERRE_CAJA_FIJO;
END^

-- The authority's answer stands once approved.
CREATE TRIGGER COMPROBANTES_FISCALES_BUD FOR COMPROBANTES_FISCALES ACTIVE BEFORE UPDATE OR DELETE
POSITION 0 AS
BEGIN
    IF (OLD.ESTADO = 'A') THEN EXCEPTION COMPROBANTE_AUTORIZADO_FIJO;
END^

CREATE TRIGGER CIERRES_CAJA_MEDIOS_BUD FOR CIERRES_CAJA_MEDIOS ACTIVE BEFORE UPDATE OR DELETE
POSITION 0 AS
BEGIN
    EXCEPTION CIERRE_CAJA_FIJO;
END^

CREATE TRIGGER MEDIOS_PAGO_BI FOR MEDIOS_PAGO ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = NEXT VALUE FOR GEN_MEDIOS_PAGO_ID;
END^

-- A receipt's number follows its identifier, as a document's does.
CREATE TRIGGER RECIBOS_BI FOR RECIBOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    NEW.ID = NEXT VALUE FOR GEN_RECIBOS_ID;
    IF (NEW.NUMERO IS NULL OR NEW.NUMERO = 0) THEN NEW.NUMERO = NEW.ID;
END^

CREATE TRIGGER PAGOS_BI FOR PAGOS ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW.ID IS NULL OR NEW.ID = 0) THEN NEW.ID = NEXT VALUE FOR GEN_PAGOS_ID;
END^

-- Selling updates CANTIDAD_V alone, which is not copied: see BORRADOS.
CREATE TRIGGER ARTICULOS_CAMBIO_BIUD FOR ARTICULOS ACTIVE BEFORE INSERT OR UPDATE OR DELETE
POSITION 1 AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.ID IS DISTINCT FROM OLD.ID)) THEN
        INSERT INTO BORRADOS (TABLA, ID, CAMBIO) VALUES ('ARTICULOS', OLD.ID, CAMBIO_NUEVO());
    IF (INSERTING OR (UPDATING AND (NEW.ID IS DISTINCT FROM OLD.ID
                                 OR NEW.CODIGO IS DISTINCT FROM OLD.CODIGO
                                 OR NEW.DESCRIPCION IS DISTINCT FROM OLD.DESCRIPCION
                                 OR NEW.COSTO IS DISTINCT FROM OLD.COSTO
                                 OR NEW.PRECIO_VTA IS DISTINCT FROM OLD.PRECIO_VTA
                                 OR NEW.PRECIO_VTA_2 IS DISTINCT FROM OLD.PRECIO_VTA_2
                                 OR NEW.IVA IS DISTINCT FROM OLD.IVA
                                 OR NEW.POR_PESO IS DISTINCT FROM OLD.POR_PESO
                                 OR NEW.ID_RUBRO IS DISTINCT FROM OLD.ID_RUBRO
                                 OR NEW.COD_EXTRA IS DISTINCT FROM OLD.COD_EXTRA
                                 OR (NEW.FOTO IS NULL) <> (OLD.FOTO IS NULL)))) THEN
        NEW.CAMBIO = CAMBIO_NUEVO();
END^

CREATE TRIGGER RUBRO_CAMBIO_BIUD FOR RUBRO ACTIVE BEFORE INSERT OR UPDATE OR DELETE
POSITION 1 AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.ID IS DISTINCT FROM OLD.ID)) THEN
        INSERT INTO BORRADOS (TABLA, ID, CAMBIO) VALUES ('RUBRO', OLD.ID, CAMBIO_NUEVO());
    IF (INSERTING OR (UPDATING AND (NEW.ID IS DISTINCT FROM OLD.ID
                                 OR NEW.RUBRO IS DISTINCT FROM OLD.RUBRO))) THEN
        NEW.CAMBIO = CAMBIO_NUEVO();
END^

CREATE TRIGGER CLIENTES_CAMBIO_BIUD FOR CLIENTES ACTIVE BEFORE INSERT OR UPDATE OR DELETE
POSITION 1 AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.ID IS DISTINCT FROM OLD.ID)) THEN
        INSERT INTO BORRADOS (TABLA, ID, CAMBIO) VALUES ('CLIENTES', OLD.ID, CAMBIO_NUEVO());
    IF (INSERTING OR (UPDATING AND (NEW.ID IS DISTINCT FROM OLD.ID
                                 OR NEW.NOMBRES IS DISTINCT FROM OLD.NOMBRES
                                 OR NEW.APELLIDOS IS DISTINCT FROM OLD.APELLIDOS
                                 OR NEW.TIPODOC IS DISTINCT FROM OLD.TIPODOC
                                 OR NEW.NUMDOC IS DISTINCT FROM OLD.NUMDOC
                                 OR NEW.TIPO_RESPONSABLE IS DISTINCT FROM OLD.TIPO_RESPONSABLE
                                 OR NEW.DOMICILIO IS DISTINCT FROM OLD.DOMICILIO
                                 OR NEW.TELEFONO IS DISTINCT FROM OLD.TELEFONO
                                 OR NEW.LISTA_PRE IS DISTINCT FROM OLD.LISTA_PRE
                                 OR NEW.LIMITE_CREDITO IS DISTINCT FROM OLD.LIMITE_CREDITO
                                 OR NEW.DOC_TIPO IS DISTINCT FROM OLD.DOC_TIPO
                                 OR NEW.DOC_NRO IS DISTINCT FROM OLD.DOC_NRO
                                 OR NEW.CONDICION_IVA IS DISTINCT FROM OLD.CONDICION_IVA))) THEN
        NEW.CAMBIO = CAMBIO_NUEVO();
END^

CREATE TRIGGER USUARIOS_CAMBIO_BIUD FOR USUARIOS ACTIVE BEFORE INSERT OR UPDATE OR DELETE
POSITION 1 AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.ID IS DISTINCT FROM OLD.ID)) THEN
        INSERT INTO BORRADOS (TABLA, ID, CAMBIO) VALUES ('USUARIOS', OLD.ID, CAMBIO_NUEVO());
    IF (INSERTING OR (UPDATING AND (NEW.ID IS DISTINCT FROM OLD.ID
                                 OR NEW.NOMBRE IS DISTINCT FROM OLD.NOMBRE
                                 OR NEW.TIPO IS DISTINCT FROM OLD.TIPO
                                 OR NEW.CLAVE IS DISTINCT FROM OLD.CLAVE))) THEN
        NEW.CAMBIO = CAMBIO_NUEVO();
END^

CREATE TRIGGER EMPRESA_CAMBIO_BIUD FOR EMPRESA ACTIVE BEFORE INSERT OR UPDATE OR DELETE
POSITION 1 AS
BEGIN
    IF (DELETING) THEN
        INSERT INTO BORRADOS (TABLA, ID, CAMBIO) VALUES ('EMPRESA', NULL, CAMBIO_NUEVO());
    ELSE IF (INSERTING
            OR NEW.NOMBRE IS DISTINCT FROM OLD.NOMBRE
            OR NEW.LOCALIDAD IS DISTINCT FROM OLD.LOCALIDAD
            OR NEW.DIRECCION IS DISTINCT FROM OLD.DIRECCION
            OR NEW.TELEFONOS IS DISTINCT FROM OLD.TELEFONOS
            OR NEW.EMAIL IS DISTINCT FROM OLD.EMAIL
            OR NEW.WEB IS DISTINCT FROM OLD.WEB
            OR NEW.LOGO IS DISTINCT FROM OLD.LOGO
            OR NEW.CUIT IS DISTINCT FROM OLD.CUIT
            OR NEW.CONDICION_IVA IS DISTINCT FROM OLD.CONDICION_IVA
            OR NEW.IIBB IS DISTINCT FROM OLD.IIBB
            OR NEW.INICIO_ACTIVIDADES IS DISTINCT FROM OLD.INICIO_ACTIVIDADES) THEN
        NEW.CAMBIO = CAMBIO_NUEVO();
END^

CREATE TRIGGER MEDIOS_PAGO_CAMBIO_BIUD FOR MEDIOS_PAGO ACTIVE BEFORE INSERT OR UPDATE OR DELETE
POSITION 1 AS
BEGIN
    IF (DELETING OR (UPDATING AND NEW.ID IS DISTINCT FROM OLD.ID)) THEN
        INSERT INTO BORRADOS (TABLA, ID, CAMBIO) VALUES ('MEDIOS_PAGO', OLD.ID, CAMBIO_NUEVO());
    IF (INSERTING OR (UPDATING AND (NEW.ID IS DISTINCT FROM OLD.ID
                                 OR NEW.NOMBRE IS DISTINCT FROM OLD.NOMBRE
                                 OR NEW.TIPO IS DISTINCT FROM OLD.TIPO
                                 OR NEW.ABRE_CAJON IS DISTINCT FROM OLD.ABRE_CAJON
                                 OR NEW.DA_VUELTO IS DISTINCT FROM OLD.DA_VUELTO
                                 OR NEW.CUOTAS IS DISTINCT FROM OLD.CUOTAS
                                 OR NEW.ACTIVO IS DISTINCT FROM OLD.ACTIVO
                                 OR NEW.ORDEN IS DISTINCT FROM OLD.ORDEN))) THEN
        NEW.CAMBIO = CAMBIO_NUEVO();
END^

SET TERM ; ^

-- Rows the program relies on. User 1's password is hashed by the program right after
-- the script has run; no clear password is left in a new database.
INSERT INTO USUARIOS (ID, NOMBRE, TIPO, CLAVE) VALUES (1, 'ADM', 'ADMINISTRADOR', '958');
INSERT INTO CLIENTES (ID, NOMBRES, APELLIDOS, TIPODOC, NUMDOC, TIPO_RESPONSABLE, DOC_TIPO,
    CONDICION_IVA)
    VALUES (1, '', 'CONSUMIDOR FINAL', 'D.N.I', '0000000', 'CONSUMIDOR FINAL', 99, 5);
INSERT INTO RUBRO (ID, RUBRO) VALUES (1, 'VARIOS');
INSERT INTO EMPRESA (NOMBRE, LOCALIDAD, DIRECCION, TELEFONOS, EMAIL, WEB)
    VALUES ('MI COMERCIO', 'LOCALIDAD', 'DIRECCION', 'TELEFONOS', '', '');
ALTER SEQUENCE GEN_USUARIOS_ID RESTART WITH 1;
ALTER SEQUENCE GEN_CLIENTES_ID RESTART WITH 1;
ALTER SEQUENCE GEN_RUBRO_ID RESTART WITH 1;
-- The shipped payment methods (an upgraded database gets the same): only cash opens the
-- drawer and gives change; method 1 is the default payment, the whole total in cash.
INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN)
    VALUES (1, 'Efectivo', 0, 1, 1, 0, 1, 1);
INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN)
    VALUES (2, 'Tarjeta de débito', 1, 0, 0, 0, 1, 2);
INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN)
    VALUES (3, 'Tarjeta de crédito', 1, 0, 0, 1, 1, 3);
INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN)
    VALUES (4, 'Transferencia', 2, 0, 0, 0, 1, 4);
INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN)
    VALUES (5, 'QR / billetera', 3, 0, 0, 0, 1, 5);
INSERT INTO MEDIOS_PAGO (ID, NOMBRE, TIPO, ABRE_CAJON, DA_VUELTO, CUOTAS, ACTIVO, ORDEN)
    VALUES (6, 'Cuenta corriente', 4, 0, 0, 0, 1, 6);
ALTER SEQUENCE GEN_MEDIOS_PAGO_ID RESTART WITH 6;
INSERT INTO VERSION_ESQUEMA (VERSION) VALUES (17);
