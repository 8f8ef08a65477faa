// The state's text is kept part by part from one frame to the next; every line must still be
// what the document gives for that frame's state, whichever part changed, also when a part
// changes back to what it was two frames before.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/model/TelemetrySnapshot.h"
#include "encode/JsonState.h"
#include "encode/JsonText.h"
#include "encode/StateJsonCache.h"

using namespace telvix::core;

namespace telvix::encode {
namespace {

// One step of the sequence. It alters the state left by the steps before it, so the order of the
// list matters.
struct Change {
    const char* name;
    std::function<void(TelemetrySnapshot&)> apply;
};

// One cache lives through the whole sequence while the reference is built anew for each step, so a
// part whose kept text was not renewed shows up as a difference. Steps that undo earlier ones,
// such as CRC errors going 0, 17, 0, catch a change noticed in one direction only.
TEST(StateJsonCacheTest, EachStateOfASequenceIsTheDocumentsText) {
    const std::vector<Change> changes{
        {"nothing", [](TelemetrySnapshot&) {}},
        {"first field's text", [](TelemetrySnapshot& s) { s.fields[0].text.Assign("1234"); }},
        {"first field's value", [](TelemetrySnapshot& s) { s.fields[0].value = 1234.0; }},
        {"last field's look",
         [](TelemetrySnapshot& s) { s.fields.back().look = FieldLook::Malformed; }},
        {"a middle field's fraction", [](TelemetrySnapshot& s) { s.fields[7].value = 12.5; }},
        {"the same fraction's text", [](TelemetrySnapshot& s) { s.fields[7].text.Assign("12.5"); }},
        {"a field's text needing escapes",
         [](TelemetrySnapshot& s) { s.fields[3].text.Assign("\"\\\x01\xe9"); }},
        {"a value gone", [](TelemetrySnapshot& s) { s.fields[0].value.reset(); }},
        {"the first field's text back", [](TelemetrySnapshot& s) { s.fields[0].text.Assign(""); }},
        {"fuel unit", [](TelemetrySnapshot& s) { s.fuelLevelUnit = LevelUnit::Litres; }},
        {"AdBlue unit", [](TelemetrySnapshot& s) { s.adBlueLevelUnit = LevelUnit::Litres; }},
        {"harvest", [](TelemetrySnapshot& s) { s.harvestActive = true; }},
        {"first LED", [](TelemetrySnapshot& s) { s.leds.front() = true; }},
        {"last lamp", [](TelemetrySnapshot& s) { s.lamps.back() = true; }},
        {"first LED back", [](TelemetrySnapshot& s) { s.leds.front() = false; }},
        {"CRC errors", [](TelemetrySnapshot& s) { s.crcErrors = 17; }},
        {"program read-back", [](TelemetrySnapshot& s) { s.programReadback.Assign("12\xff"); }},
        {"CRC errors back to none", [](TelemetrySnapshot& s) { s.crcErrors = 0; }},
        {"everything back", [](TelemetrySnapshot& s) { s = TelemetrySnapshot{}; }},
        {"a field and an indicator at once",
         [](TelemetrySnapshot& s) {
             // Text, number and lamp change in a single step, so renewing just the first
             // difference found would not be enough.
             s.fields[5].text.Assign("9");
             s.fields[5].value = 9.0;
             s.lamps[3] = true;
         }},
    };
    StateJsonCache cache;
    TelemetrySnapshot state;
    std::string text;
    for (const Change& change : changes) {
        change.apply(state);
        // The string must hold this step's object alone, since it is compared whole.
        text.clear();
        JsonText json(text);
        cache.Write(json, state);
        EXPECT_EQ(text, StateJson(state).dump()) << "after: " << change.name;
    }
}

// The state's object as one value among others: commas before and after it where they belong.
TEST(StateJsonCacheTest, SitsAmongOtherMembers) {
    // The first pass fills the cache and the second writes the unchanged state from it, so the
    // commas are checked for both fresh and kept text.
    StateJsonCache cache;
    TelemetrySnapshot state;
    state.fields[2].value = 0.25;
    for (int line = 0; line < 2; ++line) {
        std::string text;
        JsonText json(text);
        json.BeginObject();
        json.Key("before");
        json.Bool(true);
        json.Key("state");
        // The object takes the place of the value for the key just written. The writer must then
        // know that a value has ended, so that the next key gets its comma:
        // {"before":true,"state":{...},"after":0}.
        cache.Write(json, state);
        json.Key("after");
        json.Integer(line);
        json.EndObject();
        // The members are inserted in the same order as above, because the comparison is of text
        // and not of content.
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        document["before"] = true;
        document["state"] = StateJson(state);
        document["after"] = line;
        EXPECT_EQ(text, document.dump()) << "line " << line;
    }
}

}  // namespace
}  // namespace telvix::encode
