#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel {

// The drawing rules of the route badge: the colours, the extra padding and the favourite mark of
// a filled or outlined capsule. QML's RouteCapsule reads them; they are free of any view.
struct RouteCapsuleRules {
    // A filled capsule's text is white on a fill darker than this luminance, else the dark text
    // colour.
    static constexpr double kLuminanceThreshold = 0.508;
    static constexpr double kOutlineWidth = 1.1;

    static QColor darkTextColor();
    static QColor systemGray2(bool dark);
    // The colour of the name and the night icon.
    static QColor textColor(const QColor& fill, bool isFilled, bool dark);
    // Added on each side after the horizontal padding.
    static double extraHorizontalPadding(bool isFilled, bool isForFavouriteSelection, bool showFavIndicator);
    static bool showsFavouriteMark(bool isFilled, bool isForFavouriteSelection, bool showFavIndicator);
    // What a screen reader reads: the name, then ", Night Service" for a night route.
    static QString accessibleName(const QString& name, bool isNightService);
};

// The capsule rules as QML reads them.
class RouteCapsuleStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double outlineWidth READ outlineWidth CONSTANT)

public:
    explicit RouteCapsuleStyle(QObject* parent = nullptr)
        : QObject(parent) {}

    double outlineWidth() const { return RouteCapsuleRules::kOutlineWidth; }
    Q_INVOKABLE QColor textColor(const QColor& fill, bool isFilled, bool dark) const {
        return RouteCapsuleRules::textColor(fill, isFilled, dark);
    }
    Q_INVOKABLE QColor outlineColor(bool dark) const { return RouteCapsuleRules::systemGray2(dark); }
    Q_INVOKABLE double extraPadding(bool isFilled, bool isForFavouriteSelection,
                                    bool showFavIndicator) const {
        return RouteCapsuleRules::extraHorizontalPadding(isFilled, isForFavouriteSelection, showFavIndicator);
    }
    Q_INVOKABLE bool showsMark(bool isFilled, bool isForFavouriteSelection, bool showFavIndicator) const {
        return RouteCapsuleRules::showsFavouriteMark(isFilled, isForFavouriteSelection, showFavIndicator);
    }
    Q_INVOKABLE QString accessibleName(const QString& name, bool isNightService) const {
        return RouteCapsuleRules::accessibleName(name, isNightService);
    }
    // A route's colour from its hexadecimal text ("#1C2F5E").
    Q_INVOKABLE QColor colorFromHex(const QString& hex) const;
};

} // namespace orvel
