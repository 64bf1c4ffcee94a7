/*
 * Translates what a screen or the map wants to draw into the name of an image asset; apart from
 * the raw data files, it loads nothing itself. Fixed images are found by dotted path in a constant
 * table, where a row may carry a second name for the pell flavour. Images that depend on a
 * manoeuvre, a stop, a leg or a parking state come from switches, which answer a usual name even
 * for a value they do not list. Names are not checked against the catalogue here, so a misspelt
 * one shows up only where the image is drawn.
 */
#include "OrvelImages.h"

#include "app/model/Direction.h"
#include "app/model/JourneyRoutes.h"
#include "app/model/POIParking.h"
#include "app/model/PointAnnotations.h"
#include "app/model/PointOfInterest.h"

#include <QFile>

#include <array>

namespace orvel::kit {

namespace {

// One row of the image table. A null pellAsset means that both flavours use the same asset. The
// pointers are not owned and refer to string literals.
struct ImageMember {
    const char* path;
    const char* asset;
    const char* pellAsset = nullptr;
};

// Paths must be unique, since the search takes the first match, but assets may repeat:
// "Journey.destination_icon" and "Map.FindingOnMap.pin_on_map" both draw "pin_on_map". Asset names
// keep their exact case, as "Arrow_down" and "arrow_down" are two different names in this table.
// The splash images of the pell flavour are rows with paths of their own, so the flavour flag does
// not choose between them; the caller does, by path.
const std::array kImageMembers = {
    ImageMember{"SplashScreen.zelvi_launchscreen_bg", "zelvi_launchscreen_bg"},
    ImageMember{"SplashScreen.pell_launchscreen_bg", "pell_launchscreen_bg"},
    ImageMember{"SplashScreen.by_corvanta_logo", "by-corvanta-logo"},
    ImageMember{"SplashScreen.pell_by_corvanta_logo", "by-corvanta-logo-white"},
    ImageMember{"SplashScreen.corvanta_logo", "corvanta_logo"},
    ImageMember{"Shared.external_link", "icnExternalLink"},
    ImageMember{"Shared.external_book_link", "externalBookLink"},
    ImageMember{"Shared.arrow_down", "Arrow_down"},
    ImageMember{"Walkthrough.page_1", "Walkthrough_Page_1"},
    ImageMember{"Walkthrough.page_2", "Walkthrough_Page_2"},
    ImageMember{"Walkthrough.page_3", "Walkthrough_Page_3"},
    ImageMember{"UserOnboarding.logo", "ZELVI_userOnboardingLogo"},
    ImageMember{"UserOnboarding.swirl", "zelvi_swirl"},
    ImageMember{"POI.header_loading", "POI_Details_Header_Loading"},
    ImageMember{"POI.departure_loading", "POI_Scheduled_Departure_Loading"},
    ImageMember{"POI.live_data", "radiowaves.right"},
    ImageMember{"Dashboard.offers_icon", "Offers or discounts_Icon"},
    ImageMember{"Dashboard.fuel_icon", "Fuel_Icon"},
    ImageMember{"Dashboard.card_link_icon", "Card_Link_Icon"},
    ImageMember{"Dashboard.setting_ic", "setting_ic"},
    ImageMember{"Disruption.alert", "exclamationmark.triangle"},
    ImageMember{"Disruption.info", "info.circle.fill"},
    ImageMember{"Journey.from_icon", "Journey_From_Icon"},
    ImageMember{"Journey.to_icon", "Journey_To_Icon", "Journey_To_Icon_pell"},
    ImageMember{"Journey.ic_location_search", "ic_location_search"},
    ImageMember{"Journey.icn_elevation_down", "icn-elevation-down"},
    ImageMember{"Journey.icn_elevation_up", "icn-elevation-up"},
    ImageMember{"Journey.your_location", "Journey_Your_Location_Icon"},
    ImageMember{"Journey.swap_icon", "Journey_Swap_Icon"},
    ImageMember{"Journey.down_arrow_icon", "Journey_Down_Arrow_Icon"},
    ImageMember{"Journey.clock", "clock"},
    ImageMember{"Journey.search_loading", "Journey_Search_Loading"},
    ImageMember{"Journey.trip_separator_arrow", "arrowtriangle.right.fill"},
    ImageMember{"Journey.stops_list_arrow", "chevron.down"},
    ImageMember{"Journey.route_to", "Journey_RouteTo_Icon"},
    ImageMember{"Journey.locationIcon", "icn_location"},
    ImageMember{"Journey.locationIconOutline", "icnLocation-outlined"},
    ImageMember{"Journey.legendIcon", "icnLegend"},
    ImageMember{"JourneyPreview.journeyStartBtn", "icnStartWhite"},
    ImageMember{"Transport.airport", "Airport_Icon"},
    ImageMember{"TbTNavigation.icn_waiting", "waiting"},
    ImageMember{"TbTNavigation.icn_audio_on", "icnAudioOn"},
    ImageMember{"TbTNavigation.icn_audio_off", "icnAudioOff"},
    ImageMember{"TbTNavigation.Feedback.icn_rating_bad", "bad_ic"},
    ImageMember{"TbTNavigation.Feedback.icn_rating_fine", "fine_ic"},
    ImageMember{"TbTNavigation.Feedback.icn_rating_perfect", "perfect_ic"},
    ImageMember{"TbTNavigation.Feedback.icn_thankyou", "thankyou_ic"},
    ImageMember{"ParkingDetails.icn_call", "icn-call"},
    ImageMember{"ParkingDetails.icn_parking_onstreet", "icn_parking_onstreet"},
    ImageMember{"ParkingFilter.parkingHeight", "parking_height"},
    ImageMember{"ParkingFilter.parkingType", "parking_type"},
    ImageMember{"ParkingFilter.radioButtonSelected", "radio_button_selected"},
    ImageMember{"ParkingFilter.radioButtonUnselected", "radio_button_unselected"},
    ImageMember{"ParkingFilter.icnHandleActive", "icnHandle_active"},
    ImageMember{"ParkingFilter.icnHandleInactive", "icnHandle_inactive"},
    ImageMember{"ParkingFilter.icnFilterOff", "icnFilter_off"},
    ImageMember{"ParkingFilter.icnFilterOn", "icnFilter_on"},
    ImageMember{"MapFilterPills.cyling", "map_filter_bike_icon"},
    ImageMember{"MapFilterPills.public_transport", "map_filter_public_transport_icon"},
    ImageMember{"MapFilterPills.parking", "map_filter_parking_icon"},
    ImageMember{"BannerError.info", "info_icon"},
    ImageMember{"BannerError.refresh", "refresh_icon"},
    ImageMember{"BannerError.close", "close_icon"},
    ImageMember{"Map.FindOfMap.drop_pin_ic", "drop_pin_ic", "drop_pin_ic_pell"},
    ImageMember{"Map.FindOfMap.hand_point_ic", "hand_point_ic"},
    ImageMember{"Favourite.plus_ic", "plus_ic"},
    ImageMember{"Favourite.fav_home_ic", "fav_home_ic"},
    ImageMember{"Favourite.fav_work_ic", "fav_work_ic"},
    ImageMember{"Favourite.fav_school_ic", "fav_school_ic"},
    ImageMember{"Favourite.fav_other_address_ic", "fav_other_address_ic"},
    ImageMember{"Favourite.favourited_btn_ic", "favourited_btn_ic"},
    ImageMember{"Favourite.favourited_yellow_ic", "favourited_yellow_ic"},
    ImageMember{"Favourite.unfavourite_btn_ic", "unfavourite_btn_ic"},
    ImageMember{"NewParking.arrow_down", "arrow_down"},
    ImageMember{"NewParking.hand_zoom_in_ic", "hand_zoom_in_ic"},
    // The bitmap images the map draws (pins and the guidance puck).
    ImageMember{"Journey.destination_icon", "pin_on_map", "pin_on_map_pell"},
    ImageMember{"Journey.preview_destination_icon", "preview_destination_icon",
                "pell_preview_destination_icon"},
    ImageMember{"Map.tbt_user_location", "icn_user_location_tbt"},
    ImageMember{"Map.FindingOnMap.pin_on_map", "pin_on_map", "pin_on_map_pell"},
    ImageMember{"Map.Favourite.fav_pin_custom_address_ic_highlighted",
                "fav_pin_custom_address_ic_highlighted", "fav_pin_custom_address_ic_highlighted_pell"},
    ImageMember{"Map.Favourite.fav_pin_home_ic_highlighted", "fav_pin_home_ic_highlighted",
                "fav_pin_home_ic_highlighted_pell"},
    ImageMember{"Map.Favourite.fav_pin_work_ic_highlighted", "fav_pin_work_ic_highlighted",
                "fav_pin_work_ic_highlighted_pell"},
    ImageMember{"Map.Favourite.fav_pin_school_ic_highlighted", "fav_pin_school_ic_highlighted",
                "fav_pin_school_ic_highlighted_pell"},
    ImageMember{"Map.Favourite.fav_pin_custom_address_ic", "fav_pin_custom_address_ic",
                "fav_pin_custom_address_ic_pell"},
    ImageMember{"Map.Favourite.fav_pin_home_ic", "fav_pin_home_ic", "fav_pin_home_ic_pell"},
    ImageMember{"Map.Favourite.fav_pin_work_ic", "fav_pin_work_ic", "fav_pin_work_ic_pell"},
    ImageMember{"Map.Favourite.fav_pin_school_ic", "fav_pin_school_ic", "fav_pin_school_ic_pell"},
};

} // namespace

// Searches the rows in order and compares the whole path, case included. In the pell flavour
// "Journey.to_icon" gives "Journey_To_Icon_pell", while "Journey.from_icon" has no second name and
// gives "Journey_From_Icon" in both. An unknown path answers nothing, and there is no substitute
// image.
std::optional<QString> OrvelImages::member(std::string_view path, bool pellFlavour) {
    for (const ImageMember& m : kImageMembers)
        if (path == m.path)
            return QLatin1String((pellFlavour && m.pellAsset) ? m.pellAsset : m.asset);
    return std::nullopt;
}

// Lists the paths in table order. The list is built on the first call and shared afterwards; its
// views refer to the table's literals and so remain valid.
const std::vector<std::string_view>& OrvelImages::memberPaths() {
    static const std::vector<std::string_view> paths = [] {
        std::vector<std::string_view> result;
        for (const ImageMember& m : kImageMembers)
            result.emplace_back(m.path);
        return result;
    }();
    return paths;
}

// The transport type matters only for switchmode and is ignored for every other action.
QString OrvelImages::manoeuvreIcon(DirectionAction action, const std::optional<QString>& transportType) {
    switch (action) {
    case DirectionAction::start: return QStringLiteral("icnStart");
    // The type is appended as it comes, so its spelling and case must match the asset: "tram"
    // gives "icnSwitch-tram". Without a type the name is just the prefix.
    case DirectionAction::switchmode: return QStringLiteral("icnSwitch-") + transportType.value_or(QString());
    case DirectionAction::exit: return QStringLiteral("icnExit");
    case DirectionAction::finish: return QStringLiteral("icnFinish");
    case DirectionAction::slightlyLeft: return QStringLiteral("icnSlightlyLeft");
    case DirectionAction::left: return QStringLiteral("icnLeft");
    case DirectionAction::hardLeft: return QStringLiteral("icnHardLeft");
    case DirectionAction::uturnLeft: return QStringLiteral("icnUturnLeft");
    case DirectionAction::slightlyRight: return QStringLiteral("icnSlightlyRight");
    case DirectionAction::right: return QStringLiteral("icnRight");
    case DirectionAction::hardRight: return QStringLiteral("icnHardRight");
    case DirectionAction::uturnRight: return QStringLiteral("icnUturnRight");
    case DirectionAction::continueDirection: return QStringLiteral("icnContinue");
    case DirectionAction::elevator: return QStringLiteral("icnElevator");
    case DirectionAction::roundabout: return QStringLiteral("icnRoundAbout");
    // An unknown action shares the start icon, and so does a value outside the enumerators,
    // through the return after the switch.
    case DirectionAction::unknown: return QStringLiteral("icnStart");
    }
    return QStringLiteral("icnStart");
}

// Several stop types share a picture: both kinds of station use the train's, and night buses use
// the ordinary bus one. A type that no case takes gets the bus icon.
QString OrvelImages::transportIcon(PointOfInterestType type) {
    switch (type) {
    case PointOfInterestType::train_station:
    case PointOfInterestType::tarni_station: return QStringLiteral("Train_Icon");
    case PointOfInterestType::tram_stop: return QStringLiteral("Tram_Icon");
    case PointOfInterestType::bus_stop:
    case PointOfInterestType::night_bus_stop: return QStringLiteral("Bus_Icon");
    case PointOfInterestType::ferry_stop: return QStringLiteral("Ferry_Icon");
    }
    return QStringLiteral("Bus_Icon");
}

// The counterpart for journey legs. It uses the same names as the stop version for train, tram,
// bus and ferry, so renaming one of those assets means changing both switches. A value outside the
// enumerators gets the walking icon.
QString OrvelImages::transportIcon(JourneyLegType type) {
    switch (type) {
    case JourneyLegType::walk: return QStringLiteral("Walk_Icon");
    case JourneyLegType::cycle: return QStringLiteral("Cycle_Icon");
    case JourneyLegType::drive: return QStringLiteral("Car_Icon");
    case JourneyLegType::train: return QStringLiteral("Train_Icon");
    case JourneyLegType::tram: return QStringLiteral("Tram_Icon");
    case JourneyLegType::bus: return QStringLiteral("Bus_Icon");
    case JourneyLegType::ferry: return QStringLiteral("Ferry_Icon");
    }
    return QStringLiteral("Walk_Icon");
}

// The pin's name is worked out by the annotation type, so this function and the map's annotations
// take it from one place. The false passed in the middle asks for the unselected pin;
// mapImageSelected passes true there and is otherwise the same.
QString OrvelImages::mapImage(PointOfInterestType type, bool isFavourited) {
    return PointOfInterestAnnotation::pinAsset(type, false, isFavourited);
}

// Keeps the favourite flag separate from the selection, so a favourited stop can be asked for in
// either state.
QString OrvelImages::mapImageSelected(PointOfInterestType type, bool isFavourited) {
    return PointOfInterestAnnotation::pinAsset(type, true, isFavourited);
}

// The unselected pin of an off-street car park. Its names end in "_active", and the selected ones
// in "_selected", except for rateAndVacancies. A value outside the enumerators is drawn like
// notprovided, with the plain P pin.
QString OrvelImages::mapImage(OffStreetParking state) {
    switch (state) {
    case OffStreetParking::rate: return QStringLiteral("icn-parking-pin_price_active");
    case OffStreetParking::rateAndVacancies: return QStringLiteral("POI_Map_Icon_Off_Street_Bays");
    case OffStreetParking::notprovided: return QStringLiteral("icn-parking-pin_P_active");
    case OffStreetParking::closed: return QStringLiteral("icn-parking-pin_closed_active");
    }
    return QStringLiteral("icn-parking-pin_P_active");
}

// Must cover the same states as the unselected version, or a pin would change its kind when
// tapped. For rateAndVacancies both versions answer the same asset, so the name alone does not
// show whether such a pin is selected.
QString OrvelImages::mapImageSelected(OffStreetParking state) {
    switch (state) {
    case OffStreetParking::rate: return QStringLiteral("icn-parking-pin_price_selected");
    case OffStreetParking::rateAndVacancies: return QStringLiteral("POI_Map_Icon_Off_Street_Bays");
    case OffStreetParking::notprovided: return QStringLiteral("icn-parking-pin_P_selected");
    case OffStreetParking::closed: return QStringLiteral("icn-parking-pin_closed_selected");
    }
    return QStringLiteral("icn-parking-pin_P_selected");
}

// The selected on-street pin, with the state told by the ending: green for availabilityLikely, red
// for busy, and no colour ending when nothing is provided. The last one also serves values outside
// the enumerators.
QString OrvelImages::mapImageSelected(OnStreetParking state) {
    switch (state) {
    case OnStreetParking::availabilityLikely: return QStringLiteral("icn-parking-pin_meter_selected_green");
    case OnStreetParking::busy: return QStringLiteral("icn-parking-pin_meter_selected_red");
    case OnStreetParking::notprovidedOnStreet: return QStringLiteral("icn-parking-pin_meter_selected");
    }
    return QStringLiteral("icn-parking-pin_meter_selected");
}

// The same three states without the selection. Here the neutral pin ends in "_active", while the
// green and red ones carry only their colour, so the names cannot be derived from the selected
// ones by dropping a word.
QString OrvelImages::parkingLegendIcon(OnStreetParking state) {
    switch (state) {
    case OnStreetParking::availabilityLikely: return QStringLiteral("icn-parking-pin_meter_green");
    case OnStreetParking::busy: return QStringLiteral("icn-parking-pin_meter_red");
    case OnStreetParking::notprovidedOnStreet: return QStringLiteral("icn-parking-pin_meter_active");
    }
    return QStringLiteral("icn-parking-pin_meter_active");
}

// Answers the raw bytes of a bundled data file. Nothing is answered for an empty name, a name with
// a slash or a file that cannot be opened, whereas a file that exists but is empty gives an empty
// byte array; callers should test for presence, not for size.
std::optional<QByteArray> OrvelImages::dataAsset(QStringView name) {
    // A name, not a path: nothing outside the catalogue's data folder can be reached through it.
    if (name.isEmpty() || name.contains(u'/'))
        return std::nullopt;
    // The name is used as given, so it must include any extension the resource has.
    QFile file(QStringLiteral(":/orvel/kit/data/") + name.toString());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads the whole file into memory. Nothing is cached, so each call reads it again, and a
    // caller that needs the data often should keep it. The file closes itself when it goes out of
    // scope, on this path as on the others.
    return file.readAll();
}

} // namespace orvel::kit
