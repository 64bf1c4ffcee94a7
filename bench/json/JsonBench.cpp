// Decoding a 20,000-feature GeoJSON point collection into typed values: our JSON helpers against
// the same reading done with QJsonDocument, in the same run.
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <malloc.h>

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

Decoded<PointFeature> decodeFeature(const Value& value) {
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
        feature.type = p.required<QString>("type");
        feature.id = p.required<QString>("id");
        feature.name = p.optional<QString>("name");
        return p.finish(orvel::Unit{});
    });
    return d.finish(std::move(feature));
}

void BM_PointCollection_JsonHelpers(benchmark::State& state) {
    for (auto _ : state) {
        auto document = Document::parse(collection());
        Decoder d(document.value().root());
        auto features = d.list("features", decodeFeature);
        if (!d.ok() || features.size() != 20000)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(features.data());
    }
    state.SetBytesProcessed(state.iterations() * collection().size());
}
BENCHMARK(BM_PointCollection_JsonHelpers)->Unit(benchmark::kMillisecond);

// The same typed reading with Qt's JSON classes, checking kinds as strictly.
void BM_PointCollection_QJsonDocument(benchmark::State& state) {
    for (auto _ : state) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(collection(), &error);
        std::vector<PointFeature> features;
        const QJsonArray array = document.object().value(QLatin1String("features")).toArray();
        features.reserve(array.size());
        bool ok = error.error == QJsonParseError::NoError;
        for (const QJsonValue& element : array) {
            const QJsonObject object = element.toObject();
            const QJsonObject geometry = object.value(QLatin1String("geometry")).toObject();
            const QJsonArray coordinates = geometry.value(QLatin1String("coordinates")).toArray();
            const QJsonObject properties = object.value(QLatin1String("properties")).toObject();
            const QJsonValue type = properties.value(QLatin1String("type"));
            const QJsonValue id = properties.value(QLatin1String("id"));
            const QJsonValue name = properties.value(QLatin1String("name"));
            if (!geometry.value(QLatin1String("type")).isString() || coordinates.size() < 2 ||
                !coordinates[0].isDouble() || !coordinates[1].isDouble() || !type.isString() ||
                !id.isString()) {
                ok = false;
                break;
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
        if (!ok || features.size() != 20000)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(features.data());
    }
    state.SetBytesProcessed(state.iterations() * collection().size());
}
BENCHMARK(BM_PointCollection_QJsonDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process between iterations: otherwise glibc hands the heap top back
    // to the kernel after every iteration and both peers mostly measure page faults.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
