/*
 * Creates, stores and uses the shop's signing credentials with OpenSSL: an RSA key with a
 * certificate request, then the certificate the authority issues for that key, then CMS signatures
 * made with both. The calls depend on that order, since importCertificate reads the key that
 * makeKeyAndRequest stored, and signAttached reads both the key and the certificate. Each public
 * function reports failure as a Spanish sentence through an optional error pointer, and PEM key
 * bytes pass through WipedBytes.
 */
#include "ShopCredentials.h"

#include "PrivateFile.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Lets std::unique_ptr free each OpenSSL object with its own free function, so every early return
// releases whatever was already made.
template <class T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Request = std::unique_ptr<X509_REQ, Deleter<X509_REQ, X509_REQ_free>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

// Returns false so a caller can write return fail(...); a null error pointer simply drops the
// message.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The QByteArray copies the BIO's memory, so the result outlives the BIO.
    return QByteArray(data, int(size));
}

// Key bytes are wiped from memory as soon as they are parsed or written.
struct WipedBytes
{
    QByteArray bytes;
    ~WipedBytes()
    {
        // OPENSSL_cleanse overwrites the buffer before the QByteArray releases it.
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

Key readKey(const QString &keyPath, QString *error)
{
    QFile file(keyPath);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("No se encuentra la clave del comercio (%1): genere la clave "
                                   "y el pedido primero.")
                        .arg(keyPath));
        return nullptr;
    }
    WipedBytes pem{file.readAll()};
    Bio bio(BIO_new_mem_buf(pem.bytes.constData(), int(pem.bytes.size())));
    // A file that is not a PEM private key yields null and the damaged-key message; the bytes read
    // are wiped when pem goes out of scope.
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        fail(error, QStringLiteral("La clave del comercio (%1) está dañada: genere la clave y el "
                                   "pedido otra vez.")
                        .arg(keyPath));
    return key;
}

Cert parseCertificate(const QByteArray &bytes)
{
    Bio bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    Cert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (cert)
        return cert;
    // PEM is tried first, then DER, so a certificate saved in either form is accepted. d2i_X509
    // moves the pointer it is given forward, which is why a separate variable is passed.
    const auto *der = reinterpret_cast<const unsigned char *>(bytes.constData());
    return Cert(d2i_X509(nullptr, &der, long(bytes.size())));
}

Cert readCertificate(const QString &path, QString *error)
{
    QFile file(path);
    Cert cert;
    if (file.open(QIODevice::ReadOnly))
        cert = parseCertificate(file.readAll());
    // A missing file, an unreadable file and an unparsable one all give the same message.
    if (!cert)
        fail(error, QStringLiteral("No hay un certificado del comercio válido en %1: importe el "
                                   "que entregó ARCA.")
                        .arg(path));
    return cert;
}

bool addName(X509_NAME *name, const char *field, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // The last two arguments append the entry at the end of the name as a new RDN.
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(utf8.constData()),
                                      int(utf8.size()), -1, 0)
           == 1;
}

} // namespace

namespace shopCredentials {

bool makeKeyAndRequest(const QString &keyPath, const QString &requestPath, const QString &shopName,
                       const QString &cuit, QString *error)
{
    // A 70-character name keeps its first 64 characters; a name of only blanks is refused before
    // any key is made.
    const QString name = shopName.trimmed().left(64); // the longest CN allowed
    if (name.isEmpty())
        return fail(error, QStringLiteral("Falta la razón social del comercio en los datos de la "
                                          "empresa."));
    // A fresh 2048-bit RSA key is made on every call, so once it is stored, a certificate issued
    // for an earlier key no longer matches the key file.
    Key key(EVP_RSA_gen(2048));
    Request request(X509_REQ_new());
    if (!key || !request)
        return fail(error, QStringLiteral("No se pudo generar la clave del comercio."));
    X509_NAME *subject = X509_REQ_get_subject_name(request.get());
    // The subject carries the shop's name as O and as CN and the CUIT as serialNumber; the request
    // is signed with its own key under SHA-256.
    if (!addName(subject, "O", name) || !addName(subject, "CN", name)
        || !addName(subject, "serialNumber", QStringLiteral("CUIT ") + cuit)
        || X509_REQ_set_pubkey(request.get(), key.get()) != 1
        || X509_REQ_sign(request.get(), key.get(), EVP_sha256()) <= 0)
        return fail(error, QStringLiteral("No se pudo generar el pedido de certificado."));

    Bio keyBio(BIO_new(BIO_s_mem()));
    Bio requestBio(BIO_new(BIO_s_mem()));
    // The key is written as PEM with no cipher and no passphrase.
    if (PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
            != 1
        || PEM_write_bio_X509_REQ(requestBio.get(), request.get()) != 1)
        return fail(error, QStringLiteral("No se pudo generar el pedido de certificado."));
    WipedBytes keyPem{bioBytes(keyBio.get())};
    // The request first: a request that cannot be written must leave the key in use (and the
    // certificate issued for it) as they were.
    QSaveFile out(requestPath);
    const QByteArray pem = bioBytes(requestBio.get());
    // QSaveFile writes to a temporary file and replaces requestPath only on commit, so a failed
    // write leaves any earlier request whole.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || out.write(pem) != pem.size()
        || !out.commit())
        return fail(error, QStringLiteral("No se pudo guardar el pedido en %1: %2. La clave de "
                                          "la empresa no se cambió.")
                               .arg(requestPath, out.errorString()));
    QString reason;
    if (!privatefile::write(keyPath, keyPem.bytes, &reason)) {
        // A request for a key that was never kept would only bring a useless certificate.
        QFile::remove(requestPath);
        return fail(error,
                    QStringLiteral("No se pudo guardar la clave en %1: %2").arg(keyPath, reason));
    }
    return true;
}

bool importCertificate(const QByteArray &certificate, const QString &keyPath,
                       const QString &certificatePath, QString *error)
{
    Cert cert = parseCertificate(certificate);
    if (!cert)
        return fail(error, QStringLiteral("El archivo elegido no es un certificado."));
    Key key = readKey(keyPath, error);
    if (!key)
        return false;
    // The certificate must hold this key's public half, so one issued for an earlier request is
    // refused.
    if (EVP_PKEY_eq(X509_get0_pubkey(cert.get()), key.get()) != 1)
        return fail(error, QStringLiteral("El certificado no corresponde a la clave de este "
                                          "comercio: importe el que ARCA entregó para el último "
                                          "pedido generado."));
    // X509_cmp_current_time gives a negative number for a time already past and 0 when it cannot
    // compare. An expired date and an unreadable one are both refused here, and notBefore is
    // refused when it lies ahead or cannot be compared.
    if (X509_cmp_current_time(X509_get0_notAfter(cert.get())) <= 0)
        return fail(error, QStringLiteral("El certificado está vencido: genere un pedido nuevo "
                                          "y súbalo a ARCA."));
    if (X509_cmp_current_time(X509_get0_notBefore(cert.get())) >= 0)
        return fail(error, QStringLiteral("El certificado todavía no es válido: revise la fecha "
                                          "y hora de esta computadora."));
    Bio bio(BIO_new(BIO_s_mem()));
    // The certificate is stored as PEM whatever form it arrived in.
    PEM_write_bio_X509(bio.get(), cert.get());
    QString reason;
    if (!privatefile::write(certificatePath, bioBytes(bio.get()), &reason))
        return fail(error, QStringLiteral("No se pudo guardar el certificado en %1: %2")
                               .arg(certificatePath, reason));
    return true;
}

QByteArray signAttached(const QByteArray &content, const QString &keyPath,
                        const QString &certificatePath, QString *error)
{
    Key key = readKey(keyPath, error);
    if (!key)
        return {};
    Cert cert = readCertificate(certificatePath, error);
    if (!cert)
        return {};
    Bio in(BIO_new_mem_buf(content.constData(), int(content.size())));
    // CMS_BINARY: the request is signed byte for byte, with no MIME line endings.
    Cms cms(CMS_sign(cert.get(), key.get(), nullptr, in.get(), CMS_BINARY));
    Bio out(BIO_new(BIO_s_mem()));
    // A failed signature or a failed DER encoding returns an empty array, which is how callers
    // tell failure apart from success.
    if (!cms || i2d_CMS_bio(out.get(), cms.get()) != 1) {
        fail(error, QStringLiteral("No se pudo firmar el pedido de acceso con la clave del "
                                   "comercio: el certificado no corresponde a la clave."));
        return {};
    }
    return bioBytes(out.get());
}

} // namespace shopCredentials
