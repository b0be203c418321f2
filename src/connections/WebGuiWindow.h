#pragma once

#include "src/connections/SapLogon.h"

class QWidget;

namespace kivo {
class Session;
}

namespace kivo::connections {

// Opens the WebGUI as a separate, non-modal page-screen window owned by `owner`: the
// Internet Explorer screen or the Edge one, with the close picture hidden.
PageOpener webGuiPageOpener(Session &session, QWidget *owner);

} // namespace kivo::connections
