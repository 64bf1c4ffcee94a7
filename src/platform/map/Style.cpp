/*
 * Holds a map style in memory: parses style JSON into sources, layers and images, edits them at
 * run time and evaluates layer properties for drawing. Entries are held by shared pointer and not
 * altered in place: an edit changes a copy, or builds a new entry, and swaps the pointer, so a
 * snapshot taken earlier keeps what it saw. Successful edits go through changed(), which takes a
 * new revision and tells the change handler. A failed edit returns a message and leaves the style
 * as it was.
 */
#include "Style.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace orvel::map {

// Revisions are unique across every style, so a renderer never mistakes a new style for an old one.
quint64 Style::nextRevision() {
    // The increment comes first, so revisions start at 1. The counter is atomic, so styles built
    // on different threads still get distinct numbers.
    static std::atomic<quint64> counter{0};
    return ++counter;
}

namespace {
const QString kVisibility = QStringLiteral("visibility");

MapResult success() {
    return MapResult::success(Unit{});
}
MapResult failure(QString message) {
    return MapResult::failure(std::move(message));
}

// The one layer type a property belongs to, and the value used when the property is unset or
// evaluates to something unusable.
struct PropertyRule {
    LayerType type;
    QJsonValue defaultValue;
};

// Keyed by name alone, so a name can belong to one layer type only, and layout and paint
// properties share the table. A property missing here is refused by Layer::setProperty. The table
// is built on first use and not changed afterwards.
const std::map<QString, PropertyRule>& propertyRules() {
    static const std::map<QString, PropertyRule> rules = [] {
        std::map<QString, PropertyRule> m;
        auto add = [&m](LayerType t, const char* name, QJsonValue v) {
            m[QString::fromLatin1(name)] = {t, std::move(v)};
        };
        add(LayerType::Background, "background-color", QStringLiteral("#000000"));
        add(LayerType::Background, "background-opacity", 1.0);
        add(LayerType::Fill, "fill-color", QStringLiteral("#000000"));
        add(LayerType::Fill, "fill-opacity", 1.0);
        // A null default means there is no value to fall back to: color() then returns an invalid
        // colour, and numbers() an empty list for "line-dasharray".
        add(LayerType::Fill, "fill-outline-color", QJsonValue());
        add(LayerType::Line, "line-color", QStringLiteral("#000000"));
        add(LayerType::Line, "line-width", 1.0);
        add(LayerType::Line, "line-opacity", 1.0);
        add(LayerType::Line, "line-cap", QStringLiteral("butt"));
        add(LayerType::Line, "line-join", QStringLiteral("miter"));
        add(LayerType::Line, "line-dasharray", QJsonValue());
        add(LayerType::Circle, "circle-radius", 5.0);
        add(LayerType::Circle, "circle-color", QStringLiteral("#000000"));
        add(LayerType::Circle, "circle-opacity", 1.0);
        add(LayerType::Circle, "circle-stroke-width", 0.0);
        add(LayerType::Circle, "circle-stroke-color", QStringLiteral("#000000"));
        add(LayerType::Circle, "circle-stroke-opacity", 1.0);
        add(LayerType::Symbol, "symbol-placement", QStringLiteral("point"));
        add(LayerType::Symbol, "symbol-spacing", 250.0);
        add(LayerType::Symbol, "icon-image", QString());
        add(LayerType::Symbol, "icon-size", 1.0);
        add(LayerType::Symbol, "icon-anchor", QStringLiteral("center"));
        add(LayerType::Symbol, "icon-offset", QJsonArray{0, 0});
        add(LayerType::Symbol, "icon-opacity", 1.0);
        add(LayerType::Symbol, "icon-allow-overlap", false);
        add(LayerType::Symbol, "icon-ignore-placement", false);
        add(LayerType::Symbol, "icon-optional", false);
        add(LayerType::Symbol, "text-field", QString());
        add(LayerType::Symbol, "text-font", QJsonArray{QStringLiteral("Inter Regular")});
        add(LayerType::Symbol, "text-size", 16.0);
        add(LayerType::Symbol, "text-color", QStringLiteral("#000000"));
        add(LayerType::Symbol, "text-opacity", 1.0);
        add(LayerType::Symbol, "text-offset", QJsonArray{0, 0});
        add(LayerType::Symbol, "text-anchor", QStringLiteral("center"));
        add(LayerType::Symbol, "text-allow-overlap", false);
        add(LayerType::Symbol, "text-ignore-placement", false);
        add(LayerType::Symbol, "text-optional", false);
        add(LayerType::Symbol, "text-padding", 2.0);
        add(LayerType::Symbol, "text-max-angle", 45.0);
        add(LayerType::Symbol, "text-keep-upright", true);
        add(LayerType::Symbol, "text-halo-color", QStringLiteral("rgba(0,0,0,0)"));
        add(LayerType::Symbol, "text-halo-width", 0.0);
        add(LayerType::Symbol, "text-halo-blur", 0.0);
        add(LayerType::LocationIndicator, "location", QJsonArray{0, 0, 0});
        add(LayerType::LocationIndicator, "bearing", 0.0);
        add(LayerType::LocationIndicator, "bearing-image", QString());
        add(LayerType::LocationIndicator, "bearing-image-size", 1.0);
        return m;
    }();
    return rules;
}

// A JSON document holds an array or an object, not a bare number, so the number is written inside
// an array and the brackets are cut off: 2.5 becomes "[2.5]", then "2.5]", then "2.5".
QString numberText(double v) {
    const QJsonValue asJson(v);
    return QString::fromUtf8(QJsonDocument(QJsonArray{asJson}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}
} // namespace

// The match is exact, case included. The names must stay in step with toRaw below, so that a type
// survives the way there and back.
std::optional<LayerType> layerTypeFromRaw(const QString& raw) {
    static const std::map<QString, LayerType> types = {
        {QStringLiteral("background"), LayerType::Background},
        {QStringLiteral("fill"), LayerType::Fill},
        {QStringLiteral("line"), LayerType::Line},
        {QStringLiteral("circle"), LayerType::Circle},
        {QStringLiteral("symbol"), LayerType::Symbol},
        {QStringLiteral("location-indicator"), LayerType::LocationIndicator},
    };
    const auto it = types.find(raw);
    if (it == types.end())
        return std::nullopt;
    return it->second;
}

QString toRaw(LayerType type) {
    switch (type) {
    case LayerType::Background:
        return QStringLiteral("background");
    case LayerType::Fill:
        return QStringLiteral("fill");
    case LayerType::Line:
        return QStringLiteral("line");
    case LayerType::Circle:
        return QStringLiteral("circle");
    case LayerType::Symbol:
        return QStringLiteral("symbol");
    case LayerType::LocationIndicator:
        return QStringLiteral("location-indicator");
    }
    // Every listed type returns above, so only a value outside the enumeration gets here.
    return {};
}

// An unknown name gives null, which the typed readers below turn into 0, false or an empty string.
QJsonValue propertyDefault(const QString& name) {
    const auto it = propertyRules().find(name);
    return it == propertyRules().end() ? QJsonValue() : it->second.defaultValue;
}

// ---------------------------------------------------------------------------------------------- Layer

Result<Layer, QString> Layer::fromJson(const QJsonObject& json) {
    using R = Result<Layer, QString>;
    // The first fault refuses the whole layer, so a caller never gets one with some of its
    // properties missing.
    Layer layer;
    layer.id = json.value(QLatin1String("id")).toString();
    if (layer.id.isEmpty())
        return R::failure(QStringLiteral("A layer needs a non-empty \"id\""));
    const auto type = layerTypeFromRaw(json.value(QLatin1String("type")).toString());
    if (!type)
        return R::failure(QStringLiteral("Layer \"%1\" has an unsupported type \"%2\"")
                              .arg(layer.id, json.value(QLatin1String("type")).toString()));
    // Set before the properties are read, because setProperty checks each name against the layer's
    // type.
    layer.type = *type;
    layer.source = json.value(QLatin1String("source")).toString();
    // Background and location indicator layers draw no features, so they alone may go without a
    // source.
    if (layer.type != LayerType::Background && layer.type != LayerType::LocationIndicator &&
        layer.source.isEmpty())
        return R::failure(QStringLiteral("Layer \"%1\" needs a \"source\"").arg(layer.id));
    if (json.contains(QLatin1String("filter"))) {
        auto filter = Expression::parse(json.value(QLatin1String("filter")));
        if (!filter)
            return R::failure(QStringLiteral("Layer \"%1\" filter: %2").arg(layer.id, filter.error()));
        layer.filter = std::move(filter).value();
    }
    const QJsonValue minZoom = json.value(QLatin1String("minzoom")),
                     maxZoom = json.value(QLatin1String("maxzoom"));
    // A zoom limit that is missing, not a number or not finite is passed over, and the layer keeps
    // its initial limit.
    if (minZoom.isDouble() && std::isfinite(minZoom.toDouble()))
        layer.minZoom = minZoom.toDouble();
    if (maxZoom.isDouble() && std::isfinite(maxZoom.toDouble()))
        layer.maxZoom = maxZoom.toDouble();
    // Both groups feed the same property map, and a name is not checked against the group it came
    // in: "line-width" is accepted under "layout" too.
    for (const char* group : {"layout", "paint"}) {
        const QJsonValue v = json.value(QLatin1String(group));
        if (v.isUndefined() || v.isNull())
            continue;
        if (!v.isObject())
            return R::failure(
                QStringLiteral("Layer \"%1\" %2 must be an object").arg(layer.id, QLatin1String(group)));
        const QJsonObject props = v.toObject();
        for (auto it = props.begin(); it != props.end(); ++it) {
            auto set = layer.setProperty(it.key(), it.value());
            if (!set)
                return R::failure(QStringLiteral("Layer \"%1\": %2").arg(layer.id, set.error()));
        }
    }
    return R::success(std::move(layer));
}

// Used both while parsing a layer and for edits at run time. On failure the layer keeps the value
// it had, since nothing is stored until the new value has parsed.
MapResult Layer::setProperty(const QString& name, const QJsonValue& value) {
    if (name == kVisibility) {
        // Visibility is a plain flag, not an expression, and every layer type has it, so it is
        // handled before the table is asked. A value that is not a string reads as an empty one
        // and is refused, unless it is null.
        const QString v = value.toString();
        if (value.isNull() || value.isUndefined() || v == QLatin1String("visible"))
            visible = true;
        else if (v == QLatin1String("none"))
            visible = false;
        else
            return failure(QStringLiteral("\"visibility\" must be \"visible\" or \"none\""));
        return success();
    }
    const auto rule = propertyRules().find(name);
    if (rule == propertyRules().end() || rule->second.type != type)
        return failure(QStringLiteral("\"%1\" is not a property of %2 layers").arg(name, toRaw(type)));
    // Null takes the property back to its default. Both maps are cleared together, as they must
    // hold the same names.
    if (value.isNull() || value.isUndefined()) {
        properties.erase(name);
        rawProperties.erase(name);
        return success();
    }
    auto expression = Expression::parse(value);
    if (!expression)
        return failure(QStringLiteral("\"%1\": %2").arg(name, expression.error()));
    // Two forms are kept: the parsed expression for evaluate(), and the JSON as given, for
    // property() to hand back.
    properties[name] = std::move(expression).value();
    rawProperties[name] = value;
    return success();
}

// Returns the value as it was set, so an expression comes back as its JSON and not as a result. An
// unset property gives its default.
QJsonValue Layer::property(const QString& name) const {
    if (name == kVisibility)
        return visible ? QStringLiteral("visible") : QStringLiteral("none");
    const auto it = rawProperties.find(name);
    return it != rawProperties.end() ? it->second : propertyDefault(name);
}

bool Layer::passesFilter(const Feature& feature, double zoom) const {
    if (!filter)
        return true;
    // Only a boolean true lets a feature through. An expression that fails, or gives another type
    // such as the number 1, hides the feature.
    auto v = filter->evaluate({&feature.properties, zoom});
    return v && v.value().isBool() && v.value().toBool();
}

// Unset properties answer with their default without evaluating anything. Without a feature the
// expression is given no properties, only the zoom. The typed readers below all go through here.
Result<QJsonValue, QString> Layer::evaluate(const QString& name, const Feature* feature, double zoom) const {
    const auto it = properties.find(name);
    if (it == properties.end())
        return Result<QJsonValue, QString>::success(propertyDefault(name));
    return it->second.evaluate({feature ? &feature->properties : nullptr, zoom});
}

// An error, another type or a number that is not finite gives the default: a "line-width" that
// evaluates to "wide" draws at 1.
double Layer::number(const QString& name, const Feature* feature, double zoom) const {
    auto v = evaluate(name, feature, zoom);
    if (v && v.value().isDouble() && std::isfinite(v.value().toDouble()))
        return v.value().toDouble();
    return propertyDefault(name).toDouble();
}

// Tries the evaluated value, then the default. A string that is not a colour counts as unusable,
// just like a failed evaluation.
QColor Layer::color(const QString& name, const Feature* feature, double zoom) const {
    auto v = evaluate(name, feature, zoom);
    if (v && v.value().isString())
        if (auto c = parseColor(v.value().toString()))
            return QColor::fromRgba(*c);
    const QJsonValue fallback = propertyDefault(name);
    if (auto c = parseColor(fallback.toString()))
        return QColor::fromRgba(*c);
    return QColor(); // invalid: "no colour" (fill-outline-color falls back to the fill colour)
}

// Converts more freely than the other readers, so a label can show a numeric or boolean feature
// property directly.
QString Layer::string(const QString& name, const Feature* feature, double zoom) const {
    auto v = evaluate(name, feature, zoom);
    if (v) {
        const QJsonValue& x = v.value();
        if (x.isString())
            return x.toString();
        if (x.isDouble())
            return numberText(x.toDouble());
        if (x.isBool())
            return x.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (x.isArray() && !x.toArray().isEmpty() && x.toArray().first().isString())
            return x.toArray().first().toString(); // a font stack: its first font
    }
    // Reached on an error, null, an object, or an array that does not start with a string. An
    // array default is read like an array value: "text-font" gives "Inter Regular".
    const QJsonValue fallback = propertyDefault(name);
    if (fallback.isArray())
        return fallback.toArray().first().toString();
    return fallback.toString();
}

bool Layer::boolean(const QString& name, const Feature* feature, double zoom) const {
    auto v = evaluate(name, feature, zoom);
    if (v && v.value().isBool())
        return v.value().toBool();
    return propertyDefault(name).toBool();
}

// All or nothing: one element that is not a finite number rejects the whole list, so [4, "x"]
// gives the default and not [4]. The length is left as it is, so [3] comes back with one number.
std::vector<double> Layer::numbers(const QString& name, const Feature* feature, double zoom) const {
    auto read = [](const QJsonValue& x) -> std::optional<std::vector<double>> {
        if (!x.isArray())
            return std::nullopt;
        std::vector<double> out;
        for (const QJsonValue& e : x.toArray()) {
            if (!e.isDouble() || !std::isfinite(e.toDouble()))
                return std::nullopt;
            out.push_back(e.toDouble());
        }
        return out;
    };
    auto v = evaluate(name, feature, zoom);
    if (v)
        if (auto out = read(v.value()))
            return *out;
    // The default goes through the same check, so a null one ends as an empty list.
    return read(propertyDefault(name)).value_or(std::vector<double>{});
}

// ------------------------------------------------------------------------------------------- Sources

Result<GeoJsonSourceOptions, QString> GeoJsonSourceOptions::fromJson(const QJsonObject& json) {
    using R = Result<GeoJsonSourceOptions, QString>;
    // Numbers that cannot be used leave the initial option in place, but a malformed cluster
    // property refuses the whole source.
    GeoJsonSourceOptions o;
    o.cluster = json.value(QLatin1String("cluster")).toBool(false);
    const QJsonValue radius = json.value(QLatin1String("clusterRadius"));
    if (radius.isDouble() && std::isfinite(radius.toDouble()) && radius.toDouble() >= 0)
        o.clusterRadius = radius.toDouble();
    const QJsonValue maxZoom = json.value(QLatin1String("clusterMaxZoom"));
    // Clamped before the cast, because casting a double that does not fit an int is undefined. 30
    // becomes 24, -1 becomes 0 and 12.7 is cut to 12.
    if (maxZoom.isDouble() && std::isfinite(maxZoom.toDouble()))
        o.clusterMaxZoom = static_cast<int>(std::clamp(maxZoom.toDouble(), 0.0, 24.0));
    const QJsonObject props = json.value(QLatin1String("clusterProperties")).toObject();
    for (auto it = props.begin(); it != props.end(); ++it) {
        // "name": [operator, map expression]
        const QJsonArray def = it.value().toArray();
        // A value that is not an array reads as an empty one. The test keeps first() from being
        // called on it, and the size check below then refuses it.
        const QString op = def.isEmpty() ? QString() : def.first().toString();
        if (def.size() != 2 || (op != QLatin1String("min") && op != QLatin1String("max")))
            return R::failure(
                QStringLiteral("Cluster property \"%1\" must be [\"min\" | \"max\", expression]")
                    .arg(it.key()));
        auto map = Expression::parse(def.at(1));
        if (!map)
            return R::failure(QStringLiteral("Cluster property \"%1\": %2").arg(it.key(), map.error()));
        // The operator is known to be "min" or "max" by now, so whatever is not "min" is "max".
        o.clusterProperties.push_back(
            {it.key(),
             op == QLatin1String("min") ? ClusterProperty::Reduce::Min : ClusterProperty::Reduce::Max,
             std::move(map).value()});
    }
    return R::success(std::move(o));
}

// Makes the data a source draws from. It is built anew for each change of features, because the
// cluster index is made for one particular list.
std::shared_ptr<const SourceData> SourceData::build(FeatureList features,
                                                    const GeoJsonSourceOptions& options) {
    auto data = std::make_shared<SourceData>();
    if (options.cluster) {
        ClusterOptions co;
        co.radius = options.clusterRadius;
        co.maxZoom = options.clusterMaxZoom;
        co.properties = options.clusterProperties;
        // The index is built while `features` is still whole; the list is moved away at the end of
        // this function.
        data->clusters = std::make_shared<const ClusterIndex>(features, std::move(co));
        // Only points can be clustered, so the positions of the other shapes are noted to be drawn
        // as they are. With a line between two points the list is {1}. The positions stay valid
        // because the features are stored in the same order.
        for (std::size_t i = 0; i < features.size(); ++i)
            if (features[i].geometry.type != GeometryType::Point)
                data->unclusteredShapes.push_back(static_cast<std::uint32_t>(i));
    }
    data->features = SourceFeatures(std::move(features));
    return data;
}

// ------------------------------------------------------------------------------------ SourceFeatures

SourceFeatures::SourceFeatures(FeatureList features) {
    add(std::move(features));
}

// Every block goes through here, and empty ones are dropped: the iterator relies on each block
// having a first feature. m_ends holds running totals, so blocks of 3 and 2 features give {3, 5}.
// Blocks are const and shared, so copies of this list do not copy features.
void SourceFeatures::add(FeatureList block) {
    if (block.empty())
        return;
    m_size += block.size();
    m_ends.push_back(m_size);
    m_blocks.push_back(std::make_shared<const FeatureList>(std::move(block)));
}

// `index` must be below the total size; it is not checked here.
const Feature& SourceFeatures::operator[](std::size_t index) const {
    if (m_blocks.size() == 1)
        return (*m_blocks.front())[index];
    // Finds the first block whose end lies beyond the index. With ends {3, 5}, index 2 falls in
    // block 0, while index 3 is past the first end and becomes element 0 of block 1.
    const std::size_t b = static_cast<std::size_t>(
        std::upper_bound(m_ends.begin(), m_ends.end(), index) - m_ends.begin());
    const std::size_t start = b == 0 ? 0 : m_ends[b - 1];
    return (*m_blocks[b])[index - start];
}

SourceFeatures::const_iterator SourceFeatures::begin() const {
    return {this, 0, 0};
}

// Steps to the next block as soon as the current one is used up, so the position after the last
// feature is the block count with index 0.
SourceFeatures::const_iterator& SourceFeatures::const_iterator::operator++() {
    if (++m_index == m_owner->m_blocks[m_block]->size()) {
        ++m_block;
        m_index = 0;
    }
    return *this;
}

// Returns a list without its last `drop` blocks and with new ones at the end, leaving this one as
// it is. The kept blocks are shared, so the cost grows with the number of blocks and not of
// features.
SourceFeatures SourceFeatures::replacingLast(std::size_t drop, std::vector<FeatureList> blocks) const {
    SourceFeatures copy;
    // Dropping more blocks than there are keeps none, instead of wrapping below zero.
    const std::size_t kept = m_blocks.size() - std::min(drop, m_blocks.size());
    copy.m_blocks.assign(m_blocks.begin(), m_blocks.begin() + static_cast<std::ptrdiff_t>(kept));
    // The ends count from the start of the list, so those of the kept blocks still hold. From ends
    // {3, 5, 6}, dropping one block keeps {3, 5} and a size of 5.
    copy.m_ends.assign(m_ends.begin(), m_ends.begin() + static_cast<std::ptrdiff_t>(kept));
    copy.m_size = kept == 0 ? 0 : m_ends[kept - 1];
    for (FeatureList& block : blocks)
        copy.add(std::move(block));
    return copy;
}

// --------------------------------------------------------------------------------------------- Style

Result<Style::Parsed, QString> Style::parse(const QByteArray& bytes, const QUrl& baseUrl) {
    using R = Result<Parsed, QString>;
    // Bad JSON, a wrong version or a missing layer list refuses the style. After those checks a
    // fault costs only the entry it is in and is reported as a warning.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return R::failure(QStringLiteral("The style is not valid JSON: %1 at offset %2")
                              .arg(error.errorString())
                              .arg(error.offset));
    if (!doc.isObject())
        return R::failure(QStringLiteral("The style must be a JSON object"));
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isDouble() || version.toDouble() != 8)
        return R::failure(QStringLiteral("The style must declare \"version\": 8"));
    if (!root.value(QLatin1String("layers")).isArray())
        return R::failure(QStringLiteral("The style has no \"layers\" list"));

    Parsed parsed;
    parsed.style = std::make_unique<Style>();
    Style& style = *parsed.style;
    style.m_uri = baseUrl;
    style.m_name = root.value(QLatin1String("name")).toString();

    // Sources come before layers, since addLayer refuses a layer whose source is not there yet. A
    // missing "sources" reads as an empty object.
    const QJsonObject sources = root.value(QLatin1String("sources")).toObject();
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        if (auto added = style.addSource(it.key(), it.value().toObject()); !added)
            parsed.warnings.append(added.error());
    }
    // A source given by URL is fetched after parsing; resolve it against the style's own location.
    for (auto& [id, source] : style.m_sources) {
        // Without a base URL there is nothing to resolve against, and a relative address stays as
        // written. With a base ending in "styles/day.json", "roads.geojson" becomes
        // "styles/roads.geojson".
        if (source->dataUrl.isEmpty() || !source->dataUrl.isRelative() || baseUrl.isEmpty())
            continue;
        auto copy = std::make_shared<Source>(*source);
        copy->dataUrl = baseUrl.resolved(source->dataUrl);
        source = std::move(copy);
    }
    // An entry that is not an object reads as an empty one and fails for want of an id, so it ends
    // as a warning too.
    for (const QJsonValue& v : root.value(QLatin1String("layers")).toArray()) {
        if (auto added = style.addLayer(v.toObject()); !added)
            parsed.warnings.append(added.error());
    }
    const QJsonObject images = root.value(QLatin1String("images")).toObject();
    for (auto it = images.begin(); it != images.end(); ++it) {
        const QUrl url = baseUrl.resolved(QUrl(it.value().toString()));
        // The text is checked as well as the URL, because an empty reference resolves to the
        // style's own address, which is valid.
        if (!url.isValid() || it.value().toString().isEmpty()) {
            parsed.warnings.append(QStringLiteral("Image \"%1\" has no valid URL").arg(it.key()));
            continue;
        }
        // Images are only listed here. Whoever loads them hands the pixels over through addImage.
        style.m_pendingImages.emplace_back(it.key(), url);
    }
    // The URLs resolved above were swapped in without changed(), so the finished style takes a
    // revision of its own.
    style.m_revision = nextRevision();
    return R::success(std::move(parsed));
}

// A source waits for its data for as long as its URL is set; updateGeoJsonSource and
// extendGeoJsonLine clear it.
std::vector<std::pair<QString, QUrl>> Style::pendingSourceUrls() const {
    std::vector<std::pair<QString, QUrl>> out;
    for (const auto& [id, source] : m_sources)
        if (!source->dataUrl.isEmpty())
            out.emplace_back(id, source->dataUrl);
    return out;
}

// Call this after the new state is in place: the handler runs at once and may read the style.
// While a style is being parsed no handler is set, so only the revision moves.
void Style::changed() {
    m_revision = nextRevision();
    if (m_onChange)
        m_onChange();
}

// An existing id is refused rather than replaced; new data for it goes through
// updateGeoJsonSource.
MapResult Style::addSource(const QString& id, FeatureList features, const GeoJsonSourceOptions& options) {
    if (id.isEmpty())
        return failure(QStringLiteral("A source needs a non-empty id"));
    if (sourceExists(id))
        return failure(QStringLiteral("Source \"%1\" already exists").arg(id));
    auto source = std::make_shared<Source>();
    source->id = id;
    source->options = options;
    source->data = SourceData::build(std::move(features), options);
    m_sources[id] = std::move(source);
    changed();
    return success();
}

MapResult Style::addSource(const QString& id, const QJsonObject& json) {
    if (json.value(QLatin1String("type")).toString() != QLatin1String("geojson"))
        return failure(QStringLiteral("Source \"%1\": only \"geojson\" sources are supported").arg(id));
    auto options = GeoJsonSourceOptions::fromJson(json);
    if (!options)
        return failure(QStringLiteral("Source \"%1\": %2").arg(id, options.error()));
    const QJsonValue data = json.value(QLatin1String("data"));
    // A string is the address of the data; anything else is GeoJSON given in place.
    if (data.isString()) {
        if (sourceExists(id))
            return failure(QStringLiteral("Source \"%1\" already exists").arg(id));
        const QUrl url(data.toString());
        if (!url.isValid() || data.toString().isEmpty())
            return failure(QStringLiteral("Source \"%1\": \"data\" is not a valid URL").arg(id));
        // The source is added empty, so that layers can refer to it before its data arrives. The
        // address is then set on a copy that takes its place.
        auto added = addSource(id, FeatureList{}, options.value());
        if (!added)
            return added;
        auto source = std::make_shared<Source>(*m_sources[id]);
        source->dataUrl = url;
        m_sources[id] = std::move(source);
        return success();
    }
    FeatureList features;
    // Missing or null data is not a fault: it makes an empty source to be filled later.
    if (!data.isUndefined() && !data.isNull()) {
        auto decoded = decodeGeoJson(data);
        if (!decoded)
            return failure(QStringLiteral("Source \"%1\": %2").arg(id, decoded.error()));
        features = std::move(decoded).value().features;
    }
    return addSource(id, std::move(features), options.value());
}

MapResult Style::updateGeoJsonSource(const QString& id, FeatureList features) {
    const auto it = m_sources.find(id);
    if (it == m_sources.end())
        return failure(QStringLiteral("Source \"%1\" does not exist").arg(id));
    // The copy carries the options over, so a clustered source is clustered again with the same
    // radius and zoom limit.
    auto source = std::make_shared<Source>(*it->second);
    source->data = SourceData::build(std::move(features), source->options);
    // The source now has its data, so pendingSourceUrls no longer lists it.
    source->dataUrl.clear();
    it->second = std::move(source);
    changed();
    return success();
}

// Takes `dropCount` points off the end of a line and adds `points`, rebuilding only the last
// piece, so a long line can grow without being copied each time. The line is stored as pieces, one
// feature each, of which all but the last are shared with the old data.
MapResult Style::extendGeoJsonLine(const QString& id, std::size_t dropCount,
                                   const std::vector<LatLng>& points) {
    const auto it = m_sources.find(id);
    if (it == m_sources.end())
        return failure(QStringLiteral("Source \"%1\" does not exist").arg(id));
    const SourceData* data = it->second->data.get();
    const auto isLine = [](const Feature& f) {
        return f.geometry.type == GeometryType::LineString && f.geometry.parts.size() == 1;
    };
    // A clustered source is refused because the data built below has no cluster index.
    if (!data || data->features.empty() || it->second->options.cluster ||
        !std::all_of(data->features.begin(), data->features.end(), isLine))
        return failure(QStringLiteral("Source \"%1\" does not hold one line").arg(id));
    const SourceFeatures& pieces = data->features;
    // replacingLast drops whole blocks, so the last block must hold the last piece and nothing
    // else.
    if (pieces.block(pieces.blockCount() - 1).size() != 1)
        return failure(QStringLiteral("Source \"%1\" does not hold one line").arg(id));
    const bool onePiece = pieces.size() == 1;
    // Every piece after the first begins with the point the one before ends with.
    const std::vector<QPointF>& last = pieces.back().geometry.parts[0];
    // The first point of a later piece belongs to the piece before as well and may not be dropped.
    // With 5 points in the last piece, 4 can go, or all 5 when it is the only piece.
    const std::size_t own = onePiece ? last.size() : last.size() - 1;
    // The first test keeps the subtraction in the second from wrapping below zero. A single piece
    // must end with two points or more: of 3 points, dropping 2 is refused if none are added and
    // allowed with one.
    if (dropCount > own || (onePiece && last.size() - dropCount + points.size() < 2))
        return failure(QStringLiteral("Source \"%1\": the line cannot lose that much").arg(id));
    // Worked on as a copy, since the stored piece may still be in use by a snapshot. The copy also
    // carries the id and properties over to the new pieces.
    Feature piece = pieces.back();
    std::vector<QPointF>* line = &piece.geometry.parts[0];
    line->resize(line->size() - dropCount);
    std::vector<FeatureList> made;
    for (const LatLng& point : points) {
        // A full piece is closed and the next begins with its last point, so the drawn line has no
        // gap. With a limit of 4, adding d and e to a piece a b c gives a b c d and d e.
        if (line->size() >= kLinePiecePoints) {
            Feature next = piece;
            next.geometry.parts[0] = {line->back()};
            // The points have changed since the bounds were last worked out, so each piece gets
            // new ones before it is stored.
            piece.geometry.computeBounds();
            made.push_back(FeatureList{std::move(piece)});
            piece = std::move(next);
            // The points `line` referred to went away with the closed piece, so it must be set
            // again before the next use.
            line = &piece.geometry.parts[0];
        }
        // Line points are kept in projected Mercator coordinates, not in degrees.
        line->push_back(mercator::project(point));
    }
    // A piece left with only the point it shares with the one before is no piece.
    if (onePiece || !made.empty() || line->size() > 1) {
        piece.geometry.computeBounds();
        made.push_back(FeatureList{std::move(piece)});
    }
    auto extended = std::make_shared<SourceData>();
    // `made` may be empty, when only the shared point was left. The last block then goes without a
    // replacement, and the piece before it becomes the end of the line.
    extended->features = pieces.replacingLast(1, std::move(made));
    auto source = std::make_shared<Source>(*it->second);
    source->data = std::move(extended);
    source->dataUrl.clear();
    it->second = std::move(source);
    changed();
    return success();
}

MapResult Style::updateGeoJsonSource(const QString& id, const QJsonValue& geojson) {
    // Asked before decoding, so GeoJSON for an unknown source is not decoded for nothing.
    if (!sourceExists(id))
        return failure(QStringLiteral("Source \"%1\" does not exist").arg(id));
    auto decoded = decodeGeoJson(geojson);
    if (!decoded)
        return failure(QStringLiteral("Source \"%1\": %2").arg(id, decoded.error()));
    return updateGeoJsonSource(id, std::move(decoded).value().features);
}

MapResult Style::removeSource(const QString& id) {
    if (!sourceExists(id))
        return failure(QStringLiteral("Source \"%1\" does not exist").arg(id));
    // Together with the check in addLayer, this keeps a rule: a layer that names a source names
    // one that exists.
    for (const auto& layer : m_layers)
        if (layer->source == id)
            return failure(QStringLiteral("Source \"%1\" is still used by layer \"%2\"").arg(id, layer->id));
    m_sources.erase(id);
    changed();
    return success();
}

std::shared_ptr<const Source> Style::source(const QString& id) const {
    const auto it = m_sources.find(id);
    return it == m_sources.end() ? nullptr : it->second;
}

QStringList Style::sourceIds() const {
    QStringList ids;
    for (const auto& [id, source] : m_sources)
        ids.append(id);
    return ids;
}

// The position in the list is the layer's place in the stack, with the top at the end. Returns -1
// when there is no such layer.
int Style::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->id == id)
            return static_cast<int>(i);
    return -1;
}

// Gives the place to insert at, from 0 up to the number of layers. An index outside that range is
// clamped: with 4 layers, -3 gives 0 and 9 gives 4.
Result<int, QString> Style::insertionIndex(const LayerPosition& position) const {
    using R = Result<int, QString>;
    switch (position.kind) {
    case LayerPosition::Kind::Top:
        return R::success(static_cast<int>(m_layers.size()));
    case LayerPosition::Kind::Index:
        return R::success(std::clamp(position.index, 0, static_cast<int>(m_layers.size())));
    case LayerPosition::Kind::Above:
    case LayerPosition::Kind::Below: {
        const int at = indexOf(position.id);
        if (at < 0)
            return R::failure(QStringLiteral("Layer \"%1\" does not exist").arg(position.id));
        // What stands at the returned place moves up. In [a, b, c], above b is 2 and below b is 1.
        return R::success(position.kind == LayerPosition::Kind::Above ? at + 1 : at);
    }
    }
    return R::success(static_cast<int>(m_layers.size()));
}

MapResult Style::addLayer(Layer layer, const LayerPosition& position) {
    if (layerExists(layer.id))
        return failure(QStringLiteral("Layer \"%1\" already exists").arg(layer.id));
    if (!layer.source.isEmpty() && !sourceExists(layer.source))
        return failure(
            QStringLiteral("Layer \"%1\": source \"%2\" does not exist").arg(layer.id, layer.source));
    // The last check that can fail, made before the list is touched.
    auto index = insertionIndex(position);
    if (!index)
        return failure(index.error());
    m_layers.insert(m_layers.begin() + index.value(), std::make_shared<const Layer>(std::move(layer)));
    changed();
    return success();
}

MapResult Style::addLayer(const QJsonObject& json, const LayerPosition& position) {
    auto layer = Layer::fromJson(json);
    if (!layer)
        return failure(layer.error());
    return addLayer(std::move(layer).value(), position);
}

MapResult Style::removeLayer(const QString& id) {
    const int at = indexOf(id);
    if (at < 0)
        return failure(QStringLiteral("Layer \"%1\" does not exist").arg(id));
    m_layers.erase(m_layers.begin() + at);
    changed();
    return success();
}

MapResult Style::moveLayer(const QString& id, const LayerPosition& position) {
    const int at = indexOf(id);
    if (at < 0)
        return failure(QStringLiteral("Layer \"%1\" does not exist").arg(id));
    // Refused up front: the layer is taken out before the position is looked up, so it would
    // otherwise be reported as not existing.
    if (position.kind != LayerPosition::Kind::Top && position.kind != LayerPosition::Kind::Index &&
        position.id == id)
        return failure(QStringLiteral("Layer \"%1\" cannot be placed relative to itself").arg(id));
    auto layer = m_layers[static_cast<std::size_t>(at)];
    // Copies the pointers only, to put the order back if the layer to be placed against is not
    // found.
    auto saved = m_layers;
    m_layers.erase(m_layers.begin() + at);
    // Worked out with the layer already removed, so an index counts the remaining layers. In [a,
    // b, c], moving a above c leaves [b, c], finds c at 1 and inserts at 2, giving [b, c, a].
    auto index = insertionIndex(position);
    if (!index) {
        m_layers = std::move(saved);
        return failure(index.error());
    }
    m_layers.insert(m_layers.begin() + index.value(), std::move(layer));
    changed();
    return success();
}

QStringList Style::allLayerIdentifiers() const {
    QStringList ids;
    for (const auto& layer : m_layers)
        ids.append(layer->id);
    return ids;
}

std::shared_ptr<const Layer> Style::layer(const QString& id) const {
    const int at = indexOf(id);
    return at < 0 ? nullptr : m_layers[static_cast<std::size_t>(at)];
}

MapResult Style::setLayerProperty(const QString& layerId, const QString& name, const QJsonValue& value) {
    const int at = indexOf(layerId);
    if (at < 0)
        return failure(QStringLiteral("Layer \"%1\" does not exist").arg(layerId));
    // The change is made on a copy, so a value that fails to parse leaves the stored layer alone,
    // and snapshots keep the old one.
    auto copy = std::make_shared<Layer>(*m_layers[static_cast<std::size_t>(at)]);
    // The filter is not in the property table, so it is handled here. Null removes it, and every
    // feature then passes.
    if (name == QLatin1String("filter")) {
        if (value.isNull() || value.isUndefined()) {
            copy->filter.reset();
        } else {
            auto filter = Expression::parse(value);
            if (!filter)
                return failure(QStringLiteral("Layer \"%1\" filter: %2").arg(layerId, filter.error()));
            copy->filter = std::move(filter).value();
        }
    } else if (auto set = copy->setProperty(name, value); !set) {
        return failure(QStringLiteral("Layer \"%1\": %2").arg(layerId, set.error()));
    }
    // Swapped in at the same place, so the drawing order stays. Setting a value equal to the old
    // one still takes a new revision.
    m_layers[static_cast<std::size_t>(at)] = std::move(copy);
    changed();
    return success();
}

// Only a missing layer is a failure; a name that is no property at all gives null.
Result<QJsonValue, QString> Style::layerProperty(const QString& layerId, const QString& name) const {
    const auto l = layer(layerId);
    if (!l)
        return Result<QJsonValue, QString>::failure(
            QStringLiteral("Layer \"%1\" does not exist").arg(layerId));
    return Result<QJsonValue, QString>::success(l->property(name));
}

MapResult Style::setLayerVisibility(const QString& layerId, bool visible) {
    return setLayerProperty(layerId, kVisibility,
                            visible ? QStringLiteral("visible") : QStringLiteral("none"));
}

Result<bool, QString> Style::layerVisibility(const QString& layerId) const {
    const auto l = layer(layerId);
    if (!l)
        return Result<bool, QString>::failure(QStringLiteral("Layer \"%1\" does not exist").arg(layerId));
    return Result<bool, QString>::success(l->visible);
}

// An image of the same name is replaced, unlike a source or a layer, so callers can register an
// image again without removing it first.
MapResult Style::addImage(const QString& id, const QImage& image, bool sdf, double pixelRatio) {
    if (id.isEmpty())
        return failure(QStringLiteral("An image needs a non-empty name"));
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return failure(QStringLiteral("Image \"%1\" is empty").arg(id));
    if (!std::isfinite(pixelRatio) || pixelRatio <= 0)
        return failure(QStringLiteral("Image \"%1\" has an invalid pixel ratio").arg(id));
    auto entry = std::make_shared<StyleImage>();
    // Converted once here, so whatever draws the images meets a single pixel format.
    entry->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    entry->sdf = sdf;
    entry->pixelRatio = pixelRatio;
    m_images[id] = std::move(entry);
    changed();
    return success();
}

// Layers are not searched for the name, unlike in removeSource, so an image can go while a layer
// still names it.
MapResult Style::removeImage(const QString& id) {
    if (!imageExists(id))
        return failure(QStringLiteral("Image \"%1\" does not exist").arg(id));
    m_images.erase(id);
    changed();
    return success();
}

// Copies the containers but not what they point to. Later edits replace entries in the style's own
// containers, so the snapshot stays whole, and its revision tells which state it shows.
StyleSnapshot Style::snapshot() const {
    return {m_layers, m_sources, m_images, m_revision};
}

} // namespace orvel::map
