// The map view's style: loading it and the sources and images it names, by file or network.
#include "MapView.h"

#include "StylePrefetch.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>

namespace orvel::map {

void MapView::post(std::function<void()> work) {
    const quint64 id = m_nextPostId++;
    std::weak_ptr<int> alive = m_alive;
    m_posted[id] = m_scheduler->schedule([this, alive, id, work = std::move(work)] {
        if (alive.expired())
            return;
        m_posted.erase(id);
        work();
    });
}

void MapView::fetch(const QUrl& url, std::function<void(Result<QByteArray, QString>)> done) {
    using R = Result<QByteArray, QString>;
    const QString scheme = url.scheme().toLower();
    std::weak_ptr<int> alive = m_alive;
    if (scheme == QLatin1String("file") || scheme == QLatin1String("qrc")) {
        const QString path =
            scheme == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
        QFile file(path);
        R result =
            file.open(QIODevice::ReadOnly)
                ? R::success(file.readAll())
                : R::failure(QStringLiteral("Could not read %1: %2").arg(url.toString(), file.errorString()));
        // Answers always come on a later turn, as network ones do.
        post([done = std::move(done), result = std::move(result)] { done(result); });
        return;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        loadAddress(*m_network, url, this, std::move(done));
        return;
    }
    post([url, done = std::move(done)] {
        done(R::failure(QStringLiteral("Unsupported URL scheme in %1").arg(url.toString())));
    });
}

void MapView::loadStyleUri(const QUrl& uri) {
    m_styleUri = uri;
    Q_EMIT styleUriChanged();
    const quint64 generation = ++m_loadGeneration;
    m_loadingStyle = true;
    auto apply = [this, generation, uri](Loaded bytes) {
        if (generation != m_loadGeneration)
            return; // a newer load replaced this one
        if (!bytes) {
            m_loadingStyle = false;
            fail(bytes.error());
            return;
        }
        auto parsed = Style::parse(bytes.value(), uri);
        if (!parsed) {
            m_loadingStyle = false;
            fail(QStringLiteral("Style %1: %2").arg(uri.toString(), parsed.error()));
            return;
        }
        for (const QString& warning : parsed.value().warnings)
            warn(QStringLiteral("Style %1: %2").arg(uri.toString(), warning));
        applyParsedStyle(std::move(parsed).value().style, true);
    };
    // The style may have been loaded ahead of this view (at start-up); one that could not be
    // loaded then is asked for again now. One in already is applied on the next turn, before the
    // window's next frame, when the view knows where the traveller is already; otherwise a turn
    // later still, so that what the view's owner set going when it asked (a first location fix)
    // comes first, as it does before a fetched answer.
    const bool ahead = StylePrefetch::takeStyle(uri, this, [this, uri, apply](Loaded bytes) {
        if (bytes && m_location.latestLocation())
            apply(std::move(bytes));
        else if (bytes)
            post([apply, bytes = std::move(bytes)]() mutable { apply(std::move(bytes)); });
        else
            fetch(uri, apply);
    });
    if (!ahead)
        fetch(uri, std::move(apply));
}

void MapView::loadStyleJson(const QByteArray& json, const QUrl& baseUrl) {
    ++m_loadGeneration;
    auto parsed = Style::parse(json, baseUrl);
    if (!parsed) {
        fail(parsed.error());
        return;
    }
    if (baseUrl != m_styleUri) {
        m_styleUri = baseUrl;
        Q_EMIT styleUriChanged();
    }
    for (const QString& warning : parsed.value().warnings)
        warn(warning);
    m_loadingStyle = true;
    applyParsedStyle(std::move(parsed).value().style, false);
}

void MapView::applyParsedStyle(std::unique_ptr<Style> style, bool answered) {
    // A new style drops every source, layer and image added at run time; annotation managers put
    // theirs back, in the order they were made.
    m_style = std::move(style);
    m_style->setChangeHandler([this] {
        m_frameDirty = true;
        update();
    });
    for (const QString& id : m_annotationOrder)
        if (auto it = m_annotationManagers.find(id); it != m_annotationManagers.end())
            it->second->install(m_style.get());
    m_renderer.clearTileCache();
    m_frameDirty = true;
    update();
    fire(MapEvent::StyleDataLoaded);

    const quint64 generation = m_loadGeneration;
    const auto sources = m_style->pendingSourceUrls();
    const auto images = m_style->pendingImageUrls();
    m_pendingLoads = static_cast<int>(sources.size() + images.size()) + 1;
    for (const auto& [id, url] : sources) {
        auto apply = [this, generation, id = id](SourceLoaded loaded) {
            if (generation != m_loadGeneration)
                return;
            if (!loaded) {
                fail(loaded.error());
            } else if (auto& decoded = loaded.value(); !decoded) {
                fail(QStringLiteral("Source \"%1\": %2").arg(id, decoded.error()));
            } else {
                for (const QString& skipped : decoded.value().skipped)
                    warn(QStringLiteral("Source \"%1\": %2").arg(id, skipped));
                (void)m_style->updateGeoJsonSource(id, std::move(decoded).value().features);
            }
            finishLoadStep();
        };
        auto load = [this, url = url, apply] {
            fetch(url, [apply](Loaded bytes) { apply(decodeSource(std::move(bytes))); });
        };
        // Data loaded ahead of this view comes decoded already; data that could not be loaded then
        // is asked for again now.
        const bool ahead = StylePrefetch::takeSource(url, this, [apply, load](SourceLoaded loaded) {
            if (loaded)
                apply(std::move(loaded));
            else
                load();
        });
        if (!ahead)
            load();
    }
    for (const auto& [name, url] : images) {
        fetch(url, [this, generation, name = name](Result<QByteArray, QString> bytes) {
            if (generation != m_loadGeneration)
                return;
            QImage image;
            if (!bytes)
                warn(bytes.error());
            else if (!image.loadFromData(bytes.value()))
                warn(QStringLiteral("Image \"%1\" could not be decoded").arg(name));
            else
                (void)m_style->addImage(name, image);
            finishLoadStep();
        });
    }
    // Data given with the style (loaded ahead) is drawn in the frame that follows this turn: when
    // it is all in, the map is loaded before that frame.
    if (answered && generation == m_loadGeneration)
        finishLoadStep();
    else
        post([this, generation] {
            if (generation == m_loadGeneration)
                finishLoadStep();
        });
}

void MapView::finishLoadStep() {
    if (--m_pendingLoads > 0)
        return;
    m_loadingStyle = false;
    fire(MapEvent::MapLoaded);
    scheduleIdle();
}

} // namespace orvel::map
