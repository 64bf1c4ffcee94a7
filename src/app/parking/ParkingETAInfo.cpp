/*
 * Words the parking card's distance line: walking gives a time from the distance divided by
 * 1.1111, otherwise 999.9 reads "999m " and 1500 reads "1.5km "; a non-finite distance gives an
 * empty text.
 */
#include "ParkingETAInfo.h"

#include "app/model/POIParking.h"
#include "platform/foundation/NumberText.h"

#include <cmath>

namespace orvel {

QString buildEtaText(double distance, JourneyLegType type) {
    if (!std::isfinite(distance))
        return QString();
    if (type == JourneyLegType::walk)
        return parseTimeInterval(distance / 1.1111);
    if (distance < 1000)
        return QString::number(static_cast<qint64>(std::trunc(distance))) + QStringLiteral("m ");
    return printfText("%.1f", distance / 1000) + QStringLiteral("km ");
}

} // namespace orvel
