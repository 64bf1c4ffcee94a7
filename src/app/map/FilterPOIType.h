#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace orvel {

// The point-of-interest filter of the map: which kind of places the map shows and fetches.
// The raw values are the case names; parsing is exact and case-sensitive ("Parking" is no filter).
namespace FilterPOITypes {
Q_NAMESPACE
QML_NAMED_ELEMENT(FilterPOIType)
enum class FilterPOIType { none, cycling, parking, petrol, public_transport };
Q_ENUM_NS(FilterPOIType)
} // namespace FilterPOITypes

using FilterPOIType = FilterPOITypes::FilterPOIType;

// Every filter, in declaration order.
inline constexpr std::array<FilterPOIType, 5> allFilterPOITypes{FilterPOIType::none, FilterPOIType::cycling,
                                                                FilterPOIType::parking, FilterPOIType::petrol,
                                                                FilterPOIType::public_transport};

QString toRaw(FilterPOIType type);
std::optional<FilterPOIType> filterPOITypeFromRaw(QStringView raw);

} // namespace orvel
