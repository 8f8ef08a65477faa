/*
 * Turns an indicator's enum value into the text shown or read out for it. The value itself is the
 * index into a table, the shared LED table or the lamp names here, without a range check, so
 * callers must stay below the LED or lamp count.
 */
#include "app/indicators/IndicatorNames.h"

#include <array>

namespace telvix::app {
namespace {

// In lamp table order.
constexpr std::array<const char*, core::kLampCount> kLampNames{{
    "ABS lamp",          "Engine warning lamp",    "Airbag lamp",        "Battery charge lamp",
    "Oil pressure lamp", "General warning lamp",   "Fuel reserve lamp",  "Coolant temperature lamp",
    "Brake system lamp", "Bulb failure lamp",      "Tyre pressure lamp", "Brake pad wear lamp",
    "Stop lamp",         "Stability control lamp", "Glow plug lamp",     "Particle filter lamp",
    "EPC lamp",          "Seat belt 1 lamp",       "Seat belt 2 lamp",   "Side lights lamp",
    "Low beam lamp",     "High beam lamp",         "Heating lamp",       "Harvester lamp 1",
    "Harvester lamp 2",
}};

}  // namespace

QString IndicatorName(core::Led led) {
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    const std::string_view label = core::kLedTable[static_cast<std::size_t>(led)].label;
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

// A lamp added to the enum needs its name at the same position in kLampNames.
QString IndicatorName(core::Lamp lamp) {
    return QString::fromLatin1(kLampNames[static_cast<std::size_t>(lamp)]);
}

QString IndicatorStateText(const QString& name, bool lit) {
    return name + (lit ? QStringLiteral(": on") : QStringLiteral(": off"));
}

}  // namespace telvix::app
