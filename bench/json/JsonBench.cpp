// Decoding a 20,000-feature GeoJSON point collection into typed values: our JSON helpers against
// the same reading done with QJsonDocument, in the same run.
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <optional>

#include <vector>

namespace {

struct PointFeature {
    QString id;
    QString type;
    std::optional<QString> name;
    double latitude = 0;
    double longitude = 0;
};

QByteArray pointCollection(int count) {
    QByteArray text = R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ',';
        const double lat = -37.8 + (i % 400) * 0.00071;
        const double lon = 144.9 + (i / 400) * 0.00093;
        text += QStringLiteral(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[%1,%2]},)"
                               R"("properties":{"type":"%3","id":"stop-%4","name":"Stop number %4"}})")
                    .arg(lon, 0, 'f', 6)
                    .arg(lat, 0, 'f', 6)
                    .arg(i % 3 == 0 ? "bus_stop" : "tram_stop")
                    .arg(i)
                    .toUtf8();
    }
    text += "]}";
    return text;
}

const QByteArray& collection() {
    static const QByteArray text = pointCollection(20000);
    return text;
}

using namespace orvel::json;

// `kinds` shares the text of the feature type, which recurs in every feature.
Decoded<PointFeature> decodeFeature(const Value& value, StringPool& kinds) {
    Decoder d(value);
    PointFeature feature;
    d.required("geometry", [&](const Value& geometry) -> Decoded<orvel::Unit> {
        Decoder g(geometry);
        const auto type = g.member("type");
        if (!type || type->stringView() != std::string_view("Point"))
            g.fail("type", DecodeError::Code::InvalidValue, QStringLiteral("expected a Point"));
        double coordinates[2] = {};
        std::size_t count = 0;
        if (auto array = g.member("coordinates")) {
            array->forEachElement([&](const Value& number) {
                auto value = number.toDouble();
                if (!value.ok()) {
                    g.fail(value.error());
                    return false;
                }
                if (count < 2)
                    coordinates[count] = value.value();
                ++count;
                return true;
            });
        }
        if (count < 2)
            g.fail("coordinates", DecodeError::Code::InvalidValue, QStringLiteral("fewer than two numbers"));
        feature.longitude = coordinates[0];
        feature.latitude = coordinates[1];
        return g.finish(orvel::Unit{});
    });
    d.required("properties", [&](const Value& properties) -> Decoded<orvel::Unit> {
        Decoder p(properties);
        feature.type = p.required("type", [&](const Value& type) { return kinds.toString(type); });
        feature.id = p.required<QString>("id");
        feature.name = p.optional<QString>("name");
        return p.finish(orvel::Unit{});
    });
    return d.finish(std::move(feature));
}

std::optional<std::vector<PointFeature>> pointFeatures(const QByteArray& text) {
    auto document = Document::parse(text);
    if (!document.ok())
        return std::nullopt;
    Decoder d(document.value().root());
    StringPool kinds;
    auto features = d.list("features", [&](const Value& feature) { return decodeFeature(feature, kinds); });
    if (!d.ok())
        return std::nullopt;
    return features;
}

void BM_PointCollection_JsonHelpers(benchmark::State& state) {
    for (auto _ : state) {
        const auto features = pointFeatures(collection());
        if (!features || features->size() != 20000)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(features->data());
    }
    state.SetBytesProcessed(state.iterations() * collection().size());
}
BENCHMARK(BM_PointCollection_JsonHelpers)->Unit(benchmark::kMillisecond);

// The same typed reading with Qt's JSON classes, with the same checks: a Point geometry whose
// coordinates are all numbers and at least two, string type and id, a name that is a string, null
// or absent. Any failure fails the whole collection, as the helpers' required list does.
std::optional<std::vector<PointFeature>> qtPointFeatures(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    const QJsonValue list = document.object().value(QLatin1String("features"));
    if (error.error != QJsonParseError::NoError || !document.isObject() || !list.isArray())
        return std::nullopt;
    const QJsonArray array = list.toArray();
    std::vector<PointFeature> features;
    features.reserve(array.size());
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        const QJsonObject geometry = object.value(QLatin1String("geometry")).toObject();
        const QJsonArray coordinates = geometry.value(QLatin1String("coordinates")).toArray();
        const QJsonObject properties = object.value(QLatin1String("properties")).toObject();
        const QJsonValue type = properties.value(QLatin1String("type"));
        const QJsonValue id = properties.value(QLatin1String("id"));
        const QJsonValue name = properties.value(QLatin1String("name"));
        if (geometry.value(QLatin1String("type")).toString() != QLatin1String("Point") ||
            coordinates.size() < 2 || !type.isString() || !id.isString() ||
            !(name.isString() || name.isNull() || name.isUndefined()))
            return std::nullopt;
        for (const QJsonValue& number : coordinates) {
            if (!number.isDouble())
                return std::nullopt;
        }
        PointFeature feature;
        feature.longitude = coordinates[0].toDouble();
        feature.latitude = coordinates[1].toDouble();
        feature.type = type.toString();
        feature.id = id.toString();
        if (name.isString())
            feature.name = name.toString();
        features.push_back(std::move(feature));
    }
    return features;
}

void BM_PointCollection_QJsonDocument(benchmark::State& state) {
    for (auto _ : state) {
        const auto features = qtPointFeatures(collection());
        if (!features || features->size() != 20000)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(features->data());
    }
    state.SetBytesProcessed(state.iterations() * collection().size());
}

bool operator==(const PointFeature& a, const PointFeature& b) {
    return a.id == b.id && a.type == b.type && a.name == b.name && a.latitude == b.latitude &&
           a.longitude == b.longitude;
}
BENCHMARK(BM_PointCollection_QJsonDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process between iterations: otherwise glibc hands the heap top back
    // to the kernel after every iteration and both peers mostly measure page faults.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The input is built here, before timing starts, so that no peer's first iteration pays for
    // it; and both peers must read the same values, or the comparison means nothing.
    if (pointFeatures(collection()) != qtPointFeatures(collection())) {
        std::fprintf(stderr, "the two peers read different features\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
