/*
 * Defines the words analytics may send, each vocabulary written once as a macro list that takes
 * another macro X and applies it to every entry. Here the lists expand into the enums;
 * AnalyticsConstants.cpp expands them again into the text tables behind value(), toRaw() and the
 * functions that read names back. Adding an entry to a list therefore updates the enum and its
 * table together, in the same order. The list macros stay defined after this header because that
 * second expansion needs them.
 */
#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

// The fixed vocabularies of analytics: screen keys sent as states, named events (with optional
// parameters) and app events (without).
namespace orvel::AnalyticsConstants {

// Each entry pairs an enumerator with the key that is sent, and the two need not look alike:
// bike_route_details goes out as "orvel:bike_route_details", without a ":home" part. Position
// gives the number: map_home is the sixth entry, so it is 5, and value() reads "orvel:map:home" at
// index 5 of the table.
#define ORVEL_ANALYTICS_SCREENS(X)                                                                           \
    X(splash_home, "orvel:splash:home")                                                                      \
    X(introduction_home, "orvel:introduction:home")                                                          \
    X(onboarding_home, "orvel:onboarding:home")                                                              \
    X(signin, "orvel:signin")                                                                                \
    X(signup, "orvel:signup")                                                                                \
    X(map_home, "orvel:map:home")                                                                            \
    X(map_poi_details, "orvel:map:poi_details")                                                              \
    X(map_poi_timetable, "orvel:map:poi_timetable")                                                          \
    X(map_search_result, "orvel:map:search_result")                                                          \
    X(search_home, "orvel:search:home")                                                                      \
    X(settings_home, "orvel:settings:home")                                                                  \
    X(journey_planner_home, "orvel:journey_planner:home")                                                    \
    X(journey_details_home, "orvel:journey_details:home")                                                    \
    X(webview_home, "orvel:webview:home")                                                                    \
    X(disruption_home, "orvel:disruption:home")                                                              \
    X(bike_map_home, "orvel:bike_map:home")                                                                  \
    X(bike_route_details, "orvel:bike_route_details")                                                        \
    X(journey_planner_bikepill, "orvel:journey_planner_bikepill")                                            \
    X(bike_route_result, "orvel:bike_route_result")

// The enumerator's spelling is itself the text sent, so renaming an entry changes what is
// reported, and the capitals in PT_returned_routes_tapped matter. Reordering entries changes only
// their numbers, which the logs don't hold.
#define ORVEL_ANALYTICS_NAMED_EVENTS(X)                                                                      \
    X(onboarding_screens_skipped)                                                                            \
    X(onboarding_completed) X(cont_as_guest) X(signin_onboarding) X(offers_and_discounts_tapped)             \
        X(parking_tapped) X(petrol_prices_tapped) X(varro_topup_tapped) X(trip_planner_tapped)               \
            X(bike_map_tapped) X(settings_tapped) X(faqs_tapped) X(logout_tapped) X(signin_settings_tapped)  \
                X(deactivate_account_tapped) X(location_services_on) X(location_services_off)                \
                    X(alerts_tapped) X(station_alerts_tapped) X(route_alerts_tapped) X(route_button_tapped)  \
                        X(route_to_poi_button_tapped) X(routes_returned_calculated) X(user_locator_tapped)   \
                            X(PT_returned_routes_tapped) X(PT_see_trip_details_tapped) X(walk_pill_tapped)   \
                                X(cycle_pill_tapped) X(drive_pill_tapped) X(reverse_origin_dest_tapped)      \
                                    X(journey_planner_user_location_tapped) X(date_time_tapped)              \
                                        X(train_poi_tapped) X(ferry_poi_tapped) X(tram_poi_tapped)           \
                                            X(bus_poi_tapped) X(night_bus_poi_tapped)                        \
                                                X(tarni_station_poi_tapped) X(onstreet_poi_tapped)           \
                                                    X(offstreet_poi_tapped) X(notifications_opened)

// Three of these four names also occur among the named events. The enums are scoped, so they don't
// clash, and the enum's type decides which trackEvent overload, and so which log, receives the
// event.
#define ORVEL_ANALYTICS_APP_EVENTS(X)                                                                        \
    X(route_button_tapped)                                                                                   \
    X(create_account_tapped) X(offers_and_discounts_tapped) X(PT_returned_routes_tapped)

// The variadic part swallows the screen key, so one macro serves both the two-argument screen list
// and the one-argument event lists. The trailing comma it leaves is allowed in an enum.
#define ORVEL_ANALYTICS_CASE(name, ...) name,
enum class ScreenName { ORVEL_ANALYTICS_SCREENS(ORVEL_ANALYTICS_CASE) };
enum class NamedEvent { ORVEL_ANALYTICS_NAMED_EVENTS(ORVEL_ANALYTICS_CASE) };
enum class AppEvent { ORVEL_ANALYTICS_APP_EVENTS(ORVEL_ANALYTICS_CASE) };
#undef ORVEL_ANALYTICS_CASE

// The screen key sent as a state ("orvel:map:home").
QString value(ScreenName screen);
// Event names, as sent.
QString toRaw(NamedEvent event);
// Gives the same text as the NamedEvent overload for a shared name: both turn their
// route_button_tapped into "route_button_tapped".
QString toRaw(AppEvent event);
// Gives nothing when no entry matches exactly, so callers must handle the empty case.
std::optional<NamedEvent> namedEventFromRaw(const QString& raw);
// Searches the app events only: "parking_tapped" gives nothing here, though it is a named event.
std::optional<AppEvent> appEventFromRaw(const QString& raw);

// Parameter keys of named events: a text and an integer.
inline constexpr QLatin1String buttonLabelParameter{"button_label"};
// captureNamedEvent stores the count under this key as a qint64, and a count of 0 is still sent.
inline constexpr QLatin1String numberOfRoutesReturnedParameter{"number_of_routes_returned"};

} // namespace orvel::AnalyticsConstants
