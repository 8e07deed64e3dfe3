#pragma once
// A card that logs: the engine-free floor reaching up into the engine.
#include "platform/Log.h"
