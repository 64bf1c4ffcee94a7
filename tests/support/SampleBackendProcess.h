#pragma once

// The sample backend as a child process for end-to-end tests, reached over its plain HTTP port.
// The test target defines ORVEL_SAMPLE_BACKEND as the path of the backend executable.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace orvel::test {

class SampleBackendProcess {
public:
    // Starts the backend of `flavour` on free ports; `extra` arguments are added (e.g. test mode).
    explicit SampleBackendProcess(const QString& flavour, const QStringList& extra = {}) {
        m_process.setProgram(QStringLiteral(ORVEL_SAMPLE_BACKEND));
        m_process.setArguments(
            QStringList{"--flavour", flavour, "--port", "0", "--http-port", "0", "--quiet"} + extra);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        QByteArray output;
        const QRegularExpression line(
            QStringLiteral("plain HTTP for tools on (http://127\\.0\\.0\\.1:\\d+)"));
        while (m_base.isEmpty() && m_process.waitForReadyRead(30000)) {
            output += m_process.readAll();
            if (auto match = line.match(QString::fromUtf8(output)); match.hasMatch())
                m_base = match.captured(1);
        }
    }
    ~SampleBackendProcess() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    SampleBackendProcess(const SampleBackendProcess&) = delete;
    SampleBackendProcess& operator=(const SampleBackendProcess&) = delete;

    bool started() const { return !m_base.isEmpty(); }

    // The status (0 when no answer came) and body of one JSON request, waited for.
    std::pair<int, QByteArray> send(const QByteArray& verb, const QString& pathAndQuery,
                                    const QByteArray& body = {}) {
        QNetworkRequest request(QUrl(m_base + pathAndQuery));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return {status, answer};
    }

private:
    QProcess m_process;
    QNetworkAccessManager m_network;
    QString m_base;
};

} // namespace orvel::test
