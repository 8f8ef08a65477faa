/*
 * Switches the harvest figures and their captions between inactive and active as one group,
 * through one shared routine.
 */
#include "core/display/HarvestGroup.h"

namespace telvix::core {

namespace {

void ShowHarvestGroup(DisplayOps& display, ValueFields& fields, FieldLook look,
                      bool captionsEnabled) {
    for (TelemetryField field : kHarvestFigures) {
        fields.ShowLook(display, field, look);
    }
    // Texts are emptied on activation too, so a caller with figures to show must write them after
    // this call, as DisplayState::Restore does.
    for (TelemetryField field : kHarvestFigures) {
        fields.ShowText(display, field, "");
    }
    for (int caption : kHarvestCaptions) {
        display.EnableControl(caption, captionsEnabled);
    }
}

}  // namespace

void ShowHarvestGroupInactive(DisplayOps& display, ValueFields& fields) {
    ShowHarvestGroup(display, fields, FieldLook::Inactive, false);
}

void ShowHarvestGroupActive(DisplayOps& display, ValueFields& fields) {
    ShowHarvestGroup(display, fields, FieldLook::Ok, true);
}

}  // namespace telvix::core
