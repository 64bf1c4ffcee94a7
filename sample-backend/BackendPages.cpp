#include "BackendImpl.h"

#include <cctype>
#include <cstdio>

namespace orvel::backend {

// The web pages each flavour links to (terms of use, privacy notice, questions and answers)
// and the help-centre articles of the other flavours: small static HTML, one per kind, named
// after the backend's flavour. The terms page links to the privacy notice and opens the
// questions in a new window, so a web view's navigation can be exercised.
void Backend::Impl::staticPage(const std::string& kind, Response& res) {
    std::string name = options.flavour;
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    std::string title, body;
    if (kind == "terms") {
        title = name + " terms of use";
        // Only zelvi and pell show the account in their settings; orvel's traveller writes to us.
        const std::string closing =
            options.flavour == "orvel"
                ? "To close your account, write to support@orvel.example and we deactivate it."
                : "To close your account, ask us from the settings (Deactivate account) and we deactivate "
                  "it.";
        body = "<p>These terms apply to every use of " + name +
               ", the traveller's map of the region.</p>"
               "<ol><li>Departure times, journeys and parking availability are estimates.</li>"
               "<li>Keep your eyes on the road: guidance speaks so you do not need to look.</li>"
               "<li>Your favourites stay yours. " +
               closing +
               "</li></ol>"
               "<p>How we handle your data is in the <a id=\"privacy\" href=\"/pages/privacy\">privacy "
               "notice</a>. Questions? See the <a id=\"faq\" href=\"/pages/faq\" target=\"_blank\">"
               "questions and answers</a>.</p>";
    } else if (kind == "privacy") {
        title = name + " privacy notice";
        body = "<p>" + name +
               " keeps your phone number, name and e-mail to sign you in, and your favourites to show them "
               "on every device.</p><p>Your position is used on this device for the map and guidance; "
               "during "
               "guidance, positions are sent to improve routes and are deleted after 30 days.</p>"
               "<p><a id=\"terms\" href=\"/pages/terms\">Back to the terms of use</a></p>";
    } else {
        title = name + " questions and answers";
        // The link to the map names the central station's stop at its position.
        std::string central;
        for (const Stop& stop : region.stops)
            if (stop.name == "Central") {
                char ll[64];
                std::snprintf(ll, sizeof ll, "ll=%.6f,%.6f&amp;", stop.pos.lat, stop.pos.lng);
                central = ll;
                break;
            }
        body = "<h2>Why is a departure missing?</h2><p>Only services of the next hours are listed.</p>"
               "<h2>Can I plan a trip for later?</h2><p>Yes: choose a departure or arrival time in the "
               "journey planner.</p><p><a id=\"map\" href=\"maps:?" +
               central + "q=Central\">Central Station on the map</a></p>";
    }
    res.set_content(
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width\"><title>" +
            title +
            "</title><style>body{font-family:sans-serif;margin:24px;line-height:1.5;color:#1c2f5e}"
            "a{color:#2f6fde}@media(prefers-color-scheme:dark){body{background:#15181f;color:#e8ecf4}"
            "a{color:#8ab4ff}}</style></head><body><h1>" +
            title + "</h1>" + body + "</body></html>",
        "text/html; charset=utf-8");
}

} // namespace orvel::backend
