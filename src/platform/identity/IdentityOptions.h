#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvel::identity {

// What the identity client needs to reach its service. The options file (a JSON object in the
// app's resources) names the project and the service's path; the API key is never stored there,
// it comes from the build secrets.
struct IdentityOptions {
    QString apiKey;
    QString projectId;   // "PROJECT_ID"
    QString servicePath; // "SERVICE_PATH", e.g. "/identity/v1", appended to the backend origin

    // The options of a file; none when the file cannot be read, is not a JSON object, or lacks
    // "PROJECT_ID" or "SERVICE_PATH" as non-empty texts (the path beginning with "/").
    static std::optional<IdentityOptions> fromFile(const QString& path);
    // The member names of the file when it reads as a JSON object; none otherwise.
    static std::optional<QStringList> keysInFile(const QString& path);
};

} // namespace orvel::identity
