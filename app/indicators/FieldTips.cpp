/*
 * Walks a fixed table of control identifiers and texts, and gives the control registered under
 * each identifier its text as tooltip.
 */
#include "app/indicators/FieldTips.h"

#include <QWidget>

#include "app/dialog/ControlRegistry.h"
#include "core/display/ControlIds.h"

namespace telvix::app {
namespace {

struct FieldTip {
    int controlId;
    const char* text;
};

constexpr FieldTip kFieldTips[] = {
    {core::ids::kProgramEntry,
     "Program number that Write Program sends: three digits, each 1 to 9"},
    {core::ids::kProgramReadback, "Program number read back from the module by Read Program"},
    {core::ids::kCrcErrors, "Frames rejected because their CRC did not match, since Start"},
    {core::ids::kPortList,
     "Serial port that Start opens: pick a port, or type a port name or device path"},
};

}  // namespace

void DescribeFields(const ControlRegistry& controls) {
    for (const FieldTip& tip : kFieldTips) {
        // An identifier the registry does not hold is passed over, and the remaining tips are
        // still set.
        if (QWidget* field = controls.Find(tip.controlId)) {
            // Each byte becomes one character, so the table's texts must stay within Latin-1.
            field->setToolTip(QString::fromLatin1(tip.text));
        }
    }
}

}  // namespace telvix::app
