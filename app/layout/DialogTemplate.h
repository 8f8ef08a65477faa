#pragma once

#include <span>

namespace telvix::app {

enum class ControlKind {
    Label,         // right-aligned caption, vertically centred
    CentredLabel,  // centred caption, vertically centred
    LeftLabel,     // left-aligned line of text, no mnemonics
    Icon,          // the application icon
    Picture,       // place of an indicator image, drawn by the dialog
    ValueField,    // read-only, left-aligned value field
    CentredField,  // read-only, centred value field
    EntryField,    // editable, centred
    UpDown,        // stand-alone step arrows
    PushButton,
    DefaultButton,  // the button that Enter presses
    CheckBox,
    GroupBox,         // frame with a left caption
    CentredGroupBox,  // frame with a centred caption
    PortList,         // editable sorted drop-down
    LogPane,
};

inline constexpr int kNoId = -1;

// One control of a dialog template; position and size in dialog units.
struct ControlLayout {
    int id;
    ControlKind kind;
    int x;
    int y;
    int width;
    int height;
    const char* text;
    bool visible = true;
};

struct DialogTemplate {
    int width;  // client size in dialog units
    int height;
    std::span<const ControlLayout> controls;
};

// The main window and the about box, controls in creation (and stacking) order: a frame comes
// before the controls it surrounds so that it lies behind them.
DialogTemplate MainDialogTemplate();
DialogTemplate AboutDialogTemplate();

// The average-width font point size of the dialogs.
inline constexpr int kDialogFontPointSize = 8;

}  // namespace telvix::app
