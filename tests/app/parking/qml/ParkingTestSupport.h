#pragma once

// The objects the parking views are handed in view tests and screenshots: a window on a fixed
// clock, a picker's working copy, a car park list, and a launch configuration that never arrives
// (the map chrome the views use reads its defaults).
#include "app/backend/APIError.h"
#include "app/backend/LaunchConfigurationDataSource.h"
#include "app/backend/LaunchConfigurationStore.h"
#include "app/backend/POIParkingDetailsDataSource.h"
#include "app/common/UserLocationDataSource.h"
#include "app/model/POIParkingAnnotation.h"
#include "app/parking/OffStreetParkingListModel.h"
#include "app/parking/POIParkingDetailsStore.h"
#include "app/parking/ParkingFilterStore.h"
#include "app/parking/ParkingSearchTimePickerState.h"
#include "app/parking/ParkingTimeStore.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/VirtualScheduler.h"

#include <QFile>
#include <QObject>
#include <QQmlEngine>

#include <deque>
#include <memory>

// A launch configuration that never arrives: the map chrome the views use reads its defaults.
class SilentConfigurationSource final : public orvel::LaunchConfigurationDataSource {
public:
    orvel::rx::AnyPublisher<orvel::LaunchConfiguration, orvel::AnyError> fetchLaunchConfiguration() override {
        return pending;
    }
    orvel::rx::PassthroughSubject<orvel::LaunchConfiguration, orvel::AnyError> pending;
};

// Parking details answered by the test: each request waits for answerDetails() or failDetails().
class ManualDetailsSource final : public orvel::POIParkingDetailsDataSource {
public:
    orvel::rx::AnyPublisher<QByteArray, orvel::AnyError>
    fetchPOIParkingDetails(const QString&, const QString&, const std::optional<QString>&,
                           const std::optional<QString>&, std::optional<double>,
                           std::optional<double>) override {
        answers.emplace_back();
        return answers.back();
    }
    // A deque: a request's subject stays where it is while later ones are added.
    std::deque<orvel::rx::PassthroughSubject<QByteArray, orvel::AnyError>> answers;
};

// A traveller whose position is not known.
class UnknownLocation final : public orvel::UserLocationDataSource {
public:
    const orvel::rx::CurrentValueSubject<std::optional<orvel::Coordinate>>& usersLocation() const override {
        return location;
    }
    bool hasLocationPermissions() const override { return false; }
    orvel::rx::CurrentValueSubject<std::optional<orvel::Coordinate>> location{std::nullopt};
};

class ParkingTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvel::ParkingTimeStore* window READ window CONSTANT)
    Q_PROPERTY(QString shotDir READ shotDir CONSTANT)
    // A filter Apply carrier the views can be handed, and the parking types of every copy sent on it.
    Q_PROPERTY(orvel::ParkingFilterPresenter presenter READ presenter CONSTANT)
    Q_PROPERTY(QStringList appliedTypes READ appliedTypes NOTIFY appliedTypesChanged)

public:
    ParkingTestSupport()
        : m_clock(QDateTime(QDate(2024, 3, 12), QTime(10, 0), QTimeZone("Australia/Melbourne")))
        , m_window(m_clock)
        , m_configuration(m_configurationSource, QStringLiteral("1.0"), QStringLiteral("1"), m_scheduler) {
        orvel::LaunchConfigurationStore::setSharedInstanceForTesting(&m_configuration);
        m_applyToken =
            m_presenter.tapUpdate.sink([this](const std::shared_ptr<orvel::ParkingFilterStore>& copy) {
                m_appliedTypes << copy->getfilterType();
                Q_EMIT appliedTypesChanged();
            });
    }
    ~ParkingTestSupport() override { orvel::LaunchConfigurationStore::setSharedInstanceForTesting(nullptr); }

    orvel::ParkingTimeStore* window() { return &m_window; }
    QString shotDir() const { return qEnvironmentVariable("ORVEL_PARKING_SHOTS"); }
    orvel::ParkingFilterPresenter presenter() const { return m_presenter; }
    QStringList appliedTypes() const { return m_appliedTypes; }
    Q_INVOKABLE void clearApplied() {
        m_appliedTypes.clear();
        Q_EMIT appliedTypesChanged();
    }

    // A fresh working copy of the window, as the map screen makes when the picker opens.
    Q_INVOKABLE orvel::ParkingSearchTimePickerState* openPicker() {
        m_picker = std::make_unique<orvel::ParkingSearchTimePickerState>(
            m_window.startDate.get(), m_window.startDate.get(), m_window.endDate.get(),
            orvel::ParkingDateTimeSelectionType::arriving);
        m_picker->setWindow(&m_window);
        QQmlEngine::setObjectOwnership(m_picker.get(), QQmlEngine::CppOwnership);
        return m_picker.get();
    }

    // A list of three car parks for the window.
    Q_INVOKABLE orvel::OffStreetParkingListModel* makeList() {
        m_list = std::make_unique<orvel::OffStreetParkingListModel>();
        orvel::OffStreetParkingListModel::ParkingList parkings;
        const float costs[] = {12.5f, -1.0f, 4.0f};
        for (int i = 0; i < 3; ++i) {
            auto parking = std::make_shared<orvel::POIParkingAnnotation>(
                orvel::POIParkingType::off_street, QStringLiteral("off_street_%1").arg(i));
            parking->name = QStringLiteral("Car park %1").arg(i + 1);
            parking->address = QStringLiteral("%1 Collins St").arg(10 * (i + 1));
            parking->cost = costs[i];
            if (i != 1)
                parking->openingHours.push_back(
                    orvel::OpeningHour{orvel::OpeningHourType::tue,
                                       orvel::Hour{QStringLiteral("07:00"), QStringLiteral("19:00")}});
            orvel::ETAModel eta(orvel::JourneyLegType::drive, std::nullopt, 300);
            eta.distance = 450.0f * float(i + 1);
            parking->eta = eta;
            parkings.push_back(parking);
        }
        m_list->setWindow(&m_window);
        m_list->setHasUserLocation(true);
        m_list->setParkings(parkings);
        QQmlEngine::setObjectOwnership(m_list.get(), QQmlEngine::CppOwnership);
        return m_list.get();
    }

    // A parking card's store for the car park of the details fixture, its first load pending.
    Q_INVOKABLE orvel::POIParkingDetailsStore* makeDetailsStore() {
        m_details = std::make_unique<orvel::POIParkingDetailsStore>(
            QStringLiteral("off_street_cp-17"), orvel::POIParkingType::off_street, m_window, m_detailsSource,
            m_location, m_scheduler, nullptr);
        QQmlEngine::setObjectOwnership(m_details.get(), QQmlEngine::CppOwnership);
        return m_details.get();
    }
    // The last details request answers with the fixture (or with the given body), or fails.
    Q_INVOKABLE void answerDetails() {
        QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/tests/fixtures/model/parking-details.json"));
        answerDetailsWith(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }
    Q_INVOKABLE void answerDetailsWith(const QString& body) {
        if (m_detailsSource.answers.empty())
            return;
        m_detailsSource.answers.back().send(body.toUtf8());
        m_detailsSource.answers.back().complete(orvel::rx::Completion<orvel::AnyError>::finished());
        m_scheduler.runPending();
    }
    Q_INVOKABLE void failDetails() {
        if (m_detailsSource.answers.empty())
            return;
        m_detailsSource.answers.back().complete(
            orvel::rx::Completion<orvel::AnyError>::failed(orvel::AnyError(orvel::APIError::badResponse())));
        m_scheduler.runPending();
    }
    Q_INVOKABLE int detailsRequests() const { return int(m_detailsSource.answers.size()); }

Q_SIGNALS:
    void appliedTypesChanged();

private:
    orvel::rx::VirtualScheduler m_scheduler;
    ManualDetailsSource m_detailsSource;
    UnknownLocation m_location;
    SilentConfigurationSource m_configurationSource;
    orvel::FakeClock m_clock;
    orvel::ParkingTimeStore m_window;
    orvel::LaunchConfigurationStore m_configuration;
    std::unique_ptr<orvel::ParkingSearchTimePickerState> m_picker;
    std::unique_ptr<orvel::OffStreetParkingListModel> m_list;
    std::unique_ptr<orvel::POIParkingDetailsStore> m_details;
    orvel::ParkingFilterPresenter m_presenter;
    QStringList m_appliedTypes;
    orvel::rx::AnyCancellable m_applyToken;
};
