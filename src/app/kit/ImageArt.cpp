// The asset catalogue's artwork: what each asset name looks like and how it is drawn.
#include "OrvelColors.h"
#include "OrvelFonts.h"
#include "OrvelImages.h"

#include "platform/map/PaintedImage.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace orvel::kit {

namespace {

// Picks the branch of OrvelImages::render that draws a row, and so which fields of Art count: only
// an svg row reads the file name, and only a glyph row reads the inset.
enum class Shape {
    glyph,  // an icon-font glyph, drawn in the tint or its own colour
    svg,    // our own SVG artwork
    marker, // a round map marker: catalogue colour, white ring, white glyph
    pin,    // a teardrop map pin for a selected or dropped place
    puck,   // the guidance position puck
    arrow,  // a filled triangle pointing right that fills its whole frame, in the tint
};

// One row of the table. The helpers below fill it by position, so moving or inserting a field
// shifts their arguments. Width and height are the natural size, which render uses when the caller
// gives an empty one.
struct Art {
    Shape shape = Shape::glyph;
    // Zero means no glyph: a marker or pin then has a plain face, and faceRing gives it a blue
    // ring instead of a white one.
    char16_t glyph = 0;
    const char* colour = nullptr; // catalogue colour: the glyph's own colour, or the marker's fill
    const char* svg = nullptr;    // file under assets/images
    int width = 24;
    int height = 24;
    bool favourited = false; // a star badge on a marker or pin
    bool lightFace = false;  // a marker whose face keeps its light-look colour in the dark look
    qreal inset = 0;         // a glyph's clear margin on each side, as a part of the frame's side
};

// Code points of the Material Design Icons font as packaged by Debian (1.6.x).
namespace mdi {
// The values lie in the Unicode private use area, below 0xF900, so each fits one char16_t and
// drawGlyph can turn it into a single QChar.
constexpr char16_t magnify = 0xF349, closeCircle = 0xF159, close = 0xF156, chevronLeft = 0xF141,
                   chevronDown = 0xF140, refresh = 0xF450, accessPoint = 0xF002, alertOutline = 0xF02A,
                   information = 0xF2FC, informationOutline = 0xF2FD, openInNew = 0xF3CC,
                   bookOpenVariant = 0xF0BE, sale = 0xF46F, gasStation = 0xF298, creditCard = 0xF19B,
                   settings = 0xF493, radioboxMarked = 0xF43E, radioboxBlank = 0xF43D, mapMarker = 0xF34E,
                   mapMarkerRadius = 0xF352, crosshairsGps = 0xF1A4, trendingDown = 0xF533,
                   trendingUp = 0xF535, swapVertical = 0xF4E2, clock = 0xF150, directions = 0xF1D0,
                   navigation = 0xF390, airplane = 0xF01D, timerSand = 0xF51F, volumeHigh = 0xF57E,
                   volumeOff = 0xF581, emoticonHappy = 0xF1F5, emoticonNeutral = 0xF1F6, emoticonSad = 0xF1F8,
                   heart = 0xF2D1, phone = 0xF3F2, parking = 0xF3E3, car = 0xF10B, formatLineSpacing = 0xF278,
                   filter = 0xF232, filterOutline = 0xF233, bike = 0xF0A3, bus = 0xF0E7,
                   mapMarkerPlus = 0xF651, handPointingRight = 0xF2C7, plus = 0xF415, home = 0xF2DC,
                   briefcase = 0xF0D6, school = 0xF474, star = 0xF4CE, starOutline = 0xF4D2,
                   magnifyPlus = 0xF34B, train = 0xF52C, tram = 0xF52D, ferry = 0xF213, walk = 0xF583,
                   swapHorizontal = 0xF4E1, exitToApp = 0xF206, flagCheckered = 0xF23C, arrowTopLeft = 0xF05B,
                   arrowLeft = 0xF04D, arrowBottomLeft = 0xF042, undoVariant = 0xF54D, arrowTopRight = 0xF05C,
                   arrowRight = 0xF054, arrowBottomRight = 0xF043, arrowUp = 0xF05D, elevator = 0xF1ED,
                   rotateRight = 0xF467, cash = 0xF114, lock = 0xF33E, layers = 0xF328, timer = 0xF51B,
                   checkCircle = 0xF5E0, weatherNight = 0xF594, check = 0xF12C, flash = 0xF241, leaf = 0xF32A,
                   roadVariant = 0xF462;
} // namespace mdi

// With no colour given, the glyph takes the caller's tint, or the app's text colour when there is
// no tint.
Art glyph(char16_t cp, const char* colour = nullptr) {
    return Art{Shape::glyph, cp, colour};
}
// A glyph framed like an icon made for a round button: drawn at `glyphSide` in the middle of a
// `side`-point square, clear of the button's edge.
Art framedGlyph(char16_t cp, int side, int glyphSide, const char* colour = nullptr) {
    Art art{Shape::glyph, cp, colour, nullptr, side, side};
    // The margin is kept as a fraction so it scales with the rendered size. For side 40 and
    // glyphSide 24 it is 16 / 80 = 0.2; render then takes 0.2 * 40 = 8 off each side, which leaves
    // 24.
    art.inset = qreal(side - glyphSide) / (2 * side);
    return art;
}
// The size should have the artwork's own proportions, since render stretches the drawing over the
// whole frame. The tint is not applied to this shape.
Art svg(const char* file, int w, int h) {
    return Art{Shape::svg, 0, nullptr, file, w, h};
}
// The default side of 32 is the grid drawMarker is laid out on, where one of its units is one
// pixel.
Art marker(char16_t cp, const char* colour, int side = 32, bool fav = false) {
    return Art{Shape::marker, cp, colour, nullptr, side, side, fav};
}
// The default width of 40 is the grid of drawPin; the extra height makes room for the point.
Art pin(char16_t cp, const char* colour, int w = 40, int h = 50, bool fav = false) {
    return Art{Shape::pin, cp, colour, nullptr, w, h, fav};
}

// Builds every row up front. A name inserted twice keeps only its last row, with no warning, so a
// new name must not repeat an old one.
QHash<QString, Art> buildTable() {
    QHash<QString, Art> t;
    // Names are read as Latin-1, so the literals must stay within that character set.
    auto add = [&](const char* name, Art art) { t.insert(QLatin1String(name), art); };
    // Platform symbols the views and members name.
    add("magnifyingglass", glyph(mdi::magnify));
    add("xmark.circle.fill", glyph(mdi::closeCircle));
    add("xmark", glyph(mdi::close));
    add("chevron.left", glyph(mdi::chevronLeft));
    add("chevron.down", glyph(mdi::chevronDown));
    add("arrow.clockwise", glyph(mdi::refresh));
    add("radiowaves.right", glyph(mdi::accessPoint));
    add("exclamationmark.triangle", glyph(mdi::alertOutline));
    add("info.circle.fill", glyph(mdi::information));
    // The only row with the arrow shape: a triangle drawn as a path fills its 7 by 10 frame to the
    // edges, which a font glyph with its own margins would not.
    add("arrowtriangle.right.fill", Art{Shape::arrow, 0, nullptr, nullptr, 7, 10});
    // Artwork of our own.
    add("zelvi_launchscreen_bg", svg("zelvi_launchscreen_bg.svg", 430, 900));
    add("pell_launchscreen_bg", svg("pell_launchscreen_bg.svg", 430, 900));
    add("by-corvanta-logo", svg("by-corvanta-logo.svg", 160, 40));
    add("by-corvanta-logo-white", svg("by-corvanta-logo-white.svg", 160, 40));
    add("corvanta_logo", svg("corvanta_logo.svg", 200, 200));
    add("Walkthrough_Page_1", svg("Walkthrough_Page_1.svg", 320, 320));
    add("Walkthrough_Page_2", svg("Walkthrough_Page_2.svg", 320, 320));
    add("Walkthrough_Page_3", svg("Walkthrough_Page_3.svg", 320, 320));
    add("ZELVI_userOnboardingLogo", svg("ZELVI_userOnboardingLogo.svg", 180, 180));
    // The key and the file name need not match: callers look up the key, and only render uses the
    // file name.
    add("ZELVI_userOnboardingLogo@orvel", svg("orvel_userOnboardingLogo.svg", 180, 180));
    // The flavours' logos under the settings menu's version.
    add("Orvel_Logo", svg("Orvel_Logo.svg", 100, 40));
    add("ZELVI_logo", svg("ZELVI_logo.svg", 107, 43));
    add("Pell_app_logo", svg("Pell_app_logo.svg", 103, 24));
    add("zelvi_swirl", svg("zelvi_swirl.svg", 430, 300));
    add("POI_Details_Header_Loading", svg("POI_Details_Header_Loading.svg", 390, 96));
    add("POI_Scheduled_Departure_Loading", svg("POI_Scheduled_Departure_Loading.svg", 390, 72));
    add("Journey_Search_Loading", svg("Journey_Search_Loading.svg", 390, 120));
    add("icnHandle_active", svg("icnHandle_active.svg", 28, 28));
    add("icnHandle_inactive", svg("icnHandle_inactive.svg", 28, 28));
    // Icons.
    add("icnExternalLink", glyph(mdi::openInNew));
    add("externalBookLink", glyph(mdi::bookOpenVariant));
    add("Arrow_down", glyph(mdi::chevronDown));
    // Keys are case-sensitive, so both spellings need a row of their own.
    add("arrow_down", glyph(mdi::chevronDown));
    add("Offers or discounts_Icon", glyph(mdi::sale));
    add("Fuel_Icon", glyph(mdi::gasStation));
    add("Card_Link_Icon", glyph(mdi::creditCard));
    add("setting_ic", glyph(mdi::settings));
    // A colour given here is only a default: a valid tint passed to render replaces it.
    add("Journey_From_Icon", glyph(mdi::radioboxMarked, "HighlightLinkColor"));
    add("Journey_To_Icon", glyph(mdi::mapMarker, "HighlightLinkColor"));
    add("Journey_To_Icon_pell", glyph(mdi::mapMarker, "PellHighlightLinkColor"));
    add("ic_location_search", glyph(mdi::mapMarkerRadius));
    add("icn-elevation-down", glyph(mdi::trendingDown));
    add("icn-elevation-up", glyph(mdi::trendingUp));
    add("Journey_Your_Location_Icon", glyph(mdi::crosshairsGps, "blue"));
    add("Journey_Swap_Icon", glyph(mdi::swapVertical));
    add("Journey_Down_Arrow_Icon", glyph(mdi::chevronDown));
    add("clock", glyph(mdi::clock));
    add("Journey_RouteTo_Icon", glyph(mdi::directions));
    add("icn_location", glyph(mdi::mapMarker));
    add("icnLocation-outlined", glyph(mdi::mapMarkerRadius));
    add("icnLegend", glyph(mdi::layers));
    add("icnStartWhite", glyph(mdi::navigation, "WhiteTextColor"));
    add("Airport_Icon", glyph(mdi::airplane));
    add("waiting", glyph(mdi::timerSand));
    // The trips' route conditions, tinted in the condition's colour.
    add("fastest_ic", glyph(mdi::flash));
    add("least-effort_ic", glyph(mdi::leaf));
    add("least_congested", glyph(mdi::roadVariant));
    add("icnAudioOn", glyph(mdi::volumeHigh));
    add("icnAudioOff", glyph(mdi::volumeOff));
    add("bad_ic", glyph(mdi::emoticonSad, "red"));
    add("fine_ic", glyph(mdi::emoticonNeutral, "Disruption_Orange"));
    add("perfect_ic", glyph(mdi::emoticonHappy, "green"));
    add("thankyou_ic", glyph(mdi::heart, "pink"));
    add("check_ic", glyph(mdi::check));
    add("icn-call", glyph(mdi::phone));
    add("icn_parking_onstreet", glyph(mdi::parking));
    add("icn_live_green", glyph(mdi::accessPoint, "availability_likely"));
    add("icn_live_red", glyph(mdi::accessPoint, "busy"));
    add("parking_height", glyph(mdi::formatLineSpacing));
    add("parking_type", glyph(mdi::car));
    add("radio_button_selected", glyph(mdi::radioboxMarked, "HighlightLinkColor"));
    add("radio_button_unselected", glyph(mdi::radioboxBlank, "GrayTextColor"));
    // The parking filter button's icons fill its 40-point circle; the funnel keeps inside it.
    add("icnFilter_off", framedGlyph(mdi::filterOutline, 40, 24));
    add("icnFilter_on", framedGlyph(mdi::filter, 40, 24, "HighlightLinkColor"));
    add("map_filter_bike_icon", glyph(mdi::bike));
    add("map_filter_public_transport_icon", glyph(mdi::bus));
    add("map_filter_parking_icon", glyph(mdi::parking));
    add("info_icon", glyph(mdi::informationOutline));
    add("refresh_icon", glyph(mdi::refresh));
    add("close_icon", glyph(mdi::close));
    add("drop_pin_ic", glyph(mdi::mapMarkerPlus, "HighlightLinkColor"));
    add("drop_pin_ic_pell", glyph(mdi::mapMarkerPlus, "PellHighlightLinkColor"));
    add("hand_point_ic", glyph(mdi::handPointingRight));
    add("plus_ic", glyph(mdi::plus));
    add("fav_home_ic", glyph(mdi::home));
    add("fav_work_ic", glyph(mdi::briefcase));
    add("fav_school_ic", glyph(mdi::school));
    add("fav_other_address_ic", glyph(mdi::mapMarker));
    add("favourited_btn_ic", glyph(mdi::star, "HighlightLinkColor"));
    add("favourited_yellow_ic", glyph(mdi::star, "lts3"));
    add("unfavourite_btn_ic", glyph(mdi::starOutline));
    add("hand_zoom_in_ic", glyph(mdi::magnifyPlus));
    // Transport and manoeuvre icons (lookups).
    add("Train_Icon", glyph(mdi::train));
    add("Tram_Icon", glyph(mdi::tram));
    add("Bus_Icon", glyph(mdi::bus));
    add("Ferry_Icon", glyph(mdi::ferry));
    add("Walk_Icon", glyph(mdi::walk));
    add("Cycle_Icon", glyph(mdi::bike));
    add("Car_Icon", glyph(mdi::car));
    add("icnStart", glyph(mdi::navigation));
    add("icnExit", glyph(mdi::exitToApp));
    add("icnFinish", glyph(mdi::flagCheckered));
    add("icnSlightlyLeft", glyph(mdi::arrowTopLeft));
    add("icnLeft", glyph(mdi::arrowLeft));
    add("icnHardLeft", glyph(mdi::arrowBottomLeft));
    add("icnUturnLeft", glyph(mdi::undoVariant));
    add("icnSlightlyRight", glyph(mdi::arrowTopRight));
    add("icnRight", glyph(mdi::arrowRight));
    add("icnHardRight", glyph(mdi::arrowBottomRight));
    add("icnUturnRight", glyph(mdi::undoVariant)); // mirrored when drawn
    add("icnContinue", glyph(mdi::arrowUp));
    add("icnElevator", glyph(mdi::elevator));
    add("icnRoundAbout", glyph(mdi::rotateRight));
    // Stop markers: base, selected (a pin) and favourited (a star badge).
    struct Stop {
        const char* base;
        char16_t cp;
        const char* colour;
    };
    // Each stop type yields four rows by suffix. For the bus these are POI_Map_Icon_Bus and the
    // same name with _Favourited, _Selected and _Selected_Favourited. Code that builds these names
    // must put _Selected before _Favourited, or the lookup finds nothing.
    for (const Stop& s :
         {Stop{"POI_Map_Icon_Train", mdi::train, "train_station"},
          Stop{"POI_Map_Icon_Tram", mdi::tram, "tram_stop"}, Stop{"POI_Map_Icon_Bus", mdi::bus, "bus_stop"},
          Stop{"POI_Map_Icon_Ferry_Stop", mdi::ferry, "ferry_stop"},
          Stop{"POI_Map_Night_Bus", mdi::bus, "night_bus_stop"},
          Stop{"POI_Map_IconRegional_Train", mdi::train, "tarni_station"}}) {
        const QString base = QLatin1String(s.base);
        t.insert(base, marker(s.cp, s.colour));
        t.insert(base + QLatin1String("_Favourited"), marker(s.cp, s.colour, 32, true));
        t.insert(base + QLatin1String("_Selected"), pin(s.cp, s.colour));
        t.insert(base + QLatin1String("_Selected_Favourited"), pin(s.cp, s.colour, 40, 50, true));
    }
    // The night-network badge on a stop icon: a crescent moon, tinted by the view.
    add("POI_Night_Service", glyph(mdi::weatherNight));
    // Parking markers and legend icons.
    // Price pins carry their price as a label over the face: a plain face in the background's
    // colour, ringed in the parking blue, on which the blue price text reads in both appearances.
    add("icn-parking-pin_price_active", marker(0, "AppSystemBackground"));
    // Glyph 0 keeps the face empty for the price label.
    add("icn-parking-pin_price_selected", pin(0, "AppSystemBackground"));
    add("POI_Map_Icon_Off_Street_Bays", marker(mdi::parking, "free_bay"));
    add("icn-parking-pin_P_active", marker(mdi::parking, "Color_426FE1"));
    add("icn-parking-pin_P_selected", pin(mdi::parking, "Color_426FE1"));
    add("icn-parking-pin_closed_active", marker(mdi::lock, "gray"));
    add("icn-parking-pin_closed_selected", pin(mdi::lock, "gray"));
    add("icn-parking-pin_meter_selected_green", pin(mdi::timer, "availability_likely"));
    add("icn-parking-pin_meter_selected_red", pin(mdi::timer, "busy"));
    add("icn-parking-pin_meter_selected", pin(mdi::timer, "not_provided"));
    // The meter markers have a natural side of 20 instead of 32. drawMarker scales everything by
    // 20 / 32 = 0.625, so the face radius is 8.75 and the ring 1.25 wide.
    add("icn-parking-pin_meter_green", marker(mdi::timer, "availability_likely", 20));
    add("icn-parking-pin_meter_red", marker(mdi::timer, "busy", 20));
    add("icn-parking-pin_meter_active", marker(mdi::timer, "not_provided", 20));
    // Place pins of the map.
    add("pin_on_map", pin(mdi::mapMarker, "HighlightLinkColor"));
    add("pin_on_map_pell", pin(mdi::mapMarker, "PellHighlightLinkColor"));
    add("preview_destination_icon", pin(mdi::flagCheckered, "HighlightLinkColor"));
    add("pell_preview_destination_icon", pin(mdi::flagCheckered, "PellHighlightLinkColor"));
    // Not built by a helper, as it is the only puck. The colour serves both the disc and its pale
    // halo.
    add("icn_user_location_tbt", Art{Shape::puck, mdi::navigation, "blue", nullptr, 44, 44});
    struct Fav {
        const char* name;
        char16_t cp;
    };
    // Each favourite place yields four rows: a round marker and a highlighted pin, each in a plain
    // and a _pell variant. All carry the star badge. In the pin names _highlighted comes before
    // _pell.
    for (const Fav& f : {Fav{"fav_pin_custom_address_ic", mdi::mapMarker}, Fav{"fav_pin_home_ic", mdi::home},
                         Fav{"fav_pin_work_ic", mdi::briefcase}, Fav{"fav_pin_school_ic", mdi::school}}) {
        const QString name = QLatin1String(f.name);
        // The faces' dark-look colours are pale, made for text on a dark ground: the white glyph
        // would hardly show on them, so these markers look the same in both appearances.
        Art plain = marker(f.cp, "Color_1C2F5E", 32, true);
        Art pell = marker(f.cp, "Color_426FE1", 32, true);
        // Set on the round markers only; drawPin does not look at this flag, so the highlighted
        // pins follow the dark look.
        plain.lightFace = pell.lightFace = true;
        t.insert(name, plain);
        t.insert(name + QLatin1String("_pell"), pell);
        t.insert(name + QLatin1String("_highlighted"), pin(f.cp, "HighlightLinkColor", 40, 50, true));
        t.insert(name + QLatin1String("_highlighted_pell"),
                 pin(f.cp, "PellHighlightLinkColor", 40, 50, true));
    }
    return t;
}

// The table is built on the first call and never changed afterwards. That keeps the pointers
// findArt returns valid for the rest of the run, and lets several threads read it at once; C++
// makes the others wait while one builds it.
const QHash<QString, Art>& table() {
    static const QHash<QString, Art> t = buildTable();
    return t;
}

// Finds the row for a name, or null when there is none. The caller must not delete the result: it
// points into the static table or at the static mode-switch row.
const Art* findArt(QStringView asset) {
    const auto& t = table();
    const auto it = t.constFind(asset.toString());
    if (it != t.constEnd())
        return &*it;
    // The mode-switch manoeuvre is named after the next transport type, whatever it is.
    static const Art modeSwitch = glyph(mdi::swapHorizontal);
    // Tested after the table, so an exact row would win over the prefix. Whatever follows the
    // prefix gives the same icon, so a new transport type needs no row here.
    if (asset.startsWith(u"icnSwitch-"))
        return &modeSwitch;
    return nullptr;
}

// The fallback serves two cases: a row with no colour name, and a name the catalogue does not
// know. A misspelt name therefore shows up as the fallback colour, not as an error.
QColor catalogueColour(const char* name, bool dark, const QColor& fallback) {
    if (!name)
        return fallback;
    const auto c = OrvelColors::named(QString::fromLatin1(name));
    return c ? c->resolved(dark) : fallback;
}

// Draws one icon-font character centred in the box, sized to the box's shorter side. Painter state
// is saved and restored, so the flip, font and pen do not reach what the caller draws next.
void drawGlyph(QPainter& p, const QRectF& box, char16_t cp, const QColor& colour, bool mirrored = false) {
    QFont font(OrvelFonts::iconFamily());
    // Qt does not accept a pixel size of zero or less, so a tiny box still gets 1. The fraction is
    // cut off: a box of 16.8 gives a 16-pixel font.
    font.setPixelSize(std::max(1, int(std::min(box.width(), box.height()))));
    p.save();
    if (mirrored) {
        // Together the two steps map x to 2 * centre - x, a flip about the box's own middle. With
        // the centre at 12, x = 4 lands on 24 - 4 = 20. Scaling alone would throw the glyph out to
        // the left of the frame.
        p.translate(box.center().x() * 2, 0);
        p.scale(-1, 1);
    }
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, QString(QChar(cp)));
    p.restore();
}

// Leaves its own pen and brush on the painter, so the callers draw the badge last. Being last also
// puts it on top of the face.
void drawStarBadge(QPainter& p, QPointF centre, qreal radius, bool dark) {
    const QColor gold = catalogueColour("lts3", dark, QColor(0xE0, 0xA8, 0));
    // The ring scales with the badge but is at least 1 wide, so it does not fade out on small
    // icons. A radius of 6 gives 6 * 0.22 = 1.32.
    p.setPen(QPen(Qt::white, std::max<qreal>(1, radius * 0.22)));
    p.setBrush(gold);
    p.drawEllipse(centre, radius, radius);
    drawGlyph(p, QRectF(centre.x() - radius * 0.8, centre.y() - radius * 0.8, radius * 1.6, radius * 1.6),
              mdi::star, Qt::white);
}

// The ring round a marker's face: white round a glyph, the parking blue round a plain face.
QColor faceRing(const Art& art, bool dark) {
    return art.glyph ? QColor(Qt::white) : catalogueColour("Color_426FE1", dark, Qt::blue);
}

// Lays the marker out on a grid of 32 units and paints from back to front: shadow, ringed face,
// glyph, badge. At side 32 one unit is 1 and the face radius is 16 - 2 = 14; the 2-wide ring is
// centred on that edge and reaches 15.
void drawMarker(QPainter& p, const Art& art, QSizeF size, bool dark) {
    const qreal side = std::min(size.width(), size.height());
    const qreal unit = side / 32.0;
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal radius = side / 2 - 2 * unit;
    // A lightFace row asks for the light colour even in the dark look; its ring and badge still
    // get the real setting.
    const QColor fill = catalogueColour(art.colour, dark && !art.lightFace, Qt::gray);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40)); // soft shadow below
    // One unit lower and one larger than the face. At side 32 it reaches 16 + 1 + 15 = 32, exactly
    // the bottom edge of the frame.
    p.drawEllipse(centre + QPointF(0, unit), radius + unit, radius + unit);
    p.setPen(QPen(faceRing(art, dark), std::max<qreal>(1, 2 * unit)));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    const qreal g = radius * 1.2;
    if (art.glyph)
        drawGlyph(p, QRectF(centre.x() - g / 2, centre.y() - g / 2, g, g), art.glyph, Qt::white);
    // At side 32 the badge centre is (25, 7) with radius 6. Half of its 1.32 ring adds 0.66, so it
    // ends at 31.66, inside the frame.
    if (art.favourited)
        drawStarBadge(p, QPointF(size.width() - 7 * unit, 7 * unit), 6 * unit, dark);
}

// Lays the pin out on a grid 40 units wide. At 40 by 50 the unit is 1, the head has radius 17
// round (20, 20) and the tip is at (20, 48). The units come from the width alone; a taller frame
// only lengthens the point.
void drawPin(QPainter& p, const Art& art, QSizeF size, bool dark) {
    const qreal w = size.width(), h = size.height();
    const qreal unit = w / 40.0;
    const qreal radius = w / 2 - 3 * unit;
    const QPointF centre(w / 2, radius + 3 * unit);
    const QPointF tip(w / 2, h - 2 * unit);
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    QPainterPath point;
    // The point's upper corners must lie inside the head or a gap would show. They do: 0.62² +
    // 0.78² is about 0.993, just under the full radius. For radius 17 they sit 10.54 to each side
    // and 13.26 below the centre.
    point.moveTo(centre.x() - radius * 0.62, centre.y() + radius * 0.78);
    point.lineTo(tip);
    point.lineTo(centre.x() + radius * 0.62, centre.y() + radius * 0.78);
    point.closeSubpath();
    // Joining the shapes gives one outline, so the ring runs round the whole teardrop and does not
    // cut across the face where the two meet.
    path = path.united(point);
    const QColor fill = catalogueColour(art.colour, dark, Qt::gray);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    // Painted before the pin, so the tip stands on top of it.
    p.drawEllipse(QPointF(tip.x(), tip.y() - unit), 5 * unit, 2 * unit); // contact shadow
    p.setPen(QPen(faceRing(art, dark), std::max<qreal>(1, 2 * unit)));
    p.setBrush(fill);
    p.drawPath(path);
    const qreal g = radius * 1.15;
    if (art.glyph)
        drawGlyph(p, QRectF(centre.x() - g / 2, centre.y() - g / 2, g, g), art.glyph, Qt::white);
    if (art.favourited)
        drawStarBadge(p, QPointF(w - 6 * unit, 6 * unit), 6 * unit, dark);
}

// Every measure is a part of the shorter side. At 44 the halo has radius 22, the disc 13.2 with a
// white ring 2.75 wide, and the glyph box is 21.12 across.
void drawPuck(QPainter& p, const Art& art, QSizeF size, bool dark) {
    const qreal side = std::min(size.width(), size.height());
    const QPointF centre(size.width() / 2, size.height() / 2);
    QColor halo = catalogueColour(art.colour, dark, Qt::blue);
    // Only this copy becomes translucent; the disc below resolves the colour again and stays
    // opaque.
    halo.setAlphaF(0.22f);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, side / 2, side / 2);
    p.setPen(QPen(Qt::white, side / 16));
    p.setBrush(catalogueColour(art.colour, dark, Qt::blue));
    const qreal r = side * 0.3;
    p.drawEllipse(centre, r, r);
    drawGlyph(p, QRectF(centre.x() - r * 0.8, centre.y() - r * 0.8, r * 1.6, r * 1.6), art.glyph, Qt::white);
}

} // namespace

// Answers for the name alone, including any that starts with the mode-switch prefix. An SVG row
// counts even if its file cannot be read, so render may still return a null image.
bool OrvelImages::hasArt(QStringView asset) {
    return findArt(asset) != nullptr;
}

// An unknown name gives an invalid QSize, which also counts as empty.
QSize OrvelImages::naturalSize(QStringView asset) {
    const Art* art = findArt(asset);
    return art ? QSize(art->width, art->height) : QSize();
}

// Paints the asset at the given pixel size, or at its natural size when that is empty. The result
// is a null image when the name is unknown, an SVG cannot be opened or parsed, or the painting
// reports failure. Glyphs and the arrow take the tint; the other shapes ignore it.
QImage OrvelImages::render(QStringView asset, QSize size, const QColor& tint, bool dark) {
    const Art* art = findArt(asset);
    if (!art)
        return {};
    if (size.isEmpty())
        size = QSize(art->width, art->height);
    // Limits memory: at 4 bytes a pixel the largest image takes 64 MiB. Each side is capped by
    // itself, so 8000 by 1000 becomes 4096 by 1000 and the proportions change.
    size = size.boundedTo(QSize(4096, 4096));
    // Must come before any drawing, as drawGlyph asks for the icon font by family name.
    OrvelFonts::ensureRegistered();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the shapes leave parts of the frame unpainted.
    image.fill(Qt::transparent);
    // A kept icon holds its pixels alone, not the engine that painted it.
    const bool drawn = map::paintImage(image, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QSizeF s(size);
        switch (art->shape) {
        case Shape::glyph: {
            const QColor text = OrvelColors::member("appTextColor", false)->resolved(dark);
            // The tint comes first, then the row's own colour, then the app's text colour.
            const QColor colour = tint.isValid() ? tint : catalogueColour(art->colour, dark, text);
            const qreal mx = s.width() * art->inset, my = s.height() * art->inset;
            const QRectF box(mx, my, s.width() - 2 * mx, s.height() - 2 * my);
            // Both U-turn names share one glyph, and the right turn is told apart here by the
            // requested name, since its row holds no mirror flag.
            drawGlyph(p, box, art->glyph, colour, asset == u"icnUturnRight");
            break;
        }
        case Shape::svg: {
            QFile file(QStringLiteral(":/qt/qml/Orvel/Kit/assets/images/") + QLatin1String(art->svg));
            // Returning false from here leaves the painting callback, not render itself; the
            // result reaches the final check through drawn.
            if (!file.open(QIODevice::ReadOnly))
                return false;
            QByteArray document = file.readAll();
            // An element may name its fill for dark mode: data-dark-fill="#RRGGBB" after its fill.
            if (dark && document.contains("data-dark-fill")) {
                // Matches only when the dark fill follows the fill after exactly one space, so
                // artwork must keep that form. An element with fill="#FFFFFF"
                // data-dark-fill="#101010" ends up with fill="#101010" alone. Elements without the
                // second attribute keep their fill in both looks.
                static const QRegularExpression darkFill(
                    QStringLiteral(R"re(fill="[^"]*" data-dark-fill="([^"]*)")re"));
                document = QString::fromUtf8(document)
                               .replace(darkFill, QStringLiteral(R"re(fill="\1")re"))
                               .toUtf8();
            }
            QSvgRenderer renderer(document);
            if (!renderer.isValid())
                return false;
            // The document is stretched to the whole frame, so a size with other proportions than
            // the artwork distorts it.
            renderer.render(&p, QRectF(QPointF(0, 0), s));
            break;
        }
        case Shape::marker:
            drawMarker(p, *art, s, dark);
            break;
        case Shape::pin:
            drawPin(p, *art, s, dark);
            break;
        case Shape::puck:
            drawPuck(p, *art, s, dark);
            break;
        // Corners at the top left, the middle of the right edge and the bottom left. At 7 by 10
        // the tip is at (7, 5).
        case Shape::arrow: {
            const QColor text = OrvelColors::member("appTextColor", false)->resolved(dark);
            QPainterPath triangle;
            triangle.moveTo(0, 0);
            triangle.lineTo(s.width(), s.height() / 2);
            triangle.lineTo(0, s.height());
            triangle.closeSubpath();
            p.fillPath(triangle, tint.isValid() ? tint : text);
            break;
        }
        }
        return true;
    });
    // A failed painting gives a null image, so callers do not get a blank or half-drawn icon.
    return drawn ? image : QImage();
}

// Puts everything that changes the look into the address, because Qt Quick caches images by URL:
// two looks under one address would show the same picture. For dark and an opaque red tint the
// query is ?dark=1&tint=ffff0000.
QString OrvelImages::url(QStringView asset, const QColor& tint, bool dark) {
    QString result =
        QStringLiteral("image://orvel/") + QString::fromLatin1(QUrl::toPercentEncoding(asset.toString()));
    QUrlQuery query;
    if (dark)
        query.addQueryItem(QStringLiteral("dark"), QStringLiteral("1"));
    // The leading # is cut off because in a URL it would start the fragment. The alpha pair stays
    // in front, so a translucent tint keeps its opacity.
    if (tint.isValid())
        query.addQueryItem(QStringLiteral("tint"), tint.name(QColor::HexArgb).mid(1));
    // A light look with no tint gets the bare address without a question mark.
    if (!query.isEmpty())
        result += u'?' + query.toString();
    return result;
}

} // namespace orvel::kit
