/*
 * Turns filters into text and back; parsing compares with toRaw for each entry of
 * allFilterPOITypes, so a new filter needs both a case in the switch and an entry in that array.
 */
#include "FilterPOIType.h"

namespace orvel {

QString toRaw(FilterPOIType type) {
    switch (type) {
    case FilterPOIType::none:
        return QStringLiteral("none");
    case FilterPOIType::cycling:
        return QStringLiteral("cycling");
    case FilterPOIType::parking:
        return QStringLiteral("parking");
    case FilterPOIType::petrol:
        return QStringLiteral("petrol");
    case FilterPOIType::public_transport:
        return QStringLiteral("public_transport");
    }
    // Reached only by a number cast to the enum that matches no case.
    return {};
}

std::optional<FilterPOIType> filterPOITypeFromRaw(QStringView raw) {
    for (FilterPOIType type : allFilterPOITypes) {
        if (raw == toRaw(type))
            return type;
    }
    return std::nullopt;
}

} // namespace orvel

#include "moc_FilterPOIType.cpp"
