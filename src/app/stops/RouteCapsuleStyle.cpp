/*
 * Works out a route badge's colours, extra padding, favourite mark and spoken name from its flags
 * alone, keeping no state. The QML singleton passes its calls on to these static rules.
 */
#include "RouteCapsuleStyle.h"

#include "app/common/HexColor.h"
#include "app/common/LocalizedString.h"
#include "app/kit/OrvelColors.h"

namespace orvel {

QColor RouteCapsuleRules::darkTextColor() {
    return QColor(0, 0, 0);
}

QColor RouteCapsuleRules::systemGray2(bool dark) {
    return kit::OrvelColors::member("systemGray2", false)->resolved(dark);
}

QColor RouteCapsuleRules::textColor(const QColor& fill, bool isFilled, bool dark) {
    // An outlined capsule ignores the fill; its text takes the same grey that outlineColor gives
    // QML.
    if (!isFilled)
        return systemGray2(dark);
    return isDarkColor(fill, kLuminanceThreshold) ? QColor(Qt::white) : darkTextColor();
}

double RouteCapsuleRules::extraHorizontalPadding(bool isFilled, bool isForFavouriteSelection,
                                                 bool showFavIndicator) {
    // Both reasons for a mark together still add 6, not 12.
    if (isFilled && isForFavouriteSelection)
        return 6;
    return showFavIndicator ? 6 : 1;
}

// True in exactly the cases where extraHorizontalPadding gives 6, so change the two together.
bool RouteCapsuleRules::showsFavouriteMark(bool isFilled, bool isForFavouriteSelection,
                                           bool showFavIndicator) {
    return (isFilled && isForFavouriteSelection) || showFavIndicator;
}

QString RouteCapsuleRules::accessibleName(const QString& name, bool isNightService) {
    if (!isNightService)
        return name;
    // The key is the English text itself, which is what a table without the key gives.
    const QString key = QStringLiteral(", Night Service");
    const QString text = LocalizedString::lookup(key);
    // When the lookup returns its missing-key text, the key is appended instead, so no placeholder
    // is read out.
    return name + (text == LocalizedString::missingKeyText(key) ? key : text);
}

QColor RouteCapsuleStyle::colorFromHex(const QString& hex) const {
    return orvel::colorFromHex(hex);
}

} // namespace orvel

#include "moc_RouteCapsuleStyle.cpp"
