#pragma once

// The parking distance line lives with the parking feature.
#include "app/parking/ParkingETAInfo.h"
