/*
 * Recomputes the your-rate box whenever the parking record, the edited window or the marker's
 * price changes. Every trigger leads to refresh(), which rebuilds all the fields together and then
 * emits a single textsChanged; bookNow() uses the address kept by the last refresh.
 */
#include "MyRateModel.h"

#include "POIParkingDetailsStore.h"
#include "ParkingTimeStore.h"
#include "app/common/UrlOpener.h"
#include "platform/foundation/Clock.h"

namespace orvel {

MyRateModel::MyRateModel(QObject* parent)
    : QObject(parent) {}

void MyRateModel::setDetailsStore(POIParkingDetailsStore* store) {
    if (m_store == store)
        return;
    // Without this, the previous store and its window would go on triggering refresh().
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (store) {
        ParkingTimeStore* window = &store->parkingTimeStore();
        m_connections << connect(store, &POIParkingDetailsStore::parkingChanged, this, &MyRateModel::refresh)
                      << connect(window, &ParkingTimeStore::tmpStartDateChanged, this, &MyRateModel::refresh)
                      << connect(window, &ParkingTimeStore::tmpEndDateChanged, this, &MyRateModel::refresh);
    }
    Q_EMIT detailsStoreChanged();
    refresh();
}

void MyRateModel::setEtaCost(double cost) {
    if (m_etaCost == cost)
        return;
    // etaCost notifies through textsChanged, which refresh() emits.
    m_etaCost = cost;
    refresh();
}

void MyRateModel::refresh() {
    // A destroyed store reads as null through the QPointer, so it takes the same branch as a
    // record not yet loaded.
    if (m_store && m_store->parking.get()) {
        const POIParking& parking = *m_store->parking.get();
        const ParkingTimeStore& window = m_store->parkingTimeStore();
        m_texts = myRateTexts(parking, window.tmpStartDate.get(), window.tmpEndDate.get(), float(m_etaCost),
                              window.clock().now());
        m_offStreet = parking.type == POIParkingType::off_street;
        m_bookingUrl = parking.bookingUrl.value_or(QString());
        m_debugInfo = QStringLiteral("(") + parking.id + QStringLiteral(")");
    } else {
        m_texts = {};
        m_offStreet = true;
        m_bookingUrl.clear();
        m_debugInfo.clear();
    }
    Q_EMIT textsChanged();
}

void MyRateModel::bookNow() const {
    // Strict parsing makes a malformed address invalid instead of having Qt correct it.
    const QUrl url(m_bookingUrl, QUrl::StrictMode);
    if (m_bookingUrl.isEmpty() || !url.isValid())
        return;
    UrlOpener::open(url);
}

} // namespace orvel

#include "moc_MyRateModel.cpp"
