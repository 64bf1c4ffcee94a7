/*
 * Keeps a user's favourites as one JSON text that a write replaces whole and a read hands back.
 * Both requests first turn the bearer token into a user id, which is the key the text is stored
 * under. A write stores nothing until the entries and the total size have passed their checks.
 */
#include "BackendImpl.h"

#include <algorithm>

namespace orvel::backend {

// Accepts the tokens authenticate signs for the audience orvel-api; an ID token carries the
// audience orvel and is refused.
std::string Backend::Impl::apiUser(const Request& req) {
    const auto claims = bearerTokens->verify(bearerOf(req), "orvel-api", serverNow());
    if (!claims)
        unauthorized("A valid bearer token is required.");
    const std::string uid = (*claims)["sub"].get<std::string>();
    // A token stays valid for an hour after signing, so its user may have been deleted in the
    // meantime.
    if (!storage->user(uid))
        unauthorized("The account of this token no longer exists.");
    return uid;
}

void Backend::Impl::getFavourites(const Request& req, Response& res) {
    const std::string uid = apiUser(req);
    const auto doc = storage->favourites(uid);
    // With exceptions turned off, text that does not parse gives a discarded value, which is no
    // array and so becomes an empty list below.
    json list = doc ? json::parse(*doc, nullptr, false) : json::array();
    if (!list.is_array())
        list = json::array();
    sendJson(res, {{"favourites", list}});
}

void Backend::Impl::checkFavourite(const json& e) {
    if (!e.is_object())
        badRequest("Every favourite must be an object.");
    const json* order = member(e, "order");
    if (!order || !order->is_number_integer())
        badRequest("Every favourite needs a whole-number 'order'.");
    const std::string label = requiredString(e, "label");
    // Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
    if (std::count_if(label.begin(), label.end(), [](char c) { return (c & 0xC0) != 0x80; }) >
        kLongestFavouriteLabel)
        badRequest("A favourite's label may hold at most " + std::to_string(kLongestFavouriteLabel) +
                   " characters.");
    if (const json* t = member(e, "type"); t && !t->is_string() && !t->is_null())
        badRequest("The member 'type' of a favourite must be a string.");
    const json* stopId = member(e, "stopId");
    // A non-empty string here makes the entry a stop, which needs routes with ids; a missing, null
    // or empty stopId makes it a place, which needs an address and a coordinate.
    if (stopId && stopId->is_string() && !stopId->get<std::string>().empty()) {
        const json* routes = member(e, "routes");
        if (!routes || !routes->is_array())
            badRequest("A favourite stop needs an array of 'routes'.");
        for (const json& r : *routes)
            requiredString(r, "id");
        return;
    }
    requiredString(e, "address");
    if (!isCoordinate(member(e, "coordinate")))
        badRequest("A favourite place needs a 'coordinate' with a latitude from -90 to 90 and a "
                   "longitude from -180 to 180.");
}

void Backend::Impl::putFavourites(const Request& req, Response& res) {
    const std::string uid = apiUser(req);
    const json body = parseBody(req);
    if (!body.is_array())
        badRequest("The favourites must be a JSON array.");
    if (body.size() > 500)
        badRequest("At most 500 favourites can be kept.");
    // One bad entry refuses the whole list, and the favourites stored earlier stay as they were.
    for (const json& e : body)
        checkFavourite(e);
    const std::string document = body.dump();
    if (document.size() > kFavouritesBytes)
        badRequest("The favourites may take at most " + std::to_string(kFavouritesBytes / 1024) +
                   " KiB as kept (compact JSON); these take " + std::to_string(document.size()) + " bytes.");
    storage->setFavourites(uid, document);
    sendJson(res, {{"favourites", body}});
}

} // namespace orvel::backend
