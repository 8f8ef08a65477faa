#include "display/HarvestGroup.h"

#include "display/Colors.h"

namespace telvix {

namespace {

void ShowHarvestGroup(DisplayOps& display, Color fieldColor, bool captionsEnabled) {
    for (int field : kHarvestFields) {
        display.SetBackColor(field, fieldColor);
    }
    for (int field : kHarvestFields) {
        display.SetText(field, "");
    }
    for (int caption : kHarvestCaptions) {
        display.EnableControl(caption, captionsEnabled);
    }
}

}  // namespace

void ShowHarvestGroupInactive(DisplayOps& display) {
    ShowHarvestGroup(display, kGrey, false);
}

void ShowHarvestGroupActive(DisplayOps& display) {
    ShowHarvestGroup(display, kWhite, true);
}

}  // namespace telvix
