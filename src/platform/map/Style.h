#pragma once

#include "ClusterIndex.h"
#include "Expression.h"
#include "Feature.h"
#include "platform/foundation/Result.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QUrl>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel::map {

using MapResult = Result<Unit, QString>; // failures carry a readable description

enum class LayerType { Background, Fill, Line, Circle, Symbol, LocationIndicator };
std::optional<LayerType> layerTypeFromRaw(const QString& raw);
QString toRaw(LayerType type);

// One style layer: its kind, source, filter, zoom range and properties (layout and paint alike,
// keyed by their style-format names). Properties are expressions; constants are literal ones.
struct Layer {
    QString id;
    LayerType type = LayerType::Background;
    QString source;
    std::optional<Expression> filter;
    double minZoom = 0;
    double maxZoom = 24;
    bool visible = true;
    std::map<QString, Expression> properties;
    std::map<QString, QJsonValue> rawProperties; // as given, for reading back

    // Parses a layer object of the style format ({"id", "type", "source", "filter", "layout", "paint", ...}).
    static Result<Layer, QString> fromJson(const QJsonObject& json);
    // Sets one property (or "visibility"); the layer is unchanged on failure.
    MapResult setProperty(const QString& name, const QJsonValue& value);
    QJsonValue property(const QString& name) const;

    bool visibleAtZoom(double zoom) const { return visible && zoom >= minZoom && zoom < maxZoom; }
    bool passesFilter(const Feature& feature, double zoom) const;

    // Typed reads with the property's default when absent or of the wrong type.
    Result<QJsonValue, QString> evaluate(const QString& name, const Feature* feature, double zoom) const;
    double number(const QString& name, const Feature* feature, double zoom) const;
    QColor color(const QString& name, const Feature* feature, double zoom) const;
    QString string(const QString& name, const Feature* feature, double zoom) const;
    bool boolean(const QString& name, const Feature* feature, double zoom) const;
    std::vector<double> numbers(const QString& name, const Feature* feature, double zoom) const;
};

// Default value of a property in the style format, null when unknown.
QJsonValue propertyDefault(const QString& name);

struct GeoJsonSourceOptions {
    bool cluster = false;
    double clusterRadius = 50;
    int clusterMaxZoom = 14;
    std::vector<ClusterProperty> clusterProperties;

    // Reads "cluster", "clusterRadius", "clusterMaxZoom" and "clusterProperties" of a source object.
    static Result<GeoJsonSourceOptions, QString> fromJson(const QJsonObject& json);
};

// The features of a source, read as one list. They lie in blocks that copies share, so a line that
// grows at its end is kept in pieces and each new version is made from its last piece alone.
class SourceFeatures {
public:
    SourceFeatures() = default;
    SourceFeatures(FeatureList features); // NOLINT: one block, as any list of features

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Feature& operator[](std::size_t index) const;
    const Feature& back() const { return m_blocks.back()->back(); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Feature;
        using difference_type = std::ptrdiff_t;
        using pointer = const Feature*;
        using reference = const Feature&;
        const_iterator(const SourceFeatures* owner, std::size_t block, std::size_t index)
            : m_owner(owner), m_block(block), m_index(index) {}
        reference operator*() const { return (*m_owner->m_blocks[m_block])[m_index]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_block == b.m_block && a.m_index == b.m_index;
        }

    private:
        const SourceFeatures* m_owner;
        std::size_t m_block;
        std::size_t m_index;
    };
    const_iterator begin() const;
    const_iterator end() const { return {this, m_blocks.size(), 0}; }

    // A copy without its last `drop` blocks and with `blocks` after them; the others are shared.
    SourceFeatures replacingLast(std::size_t drop, std::vector<FeatureList> blocks) const;
    std::size_t blockCount() const { return m_blocks.size(); }
    const FeatureList& block(std::size_t index) const { return *m_blocks[index]; }

private:
    void add(FeatureList block);
    std::vector<std::shared_ptr<const FeatureList>> m_blocks; // none empty
    std::vector<std::size_t> m_ends;                          // each block's end in the whole list
    std::size_t m_size = 0;
};

// A GeoJSON source's data, immutable once built so renderers on other threads can hold it.
struct SourceData {
    SourceFeatures features;
    std::shared_ptr<const ClusterIndex> clusters; // set for clustered sources
    std::vector<std::uint32_t> unclusteredShapes; // non-point features of a clustered source
    static std::shared_ptr<const SourceData> build(FeatureList features, const GeoJsonSourceOptions& options);
};

struct Source {
    QString id;
    GeoJsonSourceOptions options;
    std::shared_ptr<const SourceData> data;
    QUrl dataUrl; // when the data is loaded from a URL
};

struct LayerPosition {
    enum class Kind { Top, Above, Below, Index };
    Kind kind = Kind::Top;
    QString id;
    int index = 0;
    static LayerPosition top() { return {}; }
    static LayerPosition above(QString id) { return {Kind::Above, std::move(id), 0}; }
    static LayerPosition below(QString id) { return {Kind::Below, std::move(id), 0}; }
    static LayerPosition at(int index) { return {Kind::Index, {}, index}; }
};

struct StyleImage {
    QImage image; // premultiplied ARGB32
    bool sdf = false;
    double pixelRatio = 1;
};

// What renderers need of a style, held by value so a worker can draw it while the style changes.
struct StyleSnapshot {
    std::vector<std::shared_ptr<const Layer>> layers; // bottom to top
    std::map<QString, std::shared_ptr<const Source>> sources;
    std::map<QString, std::shared_ptr<const StyleImage>> images;
    quint64 revision = 0;
};

// The loaded style and its runtime API. Every mutation either succeeds or leaves the style as it
// was and says why.
class Style {
public:
    Style() = default;

    // Parses a style document. Layers or sources that are malformed are skipped and listed in
    // `warnings`; a document that is not a style at all is an error.
    struct Parsed;
    static Result<Parsed, QString> parse(const QByteArray& json, const QUrl& baseUrl = {});

    QUrl uri() const { return m_uri; }
    QString uriText() const { return m_uri.toString(); }
    QString name() const { return m_name; }

    bool sourceExists(const QString& id) const { return m_sources.count(id) > 0; }
    MapResult addSource(const QString& id, FeatureList features, const GeoJsonSourceOptions& options = {});
    // Adds a source given as a style-format source object ("type": "geojson", "data", cluster options).
    MapResult addSource(const QString& id, const QJsonObject& json);
    MapResult updateGeoJsonSource(const QString& id, FeatureList features);
    MapResult updateGeoJsonSource(const QString& id, const QJsonValue& geojson);
    // A line that grows at its end, drawn from a source holding only that line: drops its last
    // `dropCount` points and appends `points`. The line is kept as pieces of at most
    // kLinePiecePoints points, each a feature that begins where the one before ends; only the last
    // piece is made anew, so the cost follows the change, not the line's length. Fails, changing
    // nothing, when the source holds anything else, when the drop reaches past the last piece, or
    // when the line would keep fewer than two points.
    MapResult extendGeoJsonLine(const QString& id, std::size_t dropCount, const std::vector<LatLng>& points);
    static constexpr std::size_t kLinePiecePoints = 256;
    MapResult removeSource(const QString& id);
    std::shared_ptr<const Source> source(const QString& id) const;
    QStringList sourceIds() const;

    bool layerExists(const QString& id) const { return indexOf(id) >= 0; }
    MapResult addLayer(Layer layer, const LayerPosition& position = LayerPosition::top());
    MapResult addLayer(const QJsonObject& json, const LayerPosition& position = LayerPosition::top());
    MapResult removeLayer(const QString& id);
    MapResult moveLayer(const QString& id, const LayerPosition& position);
    MapResult moveLayerToTop(const QString& id) { return moveLayer(id, LayerPosition::top()); }
    QStringList allLayerIdentifiers() const; // bottom to top
    std::shared_ptr<const Layer> layer(const QString& id) const;
    MapResult setLayerProperty(const QString& layerId, const QString& name, const QJsonValue& value);
    Result<QJsonValue, QString> layerProperty(const QString& layerId, const QString& name) const;
    MapResult setLayerVisibility(const QString& layerId, bool visible);
    Result<bool, QString> layerVisibility(const QString& layerId) const;

    // Registering an existing name replaces the image.
    MapResult addImage(const QString& id, const QImage& image, bool sdf = false, double pixelRatio = 1);
    MapResult removeImage(const QString& id);
    bool imageExists(const QString& id) const { return m_images.count(id) > 0; }

    StyleSnapshot snapshot() const;
    quint64 revision() const { return m_revision; }
    // Called after every change (the map redraws and drops cached tiles).
    void setChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

    // Sources whose data is still to be fetched from a URL (after parse).
    std::vector<std::pair<QString, QUrl>> pendingSourceUrls() const;
    std::vector<std::pair<QString, QUrl>> pendingImageUrls() const { return m_pendingImages; }

private:
    friend struct Parsed;
    int indexOf(const QString& id) const;
    Result<int, QString> insertionIndex(const LayerPosition& position) const;
    void changed();

    QUrl m_uri;
    QString m_name;
    std::vector<std::shared_ptr<const Layer>> m_layers;
    std::map<QString, std::shared_ptr<const Source>> m_sources;
    std::map<QString, std::shared_ptr<const StyleImage>> m_images;
    std::vector<std::pair<QString, QUrl>> m_pendingImages;
    static quint64 nextRevision();

    quint64 m_revision = nextRevision();
    std::function<void()> m_onChange;
};

struct Style::Parsed {
    std::unique_ptr<Style> style;
    QStringList warnings;
};

} // namespace orvel::map
