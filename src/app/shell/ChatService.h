#pragma once

// The chat service lives below the features, in app/common; this name stays for the folders that
// still include it from here.
#include "app/common/ChatService.h"
