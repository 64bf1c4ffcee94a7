#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace orvel::kit {

// Which button the banner shows: retry (a refresh icon) or close.
namespace BannerType {
Q_NAMESPACE
QML_ELEMENT
enum class Type { Retry, Close };
Q_ENUM_NS(Type)
} // namespace BannerType

} // namespace orvel::kit
