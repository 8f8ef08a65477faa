/*
 * Holds the main window's layout as one constant table in dialog units, grouped by panel. Small
 * helpers build the repeating rows, so an entry states only what differs from its neighbours. The
 * returned template views the table without copying it, which works because the table has static
 * storage. Identifiers link the entries to the rest of the program: whatever must be found, filled
 * or painted at run time needs one, and fixed frames and captions use kNoId.
 */
#include <array>

#include "app/layout/DialogTemplate.h"
#include "core/display/ControlIds.h"

namespace telvix::app {
namespace {

using K = ControlKind;

// Label, picture and value-field rows share their sizes.
constexpr int kRowHeight = 14;
// The place only marks the image's top-left corner, and a lamp's image is larger than it. The
// lamps therefore stand 28 units apart across and 26 down; a tighter grid could make neighbouring
// images overlap.
constexpr int kPictureWidth = 15;
constexpr int kPictureHeight = 13;
// The LED captions all end at x 119, for example 84 + 35 or 14 + 105, which leaves 7 units before
// the picture.
constexpr int kLedX = 126;
// Captions must end at or before this column. Speed's ends at 185 + 53 = 238, and the longest one
// at 147 + 95 = 242.
constexpr int kValueX = 243;
// The fields end at 243 + 78 = 321, just before the first lamp column at 323, so a wider field
// would run under the lamps.
constexpr int kValueWidth = 78;

// The identifier must be the one the LED table gives for this indicator. With any other the
// painter finds no place for it and leaves the LED out without an error.
constexpr ControlLayout LedPicture(int id, int y) {
    return {id, K::Picture, kLedX, y, kPictureWidth, kPictureHeight, ""};
}
// Takes both coordinates because the lamps form a grid with columns at 323, 351 and 379. As with
// the LEDs, the identifier has to match the lamp table.
constexpr ControlLayout LampPicture(int id, int x, int y) {
    return {id, K::Picture, x, y, kPictureWidth, kPictureHeight, ""};
}
// The text is right-aligned, so x + width is where it ends. The width also matters beyond this
// caption: if the text needs more room, UnitsForTemplate widens the horizontal unit for the whole
// dialog. The text is read as Latin-1, and only its pointer is stored, so pass a string literal.
constexpr ControlLayout Caption(int id, int x, int y, int width, const char* text) {
    return {id, K::Label, x, y, width, kRowHeight, text};
}
// Starts empty and is filled through its identifier. Using the caption's y and the same height
// keeps both level; rows 16 units apart leave a gap of 2.
constexpr ControlLayout Value(int id, int y) {
    return {id, K::ValueField, kValueX, y, kValueWidth, kRowHeight, ""};
}

// The size must equal the number of entries. One entry too many does not compile, but one too few
// leaves a zeroed entry at the end: an empty label with identifier 0, which differs from kNoId and
// so would be registered. Within a panel the frame comes first, since later controls are stacked
// above it. A port list's height includes its dropped part, here 14 + 85 = 99, so it may reach
// past its frame.
constexpr std::array<ControlLayout, 116> kMainControls{{
    // Top row: program number and module commands.
    {kNoId, K::CentredGroupBox, 7, 7, 169, 45, ""},
    {core::ids::kProgramEntry, K::EntryField, 15, 17, 18, 14, ""},
    {core::ids::kProgramSpin, K::UpDown, 35, 17, 11, 14, "Spin1"},
    {core::ids::kProgramReadback, K::CentredField, 15, 33, 18, 14, ""},
    {core::ids::kWriteProgramButton, K::PushButton, 51, 17, 56, 14, "Write Program"},
    {core::ids::kReadProgramButton, K::PushButton, 51, 33, 56, 14, "Read Program"},
    {core::ids::kResetButton, K::PushButton, 110, 17, 60, 14, "Reset"},
    {core::ids::kClearBButton, K::PushButton, 110, 33, 20, 14, "Clr B"},
    {core::ids::kClearDButton, K::PushButton, 130, 33, 20, 14, "Clr D"},
    {core::ids::kClearFButton, K::PushButton, 150, 33, 20, 14, "Clr F"},
    // CRC error counter.
    {kNoId, K::GroupBox, 180, 7, 51, 45, ""},
    {kNoId, K::CentredLabel, 185, 17, 36, 14, "CRC errors"},
    {core::ids::kCrcErrors, K::CentredField, 193, 33, 20, 14, ""},
    // Port and link.
    {kNoId, K::GroupBox, 235, 7, 173, 45, ""},
    {core::ids::kPortList, K::PortList, 247, 17, 48, 99, ""},
    {core::ids::kShowLogCheck, K::CheckBox, 247, 36, 48, 10, "Show Log"},
    {core::ids::kStartStopButton, K::PushButton, 320, 17, 68, 30, "Start"},
    // Status panel.
    {kNoId, K::CentredGroupBox, 7, 54, 133, 305, ""},
    Caption(kNoId, 84, 63, 35, "Ignition"),
    LedPicture(1014, 66),
    Caption(kNoId, 74, 79, 45, "Key Inserted"),
    LedPicture(1015, 82),
    Caption(kNoId, 74, 95, 45, "Factory Alarm"),
    LedPicture(1016, 98),
    Caption(kNoId, 14, 111, 105, "Car Closed Via Factory's Remote"),
    LedPicture(1017, 114),
    Caption(kNoId, 14, 127, 105, "Driver Door"),
    LedPicture(1018, 130),
    Caption(kNoId, 14, 143, 105, "Passenger Door And Rear Doors"),
    LedPicture(1019, 146),
    Caption(kNoId, 14, 159, 105, "Trunk Cover"),
    LedPicture(1020, 162),
    Caption(kNoId, 14, 175, 105, "Engine Cover"),
    LedPicture(1025, 178),
    Caption(kNoId, 14, 191, 105, "Hand Brake"),
    LedPicture(1011, 194),
    Caption(kNoId, 14, 207, 105, "Foot Brake"),
    LedPicture(1012, 210),
    Caption(kNoId, 14, 223, 105, "Engine Working"),
    LedPicture(1013, 225),
    Caption(kNoId, 14, 239, 105, "Factory Remote Lock"),
    LedPicture(1026, 242),
    Caption(kNoId, 14, 255, 105, "Factory Remote Unlock"),
    LedPicture(1027, 258),
    Caption(kNoId, 14, 271, 105, "Factory Remote Trunk Open"),
    LedPicture(1028, 274),
    Caption(kNoId, 14, 287, 105, "Rearm Signal"),
    LedPicture(1029, 290),
    Caption(kNoId, 14, 303, 105, "Can Module Go To Sleep"),
    LedPicture(1030, 306),
    {core::ids::kTxLog, K::LogPane, 24, 72, 20, 28, "", false},
    // Values panel.
    {core::ids::kValuesGroup, K::GroupBox, 143, 54, 265, 216, ""},
    Caption(kNoId, 185, 61, 53, "Speed [km/h]"),
    Value(core::ids::kSpeed, 61),
    Caption(kNoId, 171, 77, 67, "Fuel Consumption [l]"),
    Value(core::ids::kFuelConsumption, 77),
    Caption(core::ids::kFuelLevelLabel, 178, 93, 60, "Fuel Level [%]"),
    Value(core::ids::kFuelLevel, 93),
    Caption(kNoId, 178, 109, 60, "Tacho [rpm/min]"),
    Value(core::ids::kTacho, 109),
    Caption(kNoId, 188, 125, 50, "Life Time [h]"),
    Value(core::ids::kLifeTime, 125),
    Caption(kNoId, 178, 141, 60, "Mileage [km]"),
    Value(core::ids::kMileage, 141),
    Caption(kNoId, 178, 157, 60, "Temperature [C]"),
    Value(core::ids::kTemperature, 157),
    Caption(kNoId, 175, 173, 63, "Axle 1 Weight [kg]"),
    Value(core::ids::kAxle1Weight, 173),
    Caption(kNoId, 174, 189, 64, "Axle 2 Weight [kg]"),
    Value(core::ids::kAxle2Weight, 189),
    Caption(kNoId, 176, 205, 62, "Axle 3 Weight [kg]"),
    Value(core::ids::kAxle3Weight, 205),
    Caption(kNoId, 177, 221, 61, "Axle 4 Weight [kg]"),
    Value(core::ids::kAxle4Weight, 221),
    Caption(kNoId, 178, 237, 60, "Axle 5 Weight [kg]"),
    Value(core::ids::kAxle5Weight, 237),
    Caption(core::ids::kAdBlueLevelLabel, 179, 253, 60, "AdBlue Level [%]"),
    Value(core::ids::kAdBlueLevel, 253),
    LampPicture(1047, 323, 61),
    LampPicture(1039, 351, 61),
    LampPicture(1041, 379, 61),
    LampPicture(1043, 323, 87),
    LampPicture(1038, 351, 87),
    LampPicture(1036, 379, 87),
    LampPicture(1034, 323, 113),
    LampPicture(1044, 351, 113),
    LampPicture(1045, 379, 113),
    LampPicture(1046, 323, 139),
    LampPicture(1040, 351, 139),
    LampPicture(1032, 379, 139),
    LampPicture(1042, 323, 165),
    LampPicture(1055, 351, 165),
    LampPicture(1056, 379, 165),
    LampPicture(1057, 323, 191),
    LampPicture(1058, 351, 191),
    LampPicture(1077, 379, 191),
    LampPicture(1071, 323, 217),
    LampPicture(1072, 351, 217),
    LampPicture(1074, 323, 243),
    LampPicture(1075, 351, 243),
    LampPicture(1076, 379, 243),
    // Harvest panel.
    {core::ids::kHarvestGroup, K::GroupBox, 143, 270, 265, 89, ""},
    Caption(core::ids::kHarvestTimeLabel, 156, 277, 82, "Time of harvesting (h)"),
    Value(core::ids::kHarvestTime, 277),
    Caption(core::ids::kHarvestedAreaLabel, 153, 293, 85, "Harvested area (ha)"),
    Value(core::ids::kHarvestedArea, 293),
    Caption(core::ids::kEfficiencyLabel, 161, 309, 77, "Efficiency (ha/h)"),
    Value(core::ids::kEfficiency, 309),
    // The longest caption: it reaches into the gap before its field to keep clear of the frame.
    Caption(core::ids::kGrainAmountLabel, 147, 325, 95, "The amount of grain mown (t)"),
    Value(core::ids::kGrainAmount, 325),
    Caption(core::ids::kGrainMoistureLabel, 168, 341, 71, "Grain moisture (%)"),
    Value(core::ids::kGrainMoisture, 341),
    LampPicture(1084, 323, 277),
    LampPicture(1085, 351, 277),
    // Receive log.
    {kNoId, K::CentredGroupBox, 7, 364, 401, 75, "UART RX Log"},
    {core::ids::kRxLog, K::LogPane, 13, 374, 389, 60, ""},
}};

}  // namespace

DialogTemplate MainDialogTemplate() {
    // The size leaves a margin of 7 units: the right-hand frames end at 143 + 265 = 408 and the
    // lowest at 364 + 75 = 439. The dialog cannot be resized, so moving a frame outwards means
    // raising these numbers too.
    return {415, 446, kMainControls};
}

}  // namespace telvix::app
