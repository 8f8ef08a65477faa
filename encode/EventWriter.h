#pragma once

#include "core/model/LinkEvent.h"
#include "core/model/TelemetryListener.h"

namespace telvix::encode {

// Writes every event a live link gives, reception and link events alike, in one format.
class EventWriter : public core::TelemetryListener, public core::LinkEventListener {};

}  // namespace telvix::encode
