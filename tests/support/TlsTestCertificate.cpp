// A throwaway self-signed certificate for 127.0.0.1.
#include "TlsTestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Builds a P-256 key and a self-signed certificate with OpenSSL, then writes the certificate alone
// to a PEM file; the key stays in memory. The constructor fills in every field and extension
// before it signs, since the signature covers them all. The object owns both handles, so what
// key() and certificate() return must not be used after it is gone.
void addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) {
        throw std::runtime_error("certificate extension failed");
    }
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

} // namespace

TlsTestCertificate::TlsTestCertificate(const std::string& pemPath) : m_pemPath(pemPath)
{
    m_key = EVP_EC_gen("P-256");
    m_certificate = X509_new();
    if (m_key == nullptr || m_certificate == nullptr) {
        throw std::runtime_error("key or certificate allocation failed");
    }
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(m_certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(m_certificate), 1);
    // Starting a minute in the past keeps the certificate valid when clocks differ slightly.
    X509_gmtime_adj(X509_getm_notBefore(m_certificate), -60);
    X509_gmtime_adj(X509_getm_notAfter(m_certificate), 3600);
    X509_set_pubkey(m_certificate, m_key);
    X509_NAME* name = X509_get_subject_name(m_certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                               -1, 0);
    // Issuer and subject being the same name is what makes it self-signed.
    X509_set_issuer_name(m_certificate, name);
    addExtension(m_certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(m_certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    // The hash is taken from the public key, so the key must be set by now. The authority
    // identifier below copies this one, so it has to come second.
    addExtension(m_certificate, NID_subject_key_identifier, "hash");
    addExtension(m_certificate, NID_authority_key_identifier, "keyid:always");
    // Clients match an IP address against this entry, not against the common name.
    addExtension(m_certificate, NID_subject_alt_name, "IP:127.0.0.1");
    if (X509_sign(m_certificate, m_key, EVP_sha256()) == 0) {
        throw std::runtime_error("signing the certificate failed");
    }
    FILE* f = std::fopen(m_pemPath.c_str(), "w");
    if (f == nullptr) {
        throw std::runtime_error("cannot write " + m_pemPath);
    }
    PEM_write_X509(f, m_certificate);
    std::fclose(f);
}

TlsTestCertificate::~TlsTestCertificate()
{
    X509_free(m_certificate);
    EVP_PKEY_free(m_key);
}
