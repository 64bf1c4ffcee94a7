/*
 * Turns a parking record and a time window into the texts of the your-rate box. The price text is
 * worked out first, and the lines are then built around it, differently for car parks and for
 * streets. The current time is passed in, so nothing here reads a clock.
 */
#include "MyRateTexts.h"

#include "app/common/LocalizedString.h"
#include "app/common/OrvelDateFormatters.h"
#include "app/model/OpeningHoursStatus.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumberText.h"

namespace orvel {

QString myRatePriceText(const POIParking& parking, const QDateTime& start, const QDateTime& end,
                        float etaCost, const QDateTime& now) {
    // A recorded cost of -1 counts as unknown: with cost -1 and etaCost 7.5 the amount is 7.5.
    const float amount = parking.cost && *parking.cost != -1.0f ? *parking.cost : etaCost;
    // Written as a negation so that NaN, like a negative amount, gives the no-price text.
    if (!(amount >= 0))
        return LocalizedString::NewParking::not_any_cost_info_text();
    const auto hours = startParkingDateWorkingHours(start, parking.openingHours);
    if (!hours || openTimeStatus(start, end, parking.openingHours, now) != OpenTimeStatus::open)
        return LocalizedString::NewParking::not_any_info_text();
    return printfText("%.1f", double(amount));
}

MyRateTexts myRateTexts(const POIParking& parking, const QDateTime& start, const QDateTime& end,
                        float etaCost, const QDateTime& now) {
    MyRateTexts texts;
    const bool offStreet = parking.type == POIParkingType::off_street;
    texts.title = offStreet ? LocalizedString::ParkingDetail::off_street_your_rate()
                            : LocalizedString::ParkingDetail::on_street_your_rate();
    texts.canEditTime = offStreet;
    texts.priceText = myRatePriceText(parking, start, end, etaCost, now);
    // Whole minutes of real time between the ends.
    const qint64 minutes = start.secsTo(end) / 60;
    // The integer division above drops leftover seconds: 5430 s becomes 90 minutes, passed on as
    // 5400 s.
    texts.totalTime = parseTimeInterval(double(minutes) * 60);
    const QString noPrice = LocalizedString::NewParking::not_any_cost_info_text();
    // The currency sign every parking price is written with.
    const QString dollar = LocalizedString::Map::Parking::unit_price();
    // Streets stop here, so line2 and rangeText stay empty and showsNote stays false.
    if (!offStreet) {
        texts.line1 = dollar + texts.priceText + QStringLiteral(" per ") + texts.totalTime;
        return texts;
    }
    texts.line1 = texts.totalTime;
    // A missing price is recognised by comparing texts, so noPrice must be the same string that
    // myRatePriceText() returns.
    texts.line2 =
        (texts.priceText == noPrice ? dollar : LocalizedString::ParkingDetail::total_txt()) + texts.priceText;
    const QTimeZone zone = openingHoursTimeZone();
    texts.rangeText = OrvelDateFormatters::Output::dateTimeParkingOut(start, zone) + QLatin1Char(' ') +
                      LocalizedString::Shared::to().toLower() + QLatin1Char(' ') +
                      OrvelDateFormatters::Output::dateTimeParkingOut(end, zone);
    texts.showsNote = texts.priceText != noPrice;
    return texts;
}

} // namespace orvel
