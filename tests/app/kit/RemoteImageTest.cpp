// The remote image: its loader over a hand-answered transport (what it announces and when, and
// every way a download fails, one that trickles past the time-out too), the view in a window
// (which image it draws and how it fills its frame, whatever the bytes are; a large picture decoded
// off the main loop to its frame's pixels), and both end to end against a sample backend over HTTPS with
// the app's pinned client.
#include "BackendTestSupport.h"
#include "QuickTestSetup.h"

#include "app/backend/CertificatePinning.h"
#include "app/backend/NetworkRequestManager.h"
#include "app/backend/OrvelApi.h"
#include "app/common/DebugLog.h"
#include "app/kit/RemoteImageLoader.h"
#include "platform/net/HttpClient.h"
#include "platform/reactive/MainLoopScheduler.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Orvel_KitPlugin)

using namespace orvel;
using LoadState = RemoteImageLoader::LoadState;

namespace {

constexpr int kDeadlineMs = 30000;

// The sample backend's picture: two pixels, blue beside orange.
const QColor kBlue(0, 90, 200);
const QColor kOrange(240, 140, 0);
// The placeholders: square, green while loading, red on failure.
const QColor kGreen(0, 160, 0);
const QColor kRed(220, 0, 0);
const QColor kGround(Qt::white);

// Blue beside orange, as a PNG file holds it.
QByteArray samplePicture() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixelColor(0, 0, kBlue);
    image.setPixelColor(1, 0, kOrange);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The sample picture claiming `width` x `height` pixels (its header is the first chunk), the
// header's checksum made right, so only the size stops a decoder.
QByteArray pictureClaiming(quint32 width, quint32 height) {
    QByteArray png = samplePicture();
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}

std::string describe(QColor c) {
    return c.name().toStdString();
}

// A transport answered by hand: it records each request and keeps its subscriber until the test
// answers it.
struct HandAnsweredTransport {
    std::vector<net::HttpRequest> requests;
    std::optional<rx::Subscriber<net::HttpResponse, net::UrlError>> pending;
    int cancelled = 0;

    NetworkRequestManager::DataTaskFactory factory() {
        return [this](const net::HttpRequest& request) {
            return rx::AnyPublisher<net::HttpResponse, net::UrlError>::create(
                [this, request](rx::Subscriber<net::HttpResponse, net::UrlError> down) {
                    requests.push_back(request);
                    pending = down;
                    return rx::AnyCancellable([this] { ++cancelled; });
                });
        };
    }
    void answer(int status, const QByteArray& body) {
        auto down = *std::exchange(pending, std::nullopt);
        net::HttpResponse response;
        response.statusCode = status;
        response.body = body;
        down.send(response);
        down.complete(rx::Completion<net::UrlError>::finished());
    }
    void fail(net::UrlError::Kind kind) {
        auto down = *std::exchange(pending, std::nullopt);
        down.complete(rx::Completion<net::UrlError>::failed(net::UrlError(kind, QStringLiteral("test"))));
    }
};

struct RemoteImageLoaders : ::testing::Test {
    rx::VirtualScheduler scheduler;
    HandAnsweredTransport transport;
    ScopedPrintCapture capture;
    RemoteImageLoader loader{std::make_shared<NetworkRequestManager>(transport.factory(), scheduler),
                             scheduler, kRequestTimeout};

    // What the loader announces to its publishers (with what it holds at that moment) and to QML
    // (after the change), in order.
    std::vector<std::string> log;
    rx::CancellableSet cancellables;

    void SetUp() override {
        loader.data.publisher()
            .sink([this](const QByteArray& bytes) {
                log.push_back("will data " + std::to_string(bytes.size()) + ", holds " + holds());
            })
            .store(cancellables);
        loader.state.publisher()
            .sink([this](LoadState state) { log.push_back("will " + name(state) + ", holds " + holds()); })
            .store(cancellables);
        QObject::connect(&loader, &RemoteImageLoader::dataChanged,
                         [this] { log.push_back("did data, holds " + holds()); });
        QObject::connect(&loader, &RemoteImageLoader::stateChanged,
                         [this] { log.push_back("did state, holds " + holds()); });
        log.clear(); // the current values every new subscriber receives
    }
    static std::string name(LoadState state) {
        return state == LoadState::loading ? "loading" : state == LoadState::success ? "success" : "failure";
    }
    std::string holds() const {
        return std::to_string(loader.data.get().size()) + " bytes, " + name(loader.state.get());
    }
};

TEST_F(RemoteImageLoaders, SetsTheBytesThenSuccessAnnouncingEachChangeBeforeMakingIt) {
    const QUrl address(QStringLiteral("https://images.example/logo.png"));
    loader.setAddress(address);
    ASSERT_EQ(transport.requests.size(), 1u);
    EXPECT_EQ(transport.requests[0].url, address);
    EXPECT_EQ(transport.requests[0].method, "GET");
    // An image host is not the backend: none of the backend's headers (its client secret) go there.
    EXPECT_TRUE(transport.requests[0].headers.isEmpty());
    // But the app's time-outs do: a download may not take longer than any other request.
    EXPECT_EQ(transport.requests[0].resourceTimeout, kRequestTimeout);
    EXPECT_EQ(transport.requests[0].timeoutInterval, kRequestIdleTimeout);
    EXPECT_EQ(loader.stateValue(), LoadState::loading);

    transport.answer(200, samplePicture());
    EXPECT_TRUE(log.empty()) << "the outcome is delivered on the scheduler, not inside the transport";
    scheduler.runUntilIdle();
    const std::string n = std::to_string(samplePicture().size());
    EXPECT_EQ(log, (std::vector<std::string>{"will data " + n + ", holds 0 bytes, loading",
                                             "did data, holds " + n + " bytes, loading",
                                             "will success, holds " + n + " bytes, loading",
                                             "did state, holds " + n + " bytes, success"}));
    EXPECT_EQ(loader.dataValue(), samplePicture());
}

TEST_F(RemoteImageLoaders, AnyFailedDownloadEndsInFailureWithoutBytes) {
    struct Case {
        const char* name;
        std::function<void(HandAnsweredTransport&)> answer;
    };
    const std::vector<Case> cases{
        {"refused", [](auto& t) { t.fail(net::UrlError::Kind::cannotConnectToHost); }},
        {"untrusted key", [](auto& t) { t.fail(net::UrlError::Kind::serverCertificateUntrusted); }},
        {"over-long answer", [](auto& t) { t.fail(net::UrlError::Kind::dataLengthExceedsMaximum); }},
        {"not found", [](auto& t) { t.answer(404, "{\"errors\":[{\"title\":\"Not found\"}]}"); }},
        {"server error", [](auto& t) { t.answer(503, samplePicture()); }},
        {"empty answer", [](auto& t) { t.answer(200, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteImageLoader fresh(std::make_shared<NetworkRequestManager>(transport.factory(), scheduler),
                                scheduler, kRequestTimeout);
        std::vector<LoadState> states;
        auto watch = fresh.state.publisher().sink([&](LoadState s) { states.push_back(s); });
        fresh.setAddress(QUrl(QStringLiteral("https://images.example/logo.png")));
        c.answer(transport);
        scheduler.runUntilIdle();
        EXPECT_EQ(states, (std::vector<LoadState>{LoadState::loading, LoadState::failure}));
        EXPECT_TRUE(fresh.dataValue().isEmpty());
    }
}

TEST_F(RemoteImageLoaders, AnotherAddressStartsOverAndDropsTheDownloadUnderWay) {
    loader.setAddress(QUrl(QStringLiteral("https://images.example/a.png")));
    transport.fail(net::UrlError::Kind::timedOut);
    scheduler.runUntilIdle();
    ASSERT_EQ(loader.stateValue(), LoadState::failure);

    loader.setAddress(QUrl(QStringLiteral("https://images.example/b.png")));
    EXPECT_EQ(loader.stateValue(), LoadState::loading);
    auto first = *transport.pending;
    const int cancelledBefore = transport.cancelled;
    loader.setAddress(QUrl(QStringLiteral("https://images.example/c.png")));
    EXPECT_EQ(transport.cancelled, cancelledBefore + 1) << "b's download is cancelled";
    // The cancelled download's late answer is not taken.
    net::HttpResponse late;
    late.statusCode = 200;
    late.body = "late";
    first.send(late);
    scheduler.runUntilIdle();
    EXPECT_EQ(loader.stateValue(), LoadState::loading);

    transport.answer(200, samplePicture());
    scheduler.runUntilIdle();
    EXPECT_EQ(loader.stateValue(), LoadState::success);
    EXPECT_EQ(loader.dataValue(), samplePicture());
    ASSERT_EQ(transport.requests.size(), 3u);
    EXPECT_EQ(transport.requests[2].url.path(), QStringLiteral("/c.png"));
}

// ---- the view --------------------------------------------------------------------------------

// A 400 x 300 white window with a 200 x 100 frame at (100, 100) holding the view; `loader` is
// the QML expression of the view's loader.
QByteArray hostQml(const QByteArray& loader) {
    return R"(
import QtQuick
import Orvel.Kit
Rectangle {
    id: root
    width: 400; height: 300
    color: "white"
    property RemoteImageLoader givenLoader
    property url address
    required property url loadingImage
    required property url failureImage
    property bool clipFrame: false
    property alias view: view
    Item {
        objectName: "frame"
        x: 100; y: 100; width: 200; height: 100
        clip: root.clipFrame
        RemoteImage {
            id: view
            anchors.fill: parent
            loader: )" +
           loader + R"(
            loading: root.loadingImage
            failure: root.failureImage
        }
    }
}
)";
}

struct ViewHost {
    ViewHost(const QByteArray& qml, QVariantMap properties) {
        test::prepareQuickTestEngine(&engine);
        properties.insert(QStringLiteral("loadingImage"), square(kGreen, QStringLiteral("loading.png")));
        properties.insert(QStringLiteral("failureImage"), square(kRed, QStringLiteral("failure.png")));
        QQmlComponent component(&engine);
        component.setData(qml, QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("host.qml"))));
        if (!component.isReady()) {
            error = component.errorString();
            return;
        }
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!root) {
            error = component.errorString();
            return;
        }
        window.resize(400, 300);
        root->setParentItem(window.contentItem());
        window.show();
    }
    // A 10 x 10 placeholder of one colour.
    QUrl square(QColor colour, const QString& name) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(dir.path()).filePath(name);
        image.save(path);
        return QUrl::fromLocalFile(path);
    }
    QQuickItem* view() const { return root->property("view").value<QQuickItem*>(); }
    QQuickItem* child(const char* name) const {
        return view()->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    RemoteImageLoader* loader() const { return view()->property("loader").value<RemoteImageLoader*>(); }
    // Waits for the bytes in hand to be decoded (on a worker), or found to hold no image.
    bool settle() const {
        return QTest::qWaitFor([&] { return !child("decodedImage")->property("decoding").toBool(); },
                               kDeadlineMs);
    }
    QImage frame() {
        QCoreApplication::processEvents();
        return window.grabWindow();
    }
    // The colour at the frame's centre, and left and right of it.
    QColor centre() { return frame().pixelColor(200, 150); }

    QTemporaryDir dir;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QString error;
};

struct RemoteImageViews : RemoteImageLoaders {
    std::unique_ptr<ViewHost> host;
    int m_downloads = 0;
    void SetUp() override {
        RemoteImageLoaders::SetUp();
        host = std::make_unique<ViewHost>(
            hostQml("root.givenLoader"),
            QVariantMap{{QStringLiteral("givenLoader"), QVariant::fromValue(&loader)}});
        ASSERT_TRUE(host->root) << host->error.toStdString();
    }
    void TearDown() override { host.reset(); }
    // A download from a new address, answered.
    void arrive(int status, const QByteArray& bytes) {
        loader.setAddress(QUrl(QStringLiteral("https://images.example/%1.png").arg(++m_downloads)));
        transport.answer(status, bytes);
        scheduler.runUntilIdle();
        ASSERT_TRUE(host->settle());
    }
};

TEST_F(RemoteImageViews, TheLoadingImageWhileAwaitedThenThePictureFillingTheFrame) {
    loader.setAddress(QUrl(QStringLiteral("https://images.example/logo.png")));
    EXPECT_PRED2(near, host->centre(), kGreen) << describe(host->centre());

    transport.answer(200, samplePicture());
    scheduler.runUntilIdle();
    ASSERT_TRUE(host->settle());
    QQuickItem* decoded = host->child("decodedImage");
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isVisible());
    EXPECT_FALSE(host->child("placeholder")->isVisible());
    // Two pixels, twice as wide as high, in a frame of the same ratio: it covers it exactly.
    EXPECT_EQ(decoded->size(), QSizeF(200, 100));
    const QImage frame = host->frame();
    EXPECT_PRED2(near, frame.pixelColor(120, 150), kBlue) << describe(frame.pixelColor(120, 150));
    EXPECT_PRED2(near, frame.pixelColor(280, 150), kOrange) << describe(frame.pixelColor(280, 150));
    EXPECT_PRED2(near, frame.pixelColor(200, 90), kGround) << "nothing above the frame";
}

TEST_F(RemoteImageViews, BytesThatHoldNoImageShowTheFailureImage) {
    QRandomGenerator random(61);
    QByteArray noise(4096, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QByteArray picture = samplePicture();
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"a web page", "<!DOCTYPE html><html><body><img src=\"logo.png\"></body></html>"},
        {"no body (204)", {}},
        {"random bytes", noise},
        {"a picture cut in half", picture.left(picture.size() / 2)},
        {"only the picture's signature", picture.left(8)},
        {"a picture too large to hold", pictureClaiming(200000, 200000)},
        {"a picture of no pixels", pictureClaiming(0, 0)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        arrive(bytes.isEmpty() ? 204 : 200, bytes);
        ASSERT_EQ(loader.stateValue(), LoadState::success);
        EXPECT_FALSE(host->child("decodedImage")->property("decoded").toBool());
        EXPECT_TRUE(host->child("placeholder")->isVisible());
        EXPECT_PRED2(near, host->centre(), kRed) << describe(host->centre());
        // Back to a picture, so each case starts from a drawn image.
        arrive(200, picture);
        ASSERT_TRUE(host->child("decodedImage")->property("decoded").toBool());
    }
}

// 5600 x 5600 pixels, dark on the left half and light on the right: a PNG of a few kilobytes
// whose pixels would take over 30 MB held whole, and seconds to decode.
QByteArray largePicture() {
    QImage image(5600, 5600, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        std::memset(image.scanLine(y), 40, 2800);
        std::memset(image.scanLine(y) + 2800, 220, 2800);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

TEST_F(RemoteImageViews, ALargePictureIsDecodedAwayFromTheMainLoopToThePixelsItsFrameNeeds) {
    const QByteArray png = largePicture();
    // Fires on every turn of the main loop: the turns taken while the picture is decoded.
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });

    loader.setAddress(QUrl(QStringLiteral("https://images.example/large.png")));
    transport.answer(200, png);
    scheduler.runUntilIdle(); // the bytes reach the view here
    QQuickItem* decoded = host->child("decodedImage");
    EXPECT_FALSE(decoded->property("decoded").toBool()) << "not decoded while the bytes were handed over";
    turn.start();
    ASSERT_TRUE(host->settle());
    turn.stop();
    EXPECT_GE(turns, 10) << "the main loop stood still while the picture was decoded";

    ASSERT_TRUE(decoded->property("decoded").toBool());
    // Square in a 200 x 100 frame: 200 x 200 pixels cover it, and no more were kept.
    EXPECT_EQ(QSizeF(decoded->implicitWidth(), decoded->implicitHeight()), QSizeF(200, 200));
    EXPECT_EQ(decoded->size(), QSizeF(200, 200));
    const QImage frame = host->frame();
    EXPECT_PRED2(near, frame.pixelColor(120, 150), QColor(40, 40, 40))
        << describe(frame.pixelColor(120, 150));
    EXPECT_PRED2(near, frame.pixelColor(280, 150), QColor(220, 220, 220))
        << describe(frame.pixelColor(280, 150));
}

TEST_F(RemoteImageViews, ASquareImageInAWideFrameFillsItsWidthAndReachesBeyondTopAndBottom) {
    arrive(404, {});
    ASSERT_EQ(loader.stateValue(), LoadState::failure);
    QQuickItem* placeholder = host->child("placeholder");
    EXPECT_EQ(placeholder->size(), QSizeF(200, 200));
    QQuickItem* frameItem = host->root->findChild<QQuickItem*>(QStringLiteral("frame"));
    EXPECT_EQ(placeholder->mapRectToItem(frameItem, placeholder->boundingRect()), QRectF(0, -50, 200, 200));
    QImage frame = host->frame();
    EXPECT_PRED2(near, frame.pixelColor(200, 60), kRed)
        << "above the frame: " << describe(frame.pixelColor(200, 60));
    EXPECT_PRED2(near, frame.pixelColor(200, 240), kRed) << "below the frame";
    EXPECT_PRED2(near, frame.pixelColor(90, 150), kGround) << "not beside it";

    host->root->setProperty("clipFrame", true);
    frame = host->frame();
    EXPECT_PRED2(near, frame.pixelColor(200, 150), kRed);
    EXPECT_PRED2(near, frame.pixelColor(200, 60), kGround) << "a caller that clips keeps it in the frame";
    EXPECT_PRED2(near, frame.pixelColor(200, 240), kGround);
}

// ---- a download that trickles ------------------------------------------------------------------

// A loopback HTTP server that answers each request with a header announcing a picture of 100,000
// bytes, then sends the picture one byte every 50 ms.
struct TricklingServer {
    QTcpServer server;
    QTimer drip;
    std::vector<QPointer<QTcpSocket>> answered;
    int sent = 0;

    TricklingServer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The request ends with an empty line; it has no body.
                    socket->setProperty("request",
                                        socket->property("request").toByteArray() + socket->readAll());
                    if (socket->property("answered").toBool() ||
                        !socket->property("request").toByteArray().contains("\r\n\r\n"))
                        return;
                    socket->setProperty("answered", true);
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n");
                    answered.emplace_back(socket);
                });
            }
        });
        const QByteArray picture = samplePicture();
        drip.setInterval(50);
        QObject::connect(&drip, &QTimer::timeout, [this, picture] {
            for (const auto& socket : answered)
                if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                    socket->write(picture.mid(sent % picture.size(), 1));
                    ++sent;
                }
        });
        drip.start();
    }
    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1/slow.png").arg(server.serverPort());
    }
};

TEST(RemoteImageTimeOut, ADownloadStillTricklingInAtTheTimeOutIsGivenUpAndShowsTheFailureImage) {
    ScopedPrintCapture capture;
    TricklingServer server;
    ASSERT_TRUE(server.server.isListening());
    net::HttpClient http;
    // The app gives up after its request time-out; a short one here.
    RemoteImageLoader loader(std::make_shared<NetworkRequestManager>(http, rx::MainLoopScheduler::shared()),
                             rx::MainLoopScheduler::shared(), std::chrono::milliseconds(1500));
    ViewHost host(hostQml("root.givenLoader"),
                  QVariantMap{{QStringLiteral("givenLoader"), QVariant::fromValue(&loader)}});
    ASSERT_TRUE(host.root) << host.error.toStdString();

    loader.setAddress(QUrl(server.address()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.stateValue() != LoadState::loading; }, kDeadlineMs))
        << "still loading after " << server.sent << " bytes";
    EXPECT_EQ(loader.stateValue(), LoadState::failure);
    EXPECT_GT(server.sent, 0) << "the answer had begun to arrive";
    EXPECT_TRUE(loader.dataValue().isEmpty());
    ASSERT_TRUE(host.settle());
    EXPECT_PRED2(near, host.centre(), kRed) << describe(host.centre());
}

// ---- end to end --------------------------------------------------------------------------------

// The app's shared client set up as the app sets it up, for the sample backend's HTTPS origin.
struct RemoteImageEndToEnd : ::testing::Test {
    backend::test::RunningBackend& backend = backend::test::sharedBackend();
    QString origin = QStringLiteral("https://127.0.0.1:%1").arg(backend.httpsPort());
    net::HttpClient http;
    ScopedPrintCapture capture;

    void SetUp() override {
        OrvelApi::setOriginForTesting(origin);
        configureBackendHttpClient(http);
        net::HttpClient::setSharedInstanceForTesting(&http);
    }
    void TearDown() override {
        net::HttpClient::setSharedInstanceForTesting(nullptr);
        OrvelApi::setOriginForTesting(std::nullopt);
    }
    // The view with a loader made in QML for `address`, once that loader has finished.
    std::unique_ptr<ViewHost> show(const QString& address) {
        auto host = std::make_unique<ViewHost>(hostQml("RemoteImageLoader { address: root.address }"),
                                               QVariantMap{{QStringLiteral("address"), QUrl(address)}});
        EXPECT_TRUE(host->root) << host->error.toStdString();
        if (host->root) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return host->loader()->stateValue() != LoadState::loading; },
                                        kDeadlineMs));
            EXPECT_TRUE(host->settle());
        }
        return host;
    }
};

TEST_F(RemoteImageEndToEnd, ThePictureTheBackendServes) {
    auto host = show(origin + QStringLiteral("/images/sample.png"));
    ASSERT_EQ(host->loader()->stateValue(), LoadState::success);
    const QImage frame = host->frame();
    EXPECT_PRED2(near, frame.pixelColor(120, 150), kBlue) << describe(frame.pixelColor(120, 150));
    EXPECT_PRED2(near, frame.pixelColor(280, 150), kOrange) << describe(frame.pixelColor(280, 150));
}

TEST_F(RemoteImageEndToEnd, AFailedFetchOrBytesThatAreNoImageShowTheFailureImage) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    struct Case {
        const char* name;
        QString address;
        LoadState state;
    };
    const std::vector<Case> cases{
        {"the backend fails", origin + "/images/sample.png?orvelFault=status=503", LoadState::failure},
        {"the connection drops", origin + "/images/sample.png?orvelFault=drop", LoadState::failure},
        {"nobody listens", QStringLiteral("https://127.0.0.1:%1/images/sample.png").arg(refusedPort),
         LoadState::failure},
        {"a web page", origin + "/pages/terms", LoadState::success},
        {"a damaged picture", origin + "/images/sample.png?orvelFault=malformed", LoadState::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = show(c.address);
        EXPECT_EQ(host->loader()->stateValue(), c.state);
        EXPECT_PRED2(near, host->centre(), kRed) << describe(host->centre());
    }
}

} // namespace
