#pragma once
// Raised by the reveal sequencer for every card it shows: slot position, card.

#include "cardlogic/Card.h"
#include "platform/Event.h"

class RequestCardDrawEvent : public engine::Event<int, CardRef> {};
