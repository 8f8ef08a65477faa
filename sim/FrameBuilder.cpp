/*
 * Writes a vehicle state as telemetry text: fields of one or two letters and a value, each
 * followed by a space, the last one too. The helpers append to one string, so the order of their
 * calls is the order of the fields. The frame number decides nothing but the letters of the
 * counter fields.
 */
#include "sim/FrameBuilder.h"

#include "core/protocol/ByteToHex.h"
#include "sim/FieldFormat.h"

namespace telvix::sim {

namespace {

void AddField(std::string& text, std::string_view letters, const std::string& value) {
    text += letters;
    text += value;
    text += ' ';
}

void AddStatusFields(std::string& text, const VehicleState& state) {
    AddField(text, "S",
             core::ByteToHex(state.status0) + core::ByteToHex(state.status1) +
                 core::ByteToHex(state.eventCode));
    std::string lamps;
    for (std::uint8_t byte : state.lamps) {
        lamps += core::ByteToHex(byte);
    }
    AddField(text, "P", lamps);
}

void AddEngineFields(std::string& text, const VehicleState& state) {
    // FormatFixed sets the width, so 850 rpm is written "H0850 " and a temperature of 85 "I+085 ".
    AddField(text, "H", FormatFixed(state.engineRpm, 4, 0));
    AddField(text, "J", FormatFixed(state.speedKmh, 3, 0));
    AddField(text, "I", FormatSigned(state.temperatureCelsius, 3));
}

void AddLevelFields(std::string& text, const VehicleState& state) {
    // The letter tells the unit, and only one of the two is sent: 50 percent of a 400 litre tank
    // is "R200.0 " in litres or "G050.0 " in percent. AdBlue chooses its unit separately below.
    if (state.fuelLevelInLitres) {
        AddField(text, "R",
                 FormatFixed(state.fuelLevelPercent * state.fuelTankLitres / 100.0, 3, 1));
    } else {
        AddField(text, "G", FormatFixed(state.fuelLevelPercent, 3, 1));
    }
    if (state.adBlueInLitres) {
        AddField(text, "V",
                 FormatFixed(state.adBluePercent * state.adBlueTankLitres / 100.0, 3, 1));
    } else {
        AddField(text, "U", FormatFixed(state.adBluePercent, 3, 1));
    }
}

void AddCounterFields(std::string& text, const VehicleState& state, std::uint64_t frameNumber) {
    // Each counter has two letters for the same value, which alternate at different paces: A and B
    // every frame, C and D every two, E and F every three. Frame 5 gives B, C (5 / 2 is 2, even)
    // and F (5 / 3 is 1, odd); the pattern repeats after 12 frames.
    AddField(text, frameNumber % 2 == 0 ? "A" : "B", FormatFixed(state.lifeTimeHours, 6, 2));
    AddField(text, frameNumber / 2 % 2 == 0 ? "C" : "D", FormatFixed(state.mileageKm, 7, 3));
    AddField(text, frameNumber / 3 % 2 == 0 ? "E" : "F", FormatFixed(state.fuelUsedLitres, 7, 1));
}

void AddAxleFields(std::string& text, const VehicleState& state) {
    // One letter for each axle in order; the loop does not check this bound, so axleLoadKg may
    // hold at most five entries.
    static constexpr std::string_view kLetters[] = {"K", "L", "M", "N", "O"};
    for (std::size_t axle = 0; axle < state.axleLoadKg.size(); ++axle) {
        AddField(text, kLetters[axle], FormatFixed(state.axleLoadKg[axle], 5, 1));
    }
}

void AddHarvesterFields(std::string& text, const VehicleState& state) {
    AddField(text, "WA", core::ByteToHex(state.harvesterLamps));
    AddField(text, "WB", FormatFixed(state.harvestHours, 6, 2));
    AddField(text, "WC", FormatFixed(state.harvestedHectares, 6, 2));
    // Two integer digits are the narrowest here: 3.5 is written "WD03.50 ", and anything above
    // 99.99 as 99.99.
    AddField(text, "WD", FormatFixed(state.harvestEfficiency, 2, 2));
    AddField(text, "WE", FormatFixed(state.grainTonnes, 6, 2));
    AddField(text, "WF", FormatFixed(state.grainMoisturePercent, 3, 1));
}

}  // namespace

std::string BuildTelemetryText(const VehicleState& state, std::uint64_t frameNumber,
                               bool harvester) {
    std::string text;
    // Saves regrowing the string as fields are added; it is no limit on the length.
    text.reserve(200);
    AddStatusFields(text, state);
    AddEngineFields(text, state);
    AddLevelFields(text, state);
    AddCounterFields(text, state, frameNumber);
    AddAxleFields(text, state);
    // Added last, so the text before these fields is the same with or without them.
    if (harvester) {
        AddHarvesterFields(text, state);
    }
    return text;
}

}  // namespace telvix::sim
