#!/usr/bin/python3
"""A local stand-in of the tax authority's two services (WSAA loginCms and WSFEv1), for tests.

  fiscal_standin.py serve DIR WSDL_DIR   HTTPS on 127.0.0.1, a free port; prints "port N" when
                                         ready. Makes a test authority (DIR/ca.crt) on first use.
                                         The same services on a second port, printed first as
                                         "weak N", speak as the production invoicing host does:
                                         TLS 1.2 only, with a 1024-bit Diffie-Hellman group
                                         (WSDL_DIR/dh1024.pem) and nothing else.
  fiscal_standin.py sign DIR CSR OUT [--expired]
                                         issues the shop's certificate from its request, as the
                                         authority's site does.

Every request body is checked against the WSDL's schema and every login's CMS signature against
the test authority. The behaviour is read from DIR/mode.json before each request:
  {"mode": "approve" | "reject" | "10016" | "600" | "down" | "hang" | "drop",
   "once": true,                 consumed by the next request it applies to (then approve);
                                 "drop" drops every answer of FECAESolicitar while it lasts, also
                                 those of a client's automatic resend
   "observations": [[code, "message"], ...]}
A hostile service, each of which authorises the document it was asked for and then answers:
  "nocae"    "A" without a CAE           "longcae"  "A" with a CAE of 18 digits
  "othernumber"  "A" for another number  "huge"     an answer of 6 MB
  "foreign"  the number goes to another receiver's document and, like "drop", every answer of
             FECAESolicitar is dropped while it lasts
  "redirect" any request is answered 307 to /elsewhere (counted as "redirected" if followed)
What it authorised is written to DIR/state.json; counters to DIR/stats.json. The parameter tables
(FEParamGet...) are the authority's, less what DIR/tables.json leaves out or changes:
  {"points": [[number, "CAE" | "CAEA", "N" | "S" (blocked), "yyyymmdd" closed or ""], ...],
   "withdrawn": {"cbte": [ids], "condicion": [ids], "tributo": [ids]}}
Without it every point of sale from 1 to 99 is a CAE one.
"""

import base64
import datetime
import http.server
import json
import os
import random
import secrets
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import NameOID
from lxml import etree

XS = "{http://www.w3.org/2001/XMLSchema}"
SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
FE = "http://ar.gov.afip.dif.FEV1/"
AA = "http://wsaa.view.sua.dvadac.desein.afip.gov"


def now():
    return datetime.datetime.now(datetime.timezone.utc)


def write_key(key, path):
    with open(path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    os.chmod(path, 0o600)


def write_cert(cert, path):
    with open(path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))


def issue(subject, public_key, ca_key, ca_name, not_before, not_after, extensions=()):
    b = (x509.CertificateBuilder().subject_name(subject).issuer_name(ca_name)
         .public_key(public_key).serial_number(x509.random_serial_number())
         .not_valid_before(not_before).not_valid_after(not_after))
    for ext, critical in extensions:
        b = b.add_extension(ext, critical=critical)
    return b.sign(ca_key, hashes.SHA256())


def make_authority(folder):
    if os.path.exists(os.path.join(folder, "ca.crt")):
        return
    ca_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    ca_name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Autoridad de prueba")])
    start, end = now() - datetime.timedelta(days=1), now() + datetime.timedelta(days=30)
    ca = issue(ca_name, ca_key.public_key(), ca_key, ca_name, start, end,
               [(x509.BasicConstraints(ca=True, path_length=None), True)])
    server_key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    import ipaddress
    server = issue(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")]),
                   server_key.public_key(), ca_key, ca_name, start, end,
                   [(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
                     False)])
    write_key(ca_key, os.path.join(folder, "ca.key"))
    write_key(server_key, os.path.join(folder, "server.key"))
    write_cert(server, os.path.join(folder, "server.crt"))
    write_cert(ca, os.path.join(folder, "ca.crt"))


def sign(folder, csr_path, out_path, expired):
    make_authority(folder)
    with open(os.path.join(folder, "ca.key"), "rb") as f:
        ca_key = serialization.load_pem_private_key(f.read(), None)
    with open(os.path.join(folder, "ca.crt"), "rb") as f:
        ca = x509.load_pem_x509_certificate(f.read())
    with open(csr_path, "rb") as f:
        csr = x509.load_pem_x509_csr(f.read())
    if not csr.is_signature_valid:
        sys.exit("the request's signature is not valid")
    if expired:
        start, end = now() - datetime.timedelta(days=10), now() - datetime.timedelta(days=1)
    else:
        start, end = now() - datetime.timedelta(hours=1), now() + datetime.timedelta(days=365)
    write_cert(issue(csr.subject, csr.public_key(), ca_key, ca.subject, start, end), out_path)


def schema_of(wsdl_path):
    types = etree.parse(wsdl_path).findall(".//" + XS + "schema")[0]
    for imp in types.findall(XS + "import"):
        types.remove(imp)
    return etree.XMLSchema(etree.fromstring(etree.tostring(types)))


class Fault(Exception):
    pass


class StandIn:
    def __init__(self, folder, wsdl_dir):
        self.folder = folder
        self.lock = threading.Lock()
        self.schemas = {"wsfe": schema_of(os.path.join(wsdl_dir, "wsfe.wsdl")),
                        "wsaa": schema_of(os.path.join(wsdl_dir, "wsaa.wsdl"))}
        self.tickets = {}  # token -> (cuit, expiry)
        self.state = self.load("state.json", {})
        self.stats = self.load("stats.json", {})

    def path(self, name):
        return os.path.join(self.folder, name)

    def load(self, name, empty):
        try:
            with open(self.path(name)) as f:
                return json.load(f)
        except (OSError, ValueError):
            return empty

    def save(self, name, value):
        tmp = self.path(name + ".tmp")
        with open(tmp, "w") as f:
            json.dump(value, f, indent=1, sort_keys=True)
        os.replace(tmp, self.path(name))

    def count(self, what):
        self.stats[what] = self.stats.get(what, 0) + 1
        self.save("stats.json", self.stats)

    def mode(self, applies):
        """The mode in force; a one-off mode is consumed when it applies to this request."""
        m = self.load("mode.json", {})
        name = m.get("mode", "approve")
        if name in applies and m.get("once"):
            os.replace(self.path("mode.json"), self.path("mode.json.done"))
        return name, m

    # -- WSAA

    def login(self, request):
        cms = base64.b64decode(request.findtext("{%s}in0" % AA) or "")
        with tempfile.TemporaryDirectory() as tmp:
            cms_file, signer = os.path.join(tmp, "in.der"), os.path.join(tmp, "signer.pem")
            with open(cms_file, "wb") as f:
                f.write(cms)
            run = subprocess.run(["openssl", "cms", "-verify", "-inform", "DER", "-in", cms_file,
                                  "-CAfile", self.path("ca.crt"), "-purpose", "any",
                                  "-signer", signer], capture_output=True)
            if run.returncode != 0:
                raise Fault("cms.bad: " + run.stderr.decode(errors="replace").strip())
            with open(signer, "rb") as f:
                cert = x509.load_pem_x509_certificate(f.read())
        tra = etree.fromstring(run.stdout)
        if tra.findtext("service") != "wsfe":
            raise Fault("wsn.unavailable: servicio no disponible")
        serial = cert.subject.get_attributes_for_oid(NameOID.SERIAL_NUMBER)[0].value
        cuit = serial.replace("CUIT ", "")
        for token, (owner, expiry) in self.tickets.items():
            if owner == cuit and expiry > now():
                raise Fault("coe.alreadyAuthenticated: El CEE ya posee un TA valido para el acceso "
                            "al WSN solicitado")
        expiry = now() + datetime.timedelta(hours=12)
        token = secrets.token_hex(32)
        self.tickets[token] = (cuit, expiry)
        self.count("logins")
        ta = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><loginTicketResponse version=\"1.0\">"
              "<header><source>test</source><destination>SERIALNUMBER=CUIT %s</destination>"
              "<uniqueId>1</uniqueId><generationTime>%s</generationTime>"
              "<expirationTime>%s</expirationTime></header><credentials><token>%s</token>"
              "<sign>%s</sign></credentials></loginTicketResponse>"
              % (cuit, now().isoformat(), expiry.isoformat(), token, secrets.token_hex(16)))
        out = etree.Element("{%s}loginCmsResponse" % AA, nsmap={None: AA})
        etree.SubElement(out, "{%s}loginCmsReturn" % AA).text = ta
        return out

    # -- WSFEv1

    def cuit_of(self, request):
        auth = request.find("{%s}Auth" % FE)
        token = auth.findtext("{%s}Token" % FE) if auth is not None else None
        owner = self.tickets.get(token)
        if owner is None or owner[1] <= now() or owner[0] != auth.findtext("{%s}Cuit" % FE):
            return None
        return owner[0]

    def book(self, cuit, pto, tipo):
        return self.state.setdefault("%s/%s/%s" % (cuit, pto, tipo), {"last": 0, "docs": {}})

    def wsfe(self, op, request):
        if op == "FEDummy":
            return self.answer(op, [("AppServer", "OK"), ("DbServer", "OK"), ("AuthServer", "OK")])
        name, m = self.mode(("600",))
        if name == "600":
            # Every ticket handed out so far stops being valid, as after a restart of the service.
            self.tickets.clear()
        cuit = self.cuit_of(request)
        errors = []
        if cuit is None:
            errors.append((600, "ValidacionDeToken: No aparecio CUIT en lista de relaciones"))
            return self.answer(op, [], errors)
        if op.startswith("FEParamGet"):
            return self.parameters(op, request)
        if op == "FECompUltimoAutorizado":
            pto, tipo = request.findtext("{%s}PtoVta" % FE), request.findtext("{%s}CbteTipo" % FE)
            return self.answer(op, [("PtoVta", pto), ("CbteTipo", tipo),
                                    ("CbteNro", str(self.book(cuit, pto, tipo)["last"]))])
        if op == "FECompConsultar":
            q = request.find("{%s}FeCompConsReq" % FE)
            pto, tipo, nro = (q.findtext("{%s}%s" % (FE, k)) for k in ("PtoVta", "CbteTipo", "CbteNro"))
            doc = self.book(cuit, pto, tipo)["docs"].get(nro)
            if doc is None:
                return self.answer(op, [], [(602, "No existen datos en nuestros registros para "
                                                  "los parametros ingresados.")])
            return self.answer(op, [("ResultGet", doc["fields"] + [
                ("Resultado", "A"), ("CodAutorizacion", doc["cae"]), ("EmisionTipo", "CAE"),
                ("FchVto", doc["vto"]), ("FchProceso", doc["fecha"]), ("PtoVta", pto),
                ("CbteTipo", tipo)])])
        return self.solicitar(cuit, request)

    def solicitar(self, cuit, request):
        op = "FECAESolicitar"
        cab = request.find("{%s}FeCAEReq/{%s}FeCabReq" % (FE, FE))
        det = request.find("{%s}FeCAEReq/{%s}FeDetReq/{%s}FECAEDetRequest" % (FE, FE, FE))
        pto, tipo = cab.findtext("{%s}PtoVta" % FE), cab.findtext("{%s}CbteTipo" % FE)
        book = self.book(cuit, pto, tipo)
        nro = int(det.findtext("{%s}CbteDesde" % FE))
        cents = lambda k: round(float(det.findtext("{%s}%s" % (FE, k)) or 0) * 100)
        head = [("Cuit", cuit), ("PtoVta", pto), ("CbteTipo", tipo),
                ("FchProceso", now().strftime("%Y%m%d%H%M%S")), ("CantReg", "1")]
        fields = [(c.tag.split("}")[1], c.text) for c in det if len(c) == 0]
        detail = [(k, v) for k, v in fields if k in ("Concepto", "DocTipo", "DocNro", "CbteDesde",
                                                      "CbteHasta", "CbteFch")]
        errors = []
        name, m = self.mode(("reject", "10016", "drop", "nocae", "longcae", "othernumber", "huge",
                             "foreign"))
        if name == "10016":
            # Another system took the next number meanwhile.
            book["last"] += 1
            book["docs"][str(book["last"])] = {"cae": "0", "vto": "", "fecha": "", "fields": []}
            self.save("state.json", self.state)
        alic = det.findall("{%s}Iva/{%s}AlicIva" % (FE, FE))
        if nro != book["last"] + 1:
            errors.append((10016, "El numero o fecha del comprobante no se corresponde con el "
                                  "proximo a autorizar. Consultar metodo FECompUltimoAutorizado."))
        elif cents("ImpTotal") != sum(cents(k) for k in ("ImpTotConc", "ImpNeto", "ImpOpEx",
                                                         "ImpTrib", "ImpIVA")):
            errors.append((10048, "El campo 'Importe Total' ImpTotal, debe ser igual a la suma "
                                  "de ImpTotConc + ImpNeto + ImpOpEx + ImpTrib + ImpIVA."))
        elif cents("ImpIVA") != sum(round(float(a.findtext("{%s}Importe" % FE)) * 100) for a in alic) \
                or (alic and cents("ImpNeto") != sum(round(float(a.findtext("{%s}BaseImp" % FE)) * 100)
                                                     for a in alic)):
            errors.append((10051, "La suma de los importes de AlicIva no coincide con ImpIVA o "
                                  "ImpNeto."))
        if errors:
            self.count("errors")
            if name in ("drop", "foreign"):
                raise ConnectionAbortedError
            return self.answer(op, [("FeCabResp", head + [("Resultado", "R"), ("Reproceso", "N")]),
                                    ("FeDetResp", [("FECAEDetResponse", detail + [("Resultado", "R")])])],
                               errors)
        if name == "reject":
            obs = m.get("observations") or [[10013, "Para comprobantes clase A el campo DocTipo "
                                                     "debe ser igual a 80 (CUIT)"]]
            self.count("rejected")
            return self.answer(op, [("FeCabResp", head + [("Resultado", "R"), ("Reproceso", "N")]),
                                    ("FeDetResp", [("FECAEDetResponse", detail + [
                                        ("Resultado", "R"),
                                        ("Observaciones", [("Obs", [("Code", str(c)), ("Msg", t)])
                                                           for c, t in obs])])])])
        cae = str(random.randint(10 ** 13, 10 ** 14 - 1))
        vto = (now() + datetime.timedelta(days=10)).strftime("%Y%m%d")
        book["last"] = nro
        if name == "foreign":
            # Another system's document of another receiver, with the same total, took it.
            fields = [(k, "30500010912" if k == "DocNro" else "80" if k == "DocTipo" else v)
                      for k, v in fields]
        book["docs"][str(nro)] = {"cae": cae, "vto": vto, "fecha": now().strftime("%Y%m%d"),
                                  "fields": fields}
        self.save("state.json", self.state)
        if name != "foreign":
            self.count("approved")
        if name in ("drop", "foreign"):
            raise ConnectionAbortedError
        if name == "nocae":
            cae = ""
        elif name == "longcae":
            cae += "0000"
        elif name == "othernumber":
            detail = [(k, str(nro + 56) if k in ("CbteDesde", "CbteHasta") else v)
                      for k, v in detail]
        out = self.answer(op, [("FeCabResp", head + [("Resultado", "A"), ("Reproceso", "N")]),
                               ("FeDetResp", [("FECAEDetResponse", detail + [
                                   ("Resultado", "A"), ("CAE", cae), ("CAEFchVto", vto)])])])
        if name == "huge":
            etree.SubElement(out, "{%s}Relleno" % FE).text = "x" * (6 * 1024 * 1024)
        return out

    CBTE = [(1, "Factura A"), (2, "Nota de Débito A"), (3, "Nota de Crédito A"),
            (6, "Factura B"), (7, "Nota de Débito B"), (8, "Nota de Crédito B"),
            (11, "Factura C"), (12, "Nota de Débito C"), (13, "Nota de Crédito C")]
    CONDICION = [(1, "IVA Responsable Inscripto", "A/M/C"), (4, "IVA Sujeto Exento", "B/C"),
                 (5, "Consumidor Final", "B/C"), (6, "Responsable Monotributo", "A/M/C"),
                 (7, "Sujeto No Categorizado", "B/C"), (8, "Proveedor del Exterior", "B/C"),
                 (9, "Cliente del Exterior", "B/C"), (10, "IVA Liberado - Ley Nº 19.640", "B/C"),
                 (13, "Monotributista Social", "A/M/C"), (15, "IVA No Alcanzado", "B/C"),
                 (16, "Monotributo Trabajador Independiente Promovido", "A/M/C")]
    TRIBUTO = [(1, "Impuestos nacionales"), (2, "Impuestos provinciales"),
               (3, "Impuestos municipales"), (4, "Impuestos Internos"),
               (6, "Percepción de IVA"), (7, "Percepción de IIBB"), (99, "Otros")]

    def parameters(self, op, request):
        tables = self.load("tables.json", {})
        gone = tables.get("withdrawn", {})
        ended = lambda what, i: "20250101" if i in gone.get(what, []) else "NULL"
        if op == "FEParamGetPtosVenta":
            points = tables["points"] if "points" in tables else [[n, "CAE", "N", ""]
                                                                  for n in range(1, 100)]
            if not points:
                return self.answer(op, [], [(602, "Sin Resultados: - en consulta de Puntos de Venta")])
            return self.answer(op, [("ResultGet", [("PtoVenta", [
                ("Nro", str(n)), ("EmisionTipo", kind), ("Bloqueado", blocked),
                ("FchBaja", closed or "NULL")]) for n, kind, blocked, closed in points])])
        if op == "FEParamGetTiposCbte":
            return self.answer(op, [("ResultGet", [("CbteTipo", [
                ("Id", str(i)), ("Desc", d), ("FchDesde", "20100917"),
                ("FchHasta", ended("cbte", i))]) for i, d in self.CBTE])])
        if op == "FEParamGetCondicionIvaReceptor":
            return self.answer(op, [("ResultGet", [("CondicionIvaReceptor", [
                ("Id", str(i)), ("Desc", d), ("Cmp_Clase", c)])
                for i, d, c in self.CONDICION if i not in gone.get("condicion", [])])])
        if op == "FEParamGetTiposTributos":
            return self.answer(op, [("ResultGet", [("TributoTipo", [
                ("Id", str(i)), ("Desc", d), ("FchDesde", "20100917"),
                ("FchHasta", ended("tributo", i))]) for i, d in self.TRIBUTO])])
        raise Fault("soap:Client: %s is not served by the stand-in" % op)

    def answer(self, op, fields, errors=()):
        out = etree.Element("{%s}%sResponse" % (FE, op), nsmap={None: FE})
        result = etree.SubElement(out, "{%s}%sResult" % (FE, op))

        def put(parent, items):
            for k, v in items:
                e = etree.SubElement(parent, "{%s}%s" % (FE, k))
                if isinstance(v, list):
                    put(e, v)
                else:
                    e.text = v
        put(result, fields)
        if errors:
            put(result, [("Errors", [("Err", [("Code", str(c)), ("Msg", t)]) for c, t in errors])])
        return out


def envelope(body):
    env = etree.Element("{%s}Envelope" % SOAP, nsmap={"soap": SOAP})
    etree.SubElement(env, "{%s}Body" % SOAP).append(body)
    return etree.tostring(env, xml_declaration=True, encoding="utf-8")


def fault(text):
    env = etree.Element("{%s}Envelope" % SOAP, nsmap={"soap": SOAP})
    f = etree.SubElement(etree.SubElement(env, "{%s}Body" % SOAP), "{%s}Fault" % SOAP)
    etree.SubElement(f, "faultcode").text = "soap:Client"
    etree.SubElement(f, "faultstring").text = text
    return etree.tostring(env, xml_declaration=True, encoding="utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        s = self.server.standin
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path.endswith("/elsewhere"):
            with s.lock:
                s.count("redirected")
            self.send_response(500)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with s.lock:
            name, _ = s.mode(("redirect",))
        if name == "redirect":
            self.send_response(307)
            self.send_header("Location", "https://127.0.0.1:%d/elsewhere" % self.server.server_address[1])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if name == "down":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        deadline = time.time() + 60
        while name == "hang" and time.time() < deadline:
            time.sleep(0.05)
            with s.lock:
                name, _ = s.mode(())
        if name == "hang":
            return
        service = "wsaa" if self.path.endswith("LoginCms") else "wsfe"
        try:
            with s.lock:
                try:
                    doc = etree.fromstring(body).find("{%s}Body" % SOAP)[0]
                except (etree.XMLSyntaxError, TypeError, IndexError):
                    raise Fault("soap:Client: not a SOAP request")
                request = etree.fromstring(etree.tostring(doc))
                schema = s.schemas[service]
                if not schema.validate(request):
                    s.count("invalid")
                    raise Fault("soap:Client: the request does not match the schema: %s"
                                % schema.error_log.last_error)
                if service == "wsaa":
                    out = s.login(request)
                else:
                    op = etree.QName(request).localname
                    action = (self.headers.get("SOAPAction") or "").strip('"')
                    if action != FE + op:
                        raise Fault("soap:Client: SOAPAction %s does not name %s" % (action, op))
                    out = s.wsfe(op, request)
                status, reply = 200, envelope(out)
        except Fault as e:
            status, reply = 500, fault(str(e))
        except ConnectionAbortedError:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        try:
            self.wfile.write(reply)
        except OSError:
            pass  # the client gave up waiting (a hang it timed out on)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def serve(folder, wsdl_dir):
    # Ends with the test that started it, even when the test is killed.
    import ctypes
    import signal
    ctypes.CDLL("libc.so.6").prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    make_authority(folder)
    standin = StandIn(folder, wsdl_dir)

    def listen(weak):
        server = Server(("127.0.0.1", 0), Handler)
        server.standin = standin
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(os.path.join(folder, "server.crt"), os.path.join(folder, "server.key"))
        if weak:
            tls.maximum_version = ssl.TLSVersion.TLSv1_2
            tls.set_ciphers("DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:@SECLEVEL=0")
            tls.load_dh_params(os.path.join(wsdl_dir, "dh1024.pem"))
        server.socket = tls.wrap_socket(server.socket, server_side=True)
        return server

    weak = listen(True)
    threading.Thread(target=weak.serve_forever, daemon=True).start()
    server = listen(False)
    print("weak %d" % weak.server_address[1], flush=True)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "serve":
        serve(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 5 and sys.argv[1] == "sign":
        sign(sys.argv[2], sys.argv[3], sys.argv[4], "--expired" in sys.argv)
    else:
        sys.exit(__doc__)
