#pragma once

// The parking card's store lives with the parking feature.
#include "app/parking/POIParkingDetailsStore.h"
