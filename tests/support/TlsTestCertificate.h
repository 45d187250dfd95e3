// A throwaway self-signed certificate for 127.0.0.1, for tests of HTTPS against the loopback server.
#pragma once

#include <string>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

class TlsTestCertificate final {
public:
    /** Makes a new key and a certificate valid for IP 127.0.0.1 for an hour; writes it as PEM to `pemPath`. */
    explicit TlsTestCertificate(const std::string& pemPath);
    ~TlsTestCertificate();
    TlsTestCertificate(const TlsTestCertificate&) = delete;
    TlsTestCertificate& operator=(const TlsTestCertificate&) = delete;

    /** The certificate file, to be trusted by the client. */
    const std::string& pemPath() const { return m_pemPath; }
    EVP_PKEY* key() const { return m_key; }
    X509* certificate() const { return m_certificate; }

private:
    std::string m_pemPath;
    EVP_PKEY* m_key = nullptr;
    X509* m_certificate = nullptr;
};
