#pragma once
// Map screen services installed as the process's shared ones while this lives; what was installed
// before comes back after. A store that falls back to the shared services reaches the test's
// stand-ins, never the real backend or identity service.
#include "cards/MapScreenServices.h"

namespace orvel::test {

class SharedMapScreenServices {
public:
    explicit SharedMapScreenServices(const MapScreenServices& services)
        : m_services(services)
        , m_previous(MapScreenServices::setSharedForTesting(&m_services)) {}
    ~SharedMapScreenServices() { MapScreenServices::setSharedForTesting(m_previous); }
    SharedMapScreenServices(const SharedMapScreenServices&) = delete;
    SharedMapScreenServices& operator=(const SharedMapScreenServices&) = delete;

private:
    const MapScreenServices m_services;
    const MapScreenServices* m_previous;
};

} // namespace orvel::test
