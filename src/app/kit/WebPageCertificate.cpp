#include "WebPageCertificate.h"

#include "WebViewState.h"
#include "app/backend/CertificatePinning.h"
#include "platform/net/HttpClient.h"

#include <QMetaProperty>

#include <dlfcn.h>

namespace orvel::kit {

namespace {
// QWebEngineCertificateError::certificateChain() const, called as a function of the error object.
// The kit does not link the page engine, which loads with the first page shown (see
// WebPageEngine); a certificate error comes from a page, so the engine's library is loaded by then
// and the function is found in it. The object is the first argument and the list is returned as
// by the member function (the C++ ABI of this platform passes the result's address before the
// object's for both).
using CertificateChainFunction = QList<QSslCertificate> (*)(const void* certificateError);

CertificateChainFunction certificateChainFunction() {
    static const CertificateChainFunction function = []() -> CertificateChainFunction {
        void* engine = ::dlopen("libQt6WebEngineCore.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!engine)
            return nullptr;
        return reinterpret_cast<CertificateChainFunction>(
            ::dlsym(engine, "_ZNK26QWebEngineCertificateError16certificateChainEv"));
    }();
    return function;
}
} // namespace

bool acceptsBackendPageCertificate(const QUrl& url, const QList<QSslCertificate>& chain) {
    if (!WebViewState::isLoopbackBackendPage(url) || chain.isEmpty())
        return false;
    configureSharedBackendHttpClient();
    const net::HttpClient& client = net::HttpClient::sharedInstance();
    return client.pinSet().isPinned(url.host()) && client.acceptsCertificateChain(url.host(), chain);
}

std::optional<PageCertificate> pageCertificateOf(const QVariant& certificateError) {
    const QMetaType type = certificateError.metaType();
    if (!type.isValid() || qstrcmp(type.name(), "QWebEngineCertificateError") != 0 || !type.metaObject())
        return std::nullopt;
    const CertificateChainFunction chainOf = certificateChainFunction();
    if (!chainOf)
        return std::nullopt;
    const QMetaObject* meta = type.metaObject();
    const QMetaProperty urlProperty = meta->property(meta->indexOfProperty("url"));
    return PageCertificate{urlProperty.readOnGadget(certificateError.constData()).toUrl(),
                           chainOf(certificateError.constData())};
}

} // namespace orvel::kit
