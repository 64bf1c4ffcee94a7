#pragma once

// The parking time picker's working copy lives with the parking feature.
#include "app/parking/ParkingSearchTimePickerState.h"
