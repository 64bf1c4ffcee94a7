#pragma once

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace orvel::kit {

// Whether the web sheet takes a page whose certificate the engine could not verify: only a page of
// the configured backend on this machine's loopback address (the sample backend, whose certificate
// is made at build time) whose certificate chain the app's HTTP client takes from the backend host:
// the build's certificate, for that host, with a key the client pins for it. The check is the HTTP
// client's own (net::HttpClient::acceptsCertificateChain); every other certificate fails the load.
bool acceptsBackendPageCertificate(const QUrl& url, const QList<QSslCertificate>& chain);

// The page's address and certificate chain (the page's own certificate first) of the page engine's
// certificate error, as QML hands it over; nullopt for anything else or where the engine's library
// cannot be read.
struct PageCertificate {
    QUrl url;
    QList<QSslCertificate> chain;
};
std::optional<PageCertificate> pageCertificateOf(const QVariant& certificateError);

} // namespace orvel::kit
