#pragma once

#include "app/model/POIParking.h"

#include <QDateTime>
#include <QString>

namespace orvel {

// What the your-rate box of the parking card says for a window: the price for the window (or
// why none can be given), its length and its range.
struct MyRateTexts {
    QString title;            // "your rate" for a car park or a street segment
    bool canEditTime = false; // car parks only
    QString priceText;        // the amount with one decimal ("12.5", "4.0"), or the no-price /
                              // no-hours text
    QString totalTime;        // the window's length as a duration text
    QString line1;            // street: "$", the price text, " per " and the duration;
                              // car park: the duration
    QString line2;            // car park only: "$" and the no-price text, else the total text and
                              // the price text
    QString rangeText;        // car park only: "d MMM HH:mm to d MMM HH:mm"
    bool showsNote = false;   // car park with a price: extra charges may apply
};

// The price text of a window: the record's cost for the window when known (else `etaCost`);
// without one the no-price text; for a place whose hours are unknown or that is not open for the
// whole window the no-hours text; else the amount with one decimal, without a currency sign
// ("12.5", "4.0", "0.0").
QString myRatePriceText(const POIParking& parking, const QDateTime& start, const QDateTime& end,
                        float etaCost, const QDateTime& now);

// Every text of the box. The length is the real time between the window's ends, in whole
// minutes, so windows across the new year or a daylight-saving change read right.
MyRateTexts myRateTexts(const POIParking& parking, const QDateTime& start, const QDateTime& end,
                        float etaCost, const QDateTime& now);

} // namespace orvel
