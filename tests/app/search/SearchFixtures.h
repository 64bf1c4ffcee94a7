/*
 * Puts the places search and the user's position under a test's control. Each search asked of the
 * fake backend is queued with its text and proximity, and the publisher handed back passes on an
 * answer when the test calls respond or fail on that queued entry. Cancelling the subscription
 * sets a flag the entry shares, so a test can tell that a search was dropped. The JSON builder at
 * the end makes bodies to answer with.
 */
#pragma once

#include "app/backend/APIError.h"
#include "app/backend/AnyError.h"
#include "app/backend/SearchDestinationDataSource.h"
#include "app/common/UserLocationDataSource.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace orvel::searchtest {

// One places search waiting for the test's answer; knows whether the store let go of it.
struct PendingSearch {
    QString text;
    std::optional<Coordinate> proximity;
    rx::PassthroughSubject<QByteArray, AnyError> answer;
    // Shared, because the queued entry and the subscription's cancel action both hold it: the
    // action writes, the test reads.
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

    void respond(const QByteArray& body) const {
        answer.send(body);
        answer.complete(rx::Completion<AnyError>::finished());
    }
    void fail(const AnyError& error) const { answer.complete(rx::Completion<AnyError>::failed(error)); }
};

class ManualSearchBackend final : public SearchDestinationDataSource {
public:
    rx::AnyPublisher<QByteArray, AnyError>
    searchDestinationsData(const QString& text, const std::optional<Coordinate>& proximity) override {
        searches.push_back(PendingSearch{text, proximity, {}, std::make_shared<bool>(false)});
        // respond sends through the queued entry while the sink below listens on this copy, so
        // copies of a subject must share their subscribers.
        auto subject = searches.back().answer;
        auto dropped = searches.back().cancelled;
        return rx::AnyPublisher<QByteArray, AnyError>::create(
            [subject, dropped](rx::Subscriber<QByteArray, AnyError> subscriber) {
                auto inner = std::make_shared<rx::AnyCancellable>(subject.sink(
                    [subscriber](rx::Completion<AnyError> completion) {
                        subscriber.complete(std::move(completion));
                    },
                    [subscriber](const QByteArray& body) { subscriber.send(body); }));
                return rx::AnyCancellable([inner, dropped] {
                    *dropped = true;
                    inner->cancel();
                });
            });
    }
    // Newest last. Answered and cancelled entries stay, so a test can still inspect them, and
    // back() needs at least one search to have been made.
    std::deque<PendingSearch> searches;
};

class ManualLocation final : public UserLocationDataSource {
public:
    const rx::CurrentValueSubject<std::optional<Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return permitted; }
    rx::CurrentValueSubject<std::optional<Coordinate>> location{std::nullopt};
    bool permitted = true;
};

// A feature collection of point places: each entry is (id, name, latitude, longitude).
inline QByteArray
placesBody(std::initializer_list<std::tuple<const char*, const char*, double, double>> places) {
    QByteArray body = R"({"type":"FeatureCollection","features":[)";
    bool first = true;
    for (const auto& [id, name, lat, lng] : places) {
        if (!first)
            body += ',';
        first = false;
        // Arguments come latitude first, but GeoJSON positions are longitude first: ("p1", "Pier",
        // -37.8, 144.9) gives "coordinates":[144.9,-37.8] and the address "Pier Street". Names and
        // ids go in unescaped, so they must hold no quotes or backslashes.
        body +=
            QStringLiteral(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[%1,%2]},)"
                           R"("properties":{"id":"%3","name":"%4","address":"%4 Street","type":"location"}})")
                .arg(lng, 0, 'g', 12)
                .arg(lat, 0, 'g', 12)
                .arg(QString::fromUtf8(id), QString::fromUtf8(name))
                .toUtf8();
    }
    return body + "]}";
}

} // namespace orvel::searchtest
