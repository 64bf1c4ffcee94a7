#pragma once

#include <QString>

#include <optional>

namespace orvel {

// What the identity service reports of its current user, as the identity layer hands it over.
struct IdentityUserRecord {
    QString uid;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<QString> displayName;
};

// The signed-in traveller as the session knows them.
struct User {
    QString id;                         // the identity service's user id
    std::optional<QString> phoneNumber; // verified mobile number, international form
    std::optional<QString> email;
    std::optional<QString> displayName;

    // The only way a User is made: a record without a phone number is nobody signed in (a line
    // says so on the debug log), as is no record at all. Nothing is trimmed or checked further.
    static std::optional<User> fromIdentityUser(const std::optional<IdentityUserRecord>& record);

    // Both e-mail and display name present and not empty; a single blank counts as present.
    bool hasDetails() const;

    // The user's debug text: four labelled lines padded to 16 characters before ": ", with the
    // phone number, e-mail address and display name masked (it goes to the log).
    QString description() const;

    friend bool operator==(const User&, const User&) = default;
};

} // namespace orvel
