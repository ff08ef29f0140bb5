// Self-signed certificates made in memory, and a TLS server on loopback that only completes (or
// fails) one handshake, so that a test can show the client each kind of certificate.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

// A key and a self-signed certificate for the subject alternative names San ("DNS:localhost"),
// valid from NotBefore to NotAfter seconds from now.
class FTestCertificate {
public:
    FTestCertificate(const char* San, long NotBefore, long NotAfter) {
        Key = EVP_EC_gen("P-256");
        Cert = X509_new();
        X509_set_version(Cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(Cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(Cert), NotBefore);
        X509_gmtime_adj(X509_getm_notAfter(Cert), NotAfter);
        X509_set_pubkey(Cert, Key);
        X509_NAME* Name = X509_get_subject_name(Cert);
        X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"),
                                   -1, -1, 0);
        X509_set_issuer_name(Cert, Name);
        X509V3_CTX Context;
        X509V3_set_ctx_nodb(&Context);
        X509V3_set_ctx(&Context, Cert, Cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* Ext = X509V3_EXT_conf_nid(nullptr, &Context, NID_subject_alt_name, San)) {
            X509_add_ext(Cert, Ext, -1);
            X509_EXTENSION_free(Ext);
        }
        X509_sign(Cert, Key, EVP_sha256());
    }
    ~FTestCertificate() {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
    FTestCertificate(const FTestCertificate&) = delete;
    FTestCertificate& operator=(const FTestCertificate&) = delete;

    // Writes the certificate as PEM (a trust file for SSL_CERT_FILE).
    bool WritePem(const std::string& Path) const {
        BIO* Out = BIO_new_file(Path.c_str(), "w");
        if (!Out) return false;
        const bool bOk = PEM_write_bio_X509(Out, Cert) == 1;
        BIO_free(Out);
        return bOk;
    }

    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
};

// Accepts one connection on loopback and runs the server side of a TLS handshake with the given
// certificate; then closes. The thread ends by itself within a few seconds in any case.
class FTlsHandshakeServer {
public:
    explicit FTlsHandshakeServer(const FTestCertificate& Certificate) {
        Context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(Context, Certificate.Cert);
        SSL_CTX_use_PrivateKey(Context, Certificate.Key);
        Listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(Listener, reinterpret_cast<sockaddr*>(&Addr), sizeof(Addr));
        listen(Listener, 1);
        socklen_t Length = sizeof(Addr);
        getsockname(Listener, reinterpret_cast<sockaddr*>(&Addr), &Length);
        Port = ntohs(Addr.sin_port);
        Thread = std::thread([this] { Serve(); });
    }
    ~FTlsHandshakeServer() {
        Thread.join();
        close(Listener);
        SSL_CTX_free(Context);
    }
    FTlsHandshakeServer(const FTlsHandshakeServer&) = delete;
    FTlsHandshakeServer& operator=(const FTlsHandshakeServer&) = delete;

    int Port = 0;

private:
    void Serve() {
        pollfd Wait{Listener, POLLIN, 0};
        if (poll(&Wait, 1, 5000) != 1) return;
        const int Client = accept(Listener, nullptr, nullptr);
        if (Client < 0) return;
        timeval Timeout{5, 0};
        setsockopt(Client, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof(Timeout));
        SSL* Session = SSL_new(Context);
        SSL_set_fd(Session, Client);
        SSL_accept(Session);  // the client refuses the certificate, or it is accepted and left
        SSL_free(Session);
        close(Client);
        ERR_clear_error();
    }

    SSL_CTX* Context = nullptr;
    int Listener = -1;
    std::thread Thread;
};
