/*
 * Builds a store page for two known application identifiers, for GET and HEAD requests under
 * "/apps/". A query asking for a review gets a rating page instead of the description.
 */
#include "StoreRoute.h"

#include <QUrlQuery>

#include <optional>

namespace {

struct Listing {
    const char *name;
    const char *maker;
    const char *description;
};

// Identifiers match exactly; anything else, including an empty or suffixed one, is unknown and
// answered 404.
std::optional<Listing> listingFor(const QString &identifier) {
    if (identifier == StoreRoute::kelvoIdentifier)
        return Listing{"Kelvo", "Kelvo Labs",
                       "Photo effects, frames and montages for your pictures."};
    if (identifier == StoreRoute::mirelleIdentifier)
        return Listing{"Mirelle Lab", "Kelvo Labs",
                       "Turn your portraits into paintings, sketches and cartoons."};
    return std::nullopt;
}

} // namespace

const QString StoreRoute::kelvoIdentifier = QStringLiteral("1039468251");
const QString StoreRoute::mirelleIdentifier = QStringLiteral("1046217532");

bool StoreRoute::matches(const ServiceRequest &request) const {
    return isRead(request) && nameUnder(request, QStringLiteral("/apps/")).has_value();
}

ServiceResponse StoreRoute::answer(const ServiceRequest &request) {
    const std::optional<Listing> listing =
        listingFor(nameUnder(request, QStringLiteral("/apps/")).value_or(QString()));
    if (!listing)
        return ServiceResponse::make(404, "No such application in the store\n");
    // Only action=write-review switches pages; any other action, or no query at all, shows the
    // listing.
    const bool review = QUrlQuery(request.query).queryItemValue(QStringLiteral("action")) ==
                        QLatin1String("write-review");
    QByteArray page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    // The listing text comes from fixed literals, so it is pasted in without HTML escaping.
    page += listing->name;
    page += "</title></head><body style=\"font-family: sans-serif; margin: 16px\">\n<h2>";
    page += listing->name;
    page += "</h2>\n<p style=\"color: #777\">";
    page += listing->maker;
    page += "</p>\n";
    if (review) {
        // Five white-star character references make the rating row.
        page += "<p>How do you like it? Tap the stars to rate the application.</p>\n"
                "<p style=\"font-size: 28px; color: #f5a623\">&#9734;&#9734;&#9734;&#9734;"
                "&#9734;</p>\n";
    } else {
        page += "<p><b>Free</b></p>\n<p>";
        page += listing->description;
        page += "</p>\n<p style=\"color: #777\">Category: Photo &amp; Video</p>\n";
    }
    page += "</body></html>\n";
    // E.g. kelvoIdentifier with ?action=write-review yields the name, the maker and the star row,
    // with no price or description.
    return ServiceResponse::make(200, page, "text/html; charset=utf-8");
}
