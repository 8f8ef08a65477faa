/*
 * Describes the about box as a constant table in dialog units; the returned template only views
 * that table, which has static storage and so stays valid.
 */
#include <array>

#include "app/layout/DialogTemplate.h"

namespace telvix::app {
namespace {

using K = ControlKind;

constexpr int kVersionLineId = 1033;
constexpr int kOkId = 1;

constexpr std::array<ControlLayout, 4> kAboutControls{{
    {kNoId, K::Icon, 11, 17, 20, 20, ""},
    {kVersionLineId, K::LeftLabel, 40, 10, 119, 8, "Telvix Version 1.0"},
    {kNoId, K::LeftLabel, 40, 25, 119, 8, "CAN-bus module monitor"},
    {kOkId, K::DefaultButton, 178, 7, 50, 14, "OK"},
}};

}  // namespace

DialogTemplate AboutDialogTemplate() {
    return {235, 55, kAboutControls};
}

}  // namespace telvix::app
