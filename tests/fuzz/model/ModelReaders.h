#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace orvel::fuzz {

// Every reader of the data model, by name, so the fuzz targets and the corpus replay share one list.
struct Reader {
    const char* name;
    void (*read)(const QByteArray& body);
};

const std::vector<Reader>& modelReaders();

} // namespace orvel::fuzz
