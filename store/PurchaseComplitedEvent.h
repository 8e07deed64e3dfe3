#pragma once
// Raised by a purchaser when a purchase completes, or with no package and
// false when the purchasing module failed to initialise.

#include "platform/Event.h"
#include "store/PlimIAP.h"

class PurchaseComplitedEvent : public engine::Event<const PlimIAP*, bool> {};
