/*
 * Reads response bodies that are GeoJSON feature collections, either as one stop or as a list of
 * places. Both readers go through withFeatures, which parses the body, checks its outer shape and
 * hands over the "features" array. The stop reader is strict and looks at the first feature alone;
 * the place reader is lenient and keeps whatever decodes.
 */
#include "app/model/GeoJSONDecoder.h"

#include "app/common/DebugLog.h"
#include "app/model/ModelSupport.h"
#include "platform/json/Decoder.h"
#include "platform/json/Document.h"

namespace orvel::GeoJSONDecoder {

using json::Document;
using json::Value;

namespace {

// The "features" array of a collection body: bad data unless the top is an object with an array
// "features". The callback runs while the document lives.
template <class T, class F>
json::Decoded<T> withFeatures(const QByteArray& body, F&& f) {
    auto document = Document::parse(body, Document::Scalars::Rejected);
    if (!document.ok())
        return json::Decoded<T>::failure(document.error());
    const Value& root = document.value().root();
    auto features = root.member("features");
    if (!root.isObject() || !features || !features->isArray())
        return json::Decoded<T>::failure(badData(QString(), QStringLiteral("not a feature collection")));
    return f(*features);
}

} // namespace

json::Decoded<GeoJSONFeature<PointOfInterest>> decodePointOfInterest(const QByteArray& body) {
    using R = json::Decoded<GeoJSONFeature<PointOfInterest>>;
    return withFeatures<GeoJSONFeature<PointOfInterest>>(body, [](const Value& features) -> R {
        // Stays empty only when the array has no elements, since both ways through the callback
        // set it before stopping the walk. That is how "no features" is told from a bad first
        // feature.
        std::optional<R> result;
        features.forEachElement([&](const Value& first) {
            auto properties = first.member("properties");
            auto identifier = properties ? properties->member("property-identifier") : std::nullopt;
            // The order matters: identifier is read only once it is known to be present. Testing
            // it before decoding also makes a feature of another kind fail as "not a stop" rather
            // than on some missing member.
            if (!first.isObject() || !properties || !properties->isObject() || !identifier ||
                identifier->stringView() != std::string_view("point_of_interest")) {
                result = R::failure(badData(first.path(), QStringLiteral("not a stop")));
                return false;
            }
            json::Decoder d(first);
            GeoJSONFeature<PointOfInterest> feature;
            // The orvel:: prefix is needed, because the bare name would find this namespace's
            // function, which takes a whole body.
            feature.properties = d.required("properties", orvel::decodePointOfInterest);
            feature.geometry = d.required("geometry", decodeGeometry);
            result = d.finish(std::move(feature));
            return false; // later features are never looked at
        });
        if (!result)
            return R::failure(badData(features.path(), QStringLiteral("no features")));
        return std::move(*result);
    });
}

json::Decoded<std::vector<DestinationResult>> decodeSearchDestinationResults(const QByteArray& body) {
    using R = json::Decoded<std::vector<DestinationResult>>;
    return withFeatures<std::vector<DestinationResult>>(body, [](const Value& features) -> R {
        auto results = json::decodeLenientList(
            features, decodeDestinationResult, [](const Value& element, const json::DecodeError&) {
                print(QStringLiteral("Failed to decode feature : ") + QString::fromUtf8(element.toJson()));
            });
        // With no list to take, an empty one is returned, so a collection in which nothing decodes
        // is a success with no results.
        return R::success(std::move(results).value_or(std::vector<DestinationResult>{}));
    });
}

} // namespace orvel::GeoJSONDecoder
